// What the two-terminal analog units share: pins p (1) and n (2), the across voltage and the
// through current between them, and the four matrix locations of a current that depends on
// both pin voltages.
#pragma once

#include "frame/layout.h"

namespace zeb::layout {

struct two_terminal : sheet_defaults {
  struct pins {
    static constexpr std::int32_t plus = 1, minus = 2;
  };
  static constexpr std::array<PortInfo, 2> ports{
      {{"p", PortMode::terminal}, {"n", PortMode::terminal}}};
};

// A two-terminal unit whose current depends on both pin voltages: the matrix locations of
// dI(row)/dV(column).
struct two_terminal_conductance : two_terminal {
  struct location {
    static constexpr std::int32_t plus_plus = 1, plus_minus = 2, minus_plus = 3, minus_minus = 4;
  };
  static constexpr std::array<jacobian_location, 4> jacobian{{
      {kind_pin, pins::plus, kind_pin, pins::plus},
      {kind_pin, pins::plus, kind_pin, pins::minus},
      {kind_pin, pins::minus, kind_pin, pins::plus},
      {kind_pin, pins::minus, kind_pin, pins::minus},
  }};
};

}  // namespace zeb::layout
