// .meas: each kind of measurement on a waveform whose values are known exactly, the RC
// low-pass's rise time and corner frequency, agreement with ngspice's .meas on the same deck,
// measurements that cannot be taken, and one file of results per run.
#include <cmath>
#include <map>
#include <numbers>

#include "host/netlist/runner.h"
#include "tests/analog/ngspice.h"
#include "tests/netlist/run_fixture.h"

namespace {

using MeasureTest = test::RunTest;

// The cells of NAME.meas.csv by measurement name.
std::map<std::string, std::string> measured(const std::filesystem::path& file) {
  const test::Csv csv = test::read_csv(file);
  EXPECT_EQ(csv.header, (std::vector<std::string>{"measure", "value"}));
  std::map<std::string, std::string> values;
  for (const auto& row : csv.rows) values[row.at(0)] = row.at(1);
  return values;
}

struct Case {
  const char* label;
  const char* line;  // after ".meas tran NAME "
  double expected;
};

// A triangle between 0 and 1 V with corners at every ms to 4 ms; b is half of a, c at 0.3 V.
// The circuit is resistive, so the straight lines between the corners are exact.
const char* const triangle =
    "* triangle\n"
    "V1 a 0 PWL(0 0 1m 1 2m 0 3m 1 4m 0)\n"
    "R1 a b 1k\nR2 b 0 1k\n"
    "V2 c 0 0.3\nR3 c 0 1k\n"
    ".tran 100u 4m\n";

const Case cases[] = {
    {"when crossing", "WHEN v(a)=0.5", 0.5e-3},
    {"second rise", "WHEN v(a)=0.5 RISE=2", 2.5e-3},
    {"first fall", "WHEN v(a)=0.5 FALL=1", 1.5e-3},
    {"last crossing", "WHEN v(a)=0.5 CROSS=LAST", 3.5e-3},
    {"after a delay", "WHEN v(a)=0.5 TD=1m", 1.5e-3},
    {"within a window", "WHEN v(a)=0.5 FROM=2m TO=4m CROSS=2", 3.5e-3},
    {"two signals", "WHEN v(a)=v(c) RISE=2", 2.3e-3},
    {"trigger to target", "TRIG v(a) VAL=0.25 RISE=1 TARG v(a) VAL=0.75 FALL=1", 1e-3},
    {"trigger at a time", "TRIG AT=1m TARG v(a) VAL=0.5 RISE=2", 1.5e-3},
    {"find at", "FIND v(b) AT=0.5m", 0.25},
    {"find when", "FIND v(b) WHEN v(a)=0.8 FALL=1", 0.4},
    {"difference of nodes", "FIND v(a,b) AT=1m", 0.5},
    {"source current", "FIND i(V1) AT=1m", -0.5e-3},
    {"slope", "DERIV v(a) AT=0.5m", 1000},
    {"slope at a corner", "DERIV v(a) AT=1m", 0},
    {"slope when", "DERIV v(a) WHEN v(a)=0.5 FALL=2", -1000},
    {"average", "AVG v(a)", 0.5},
    {"rms", "RMS v(a)", 1 / std::numbers::sqrt3},
    {"integral", "INTEG v(a) FROM=0.5m TO=1.5m", 0.75e-3},
    {"maximum", "MAX v(b)", 0.5},
    {"minimum within", "MIN v(a) FROM=0.5m TO=1.5m", 0.5},
    {"peak to peak", "PP v(a) TD=0.5m", 1},
    {"where the maximum lies", "MAX_AT v(a) FROM=1.5m", 3e-3},
    {"where the minimum lies", "MIN_AT v(a) FROM=0.5m TO=2.5m", 2e-3},
};

TEST_F(MeasureTest, EachKindOnAKnownWaveform) {
  std::string deck = triangle;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    deck += ".meas tran m" + std::to_string(k) + " " + cases[k].line + "\n";
  }
  const test::RunOutcome outcome = run(write("triangle.net", deck));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto values = measured(output() / "tran.meas.csv");
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string name = "m" + std::to_string(k);
    ASSERT_EQ(values.count(name), 1u) << cases[k].label;
    EXPECT_NEAR(std::stod(values.at(name)), cases[k].expected,
                1e-9 * std::max(1.0, std::abs(cases[k].expected)))
        << cases[k].label << ": " << cases[k].line;
  }
}

// A measurement that cannot be taken says why, and the others and the run go on.
TEST_F(MeasureTest, FailuresAreReportedAndTheRunGoesOn) {
  const test::RunOutcome outcome =
      run(write("failing.net", std::string(triangle) + ".meas tran never WHEN v(a)=2\n"
                                                       ".meas tran third WHEN v(a)=0.5 "
                                                       "RISE=3\n"
                                                       ".meas tran late FIND v(a) AT=5m\n"
                                                       ".meas tran outside AVG v(a) "
                                                       "FROM=5m TO=6m\n"
                                                       ".meas tran fine WHEN v(a)=0.5\n"
                                                       ".op\n"));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (const char* line : {"never = failed: no crossing of v(a) = 2\n",
                           "third = failed: no 3rd rising crossing of v(a) = 0.5 (2 found)\n",
                           "late = failed: AT=0.005 lies outside the analysis (0 to 0.004)\n",
                           "outside = failed: the window between 0.005 and 0.006 lies outside "
                           "the analysis (0 to 0.004)\n",
                           "fine = 5.000000e-04\n"}) {
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\nin\n" << outcome.out;
  }
  const auto values = measured(output() / "tran.meas.csv");
  EXPECT_EQ(values.at("never"), "failed");
  EXPECT_NEAR(std::stod(values.at("fine")), 0.5e-3, 1e-12);
  // The operating point after the transient ran.
  EXPECT_NE(outcome.out.find("analysis op:"), std::string::npos) << outcome.out;
}

// The RC low-pass of the examples: the 10-90 % rise time is ln 9 RC, the -3 dB frequency
// 1/(2 pi RC). Small steps and many AC points make the straight lines between points close.
TEST_F(MeasureTest, RiseTimeAndCornerFrequencyOfTheRcLowPass) {
  const double rc = 1e3 * 1e-6;
  const test::RunOutcome outcome =
      run(write("rc.net",
                "* RC low-pass\n"
                "V1 in 0 DC 0 AC 1 PULSE(0 1 0.5m 1u 1u 5m 10m)\n"
                "XR1 in out LEVEL_0-ZEB_RES_2P R=1k\n"
                "XC1 out 0 LEVEL_0-ZEB_CAP_2P C=1u\n"
                ".options reltol=1e-6\n"
                ".tran 10u 5m 0 2u\n"
                ".ac dec 1000 10 10k\n"
                ".meas tran rise TRIG v(out) VAL=0.1 RISE=1 TARG v(out) VAL=0.9 RISE=1\n"
                ".measure ac corner WHEN vm(out)=0.70710678118654752\n"
                ".meas ac corner_db WHEN vdb(out)=-3.0102999566398120\n"));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const double rise = std::stod(measured(output() / "tran.meas.csv").at("rise"));
  EXPECT_NEAR(rise / (std::log(9.0) * rc), 1.0, 1e-4);
  const auto ac = measured(output() / "ac.meas.csv");
  const double corner = 1 / (2 * std::numbers::pi * rc);
  EXPECT_NEAR(std::stod(ac.at("corner")) / corner, 1.0, 1e-4);
  EXPECT_NEAR(std::stod(ac.at("corner_db")) / corner, 1.0, 1e-4);
}

// The same plain SPICE deck through zebsim and ngspice: ngspice's .meas of tran and ac. ngspice
// runs each analysis alone: with both in one deck it saves no AC data for its measurements.
TEST_F(MeasureTest, AgreesWithNgspice) {
  const std::string circuit =
      "* RC low-pass\n"
      "V1 in 0 DC 0 AC 1 PULSE(0 1 0.5m 1u 1u 5m 10m)\n"
      "R1 in out 1k\n"
      "C1 out 0 1u\n";
  const std::string tran =
      ".tran 10u 5m 0 5u\n"
      ".meas tran rise TRIG v(out) VAL=0.1 RISE=1 TARG v(out) VAL=0.9 RISE=1\n"
      ".meas tran half WHEN v(out)=0.5\n"
      ".meas tran value FIND v(out) AT=1m\n"
      ".meas tran rms RMS v(out) FROM=1m TO=3m\n"
      ".meas tran area INTEG v(out) FROM=1m TO=3m\n"
      ".meas tran top MAX v(out)\n"
      ".meas tran current FIND i(V1) AT=2m\n";
  const std::string ac =
      ".ac dec 100 1 100k\n"
      ".meas ac real WHEN v(out)=0.7071\n"
      ".meas ac phase FIND vp(out) AT=159\n"
      ".meas ac db MAX vdb(out)\n";
  auto oracle = test::ngspice_measurements(circuit + tran + ".end\n");
  if (!oracle) GTEST_SKIP() << "ngspice is not installed";
  oracle->merge(*test::ngspice_measurements(circuit + ac + ".end\n"));
  const test::RunOutcome outcome = run(write("rc.net", circuit + tran + ac));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  auto values = measured(output() / "tran.meas.csv");
  values.merge(measured(output() / "ac.meas.csv"));
  for (const char* name :
       {"rise", "half", "value", "rms", "area", "top", "current", "real", "phase", "db"}) {
    ASSERT_EQ(oracle->count(name), 1u) << name;
    const double expected = oracle->at(name);
    EXPECT_NEAR(std::stod(values.at(name)), expected, 1e-4 * std::abs(expected) + 1e-9) << name;
  }
}

// A DC sweep measures over the swept value.
TEST_F(MeasureTest, DcSweepScaleIsTheSweptValue) {
  const test::RunOutcome outcome = run(write("dc.net",
                                             "* divider\nV1 a 0 0\nR1 a b 1k\nR2 b 0 1k\n"
                                             ".dc V1 0 2 0.1\n"
                                             ".meas dc at_half WHEN v(b)=0.5\n"
                                             ".meas dc mean AVG v(b)\n"));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto values = measured(output() / "dc.meas.csv");
  EXPECT_NEAR(std::stod(values.at("at_half")), 1.0, 1e-12);
  EXPECT_NEAR(std::stod(values.at("mean")), 0.5, 1e-12);
}

// Every run measures: a file per corner, named like the run's other results, and the plan's
// summary of them.
TEST_F(MeasureTest, EachRunMeasures) {
  const test::RunOutcome outcome =
      run(write("corners.net", std::string(triangle) + ".corner 0 1\n"
                                                       ".meas tran half WHEN v(a)=0.5\n"),
          "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outputs(), (std::vector<std::string>{"runs.csv", "summary.csv", "tran.corner0.csv",
                                                 "tran.corner0.meas.csv", "tran.corner1.csv",
                                                 "tran.corner1.meas.csv"}));
  EXPECT_NEAR(std::stod(measured(output() / "tran.corner1.meas.csv").at("half")), 0.5e-3, 1e-12);
}

// The caller of the runner gets each run's measurements with its results, by name: a value or
// the reason it failed.
TEST_F(MeasureTest, TheRunnerGivesEachRunsMeasurementsToItsCaller) {
  using namespace host::netlist;
  const Netlist netlist = parse_netlist(write("mc.net",
                                              "* divider with a spread\n"
                                              "V1 in 0 PWL(0 0 1m 1)\n"
                                              "XR1 in out LEVEL_2-ZEB_RES_2P\nR2 out 0 1k\n"
                                              ".mc 2\n.tran 0.1m 1m\n"
                                              ".meas tran quarter WHEN v(out)=0.25\n"
                                              ".meas tran never WHEN v(out)=2\n"));
  RunSettings settings;
  settings.plugin_dir = ZEB_PLUGIN_DIR;
  std::map<std::string, std::vector<Measured>> runs;
  run_netlist(netlist, settings,
              [&](const ResultTable& table) { runs[table.name] = table.measured; });
  ASSERT_EQ(runs.size(), 2u);
  std::vector<double> quarters;
  for (const auto& [run, measured] : runs) {
    ASSERT_EQ(measured.size(), 2u) << run;
    EXPECT_EQ(measured[0].name, "quarter");
    ASSERT_TRUE(measured[0].value) << run << ": " << measured[0].failure;
    quarters.push_back(*measured[0].value);
    EXPECT_NEAR(quarters.back(), 0.5e-3, 0.5e-3 * 0.01) << run;  // R1 within its 1 % bounds
    EXPECT_FALSE(measured[1].value);
    EXPECT_EQ(measured[1].failure, "no crossing of v(out) = 2");
  }
  EXPECT_NE(quarters[0], quarters[1]);
}

}  // namespace
