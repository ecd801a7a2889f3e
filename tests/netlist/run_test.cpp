// zebsim run: the trace of chosen instances, Monte Carlo runs, the formats asked for.
#include "host/cli/run.h"

#include <cmath>
#include <fstream>

#include "tests/netlist/run_fixture.h"

namespace {

using RunTest = test::RunTest;

TEST_F(RunTest, TraceShowsTheCallsOfTheChosenInstancesOnly) {
  host::cli::RunOptions options;
  options.netlist = write("rc.net",
                          "* rc\nV1 in 0 DC 1\nXR1 in out LEVEL_0-ZEB_RES_2P R=1k\n"
                          "XC1 out 0 LEVEL_0-ZEB_CAP_2P C=1u\n.op\n");
  options.output_dir = output();
  options.plugin_dir = ZEB_PLUGIN_DIR;
  options.progress = false;
  options.trace = {"XC1"};
  std::ostringstream out, err;
  ASSERT_EQ(host::cli::run_command(options, out, err), 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("trace: add_endComputed(XC1, fn, "), std::string::npos) << text;
  EXPECT_NE(text.find("trace: Init_DDT_Pin(1)"), std::string::npos) << text;  // its elaboration
  EXPECT_EQ(text.find("XR1"), std::string::npos) << text;
}

TEST_F(RunTest, MonteCarloRunsSpreadAndRepeatWithTheirSeed) {
  const std::filesystem::path netlist = write(
      "mc.net", "* mc\nV1 in 0 DC 1\nXR1 in out LEVEL_2-ZEB_RES_2P\nR2 out 0 1k\n.mc 3 7\n.op\n");
  const auto values = [&] {
    std::vector<double> out;
    for (int run = 1; run <= 3; ++run) {
      out.push_back(test::read_csv(output() / ("op.mc" + std::to_string(run) + ".csv"))
                        .values("v(out) [V]")[0]);
    }
    return out;
  };
  ASSERT_EQ(run(netlist).status, 0);
  const std::vector<double> first = values();
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  for (double v : first) EXPECT_NEAR(v, 0.5, 0.5 * 0.01);  // the resistance within its 1 % bounds
  ASSERT_EQ(run(netlist).status, 0);
  EXPECT_EQ(values(), first);
  // Without .mc the resistor is nominal.
  ASSERT_EQ(run(write("nominal.net",
                      "* nominal\nV1 in 0 DC 1\nXR1 in out LEVEL_2-ZEB_RES_2P\n"
                      "R2 out 0 1k\n.op\n"))
                .status,
            0);
  EXPECT_EQ(test::read_csv(output() / "op.csv").values("v(out) [V]")[0], 0.5);
}

TEST_F(RunTest, WritesOnlyTheFormatsAskedFor) {
  const std::filesystem::path netlist =
      write("mixed.net",
            "* mixed\nV1 a 0 1\nR1 a 0 1k\nXI x y LEVEL_0-ZEB_DL_INVX2\n.stim x clock 2n\n"
            ".tran 1n 10n\n.save v(a) d(y)\n");
  ASSERT_EQ(run(netlist, "vcd").status, 0);
  EXPECT_EQ(outputs(), std::vector<std::string>{"tran.vcd"});
  std::filesystem::remove_all(output());
  ASSERT_EQ(run(netlist, "csv").status, 0);
  EXPECT_EQ(outputs(), std::vector<std::string>{"tran.csv"});
  const test::Csv tran = test::read_csv(output() / "tran.csv");
  EXPECT_EQ(tran.header, (std::vector<std::string>{"time [s]", "v(a) [V]", "d(y)"}));
  EXPECT_EQ(run(netlist, "csv,pdf").status, 1);
}

}  // namespace

namespace {

// Two inverters at the default generics, the input low: plain Newton fails, a continuation
// finds the point; -v tells each attempt, the summary the one that solved.
TEST_F(RunTest, VerboseRunTellsEachAttemptOfTheDcSolver) {
  host::cli::RunOptions options;
  options.netlist = write("inverters.net",
                          "* two inverters\nVDD vdd 0 DC 20\nVIN n0 0 DC 0\n"
                          "XP1 n1 n0 vdd LEVEL_0-ZEB_PMOS20HS_W5UL1P8U\n"
                          "XN1 n1 n0 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n"
                          "XP2 n2 n1 vdd LEVEL_0-ZEB_PMOS20HS_W5UL1P8U\n"
                          "XN2 n2 n1 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n"
                          "XCL n2 0 LEVEL_0-ZEB_CAP_2P C=100f\n.op\n");
  options.output_dir = output();
  options.plugin_dir = ZEB_PLUGIN_DIR;
  options.progress = false;
  options.verbose = true;
  std::ostringstream out, err;
  ASSERT_EQ(host::cli::run_command(options, out, err), 0) << err.str();
  EXPECT_EQ(err.str().rfind("op: Newton failed in 1 step, 100 Newton iterations\n", 0), 0u)
      << err.str();
  const std::size_t solved = err.str().find(" solved it in ");
  ASSERT_NE(solved, std::string::npos) << err.str();
  const std::size_t line = err.str().rfind("op: ", solved) + 4;
  const std::string method = err.str().substr(line, solved - line);
  EXPECT_NE(out.str().find(", operating point by " + method + ", "), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("v(n1)   20 V"), std::string::npos) << out.str();

  options.verbose = false;
  std::ostringstream quiet_out, quiet_err;
  ASSERT_EQ(host::cli::run_command(options, quiet_out, quiet_err), 0);
  EXPECT_EQ(quiet_err.str(), "");

  // .options itl1 limits each Newton attempt of an operating point.
  std::ofstream(options.netlist, std::ios::app) << ".options itl1=7\n";
  options.verbose = true;
  std::ostringstream limited_out, limited_err;
  ASSERT_EQ(host::cli::run_command(options, limited_out, limited_err), 0) << limited_err.str();
  EXPECT_EQ(limited_err.str().rfind("op: Newton failed in 1 step, 7 Newton iterations\n", 0), 0u)
      << limited_err.str();
}

}  // namespace

namespace {

// A latch of two inverters at the default generics: from the zero start Newton finds the
// metastable point; a .nodeset near either state gives that state, held and then released.
TEST_F(RunTest, NodesetChoosesTheStateOfALatch) {
  const std::string latch =
      "* latch\nVDD vdd 0 DC 20\n"
      "XP1 a b vdd LEVEL_0-ZEB_PMOS20HS_W5UL1P8U\nXN1 a b 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n"
      "XP2 b a vdd LEVEL_0-ZEB_PMOS20HS_W5UL1P8U\nXN2 b a 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n.op\n";
  for (const auto& [nodeset, a] : {std::pair{".nodeset V(a)=15 V(b)=5\n", 20.0},
                                   std::pair{".nodeset V(a)=5 V(b)=15\n", 0.0}}) {
    SCOPED_TRACE(nodeset);
    const auto outcome = run(write("latch.net", latch + nodeset), "csv");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const test::Csv csv = test::read_csv(output() / "op.csv");
    EXPECT_NEAR(csv.values("v(a) [V]")[0], a, 1e-9);
    EXPECT_NEAR(csv.values("v(b) [V]")[0], 20.0 - a, 1e-9);
  }
}

// An RC low-pass whose source rests at 0: .ic charges the capacitor at the start, in the
// operating point or, with uic, as it stands; before tstart nothing is written.
TEST_F(RunTest, InitialConditionsAndTheStartTimeOfATransient) {
  const std::string rc =
      "* rc\nV1 in 0 DC 0\nXR1 in out LEVEL_0-ZEB_RES_2P R=1k\nXC1 out 0 LEVEL_0-ZEB_CAP_2P "
      "C=1u\n.ic V(out)=1\n.options reltol=1e-6\n";
  struct Case {
    const char* tran;
    double first;  // the first time written
  };
  for (const Case c : {Case{".tran 10u 2m\n", 0.0}, Case{".tran 10u 2m uic\n", 0.0},
                       Case{".tran 10u 2m 1m\n", 1e-3}}) {
    SCOPED_TRACE(c.tran);
    const auto outcome = run(write("rc.net", rc + c.tran), "csv");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const test::Csv csv = test::read_csv(output() / "tran.csv");
    const std::vector<double> time = csv.values("time [s]");
    const std::vector<double> out = csv.values("v(out) [V]");
    ASSERT_FALSE(time.empty());
    EXPECT_GE(time.front(), c.first);
    EXPECT_LT(time.front(), c.first + 1e-5);
    for (std::size_t k = 0; k < time.size(); ++k) {
      EXPECT_NEAR(out[k], std::exp(-time[k] / 1e-3), 2e-3) << "t = " << time[k];
    }
  }
}

}  // namespace

namespace {

// A zero-delay chain of 6000 inverters settles at time 0 in 6000 delta cycles: beyond the
// default limit of 5000, within the one .options deltalimit sets.
TEST_F(RunTest, DeltaLimitIsSettable) {
  std::string chain = "* chain\n.stim s0 timed 0 0 1n 1\n";
  for (int k = 1; k <= 6000; ++k) {
    chain += "XI" + std::to_string(k) + " s" + std::to_string(k - 1) + " s" + std::to_string(k) +
             " LEVEL_0-ZEB_DL_INVX2\n";
  }
  chain += ".tran 1n 2n\n.save d(s6000)\n";
  const auto limited = run(write("chain.net", chain), "csv");
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("no stable state at time 0 s after 5000 delta cycles"),
            std::string::npos)
      << limited.err;
  const auto raised = run(write("chain.net", chain + ".options deltalimit=7000\n"), "csv");
  ASSERT_EQ(raised.status, 0) << raised.err;
  EXPECT_EQ(test::read_csv(output() / "tran.csv").rows.back().back(), "1");
}

}  // namespace

namespace {

// The reference node is "0" or "gnd" in any case, as in SPICE.
TEST_F(RunTest, GndInAnyCaseIsTheReferenceNode) {
  for (const char* gnd : {"gnd", "GND", "Gnd"}) {
    SCOPED_TRACE(gnd);
    const auto outcome = run(write("divider.net", std::string("* divider\nV1 in 0 DC 1\n"
                                                              "R1 in out 1k\nR2 out ") +
                                                      gnd + " 1k\n.op\n"),
                             "csv");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const test::Csv csv = test::read_csv(output() / "op.csv");
    EXPECT_NEAR(csv.values("v(out) [V]")[0], 0.5, 1e-12);
    for (const std::string& column : csv.header) EXPECT_EQ(column.find(gnd), std::string::npos);
  }
}

}  // namespace
