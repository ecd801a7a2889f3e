// Layout of the soft-limited current source (DEFAULT-ZEB_ISRC): V and I between the pins and
// four values the unit assigns on the way to I, all explicit, registered in evaluation order.
#pragma once

#include "units/layout/two_terminal.h"

namespace zeb::layout {

struct current_source_sheet : two_terminal_conductance {
  struct quantity {
    static constexpr std::int32_t voltage = 0, current = 1, knee = 2, even_current = 3,
                                  odd_current = 4, magnitude = 5;
  };
  static constexpr std::array<QuantityBinding, 6> quantities{{
      {quantity::voltage, QuantityKind::across, pins::plus, pins::minus},
      {quantity::current, QuantityKind::through, pins::plus, pins::minus},
      {quantity::knee, QuantityKind::assigned},
      {quantity::even_current, QuantityKind::assigned},
      {quantity::odd_current, QuantityKind::assigned},
      {quantity::magnitude, QuantityKind::assigned},
  }};
  static constexpr positions<5> explicit_quantities{quantity::knee, quantity::magnitude,
                                                    quantity::even_current, quantity::odd_current,
                                                    quantity::current};

  struct generic {
    static constexpr std::int32_t voltage_scale = 1, current_scale = 2;
  };
  static constexpr std::int32_t generic_count = 3;
  static constexpr std::array<GenericInfo, 2> generics{{
      {"VSC", generic::voltage_scale, GenericType::real, one(1.0), 0, "V"},
      {"ISC", generic::current_scale, GenericType::real, one(1e-3), 0, "A"},
  }};

  static_assert(in_position_order(quantities));
  static_assert(generics_fit(generics, generic_count));
};

}  // namespace zeb::layout
