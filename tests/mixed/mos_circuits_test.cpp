// The 20HS and 50 V transistors in circuits, each against ngspice with behavioural sources
// stating the same equations: output characteristics of an N and a P unit of each family, a
// CMOS inverter of the 20HS pair (DC transfer curve, and a transient with a pulse input), a
// 50 V switch stage with its drift resistance; and the corner selected on the host choosing
// "gfs_c" and "vgs_th_c" from the per-corner tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/analog/operating_point.h"
#include "host/analog/transient.h"
#include "host/simulation.h"
#include "tests/analog/analog_fixture.h"
#include "tests/analog/ngspice.h"
#include "tests/mixed/mos_oracle.h"

namespace {

using host::analog::DcOptions;
using host::analog::GenericValue;
using host::analog::Pulse;
using host::analog::TransientOptions;
using host::analog::Waveform;

using test::generics_of;

using test::spice_number;

DcOptions tight_dc() {
  DcOptions options;
  options.newton.tolerances.reltol = 1e-9;
  options.newton.tolerances.abstol = 1e-15;
  return options;
}

const std::string spice_dc_options = ".options reltol=1e-9 abstol=1e-15 vntol=1e-12\n";

// One family's output characteristics: I_D against V_DS at several V_GS, the source at
// `source` volts (the 20HS P unit's threshold is referred to 20 V).
struct Characteristics {
  const char* unit;
  bool fifty_volt;
  bool p_unit;
  double source;
  std::vector<double> vgs;
  double vds_from, vds_to;
};

void PrintTo(const Characteristics& c, std::ostream* os) {
  *os << c.unit;
}

const test::Mos20hs hs{1e-4, 0.7, 1.5, 1.0, 2.0, 1e-15, 1e-15, 1.0};
const test::Mos50v hv{1e-2, 1.2, 1.0, 2.0, 10.0, 1e-13, 1e-13, 1e-13};

class OutputCharacteristics : public test::AnalogTest,
                              public ::testing::WithParamInterface<Characteristics> {};

TEST_P(OutputCharacteristics, MatchNgspice) {
  const Characteristics& c = GetParam();
  circuit().voltage_source("VS", "s", "0", Waveform::dc(c.source));
  circuit().voltage_source("VG", "g", "s", Waveform::dc(0.0));
  circuit().voltage_source("VD", "d", "s", Waveform::dc(0.0));
  std::string transistor;
  if (c.fifty_volt) {
    circuit().unit("M1", c.unit, {"di", "g", "s", "d"}, generics_of(hv));
    transistor = test::mos50v_spice("M1", c.p_unit, "di", "g", "s", "d", hv);
  } else {
    circuit().unit("M1", c.unit, {"d", "g", "s"}, generics_of(hs));
    transistor = test::mos20hs_spice("M1", c.p_unit, "d", "g", "s", hs);
  }
  constexpr int points = 100;
  std::vector<double> vds;
  for (int k = 0; k <= points; ++k)
    vds.push_back(c.vds_from + (c.vds_to - c.vds_from) * k / points);

  for (double vgs : c.vgs) {
    circuit().source("VG").waveform.with_dc(vgs);
    const auto sweep = host::analog::dc_sweep(circuit(), "VD", vds, tight_dc());
    const std::string netlist = "VS s 0 DC " + spice_number(c.source) + "\nVG g s DC " +
                                spice_number(vgs) + "\nVD d s DC 0\n" + transistor +
                                spice_dc_options;
    const auto spice =
        test::run_ngspice(netlist,
                          "dc VD " + spice_number(c.vds_from) + " " + spice_number(c.vds_to) + " " +
                              spice_number((c.vds_to - c.vds_from) / points),
                          "i(VD)");
    if (!spice) GTEST_SKIP() << "ngspice not installed";
    ASSERT_EQ(spice->size(), vds.size());
    double worst = 0.0, largest = 0.0;
    for (std::size_t k = 0; k < vds.size(); ++k) {
      const double expected = (*spice)[k][1];
      worst = std::max(worst, std::abs(sweep[k].current("VD") - expected));
      largest = std::max(largest, std::abs(expected));
    }
    std::printf("%s, V_GS %g V: I_D up to %.3g A, worst deviation from ngspice %.3g A\n", c.unit,
                vgs, largest, worst);
    EXPECT_GT(largest, 1e-3);
    EXPECT_LT(worst, 1e-8 * largest);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, OutputCharacteristics,
    ::testing::Values(
        Characteristics{"LEVEL_2-ZEB_NMOS20HS_W5UL1P8U", false, false, 0.0, {3, 6, 9}, -5, 20},
        Characteristics{"LEVEL_2-ZEB_PMOS20HS_W5UL1P8U", false, true, 20.0, {-3, -6, -9}, 5, -20},
        Characteristics{"LEVEL_2-NMOSI50Y_W100UL0U5", true, false, 0.0, {2, 4, 6}, -5, 40},
        Characteristics{"LEVEL_2-PMOS50Y_W100UL1U", true, true, 0.0, {-2, -4, -6}, 5, -40}),
    [](const auto& unit) {
      std::string name = unit.param.unit;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

constexpr double vdd = 20.0;

class Inverter : public test::AnalogTest {
 protected:
  // The 20HS pair between 0 and 20 V, the input on VIN, a load capacitance on the output.
  void build(const Waveform& input) {
    circuit().voltage_source("VDD", "vdd", "0", Waveform::dc(vdd));
    circuit().voltage_source("VIN", "in", "0", input);
    circuit().unit("MN", "LEVEL_2-ZEB_NMOS20HS_W5UL1P8U", {"out", "in", "0"}, generics_of(hs));
    circuit().unit("MP", "LEVEL_2-ZEB_PMOS20HS_W5UL1P8U", {"out", "in", "vdd"}, generics_of(hs));
    circuit().unit("CL", "LEVEL_0-ZEB_CAP_2P", {"out", "0"}, {{18, 1e-12}});
    circuit().unit("RL", "LEVEL_0-ZEB_RES_2P", {"out", "0"}, {{"R", 1e6}});
  }
  static std::string spice(const std::string& input) {
    return "VDD vdd 0 DC 20\nVIN in 0 " + input + "\n" +
           test::mos20hs_spice("MN", false, "out", "in", "0", hs) +
           test::mos20hs_spice("MP", true, "out", "in", "vdd", hs) + "CL out 0 1p\nRL out 0 1meg\n";
  }
  // The output over the 200 input points from `first` to `last` in steps of `step`, and its
  // worst deviation from ngspice's sweep of the same points (nullopt without ngspice).
  struct Transfer {
    std::vector<double> out;
    double worst = 0.0;
  };
  std::optional<Transfer> transfer_curve(double first, double last, double step) {
    build(Waveform::dc(0.0));
    std::vector<double> vin;
    for (int k = 0; k < 200; ++k) vin.push_back(first + step * k);
    const auto sweep = host::analog::dc_sweep(circuit(), "VIN", vin, tight_dc());
    const auto curve = test::run_ngspice(
        spice("DC 0") + spice_dc_options,
        "dc VIN " + spice_number(first) + " " + spice_number(last) + " " + spice_number(step),
        "v(out)");
    if (!curve) return std::nullopt;
    EXPECT_EQ(curve->size(), vin.size());
    Transfer transfer;
    for (std::size_t k = 0; k < vin.size() && k < curve->size(); ++k) {
      transfer.out.push_back(sweep[k].voltage("out"));
      transfer.worst = std::max(transfer.worst, std::abs(transfer.out[k] - (*curve)[k][1]));
    }
    return transfer;
  }
};

TEST_F(Inverter, DcTransferCurveMatchesNgspice) {
  // Points beside the switching input of 10 V, where the gain is some 1e5, from the high input
  // down (the test below sweeps up from a low input). The 1 Mohm load keeps the output defined
  // while both are off in the first iteration.
  const auto down = transfer_curve(19.95, 0.05, -0.1);
  if (!down) GTEST_SKIP() << "ngspice not installed";
  std::printf("inverter DC transfer: worst deviation from ngspice %.3g V\n", down->worst);
  EXPECT_LT(down->worst, 1e-6);
  EXPECT_LT(down->out.front(), 1e-6);
  EXPECT_GT(down->out.back(), vdd - 1e-6);
  EXPECT_LT(down->out[98], 0.01);         // 10.15 V in
  EXPECT_GT(down->out[101], vdd - 0.01);  // 9.85 V in
}

// From a low input: from the zero starting point a saturated P unit, whose current hardly
// depends on its drain, throws Newton's first step hundreds of volts off; limited steps and
// gmin stepping bring it home. Every point of the sweep up matches ngspice.
TEST_F(Inverter, DcTransferCurveFromALowInputMatchesNgspice) {
  const auto up = transfer_curve(0.05, 19.95, 0.1);
  if (!up) GTEST_SKIP() << "ngspice not installed";
  EXPECT_LT(up->worst, 1e-6);
  EXPECT_GT(up->out.front(), vdd - 1e-6);
  EXPECT_LT(up->out.back(), 1e-6);
}

// A chain of inverters with the input low: from the zero start every stage amplifies the
// previous one's step, so that Newton's step overflows for a long chain and a full step
// throws the units where their currents are not finite. The operating point alternates
// between the rails; the transient carries the input's pulse to the last stage.
struct ChainCase {
  int stages;
  double stop;  // transient stop time, 0 for the operating point alone
};

void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.stages << " stages";
}

class InverterChain : public test::AnalogTest, public ::testing::WithParamInterface<ChainCase> {
 protected:
  void build(int stages) {
    circuit().voltage_source("VDD", "vdd", "0", Waveform::dc(vdd));
    circuit().voltage_source("VIN", "n0", "0",
                             Waveform::pulse(Pulse{0.0, vdd, 1e-9, 1e-9, 1e-9, 20e-9, 40e-9}));
    test::Mos20hs stage = hs;
    stage.klin = 1e-3;  // a wide linear region: 50 Ohm on
    for (int k = 1; k <= stages; ++k) {
      const std::string in = "n" + std::to_string(k - 1), out = "n" + std::to_string(k);
      circuit().unit("MP" + std::to_string(k), "LEVEL_0-ZEB_PMOS20HS_W5UL1P8U", {out, in, "vdd"},
                     generics_of(stage));
      circuit().unit("MN" + std::to_string(k), "LEVEL_0-ZEB_NMOS20HS_W5UL1P8U", {out, in, "0"},
                     generics_of(stage));
      circuit().unit("CL" + std::to_string(k), "LEVEL_0-ZEB_CAP_2P", {out, "0"}, {{18, 100e-15}});
    }
  }
  static double rail(int k) { return k % 2 == 1 ? vdd : 0.0; }
};

TEST_P(InverterChain, ConvergesFromTheZeroStart) {
  const ChainCase c = GetParam();
  build(c.stages);
  const auto op = host::analog::operating_point(circuit());
  for (int k : {1, 2, c.stages / 2, c.stages - 1, c.stages}) {
    EXPECT_NEAR(op.voltage("n" + std::to_string(k)), rail(k), 1e-3) << "stage " << k;
  }
  if (c.stop == 0.0) return;
  TransientOptions options;
  options.stop = c.stop;
  options.trtol = 7.0;
  const auto result = host::analog::transient(circuit(), options);
  const auto last = result.voltage("n" + std::to_string(c.stages));
  EXPECT_NEAR(last.front(), rail(c.stages), 1e-3);
  // The pulse, 20 ns long, has passed through every stage by the stop time and is still on.
  EXPECT_NEAR(last.back(), vdd - rail(c.stages), 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Stages, InverterChain,
                         ::testing::Values(ChainCase{10, 15e-9}, ChainCase{100, 15e-9},
                                           ChainCase{1000, 0.0}),
                         [](const auto& c) { return std::to_string(c.param.stages); });

// Inverter chains at the default generics. The channels conduct 20 S up to their saturation
// current, and an off channel carries at most 1e-16 A, reached within 1e-17 V: from the zero
// start Newton swings across the saturated channels, and gmin stepping or pseudo-transient
// continuation take over. ngspice, given the same equations, finds the two-stage chain at
// n1 = 20 V and n2 = 5e-18 V. Past the stages that amplify the input the nodes alternate
// between the rails.
struct DefaultChain {
  int stages;
  double input;
  int settled;  // the first stage at a rail
};

void PrintTo(const DefaultChain& c, std::ostream* os) {
  *os << c.stages << " stages at " << c.input << " V";
}

class DefaultGenerics : public test::AnalogTest,
                        public ::testing::WithParamInterface<DefaultChain> {};

TEST_P(DefaultGenerics, InverterChainsSolve) {
  const DefaultChain c = GetParam();
  circuit().voltage_source("VDD", "vdd", "0", Waveform::dc(vdd));
  circuit().voltage_source("VIN", "n0", "0", Waveform::dc(c.input));
  for (int k = 1; k <= c.stages; ++k) {
    const std::string in = "n" + std::to_string(k - 1), out = "n" + std::to_string(k);
    circuit().unit("XP" + std::to_string(k), "LEVEL_0-ZEB_PMOS20HS_W5UL1P8U", {out, in, "vdd"}, {});
    circuit().unit("XN" + std::to_string(k), "LEVEL_0-ZEB_NMOS20HS_W5UL1P8U", {out, in, "0"}, {});
  }
  circuit().unit("CL", "LEVEL_0-ZEB_CAP_2P", {"n" + std::to_string(c.stages), "0"},
                 {{18, 100e-15}});
  const auto op = host::analog::operating_point(circuit());
  const bool first_high = op.voltage("n" + std::to_string(c.settled)) > 0.5 * vdd;
  for (int k = c.settled; k <= c.stages; ++k) {
    const double rail =
        (k - c.settled) % 2 == 0 ? (first_high ? vdd : 0.0) : (first_high ? 0.0 : vdd);
    EXPECT_NEAR(op.voltage("n" + std::to_string(k)), rail, 1e-12) << "stage " << k;
  }
  if (c.input == 0.0 || c.input == vdd) {
    EXPECT_EQ(first_high, c.input == 0.0);
    EXPECT_LT(std::abs(op.current("VDD")), 1e-15 * c.stages);  // off channels' leakage alone
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, DefaultGenerics,
                         ::testing::Values(DefaultChain{2, 0.0, 1}, DefaultChain{10, 0.0, 1},
                                           DefaultChain{100, 0.0, 1}, DefaultChain{10, vdd, 1},
                                           DefaultChain{10, 9.9, 2}),
                         [](const auto& c) {
                           return std::to_string(c.param.stages) + "_stages_at_" +
                                  std::to_string(static_cast<int>(c.param.input * 10)) + "dV";
                         });

// A transient with a pulse input against ngspice, both at tight tolerances. The input rests
// high, so that the operating point has the N unit conducting (see above).
TEST_F(Inverter, PulseResponseMatchesNgspice) {
  const Pulse pulse{vdd, 0.0, 2e-9, 1e-9, 1e-9, 10e-9, 30e-9};
  build(Waveform::pulse(pulse));
  TransientOptions options;
  options.stop = 30e-9;
  options.max_step = 0.1e-9;
  options.tolerances.reltol = 1e-5;
  const auto result = host::analog::transient(circuit(), options);
  const auto spice_result =
      test::run_ngspice(spice("PULSE(20 0 2n 1n 1n 10n 30n)") +
                            ".options reltol=1e-6 abstol=1e-15 vntol=1e-9 method=gear maxord=2\n",
                        "tran 0.002n 30n 0 0.002n", "v(out)");
  if (!spice_result) GTEST_SKIP() << "ngspice not installed";
  const auto out = result.voltage("out");
  double worst = 0.0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    worst =
        std::max(worst, std::abs(out[k] - test::interpolate(*spice_result, result.times()[k], 1)));
  }
  std::printf("inverter pulse response: %d steps, worst deviation from ngspice %.3g V\n",
              result.statistics.accepted, worst);
  EXPECT_LT(worst, 0.02);
  // Low, high during the pulse, low again.
  EXPECT_LT(out.front(), 1e-6);
  const auto at = [&](double t) {
    std::size_t k = 0;
    while (k + 1 < result.times().size() && result.times()[k] < t) ++k;
    return out[k];
  };
  EXPECT_GT(at(12e-9), vdd - 1e-3);
  EXPECT_LT(at(29e-9), 1e-3);
}

// A low-side 50 V switch: 40 V through a 1 k load, the drift resistance between the outer and
// the inner drain; on, the drain sits at the drift resistance's share above the channel.
using SwitchStage = test::AnalogTest;

TEST_F(SwitchStage, FiftyVoltSwitchWithDriftResistanceMatchesNgspice) {
  test::Mos50v m = hv;
  m.rd = 50.0;
  circuit().voltage_source("VDD", "vdd", "0", Waveform::dc(40.0));
  circuit().voltage_source("VG", "g", "0",
                           Waveform::pulse(Pulse{0.0, 10.0, 5e-9, 5e-9, 5e-9, 50e-9, 200e-9}));
  circuit().unit("RL", "LEVEL_0-ZEB_RES_2P", {"vdd", "d"}, {{"R", 1e3}});
  circuit().unit("CL", "LEVEL_0-ZEB_CAP_2P", {"d", "0"}, {{18, 10e-12}});
  circuit().unit("M1", "LEVEL_2-NMOSI50Y_W100UL0U5", {"di", "g", "0", "d"}, generics_of(m));
  TransientOptions options;
  options.stop = 150e-9;
  options.max_step = 0.5e-9;
  options.tolerances.reltol = 1e-5;
  const auto result = host::analog::transient(circuit(), options);
  const auto d = result.voltage("d");
  const auto di = result.voltage("di");
  const auto spice = test::run_ngspice(
      "VDD vdd 0 DC 40\nVG g 0 PULSE(0 10 5n 5n 5n 50n 200n)\nRL vdd d 1k\nCL d 0 10p\n" +
          test::mos50v_spice("M1", false, "di", "g", "0", "d", m) +
          ".options reltol=1e-6 abstol=1e-15 vntol=1e-9 method=gear maxord=2\n",
      "tran 0.01n 150n 0 0.01n", "v(d) v(di)");
  if (!spice) GTEST_SKIP() << "ngspice not installed";
  double worst = 0.0;
  std::size_t on = 0;
  for (std::size_t k = 0; k < d.size(); ++k) {
    const double t = result.times()[k];
    worst = std::max(worst, std::abs(d[k] - test::interpolate(*spice, t, 1)));
    worst = std::max(worst, std::abs(di[k] - test::interpolate(*spice, t, 2)));
    if (t < 55e-9) on = k;
  }
  std::printf("50 V switch stage: %d steps, worst deviation from ngspice %.3g V\n",
              result.statistics.accepted, worst);
  EXPECT_LT(worst, 0.02);
  // On: 40 V over 1 k + 50 ohm + the channel's 1 / (20 KLIN / KDIV) = 0.1 ohm.
  const double current = 40.0 / (1e3 + 50.0 + 0.1);
  EXPECT_NEAR(d[on], current * 50.1, 1e-3);
  EXPECT_NEAR(di[on], current * 0.1, 1e-4);
  EXPECT_NEAR(d.front(), 40.0, 1e-6);
  EXPECT_NEAR(d.back(), 40.0, 0.05);
}

// The corner selected on the host picks "gfs_c" and "vgs_th_c" from the per-corner tables
// (the LEVEL_0 20HS N unit always element 0), and the saturation current follows them.
struct CornerCase {
  const char* unit;
  bool fifty_volt;
  bool first_element;
};

class CornerSelection : public test::AnalogTest,
                        public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerSelection, ChoosesTheTablesElement) {
  const CornerCase& c = GetParam();
  const std::vector<double> gfs{2e-4, 3e-4, 5e-4};
  const std::vector<double> vth{0.5, 0.75, 1.25};
  for (std::int32_t corner = 0; corner <= 2; ++corner) {
    state().settings.corner = corner;
    test::AnalogTest::TearDown();
    test::AnalogTest::SetUp();
    state().settings.corner = corner;
    circuit().voltage_source("VG", "g", "0", Waveform::dc(5.0));
    circuit().voltage_source("VD", "d", "0", Waveform::dc(10.0));
    const std::vector<GenericValue> tables{{"GFS_TABLE", gfs}, {"VTH_TABLE", vth}};
    host::Instance& m = c.fifty_volt ? circuit().unit("M1", c.unit, {"d", "g", "0", "d"}, tables)
                                     : circuit().unit("M1", c.unit, {"d", "g", "0"}, tables);
    const auto op = host::analog::operating_point(circuit(), tight_dc());
    const std::size_t e = c.first_element ? 0 : static_cast<std::size_t>(corner);
    EXPECT_EQ(m.generic(11)->value.integer, corner) << corner;
    EXPECT_EQ(m.generic(16)->value.real, gfs[e]) << corner;
    EXPECT_EQ(m.generic(15)->value.real, vth[e]) << corner;
    // The channel at V_GS 5 V, V_DS 10 V: S = gfs (V_GS - V_th)^2 and
    // I = atan(10 pi V_DS / S) S / (pi / 2), with unit gains and divisors.
    const double saturated = gfs[e] * (5.0 - vth[e]) * (5.0 - vth[e]);
    const double current = std::atan(10.0 * M_PI * 10.0 / saturated) * saturated / M_PI_2;
    EXPECT_NEAR(-op.current("VD"), current, 1e-9 * current) << corner;
  }
}

INSTANTIATE_TEST_SUITE_P(Units, CornerSelection,
                         ::testing::Values(CornerCase{"LEVEL_2-ZEB_NMOS20HS_W5UL1P8U", false,
                                                      false},
                                           CornerCase{"LEVEL_0-ZEB_NMOS20HS_W5UL1P8U", false, true},
                                           CornerCase{"LEVEL_2-NMOSI50Y_W100UL0U5", true, false}));

}  // namespace
