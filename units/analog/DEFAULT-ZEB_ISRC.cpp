// DEFAULT-ZEB_ISRC: voltage-controlled current source with an arctangent limit.
//
// I = (Ieven + Iodd) / 2 with the arctangent terms of |V| and V: zero for V <= 0,
// (Isc / pi) * atan(3 V / Vsc) above. Every real division goes through real_div_f.
#include <cmath>

#include "frame/analog_unit.h"
#include "runtime/ac_functions.h"
#include "units/layout/current_source.h"

namespace {

using namespace zeb;

// pi/2. Dividing the arctangent by it and then by 2 turns Isc * atan into (Isc / pi) * atan.
constexpr double half_pi = 1.5707963267948966;

// Explicit quantities in registration order, which is the evaluation order.
struct soft_limited_source : analog_defaults, layout::current_source_sheet {
  // Generics are read afresh on each call, not cached.
  static double Vsc(const instance_record* u) { return g(u, generic::voltage_scale); }
  static double Isc(const instance_record* u) { return g(u, generic::current_scale); }

  // ((atan(3 x / Vk) * Isc) / (pi/2)) / 2
  static double arctangent_term(double x, double Vk, double isc) {
    // Worked example: with x = Vk / 3, atan(1) = pi/4, and dividing by pi/2 and then by 2 gives
    // isc / 4.
    return real_div_f(real_div_f(std::atan(real_div_f(3.0 * x, Vk)) * isc, half_pi), 2.0);
  }
  // Each quantity is stored before the next line reads it, and the chained assignments write the
  // quantity and keep the local copy. Example: V = -1 gives Vabs = 1, so Ieven = T(1) and Iodd =
  // T(-1) = -T(1), and the current is 0. V = +1 gives a current of T(1).
  static void explicit_values(instance_record* u) {
    const double V = q(u, quantity::voltage);
    const double Vk = q(u, quantity::knee) = Vsc(u);
    const double Vabs = q(u, quantity::magnitude) = std::fabs(V);
    const double Ieven = q(u, quantity::even_current) = arctangent_term(Vabs, Vk, Isc(u));
    const double Iodd = q(u, quantity::odd_current) = arctangent_term(V, Vk, Isc(u));
    q(u, quantity::current) = real_div_f(Ieven + Iodd, 2.0);
  }

  // The complex counterpart of arctangent_term, built with the same order of operations from the
  // ac_ helpers.
  static ac_value ac_arctangent_term(ac_value x, ac_value Vk, double isc) {
    return ac_real_div(
        ac_real_div(real_ac_mul(isc, ac_atan(ac_div(real_ac_mul(3.0, x), Vk))), half_pi), 2.0);
  }
  // The same chain as explicit_values on complex quantities, with the knee lifted from the real
  // Vsc.
  static void ac_explicit_values(instance_record* u) {
    const ac_value V = qc(u, quantity::voltage);
    const ac_value Vk = qc(u, quantity::knee) = real2complex(Vsc(u));
    const ac_value Vabs = qc(u, quantity::magnitude) = ac_abs(V);
    const ac_value Ieven = qc(u, quantity::even_current) = ac_arctangent_term(Vabs, Vk, Isc(u));
    const ac_value Iodd = qc(u, quantity::odd_current) = ac_arctangent_term(V, Vk, Isc(u));
    qc(u, quantity::current) = ac_real_div(ac_add(Ieven, Iodd), 2.0);
  }

  // dI/dV with the sign term s and the odd slope c (3 at the plus column, -3 at the minus).
  static double slope(const instance_record* u, double c) {
    // A is the atan derivative at 3|V|/Vk and M is the atan derivative at 3V/Vk. De comes from the
    // |V| term, whose slope is 3*sign(V) and changes sign at the minus column. Do comes from the V
    // term. When V > 0 at the plus column, De equals Do, and the result is 3*A*isc/(pi*Vk). When V
    // < 0, De equals -Do and the result is 0, which matches the flat current. When V == 0, the De
    // term drops out.
    const double V = q(u, quantity::voltage), Vabs = q(u, quantity::magnitude),
                 Vk = q(u, quantity::knee), isc = Isc(u);
    const double ta = real_div_f(3.0 * Vabs, Vk);
    const double A = real_div_f(1.0, 1.0 + real_div_f(3.0 * Vabs, Vk) * ta);
    const double sign = V > 0.0 ? 3.0 : (V == 0.0 ? 0.0 : -3.0);
    const double s = c > 0.0 ? sign : -sign;
    const double De = real_div_f(real_div_f(real_div_f(s, Vk) * A * isc, half_pi), 2.0);
    const double tv = real_div_f(3.0 * V, Vk);
    const double M = real_div_f(1.0, 1.0 + real_div_f(3.0 * V, Vk) * tv);
    const double Do = real_div_f(real_div_f(real_div_f(c, Vk) * M * isc, half_pi), 2.0);
    return real_div_f(Do + De, 2.0);
  }
  // The minus-row entries are the negatives of the plus-row entries, and the default branch serves
  // minus_minus as well as any unlisted location.
  static double jacobian_value(const instance_record* u, std::int32_t l) {
    switch (l) {
      case location::plus_plus:
        return slope(u, 3.0);
      case location::plus_minus:
        return slope(u, -3.0);
      case location::minus_plus:
        return -slope(u, 3.0);
      default:
        return -slope(u, -3.0);
    }
  }

  // sign_factor plays the role of the column sign that slope derives from c. It multiplies
  // ac_sign(V), so the complex path needs no three-way comparison on V.
  static ac_value ac_slope(const instance_record* u, double sign_factor, double c) {
    const ac_value V = qc(u, quantity::voltage), Vabs = qc(u, quantity::magnitude),
                   Vk = qc(u, quantity::knee);
    const double isc = Isc(u);
    const ac_value Ta = ac_div(real_ac_mul(3.0, Vabs), Vk);
    const ac_value Ac = real_ac_div(1.0, real_ac_add(1.0, ac_mul(Ta, Ta)));
    const ac_value S = real_ac_mul(3.0, ac_real_mul(ac_sign(V), sign_factor));
    const ac_value De =
        ac_real_div(ac_real_div(real_ac_mul(isc, ac_mul(Ac, ac_div(S, Vk))), half_pi), 2.0);
    const ac_value Tv = ac_div(real_ac_mul(3.0, V), Vk);
    const ac_value Mc = real_ac_div(1.0, real_ac_add(1.0, ac_mul(Tv, Tv)));
    const ac_value Do =
        ac_real_div(ac_real_div(real_ac_mul(isc, ac_mul(Mc, real_ac_div(c, Vk))), half_pi), 2.0);
    return ac_real_div(ac_add(De, Do), 2.0);
  }
  static ac_value ac_jacobian_value(const instance_record* u, std::int32_t l) {
    switch (l) {
      case location::plus_plus:
        return ac_slope(u, 1.0, 3.0);
      case location::plus_minus:
        return ac_slope(u, -1.0, -3.0);
      case location::minus_plus:
        return ac_minus(ac_slope(u, 1.0, 3.0));
      default:
        return ac_minus(ac_slope(u, -1.0, -3.0));
    }
  }
};

}  // namespace

ZEB_ELAB_FUNCS(analog_unit<soft_limited_source>::exports);
