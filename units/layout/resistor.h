// Layout of the implicit linear resistors V = R*I: the plain and the pad resistor differ only
// in where R lies and in its default.
#pragma once

#include "units/layout/two_terminal.h"

namespace zeb::layout {

// V and I between the pins, I the implicit state 1, and the matrix locations of V = R*I.
struct linear_resistor_layout : two_terminal {
  struct quantity {
    static constexpr std::int32_t voltage = 0, current = 1;
  };
  static constexpr std::array<QuantityBinding, 2> quantities{{
      {quantity::voltage, QuantityKind::across, pins::plus, pins::minus},
      {quantity::current, QuantityKind::through, pins::plus, pins::minus},
  }};
  static constexpr positions<1> implicit_states{quantity::current};

  struct location {
    static constexpr std::int32_t plus_state = 1, minus_state = 2, state_plus = 3, state_minus = 4,
                                  state_state = 5;
  };
  static constexpr std::array<jacobian_location, 5> jacobian{{
      {kind_pin, pins::plus, kind_state, 1},
      {kind_pin, pins::minus, kind_state, 1},
      {kind_state, 1, kind_pin, pins::plus},
      {kind_state, 1, kind_pin, pins::minus},
      {kind_state, 1, kind_state, 1},
  }};
};

// R at `position` of `count` generics, `ohms` by default (whole ohms: some compilers take no
// floating-point template argument).
template <std::int32_t position, std::int32_t count, std::int32_t ohms>
struct linear_resistor_sheet : linear_resistor_layout {
  struct generic {
    static constexpr std::int32_t resistance = position;
  };
  static constexpr std::int32_t generic_count = count;
  static constexpr std::array<GenericInfo, 1> generics{
      {{"R", generic::resistance, GenericType::real, one(ohms), 0, "Ohm"}}};
  static_assert(generics_fit(generics, generic_count));
};

using resistor_sheet = linear_resistor_sheet<18, 19, 1000>;  // LEVEL_0-ZEB_RES_2P
using pad_resistor_sheet = linear_resistor_sheet<5, 6, 61>;  // LEVEL_0-ZEB_PAD_RES61

}  // namespace zeb::layout
