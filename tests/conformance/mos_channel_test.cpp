// The MOS channel currents to the bit: each unit's published subprograms, real and complex,
// against the equations written out here step by step, in the same order of operations, for
// every branch: forward and reverse, on and off, and both sides of the turn-on boundary.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/elaborate.h"
#include "runtime/ac_functions.h"
#include "tests/support/host_fixture.h"

namespace {

constexpr double half_pi = 1.5707963267948966;
constexpr double ten_pi = 31.41592653589793;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The generics every case uses: reverse divisor g5, forward divisor g6, linear gain,
// threshold g15 and transconductance g16.
struct Generics {
  double g5 = 5.0, g6 = 4.0, gain = 2.0, g15 = 0.5, g16 = 1e-3;
};

enum class Family { hs20, v50 };

struct Unit {
  const char* name;
  Family family;
  bool p_unit;
  std::int32_t gain_position;  // the linear gain: g9 (20HS P), g7 (20HS N), g6 (50 V)
  friend void PrintTo(const Unit& u, std::ostream* out) { *out << u.name; }
};

const Unit units[] = {
    {"LEVEL_2-ZEB_PMOS20HS_W5UL1P8U", Family::hs20, true, 9},
    {"LEVEL_0-ZEB_PMOS20HS_W5UL1P8U", Family::hs20, true, 9},
    {"LEVEL_2-ZEB_NMOS20HS_W5UL1P8U", Family::hs20, false, 7},
    {"LEVEL_0-ZEB_NMOS20HS_W5UL1P8U", Family::hs20, false, 7},
    {"LEVEL_2-PMOS50Y_W100UL1U", Family::v50, true, 6},
    {"LEVEL_0-PMOS50Y_W100UL1U", Family::v50, true, 6},
    {"LEVEL_2-NMOSI50Y_W100UL0U5", Family::v50, false, 6},
    {"LEVEL_0-NMOSI50Y_W100UL0U5", Family::v50, false, 6},
};

// The 20HS arguments (a, b, c, e, f, g) = (forward control, reverse control, forward shift,
// forward channel, reverse shift, reverse channel); the 50 V units read (a, c) = (control,
// channel) from a and e.
struct Operands {
  double a, b, c, e, f, g;
};

// Square-law current with its arctangent transition, shared by both families and directions.
double channel(double gain, double divisor, double g16, double v, double overdrive, bool on) {
  if (on) {
    const double S = (overdrive * overdrive) * g16;
    return std::atan(((gain * ten_pi) * v) / (divisor * S)) * (S / half_pi);
  }
  return std::atan(((gain * ten_pi) * v) / ((divisor * g16) * 1e-12)) * ((g16 * 1e-12) / half_pi);
}

double expected_real(const Unit& u, const Generics& k, const Operands& x) {
  if (u.family == Family::v50) {
    const double t = u.p_unit ? std::fabs(k.g15) : k.g15;
    const bool on = u.p_unit ? x.a < -1e-6 - t : x.a > t + 1e-6;
    return channel(k.gain, k.g5, k.g16, x.e, u.p_unit ? t + x.a : x.a - t, on);
  }
  const bool forward = u.p_unit ? x.b >= x.a : x.a >= x.b;
  const double control = forward ? x.a : x.b;
  const double shift = forward ? x.c : x.f;
  const double t =
      u.p_unit ? std::fabs((20.0 - shift) * 0.2 + k.g15) : std::fabs(shift * 0.35 + k.g15);
  const bool on = u.p_unit ? control < -1e-6 - t : control > t + 1e-6;
  const double I = channel(k.gain, forward ? k.g6 : k.g5, k.g16, forward ? x.e : x.g,
                           u.p_unit ? t + control : control - t, on);
  return forward ? I : -I;
}

ac_value channel(double gain, double divisor, double g16, ac_value v, ac_value overdrive, bool on) {
  if (on) {
    const ac_value S = real_ac_mul(g16, ac_int_pow(overdrive, 2));
    return ac_mul(ac_real_div(S, half_pi),
                  ac_atan(ac_div(real_ac_mul(gain * ten_pi, v), real_ac_mul(divisor, S))));
  }
  return real_ac_mul((g16 * 1e-12) / half_pi,
                     ac_atan(ac_real_div(real_ac_mul(gain * ten_pi, v), divisor * g16 * 1e-12)));
}

ac_value expected_complex(const Unit& u, const Generics& k, const std::vector<ac_value>& x) {
  const ac_value a = x[0], b = x[1], c = x[2], e = x[3], f = x[4], g = x[5];
  if (u.family == Family::v50) {
    const bool on =
        u.p_unit ? ac_real_lt(a, -1e-6 - std::fabs(k.g15)) != 0 : ac_real_gt(a, k.g15 + 1e-6) != 0;
    const ac_value o = u.p_unit ? ac_real_add(a, std::fabs(k.g15)) : ac_real_sub(a, k.g15);
    return channel(k.gain, k.g5, k.g16, e, o, on);
  }
  const bool forward = u.p_unit ? ac_le(a, b) != 0 : ac_ge(a, b) != 0;
  const ac_value control = forward ? a : b;
  const ac_value shift = forward ? c : f;
  const ac_value t = u.p_unit
                         ? ac_abs(real_ac_add(k.g15, real_ac_mul(0.2, real_ac_sub(20.0, shift))))
                         : ac_abs(real_ac_add(k.g15, real_ac_mul(0.35, shift)));
  const bool on = u.p_unit ? ac_lt(control, ac_real_sub(ac_minus(t), 1e-6)) != 0
                           : ac_gt(control, ac_real_add(t, 1e-6)) != 0;
  const ac_value o = u.p_unit ? ac_add(control, t) : ac_sub(control, t);
  const ac_value I = channel(k.gain, forward ? k.g6 : k.g5, k.g16, forward ? e : g, o, on);
  return forward ? I : ac_minus(I);
}

// Identical to the bit, NaNs included.
bool same(double x, double y) {
  return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

// The turn-on boundary for a control voltage: the last value that is still off.
double boundary(const Unit& u, const Generics& k, double shift) {
  if (u.family == Family::v50) return u.p_unit ? -1e-6 - std::fabs(k.g15) : k.g15 + 1e-6;
  return u.p_unit ? -1e-6 - std::fabs((20.0 - shift) * 0.2 + k.g15)
                  : std::fabs(shift * 0.35 + k.g15) + 1e-6;
}

// Branch cases of one unit, built from its own boundary: on and off in each direction, the
// boundary itself and the next double beyond it, equal controls, a zero channel voltage and
// a NaN control.
struct Case {
  std::string what;
  Operands x;
};

std::vector<Case> cases_of(const Unit& u, const Generics& k) {
  const double s = u.p_unit ? 18.0 : 1.0;  // a shift that moves the 20HS threshold
  const double edge = boundary(u, k, s);
  const double beyond = std::nextafter(edge, u.p_unit ? -INFINITY : INFINITY);
  const double on = u.p_unit ? -3.0 : 3.0, off = u.p_unit ? -0.1 : 0.1;
  std::vector<Case> cases{
      {"forward on", {on, 0.0, s, 0.7, s, 0.2}},
      {"forward on, large channel voltage", {on, 0.0, s, -1e9, s, 0.2}},
      {"forward on, channel voltage 0", {on, 0.0, s, 0.0, s, 0.2}},
      {"forward off", {off, 0.0, s, 0.7, s, 0.2}},
      {"boundary, still off", {edge, 0.0, s, 0.7, s, 0.2}},
      {"boundary, just on", {beyond, 0.0, s, 0.7, s, 0.2}},
      {"NaN control", {nan, 0.0, s, 0.7, s, 0.2}},
  };
  if (u.family == Family::hs20) {
    const double reverse_edge = boundary(u, k, 2.0 * s);
    cases.push_back({"reverse on", {0.0, on, s, 0.2, 2.0 * s, 0.7}});
    cases.push_back({"reverse off", {0.0, off, s, 0.2, 2.0 * s, 0.7}});
    cases.push_back({"reverse boundary, still off", {0.0, reverse_edge, s, 0.2, 2.0 * s, 0.7}});
    cases.push_back({"reverse boundary, just on",
                     {0.0, std::nextafter(reverse_edge, u.p_unit ? -INFINITY : INFINITY), s, 0.2,
                      2.0 * s, 0.7}});
    cases.push_back({"equal controls take the forward branch", {on, on, s, 0.7, 2.0 * s, 0.2}});
  } else {
    cases.push_back({"negative channel voltage", {on, 0.0, s, -0.7, s, 0.2}});
  }
  return cases;
}

using Channel20 = double (*)(double, double, double, double, double, double, double,
                             instance_record*);
using Channel50 = double (*)(double, double, double, instance_record*);
using AcChannel20 = ac_value (*)(ac_value, ac_value, ac_value, ac_value, ac_value, ac_value,
                                 ac_value, instance_record*);
using AcChannel50 = ac_value (*)(ac_value, ac_value, ac_value, instance_record*);

class MosChannel : public test::HostTest, public ::testing::WithParamInterface<Unit> {
 protected:
  host::Instance& elaborated(const Generics& k) {
    const Unit& u = GetParam();
    host::Instance& instance = design().add("U" + std::to_string(++instances_), u.name);
    host::elaborate(instance);
    set(instance, 5, k.g5);
    if (u.family == Family::hs20) set(instance, 6, k.g6);
    set(instance, u.gain_position, k.gain);
    set(instance, 15, k.g15);
    set(instance, 16, k.g16);
    return instance;
  }
  std::int32_t instances_ = 0;
  static void set(host::Instance& instance, std::int32_t position, double value) {
    instance.generic(position)->value.real = value;
  }
  static double real_path(host::Instance& instance, const Operands& x) {
    const auto entry = instance.plugin->table->code_suprgs[0];
    if (GetParam().family == Family::v50) {
      return reinterpret_cast<Channel50>(entry)(x.a, 0.0, x.e, instance.record);
    }
    return reinterpret_cast<Channel20>(entry)(x.a, x.b, x.c, 0.0, x.e, x.f, x.g, instance.record);
  }
  static ac_value complex_path(host::Instance& instance, const std::vector<ac_value>& x) {
    const auto entry = instance.plugin->table->ac_code_suprgs[0];
    const ac_value unused{0.0, 0.0};
    if (GetParam().family == Family::v50) {
      return reinterpret_cast<AcChannel50>(entry)(x[0], unused, x[3], instance.record);
    }
    return reinterpret_cast<AcChannel20>(entry)(x[0], x[1], x[2], unused, x[3], x[4], x[5],
                                                instance.record);
  }
};

TEST_P(MosChannel, RealPathIsTheFormulaToTheBit) {
  const Unit& u = GetParam();
  for (const Generics& k : {Generics{}, Generics{5.0, 4.0, 2.0, -1.5, 2e-4}}) {
    host::Instance& instance = elaborated(k);
    for (const Case& c : cases_of(u, k)) {
      const double expected = expected_real(u, k, c.x);
      const double actual = real_path(instance, c.x);
      EXPECT_TRUE(same(actual, expected))
          << c.what << " (g15 " << k.g15 << "): " << actual << " instead of " << expected;
    }
  }
}

TEST_P(MosChannel, ComplexPathIsTheFormulaToTheBit) {
  const Unit& u = GetParam();
  for (const Generics& k : {Generics{}, Generics{5.0, 4.0, 2.0, -1.5, 2e-4}}) {
    host::Instance& instance = elaborated(k);
    for (const Case& c : cases_of(u, k)) {
      // Small-signal parts beside the operating point; the tests read the real parts.
      const std::vector<ac_value> x{{c.x.a, 0.25}, {c.x.b, -0.5}, {c.x.c, 0.125},
                                    {c.x.e, 1e-3}, {c.x.f, 0.0},  {c.x.g, -2e-3}};
      const ac_value expected = expected_complex(u, k, x);
      const ac_value actual = complex_path(instance, x);
      EXPECT_TRUE(same(actual.re, expected.re) && same(actual.im, expected.im))
          << c.what << " (g15 " << k.g15 << "): (" << actual.re << ", " << actual.im
          << ") instead of (" << expected.re << ", " << expected.im << ")";
    }
  }
}

// In the off state the current stays below the off-state saturation |g16| 1e-12, whatever
// the channel voltage; on, it approaches S for a large channel voltage.
TEST_P(MosChannel, OffStaysBelowTheFloorAndOnSaturates) {
  const Unit& u = GetParam();
  const Generics k;
  host::Instance& instance = elaborated(k);
  const double edge = boundary(u, k, u.p_unit ? 18.0 : 1.0);
  for (double v : {-1e9, -5.0, 5.0, 1e9}) {
    const Operands off{edge, 0.0, u.p_unit ? 18.0 : 1.0, v, 0.0, 0.0};
    EXPECT_LE(std::fabs(real_path(instance, off)), k.g16 * 1e-12) << v;
  }
  const double control = u.p_unit ? -3.0 : 3.0;
  const double t = std::fabs(edge) - 1e-6;
  const double S = (std::fabs(control) - t) * (std::fabs(control) - t) * k.g16;
  const Operands far{control, 0.0, u.p_unit ? 18.0 : 1.0, 1e12, 0.0, 0.0};
  EXPECT_NEAR(real_path(instance, far), S, 1e-9 * S);
}

INSTANTIATE_TEST_SUITE_P(Units, MosChannel, ::testing::ValuesIn(units), [](const auto& unit) {
  std::string name = unit.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

}  // namespace
