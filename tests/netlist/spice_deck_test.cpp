// A deck as ngspice users write it: a title, parameters, an inverter subcircuit of the 20HS
// pair instantiated five times as a ring oscillator, .ic to start it, .tran and .meas of the
// period and a rise time. zebsim runs it with the library's units; ngspice runs the same deck
// with the units' equations as behavioural sources inside the same subcircuit.
#include <cmath>
#include <map>
#include <string>

#include "tests/analog/ngspice.h"
#include "tests/mixed/mos_oracle.h"
#include "tests/netlist/run_fixture.h"

namespace {

using RingOscillatorDeck = test::RunTest;

// The deck around the inverter's body, which differs between the two simulators.
std::string ring_deck(const std::string& inverter_body) {
  std::string deck =
      "Five-stage ring oscillator of the 20HS pair\n"
      ".param supply=20 load=50f\n"
      ".subckt inverter in out vdd params: c=10f\n" +
      inverter_body +
      "CL out 0 {c}\n"
      ".ends inverter\n"
      "VDD vdd 0 DC {supply}\n";
  for (int k = 1; k <= 5; ++k) {
    deck += "X" + std::to_string(k) + " n" + std::to_string(k) + " n" + std::to_string(k % 5 + 1) +
            " vdd inverter c={load}\n";
  }
  deck +=
      ".ic v(n1)=0\n"
      ".options reltol=1e-5\n"
      ".tran 1p 6n 0 2p\n"
      ".meas tran period TRIG v(n1) VAL={supply/2} RISE=3 TARG v(n1) VAL={supply/2} RISE=4\n"
      ".meas tran rise TRIG v(n1) VAL={0.1*supply} RISE=3 TARG v(n1) VAL={0.9*supply} RISE=3\n";
  return deck;
}

TEST_F(RingOscillatorDeck, PeriodAndRiseTimeAgreeWithNgspice) {
  // The nominal corner: the P transistor at its tables' middle entries, the LEVEL_0 N
  // transistor at their first entries, as the units select them.
  test::Mos20hs p, n;
  n.gfs = 0.9e-4;
  n.vth = 0.6;
  const std::string behavioural = test::mos20hs_spice("P", true, "out", "in", "vdd", p) + "\n" +
                                  test::mos20hs_spice("N", false, "out", "in", "0", n) + "\n";
  const auto oracle = test::ngspice_measurements(ring_deck(behavioural) + ".end\n");
  if (!oracle) GTEST_SKIP() << "ngspice is not installed";
  ASSERT_EQ(oracle->count("period"), 1u) << "ngspice measured no period";

  const std::string units =
      "XP out in vdd LEVEL_0-ZEB_PMOS20HS_W5UL1P8U\n"
      "XN out in 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n";
  const test::RunOutcome outcome = run(write("ring.net", ring_deck(units)), "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "tran.meas.csv");
  std::map<std::string, double> measured;
  for (const auto& row : csv.rows) measured[row.at(0)] = std::stod(row.at(1));
  EXPECT_NE(outcome.out.find("period = "), std::string::npos) << outcome.out;

  const double period = measured.at("period"), expected = oracle->at("period");
  EXPECT_GT(period, 0.0);
  EXPECT_NEAR(period, expected, 0.005 * expected);
  ASSERT_EQ(oracle->count("rise"), 1u);
  EXPECT_NEAR(measured.at("rise"), oracle->at("rise"), 0.02 * oracle->at("rise"));
  std::printf("period %.6g s (ngspice %.6g s), rise %.6g s (ngspice %.6g s)\n", period, expected,
              measured.at("rise"), oracle->at("rise"));
}

}  // namespace
