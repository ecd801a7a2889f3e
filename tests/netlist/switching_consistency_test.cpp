// A mixed-signal transient solves every point in the conduction case that its own voltages
// select. Both MOS base units have every pin on a source, so that each watched voltage, each
// threshold crossing and the drain current are closed forms of time: at every point of the
// result file the above signals agree with the point's voltages, the drain current is the
// closed form of that case, and each switching lies within the crossing tolerance after the
// analytic crossing. At reltol 1e-3 a step cut back to a crossing converges in one iteration
// whose only evaluation saw the states from before it, which the point must not keep.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/netlist/run_fixture.h"

namespace {

constexpr double stop = 3.2e-6;
constexpr double tolerance = 1e-12;  // the crossing tolerance: one tick
constexpr double amplitude = 3.0, frequency = 1e6;
constexpr double w = 2e-6, wscale = 1.0, l = 1e-6, rlin = 1e6, kmul = 1.5, slope = 2.0, voff = 0.1;
constexpr double c_ox = 0x1.792a8e49037f0p-9;

// A unit between its three sources: the source at a fixed voltage, the drain on a ramp, the
// gate on a sine.
struct Driven {
  const char* name;
  bool p_unit;
  double source;
  double drain_from, drain_to;
};
constexpr std::array<Driven, 2> units{Driven{"N", false, 0.2, -2.0, 2.0},
                                      Driven{"P", true, -0.2, 2.0, -2.0}};

struct Pins {
  double s, d, g;
};

Pins at(const Driven& u, double t) {
  return {u.source, u.drain_from + (u.drain_to - u.drain_from) * t / stop,
          amplitude * std::sin(2.0 * std::numbers::pi * frequency * t)};
}

// Each above signal's watched value less its threshold, as the unit's quantities give them.
std::array<double, 4> margins(const Driven& u, const Pins& v) {
  if (u.p_unit) return {v.s - v.d, (v.d - v.g) - (v.d - v.s), v.d - v.s, v.d - v.g};
  return {v.d - v.s, (v.g - v.s) - 0.0, v.s - v.d, (v.g - v.s) - (v.d - v.s)};
}

// The current the unit drives out of its drain pin, into the drain source: the linear branch
// and the channel in the case the signals select.
double drain_current(const Driven& u, const Pins& v, const std::array<bool, 4>& above) {
  const double s = u.p_unit ? 1.0 : -1.0;
  const double k = w * c_ox * wscale / l;
  double channel = 0.0;
  if (above[0] && above[1]) {
    const double x = k * ((v.g - v.s) + s * voff) * kmul;
    channel = s * x * std::tanh(slope * (v.d - v.s));
  } else if (above[2] && above[3]) {
    const double x = k * ((v.g - v.s) - (v.d - v.s) + s * voff) * kmul;
    channel = -s * x * std::tanh(slope * (v.s - v.d));
  }
  return (v.s - v.d) / rlin + channel;
}

// The time in [from, to] at which margin k changes sign, by bisection.
double crossing(const Driven& u, int k, double from, double to) {
  const auto m = [&](double t) { return margins(u, at(u, t))[static_cast<std::size_t>(k)] > 0.0; };
  const bool before = m(from);
  for (int i = 0; i < 200 && to - from > 1e-24; ++i) {
    const double mid = 0.5 * (from + to);
    (m(mid) == before ? from : to) = mid;
  }
  return to;
}

class SwitchingConsistency : public test::RunTest, public ::testing::WithParamInterface<double> {};

TEST_P(SwitchingConsistency, EveryPointIsSolvedInTheCaseItsVoltagesSelect) {
  std::string netlist = "* both MOS base units, every pin on a source\n.tick 1p\n";
  std::string save = ".save";
  for (const Driven& u : units) {
    const std::string n = u.name;
    netlist += "VS" + n + " s" + n + " 0 DC " + std::to_string(u.source) + "\n";
    netlist += "VD" + n + " d" + n + " 0 PWL(0 " + std::to_string(u.drain_from) + " 3.2u " +
               std::to_string(u.drain_to) + ")\n";
    netlist += "VG" + n + " g" + n + " 0 SIN(0 3 1meg)\n";
    netlist += "X" + n + " s" + n + " d" + n + " g" + n +
               (u.p_unit ? " DEFAULT-ZEB_PMOS_MOD_BASE" : " DEFAULT-ZEB_NMOS_MOD_BASE") +
               " W=2u WSCALE=1 L=1u RLIN=1meg KMUL=1.5 SLOPE=2 VOFF=0.1\n";
    save += " v(s" + n + ") v(d" + n + ") v(g" + n + ") i(VD" + n + ")";
    for (int k = 0; k < 4; ++k) save += " d(X" + n + ".above" + std::to_string(k) + ")";
  }
  netlist += ".options reltol=" + std::to_string(GetParam()) + "\n.tran 2n 3.2u\n" + save + "\n";
  const auto outcome = run(write("switching.net", netlist), "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  const test::Csv csv = test::read_csv(output() / "tran.csv");
  const std::vector<double> time = csv.values("time [s]");
  ASSERT_GT(time.size(), 100u);
  for (const Driven& u : units) {
    const std::string n = u.name;
    const auto vs = csv.values("v(s" + n + ") [V]"), vd = csv.values("v(d" + n + ") [V]"),
               vg = csv.values("v(g" + n + ") [V]"), id = csv.values("i(VD" + n + ") [A]");
    std::array<std::size_t, 4> signal{};
    for (int k = 0; k < 4; ++k) {
      signal[static_cast<std::size_t>(k)] =
          csv.column("d(X" + n + ".above" + std::to_string(k) + ")");
    }
    int wrong_signals = 0, wrong_currents = 0, switchings = 0;
    double latest = 0.0;  // the largest delay of a switching after its analytic crossing
    std::array<bool, 4> previous{};
    for (std::size_t row = 0; row < time.size(); ++row) {
      const Pins v{vs[row], vd[row], vg[row]};
      const std::array<double, 4> m = margins(u, v);
      std::array<bool, 4> above{};
      for (std::size_t k = 0; k < 4; ++k) {
        above[k] = m[k] > 0.0;
        const char shown = csv.rows[row].at(signal[k]).at(0);
        if (shown != (above[k] ? '1' : '0')) {
          if (++wrong_signals <= 3) {
            ADD_FAILURE() << u.name << " at t = " << time[row] << ": above" << k << " shows "
                          << shown << " where the voltages select " << above[k];
          }
        }
        if (row > 0 && above[k] != previous[k]) {
          ++switchings;
          const double t = crossing(u, static_cast<int>(k), time[row - 1], time[row]);
          latest = std::max(latest, time[row] - t);
        }
      }
      const double expected = drain_current(u, v, above);
      if (std::abs(id[row] - expected) > 1e-9 * std::abs(expected) + 1e-15) {
        if (++wrong_currents <= 3) {
          ADD_FAILURE() << u.name << " at t = " << time[row] << ": drain current " << id[row]
                        << " A where its case gives " << expected << " A";
        }
      }
      previous = above;
    }
    std::printf(
        "%s unit, reltol %g: %zu points, %d switchings, the latest %.3g s after its "
        "crossing\n",
        u.name, GetParam(), time.size(), switchings, latest);
    EXPECT_EQ(wrong_signals, 0) << u.name;
    EXPECT_EQ(wrong_currents, 0) << u.name;
    EXPECT_GE(switchings, 10) << u.name;
    EXPECT_LE(latest, tolerance * 1.01) << u.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Reltol, SwitchingConsistency, ::testing::Values(1e-3, 1e-6),
                         [](const auto& reltol) {
                           return reltol.param > 1e-4 ? "Loose" : "Tight";
                         });

}  // namespace
