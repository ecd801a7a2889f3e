// The implicit linear resistor V = R*I, shared by the plain and the pad resistor.
#pragma once

#include "frame/analog_unit.h"
#include "runtime/ac_functions.h"
#include "units/layout/resistor.h"

namespace zeb::units {

// V and I between the pins, I the implicit state; the sheet says where R lies.
template <class Sheet>
struct linear_resistor : analog_defaults, Sheet {
  using quantity = typename Sheet::quantity;
  using location = typename Sheet::location;

  static double V(const instance_record* u) { return q(u, quantity::voltage); }
  static double I(const instance_record* u) { return q(u, quantity::current); }
  static double R(const instance_record* u) { return g(u, Sheet::generic::resistance); }

  static double residual(const instance_record* u, std::int32_t) { return V(u) - R(u) * I(u); }
  static ac_value ac_residual(const instance_record* u, std::int32_t) {
    return ac_sub(qc(u, quantity::voltage), real_ac_mul(R(u), qc(u, quantity::current)));
  }

  static double jacobian_value(const instance_record* u, std::int32_t l) {
    switch (l) {
      case location::plus_state:
        return 1.0;
      case location::minus_state:
        return -1.0;
      case location::state_plus:
        return 1.0;
      case location::state_minus:
        return -1.0;
      default:
        return -R(u);
    }
  }
  static ac_value ac_jacobian_value(const instance_record* u, std::int32_t l) {
    return real2complex(jacobian_value(u, l));
  }
};

}  // namespace zeb::units
