// Layout of the linear capacitor (LEVEL_0-ZEB_CAP_2P) in explicit form: V, the current as an
// explicit quantity, and the derivative of V.
#pragma once

#include "units/layout/two_terminal.h"

namespace zeb::layout {

struct capacitor_sheet : two_terminal_conductance {
  struct quantity {
    static constexpr std::int32_t voltage = 0, current = 1, slope = 2;
  };
  static constexpr std::array<QuantityBinding, 3> quantities{{
      {quantity::voltage, QuantityKind::across, pins::plus, pins::minus},
      {quantity::current, QuantityKind::through, pins::plus, pins::minus},
      {quantity::slope, QuantityKind::derivative, pins::plus, pins::minus},
  }};
  static constexpr positions<1> explicit_quantities{quantity::current};

  struct generic {
    static constexpr std::int32_t capacitance = 18;
  };
  static constexpr std::int32_t generic_count = 19;
  static constexpr std::array<GenericInfo, 1> generics{
      {{"C", generic::capacitance, GenericType::real, one(1e-12), 0, "F"}}};

  static_assert(in_position_order(quantities));
};

}  // namespace zeb::layout
