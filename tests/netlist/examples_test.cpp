// Every example runs and writes its results; a key number of each circuit is checked against
// its analytic value.
#include <cmath>
#include <numbers>

#include "tests/netlist/run_fixture.h"

namespace {

// ZEB_EXAMPLES_DIR is a macro giving the examples directory.
const std::filesystem::path examples = ZEB_EXAMPLES_DIR;

class ExampleTest : public test::RunTest {
 protected:
  // Writes csv, raw and vcd results, plus plots when asked. Any text on stderr fails the test, not
  // only a nonzero status.
  test::RunOutcome run_example(const std::string& name, bool plot = false) {
    const test::RunOutcome outcome = run(examples / (name + ".net"), "csv,raw,vcd", plot);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    return outcome;
  }
  test::Csv csv(const std::string& name) const { return test::read_csv(output() / name); }
};

// The abscissa where the ordinate, sampled at xs, first crosses `level` (linear in between).
double crossing(const std::vector<double>& xs, const std::vector<double>& ys, double level) {
  // A product of at most zero means the level lies between the two samples, ends included. Equal
  // samples are skipped because their interpolation would divide by zero.
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if ((ys[i - 1] - level) * (ys[i] - level) <= 0 && ys[i] != ys[i - 1]) {
      // For example, xs 0 and 1, ys 0 and 2, and level 0.5 give 0 + 0.5*1/2 = 0.25.
      return xs[i - 1] + (level - ys[i - 1]) * (xs[i] - xs[i - 1]) / (ys[i] - ys[i - 1]);
    }
  }
  ADD_FAILURE() << "no crossing of " << level;
  // NAN makes the caller's EXPECT_NEAR fail as well.
  return NAN;
}

TEST_F(ExampleTest, EveryExampleRuns) {
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".net") continue;
    SCOPED_TRACE(entry.path().string());
    // Clearing the output directory makes each example's outputs() list its own files only.
    std::filesystem::remove_all(output());
    const test::RunOutcome outcome = run(entry.path());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("results in "), std::string::npos) << outcome.out;
    EXPECT_FALSE(outputs().empty());
  }
}

TEST_F(ExampleTest, RcLowPassCornerFrequencyAndTimeConstant) {
  run_example("rc_lowpass", true);
  const double rc = 1e3 * 1e-6;
  const test::Csv ac = csv("ac.csv");
  const double f3db =
      crossing(ac.values("frequency [Hz]"), ac.values("db(v(out)) [dB]"), -10.0 * std::log10(2.0));
  EXPECT_NEAR(f3db, 1.0 / (2.0 * std::numbers::pi * rc), 0.5);
  const test::Csv tran = csv("tran.csv");
  const double t63 =
      crossing(tran.values("time [s]"), tran.values("v(out) [V]"), 1.0 - std::exp(-1.0));
  EXPECT_NEAR(t63 - 0.5e-3, rc, 0.01 * rc);  // the step starts at 0.5 ms
  // ln 9 * RC ≈ 2.197 ms is the 10 % to 90 % rise time of a first-order step.
  EXPECT_NEAR(csv("tran.meas.csv").values("value")[0], std::log(9.0) * rc, 1e-3 * rc);
  EXPECT_NEAR(csv("ac.meas.csv").values("value")[0], 1.0 / (2.0 * std::numbers::pi * rc), 0.5);
  for (const char* file : {"tran.png", "ac.png"}) {
    std::ifstream in(output() / file, std::ios::binary);
    // A PNG file opens with one non-text byte and then the letters PNG; that first byte is
    // skipped.
    char signature[4] = {};
    in.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << file;
  }
}

TEST_F(ExampleTest, CornerSweepTimeConstantFollowsThePinCapacitance) {
  run_example("corner_sweep");
  const double capacitance[] = {0.9e-12, 1.0e-12, 1.1e-12};
  for (int corner = 0; corner < 3; ++corner) {
    SCOPED_TRACE(corner);
    const test::Csv tran = csv("tran.corner" + std::to_string(corner) + ".csv");
    const double t63 =
        crossing(tran.values("time [s]"), tran.values("v(out) [V]"), 1.0 - std::exp(-1.0));
    // 100 kOhm times each corner's capacitance gives 90, 100 and 110 ns.
    const double tau = 100e3 * capacitance[corner];
    EXPECT_NEAR(t63 - 10.5e-9, tau, 0.02 * tau);  // the ramp is half done at 10.5 ns
  }
}

// At the nominal corner the P transistor's tables give 1e-4 A/V2 and 0.7 V, the LEVEL_0 N
// transistor's their first entries 0.9e-4 A/V2 and 0.6 V: the threshold lies above half the
// supply (at corner 0, where both take the first entries, it is 10 V).
TEST_F(ExampleTest, CmosInverterSwitchesNearHalfTheSupply) {
  run_example("cmos_inverter");
  const test::Csv dc = csv("dc.csv");
  const std::vector<double> vin = dc.values("VIN [V]");
  const std::vector<double> vout = dc.values("v(out) [V]");
  std::vector<double> difference;
  // The switching threshold is where vout equals vin, that is where this difference crosses zero.
  for (std::size_t i = 0; i < vin.size(); ++i) difference.push_back(vout[i] - vin[i]);
  EXPECT_NEAR(crossing(vin, difference, 0.0), 10.19, 0.02);
  EXPECT_GT(vout.front(), 19.9);
  EXPECT_LT(vout.back(), 0.1);
  const test::Csv tran = csv("tran.csv");
  const std::vector<double> t = tran.values("time [s]");
  const std::vector<double> out = tran.values("v(out) [V]");
  const auto at = [&](double time) {
    // lower_bound takes the first sample at or after the requested time.
    return out[static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), time) - t.begin())];
  };
  EXPECT_LT(at(15e-9), 0.1);   // input high
  EXPECT_GT(at(35e-9), 19.9);  // input low again
}

TEST_F(ExampleTest, SwitchOn50VoltsDropsTheLoadCurrentAcrossItsDrainResistance) {
  const test::RunOutcome outcome = run_example("switch_50v");
  const test::Csv op = csv("op.csv");
  const double drain = op.values("v(drain) [V]").at(0);
  const double load = op.values("i(VDD) [A]").at(0);
  // A 1 kOhm load carries (50 - v(drain))/1e3. i(VDD) is its negative, the SPICE sign for current
  // a source delivers.
  EXPECT_NEAR(load, -(50.0 - drain) / 1e3, 1e-9);
  EXPECT_GT(drain, 0.02);
  EXPECT_LT(drain, 0.08);
  EXPECT_NE(outcome.out.find("operating point (op):"), std::string::npos);
  const test::Csv tran = csv("tran.csv");
  EXPECT_NEAR(tran.values("v(drain) [V]").back(), 50.0, 0.01);  // the gate is low at the end
}

TEST_F(ExampleTest, CounterCountsNineteenEdges) {
  const test::RunOutcome outcome = run_example("counter");
  EXPECT_NE(outcome.out.find("final values: d(clk)=0 d(q0)=1 d(q1)=1 d(q2)=0 d(q3)=0"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find(" events"), std::string::npos);
  const test::Csv tran = csv("tran.csv");
  std::string last;
  for (const char* q : {"d(q3)", "d(q2)", "d(q1)", "d(q0)"})
    last += tran.rows.back().at(tran.column(q));
  EXPECT_EQ(last, "0011");
  EXPECT_TRUE(std::filesystem::exists(output() / "tran.vcd"));
}

TEST_F(ExampleTest, MixedStageTogglesAtTheSinesRisingCrossings) {
  const test::RunOutcome outcome = run_example("mixed_stage");
  EXPECT_NE(outcome.out.find("final values: d(XM1.above1)=1 d(q)=1"), std::string::npos)
      << outcome.out;
  const test::Csv tran = csv("tran.csv");
  const std::size_t above = tran.column("d(XM1.above1)");
  const std::size_t q = tran.column("d(q)");
  std::vector<double> rising, toggles;
  for (std::size_t i = 1; i < tran.rows.size(); ++i) {
    const auto& row = tran.rows[i];
    const auto& before = tran.rows[i - 1];
    // Rising edges of above1 are recorded by the time in column 0.
    if (row[above] == "1" && before[above] == "0") rising.push_back(std::stod(row[0]));
    if (row[q] != before[q]) toggles.push_back(std::stod(row[0]));
  }
  ASSERT_EQ(rising.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // The crossings are expected at 1, 2 and 3 us, within 2 ns each.
    EXPECT_NEAR(rising[k], 1e-6 * static_cast<double>(k + 1), 2e-9);
  }
  EXPECT_EQ(toggles, rising);  // the flip-flop follows each rising crossing
  // Conducting while the gate is above the source: the output is pulled low.
  const std::vector<double> gate = tran.values("v(gate) [V]");
  const std::vector<double> out = tran.values("v(out) [V]");
  for (std::size_t i = 0; i < gate.size(); ++i) {
    // Gate values between -0.1 V and 1 V are left unchecked.
    if (gate[i] > 1.0) {
      EXPECT_LT(out[i], 0.5) << "at " << tran.rows[i][0];
    }
    if (gate[i] < -0.1) {
      EXPECT_GT(out[i], 4.9) << "at " << tran.rows[i][0];
    }
  }
}

}  // namespace
