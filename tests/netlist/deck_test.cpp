// Decks as SPICE users write them: a title on line 1, names in any case, .param and {expr},
// subcircuits with parameters, nested, and library sections.
#include <array>
#include <cmath>
#include <set>

#include "host/cli/run.h"
#include "host/netlist/netlist.h"
#include "tests/netlist/run_fixture.h"

namespace {

using DeckTest = test::RunTest;
using host::netlist::parse_netlist;

// Line 1 is the title and never read as a line of the circuit; where it would read as one,
// zebsim says so and runs.
TEST_F(DeckTest, LineOneIsTheTitle) {
  // The body below already declares V1 and R1, so a title read as an element would clash with
  // them. The empty title covers a blank first line.
  const struct {
    const char* title;
    const char* warning;  // "" for none
  } cases[] = {
      {"* a comment", ""},
      {"Amplifier test bench", ""},
      {"RC low-pass", ""},
      {"", ""},
      {"V1 a 0 1", "is not read as an element"},
      {"R1 a 0 1k", "is not read as an element"},
      {"X1 a 0 LEVEL_0-ZEB_RES_2P", "is not read as an element"},
      {".tran 1n 1u", "is not read as a control line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto netlist = write("title.net", std::string(c.title) + "\nV1 a 0 1\nR1 a 0 1k\n.op\n");
    const test::RunOutcome outcome = run(netlist, "csv");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // An empty warning means stderr must be empty as a whole, not just free of that text.
    if (*c.warning == '\0') {
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_EQ(outcome.err.rfind("warning: " + netlist.string() + ":1: line 1 is the title", 0),
                0u)
          << outcome.err;
      EXPECT_NE(outcome.err.find(c.warning), std::string::npos) << outcome.err;
    }
    // A warning does not stop the run: the operating point is still the only result file.
    EXPECT_EQ(outputs(), std::vector<std::string>{"op.csv"});
  }
}

// Nodes, instances, sources and deliverables in any case name the same thing; results keep
// the spelling first written.
TEST_F(DeckTest, NamesInAnyCase) {
  // The same names are spelt differently: IN/in, OUT/out/Out, GND/gNd, v1/V1, and the deliverable
  // in lower case.
  const auto netlist = write("case.net",
                             "* names in any case\nV1 IN 0 1\nr1 in OUT 1k\nR2 out GND 1k\n"
                             "XR3 Out gNd level_0-zeb_res_2p r=1meg\n.save v(out) i(v1)\n"
                             ".dc v1 0 1 0.5\n.op\n.meas dc half FIND v(Out) AT=1\n");
  const test::RunOutcome outcome = run(netlist, "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "op.csv");
  // OUT is the first spelling written, on the r1 line, and V1 the source's own.
  EXPECT_EQ(csv.header, (std::vector<std::string>{"v(OUT) [V]", "i(V1) [A]"}));
  // R2 of 1k in parallel with XR3 of 1 Meg is about 999.001 Ohm. With R1 of 1k the divider gives
  // 999.001/1999.001 ≈ 0.49975 V.
  const double parallel = 1e3 * 1e6 / (1e3 + 1e6);
  EXPECT_NEAR(csv.values("v(OUT) [V]")[0], parallel / (1e3 + parallel), 1e-12);
  // Sweeping 0 to 1 in steps of 0.5 gives three rows: 0, 0.5 and 1.
  EXPECT_EQ(test::read_csv(output() / "dc.csv").rows.size(), 3u);
  // The measure at v1 = 1 equals the operating point, whose source is also 1 V.
  EXPECT_NE(outcome.out.find("half = 4.997501e-01"), std::string::npos) << outcome.out;
}

// Digital signals too, an above signal included: the cell reads the signal of its unit.
TEST_F(DeckTest, SignalsInAnyCase) {
  // The inverter's input xm1.ABOVE1 names a signal of XM1 in another case, and .save spells it
  // XM1.Above1.
  const auto netlist = write("signals.net",
                             "* an above signal in another case\nVG g 0 SIN(0 3 1meg)\nVD d 0 1\n"
                             "XM1 0 d g DEFAULT-ZEB_NMOS_MOD_BASE W=2u WSCALE=1 L=1u RLIN=1meg "
                             "KMUL=1.5 SLOPE=2 VOFF=0.1\nXI xm1.ABOVE1 Y level_0-zeb_dl_invx2\n"
                             ".tran 10n 2u\n.save d(y) d(XM1.Above1)\n");
  const test::RunOutcome outcome = run(netlist, "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "tran.csv");
  // Neither deck spelling of the signal appears: the header uses XM1 as the instance wrote it and
  // above1 as the unit names the signal.
  EXPECT_EQ(csv.header, (std::vector<std::string>{"time [s]", "d(Y)", "d(XM1.above1)"}));
  std::set<std::pair<std::string, std::string>> seen;
  // Keeps only the distinct (d(Y), above1) pairs over the whole run.
  for (const auto& row : csv.rows) seen.emplace(row.at(1), row.at(2));
  // Both inverted pairs must occur, so the input really toggles and Y follows it inverted; other
  // pairs are not ruled out.
  EXPECT_TRUE(seen.count({"0", "1"}) == 1 && seen.count({"1", "0"}) == 1) << seen.size();
}

TEST_F(DeckTest, TraceNamesAnInstanceInAnyCase) {
  // run_command is called directly rather than through the shell, so the output and error streams
  // can be captured here.
  host::cli::RunOptions options;
  options.netlist =
      write("trace.net",
            "* divider in a subcircuit\n.subckt half in out\nXR1 in out "
            "LEVEL_0-ZEB_RES_2P R=1k\nR2 out 0 1k\n.ends\nV1 a 0 1\nX1 a b half\n.op\n");
  options.output_dir = output();
  options.plugin_dir = ZEB_PLUGIN_DIR;
  options.progress = false;
  // A lower-case trace name must match the flattened instance X1.XR1.
  options.trace = {"x1.xr1"};
  std::ostringstream out, err;
  ASSERT_EQ(host::cli::run_command(options, out, err), 0) << err.str();
  // The trace line spells the instance as the deck does.
  EXPECT_NE(out.str().find("trace: add_endComputed(X1.XR1, fn, "), std::string::npos) << out.str();

  // The subcircuit's second element is R2, not XR2, so this names no instance. The run returns 1
  // and suggests the nearest name.
  options.trace = {"X1.XR2"};
  std::ostringstream out2, err2;
  EXPECT_EQ(host::cli::run_command(options, out2, err2), 1);
  EXPECT_EQ(err2.str(), "zebsim: --trace X1.XR2: no instance of that name in " +
                            options.netlist.string() + " (did you mean 'X1.XR1'?)\n");
}

// .param in any order, {expr} wherever a number stands, and values set from outside.
TEST_F(DeckTest, ParametersWhereverANumberStands) {
  // Parameters refer to names defined later: tau uses r and c, and r uses rscale from the next
  // line. vhigh is a conditional on tau.
  const auto file =
      write("param.net",
            "* parameters\n"
            ".param tau = r*c  r={1k*rscale} c=1u\n"
            ".param rscale=1 vhigh = tau > 1m ? 5 : 2.5\n"
            "V1 in 0 PULSE(0 {vhigh} {tau/10} 1n 1n {5*tau} {10*tau})\n"
            "R1 in out {r}\n"
            "XC1 out 0 LEVEL_0-ZEB_CAP_2P C={c}\n"
            "XM1 out out 0 0 LEVEL_2-NMOSI50Y_W100UL0U5 GFS_TABLE=[{1m} 1.1m {0.9m}]\n"
            ".tran {tau/100} {10*tau}\n"
            ".meas tran rise TRIG v(out) VAL={vhigh/10} RISE=1 TARG v(out) VAL={0.9*vhigh} RISE=1\n"
            ".meas tran twice PARAM={2*rise}\n");
  const auto nominal = parse_netlist(file);
  EXPECT_EQ(nominal.title, "* parameters");
  // tau = 1k*1 * 1u = 1e-3. Since tau > 1m is false at exactly 1m, vhigh is 2.5.
  EXPECT_DOUBLE_EQ(nominal.parameters.at("tau"), 1e-3);
  EXPECT_DOUBLE_EQ(nominal.parameters.at("vhigh"), 2.5);
  // Units follow deck order: R1 is 0, XC1 is 1 and XM1 is 2.
  EXPECT_DOUBLE_EQ(nominal.units.at(0).generics.at(0).values.at(0), 1e3);
  EXPECT_DOUBLE_EQ(nominal.units.at(1).generics.at(0).values.at(0), 1e-6);
  const std::vector<double> table = nominal.units.at(2).generics.at(0).values;
  ASSERT_EQ(table.size(), 3u);
  // Braced and plain numbers mix inside one table.
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(table[k], (std::array{1e-3, 1.1e-3, 0.9e-3})[k]);
  // The stop time is 10*tau = 1e-2.
  EXPECT_DOUBLE_EQ(nominal.analyses.at(0).stop, 1e-2);
  // The pulse has delay tau/10 = 1e-4, a 1 ns rise and width 5e-3, so at 5e-4 it is at its high
  // level, 2.5.
  EXPECT_DOUBLE_EQ(nominal.sources.at(0).waveform.at(5e-4), 2.5);
  // The target level is 0.9*vhigh = 2.25.
  EXPECT_DOUBLE_EQ(nominal.measures.at(0).target.value, 2.25);
  EXPECT_EQ(nominal.measures.at(1).expression, "2*rise");  // of measurements, evaluated later

  // Setting RSCALE, in another case, overrides rscale. Then r is 2k and tau is 2e-3, which exceeds
  // 1m, so vhigh becomes 5 and the stop time doubles.
  const auto doubled = parse_netlist(file, {{"RSCALE", 2}});
  EXPECT_DOUBLE_EQ(doubled.parameters.at("tau"), 2e-3);
  EXPECT_DOUBLE_EQ(doubled.units.at(0).generics.at(0).values.at(0), 2e3);
  EXPECT_DOUBLE_EQ(doubled.sources.at(0).waveform.at(5e-4), 5.0);
  EXPECT_DOUBLE_EQ(doubled.analyses.at(0).stop, 2e-2);

  // Only a name defined by a top-level .param can be set; any other name throws NetlistError
  // naming the deck.
  try {
    parse_netlist(file, {{"width", 2}});
    ADD_FAILURE() << "no error";
  } catch (const host::netlist::NetlistError& error) {
    EXPECT_EQ(std::string(error.what()),
              file.string() + ": no parameter 'width' to set: no top-level .param line defines it");
  }
}

// Subcircuits instantiated in subcircuits, each with its own parameters, flattened with
// hierarchical names; a library section chosen by .lib; an error inside a definition names
// the line of the definition.
TEST_F(DeckTest, NestedSubcircuitsAndLibrarySections) {
  // Two sections give different rload values; .endl may end with the section's name or without it.
  write("parts.lib",
        "* two corners of the load\n"
        ".lib fast\n.param rload=500\n.endl\n"
        ".lib slow\n.param rload=2k\n.endl slow\n");
  // div uses params: with a default that depends on another parameter (rbot={rtop}). stack omits
  // params:, has a local .param, and calls div as DIV and as div.
  write("divider.net",
        "* a divider and a stack of two\n"
        ".subckt div top bottom params: rtop=1k rbot={rtop}\n"
        "R1 top mid {rtop}\n"
        "XR2 mid bottom LEVEL_0-ZEB_RES_2P R={rbot}\n"
        ".ends div\n"
        ".SUBCKT stack in out rs=1k\n"
        ".param twice = 2*rs\n"
        "X1 in m DIV rtop={twice}\n"
        "X2 m out div\n"
        ".ends\n");
  // Selecting slow makes rload 2k, so Xs gets rs=1k and Xd gets rbot=2k.
  const auto file = write("top.net",
                          "* subcircuits\n"
                          ".include divider.net\n"
                          ".lib \"parts.lib\" slow\n"
                          "V1 in 0 6\n"
                          "Xs in 0 stack rs={rload/2}\n"
                          "Xd in 0 div rbot={rload}\n"
                          ".save v(xs.m) v(XS.X1.MID) v(xd.mid)\n"
                          ".op\n");
  const auto netlist = parse_netlist(file);
  std::vector<std::string> names;
  for (const auto& unit : netlist.units) names.push_back(unit.name);
  // Flattening goes depth-first in deck order, joining instance names with dots in their written
  // spelling.
  EXPECT_EQ(names, (std::vector<std::string>{"Xs.X1.R1", "Xs.X1.XR2", "Xs.X2.R1", "Xs.X2.XR2",
                                             "Xd.R1", "Xd.XR2"}));
  // Internal nodes take the hierarchical prefix, while ports become the caller's nodes.
  EXPECT_EQ(netlist.units[0].nodes, (std::vector<std::string>{"in", "Xs.X1.mid"}));
  // Xs's out port is node 0 here, so the last unit of Xs ends at ground.
  EXPECT_EQ(netlist.units[3].nodes, (std::vector<std::string>{"Xs.X2.mid", "0"}));
  // The location is the definition's R1 line in the included file, not the instance line in
  // top.net.
  EXPECT_EQ(netlist.units[0].where.file.str(), (dir() / "divider.net").string());
  EXPECT_EQ(netlist.units[0].where.line, 3);

  const test::RunOutcome outcome = run(file, "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "op.csv");
  // Xs: rs = 1k; X1 of 2k + 2k over X2 of 1k + 1k. Xd: 1k over rload = 2k.
  EXPECT_NEAR(csv.values("v(Xs.m) [V]")[0], 2.0, 1e-12);
  // X1's two 2k resistors split the 6 V to 2 V at m equally, giving 4 V at the middle.
  EXPECT_NEAR(csv.values("v(Xs.X1.mid) [V]")[0], 4.0, 1e-12);
  // Xd gives 6 V * 2k/3k = 4 V.
  EXPECT_NEAR(csv.values("v(Xd.mid) [V]")[0], 4.0, 1e-12);

  write("divider.net", "* broken\n.subckt div a b\nR1 a b 1k5\n.ends\n");
  const test::RunOutcome broken =
      run(write("broken.net", "* top\n.include divider.net\nV1 in 0 1\nX1 in 0 div\n.op\n"));
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(
      broken.err.rfind(
          (dir() / "divider.net").string() + ":3: malformed number for the value of X1.R1", 0),
      0u)
      << broken.err;
}

}  // namespace

namespace {

// Parameters or subcircuits that depend on one another too deep for the stack, and a deck
// too large for the memory, are refused.
TEST_F(DeckTest, DependenciesTooDeepAreRefused) {
  std::string parameters = "* a long chain of parameters\nV1 a 0 {p0}\nR1 a 0 1k\n.op\n";
  std::string subcircuits = "* a long chain of subcircuits\nV1 a 0 1\nX0 a s0\n.op\n";
  // Both chains run 300 links, past the 256 limit. Each parameter depends on the next, and each
  // subcircuit instantiates the next.
  for (int k = 0; k < 300; ++k) {
    const std::string n = std::to_string(k), next = std::to_string(k + 1);
    parameters += ".param p" + n + "=p" + next + "+1\n";
    subcircuits += ".subckt s" + n + " in\nX1 in s" + next + "\n.ends\n";
  }
  // 2^23 resistors: refused before they are expanded.
  std::string doubling = "* subcircuits that double\nV1 a 0 1\nX0 a d0\n.op\n";
  for (int k = 0; k < 23; ++k) {
    const std::string n = std::to_string(k), next = std::to_string(k + 1);
    // Each level instantiates the next twice, so d0 expands to 2^23 = 8388608 copies of d23's
    // resistor, above the 5000000-line limit.
    doubling += ".subckt d" + n + " in\nX1 in d" + next + "\nX2 in d" + next + "\n.ends\n";
  }
  doubling += ".subckt d23 in\nR1 in 0 1k\n.ends\n";
  parameters += ".param p300=0\n";
  subcircuits += ".subckt s300 in\nR1 in 0 1k\n.ends\n";
  const struct {
    const char* name;
    const std::string& text;
    const char* problem;
  } cases[] = {
      {"parameters.net", parameters, "depends on more than 256 others in a row"},
      {"subcircuits.net", subcircuits, "subcircuits nested more than 256 deep"},
      {"doubling.net", doubling, "X0: subcircuit 'd0' expands to more than 5000000 lines"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::RunOutcome outcome = run(write(c.name, c.text));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(c.problem), std::string::npos) << outcome.err;
    // Exactly one newline is expected: the refusal is the only line on stderr.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
}

}  // namespace
