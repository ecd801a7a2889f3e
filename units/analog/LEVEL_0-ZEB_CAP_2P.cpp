// LEVEL_0-ZEB_CAP_2P: linear capacitor in explicit form, I = C12 * d(V1 - V2)/dt.
#include "frame/analog_unit.h"
#include "runtime/ac_functions.h"
#include "units/layout/capacitor.h"

namespace {

using namespace zeb;

struct capacitor : analog_defaults, layout::capacitor_sheet {
  static double C12(const instance_record* u) { return g(u, generic::capacitance); }

  static void explicit_values(instance_record* u) {
    // The current is C12 times the slope quantity, with no state of its own.
    q(u, quantity::current) = C12(u) * q(u, quantity::slope);
  }
  static void ac_explicit_values(instance_record* u) {
    qc(u, quantity::current) = real_ac_mul(C12(u), qc(u, quantity::slope));
  }

  // The diagonal entries are +C12*alpha and the off-diagonal entries are -C12*alpha. For example,
  // C12 = 1e-12 and alpha = 1e9 give ±1e-3. The two negative cases are written differently but
  // give the same value.
  static double jacobian_value(const instance_record* u, std::int32_t l) {
    const double alpha = sim_alpha;
    switch (l) {
      case location::plus_plus:
        return C12(u) * alpha;
      case location::plus_minus:
        return (-alpha) * C12(u);
      case location::minus_plus:
        return -(C12(u) * alpha);
      default:
        return C12(u) * alpha;
    }
  }
  // The same sign pattern as jacobian_value, with jw in place of alpha. The default case is -(C12
  // * -jw), which equals +C12*jw.
  static ac_value ac_jacobian_value(const instance_record* u, std::int32_t l) {
    const ac_value jw = sim_jomega;
    switch (l) {
      case location::plus_plus:
        return real_ac_mul(C12(u), jw);
      case location::plus_minus:
        return real_ac_mul(C12(u), ac_real_mul(jw, -1.0));
      case location::minus_plus:
        return ac_minus(real_ac_mul(C12(u), jw));
      default:
        return ac_minus(real_ac_mul(C12(u), ac_real_mul(jw, -1.0)));
    }
  }
};

}  // namespace

// Exposes the exports of analog_unit for the capacitor as this unit's entry points.
ZEB_ELAB_FUNCS(analog_unit<capacitor>::exports);
