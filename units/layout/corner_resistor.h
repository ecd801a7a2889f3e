// Layout of the resistor with per-corner pin capacitances to the reference node
// (LEVEL_2-ZEB_RES_2P): the linear resistor between the pins, and from each pin a capacitor
// whose current is an explicit quantity.
#pragma once

#include "units/layout/two_terminal.h"

namespace zeb::layout {

struct corner_resistor_sheet : two_terminal {
  struct quantity {
    static constexpr std::int32_t voltage = 0, current = 1, plus_voltage = 2, plus_current = 3,
                                  minus_voltage = 4, minus_current = 5, plus_slope = 6,
                                  minus_slope = 7;
  };
  // Positions 0 to 7 must appear in this order, which the static_assert below enforces; node 0 is
  // the reference node for both pin capacitors.
  static constexpr std::array<QuantityBinding, 8> quantities{{
      {quantity::voltage, QuantityKind::across, pins::plus, pins::minus},
      {quantity::current, QuantityKind::through, pins::plus, pins::minus},
      {quantity::plus_voltage, QuantityKind::across, pins::plus, 0},
      {quantity::plus_current, QuantityKind::through, pins::plus, 0},
      {quantity::minus_voltage, QuantityKind::across, pins::minus, 0},
      {quantity::minus_current, QuantityKind::through, pins::minus, 0},
      {quantity::plus_slope, QuantityKind::derivative, pins::plus, 0},
      {quantity::minus_slope, QuantityKind::derivative, pins::minus, 0},
  }};
  // The only implicit state is the pin-to-pin current, which the jacobian names as state 1.
  static constexpr positions<1> implicit_states{quantity::current};
  static constexpr positions<2> explicit_quantities{quantity::plus_current,
                                                    quantity::minus_current};

  // Each location k names entry k-1 of the jacobian array: plus_state = 1 is {pin plus, state 1},
  // and state_state = 7 is the last entry, {state 1, state 1}.
  struct location {
    static constexpr std::int32_t plus_state = 1, plus_plus = 2, minus_minus = 3, minus_state = 4,
                                  state_plus = 5, state_minus = 6, state_state = 7;
  };
  static constexpr std::array<jacobian_location, 7> jacobian{{
      {kind_pin, pins::plus, kind_state, 1},
      {kind_pin, pins::plus, kind_pin, pins::plus},
      {kind_pin, pins::minus, kind_pin, pins::minus},
      {kind_pin, pins::minus, kind_state, 1},
      {kind_state, 1, kind_pin, pins::plus},
      {kind_state, 1, kind_pin, pins::minus},
      {kind_state, 1, kind_state, 1},
  }};

  // The deviations are area * mismatch * (+-0.01) / sqrt(area); R comes from them through a
  // declared resistance parameter.
  struct generic {
    // With generic_count 23 the positions run from 0 to 22, so resistance at 22 is the last slot.
    static constexpr std::int32_t plus_capacitance = 8, minus_capacitance = 9, area = 13,
                                  mismatch = 14, corner = 18, deviation_low = 19,
                                  deviation_high = 20, resistance = 22;
  };
  // Only the corner, the two deviations and R carry a nonzero request; the capacitances, AREA and
  // MISMATCH carry 0.
  struct request {
    static constexpr std::int32_t corner = 1, deviation_high = 2, deviation_low = 3, resistance = 4;
  };
  static constexpr std::int32_t generic_count = 23;
  // C1 and C2 are corner tables of 0.9, 1 and 1.1 pF, and R defaults to 0.0 Ohm.
  static constexpr std::array<GenericInfo, 8> generics{{
      {"C1",
       generic::plus_capacitance,
       GenericType::corner_table,
       {0.9e-12, 1e-12, 1.1e-12},
       0,
       "F"},
      {"C2",
       generic::minus_capacitance,
       GenericType::corner_table,
       {0.9e-12, 1e-12, 1.1e-12},
       0,
       "F"},
      {"AREA", generic::area, GenericType::real, one(1.0), 0, "um2"},
      {"MISMATCH", generic::mismatch, GenericType::real, one(1.0), 0, "%um"},
      {"PROCESS_CORNER", generic::corner, GenericType::integer, one(0), request::corner},
      {"DEV_HI", generic::deviation_high, GenericType::real, one(0.0), request::deviation_high},
      {"DEV_LO", generic::deviation_low, GenericType::real, one(0.0), request::deviation_low},
      {"R", generic::resistance, GenericType::real, one(0.0), request::resistance, "Ohm"},
  }};

  static_assert(in_position_order(quantities));
  // Compilation fails if generics_fit rejects these eight entries against a count of 23.
  static_assert(generics_fit(generics, generic_count));
};

}  // namespace zeb::layout
