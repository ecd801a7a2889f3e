// Layout of the MOS base units: channel conduction switched by four threshold-crossing
// signals. The linear branch and the channel run from source to drain; the gate takes no
// current. Conduction A is the forward law, its reference the source itself; conduction B
// the same law with source and drain exchanged, its reference the drain-source voltage, so
// that B drives with V(gate) - V(drain); the tanh arguments are the drain-source voltage for
// A and its negation for B.
#pragma once

#include "frame/layout.h"
#include "units/layout/channel.h"

namespace zeb::layout {

template <channel type>
struct mos_base_sheet : sheet_defaults {
  static constexpr bool p_unit = type == channel::p;

  struct pins {
    static constexpr std::int32_t source = 1, drain = 2, gate = 3;
  };
  static constexpr std::array<PortInfo, 3> ports{
      {{"s", PortMode::terminal}, {"d", PortMode::terminal}, {"g", PortMode::terminal, true}}};

  // Quantities 5 to 8 are computed but read only by above signals of the P unit (5).
  struct quantity {
    static constexpr std::int32_t branch_voltage = 0, branch_current = 1, channel_current = 2,
                                  reference_a = 3, reference_b = 4, drain_gate_voltage = 5,
                                  source_voltage = 6, drain_voltage = 7, gate_voltage = 8,
                                  argument_b = 9, argument_a = 10, control = 11;
  };
  static constexpr std::array<QuantityBinding, 12> quantities{{
      {quantity::branch_voltage, QuantityKind::across, pins::source, pins::drain},
      {quantity::branch_current, QuantityKind::through, pins::source, pins::drain},
      {quantity::channel_current, QuantityKind::through, pins::source, pins::drain},
      {quantity::reference_a, QuantityKind::across, pins::source, pins::source},
      {quantity::reference_b, QuantityKind::across, pins::drain, pins::source},
      {quantity::drain_gate_voltage, QuantityKind::across, pins::drain, pins::gate},
      {quantity::source_voltage, QuantityKind::across, pins::source, 0},
      {quantity::drain_voltage, QuantityKind::across, pins::drain, 0},
      {quantity::gate_voltage, QuantityKind::across, pins::gate, 0},
      {quantity::argument_b, QuantityKind::across, pins::source, pins::drain},
      {quantity::argument_a, QuantityKind::across, pins::drain, pins::source},
      {quantity::control, QuantityKind::across, pins::gate, pins::source},
  }};
  static constexpr positions<2> implicit_states{quantity::branch_current,
                                                quantity::channel_current};

  // Above signals: direction_a and direction_b tell the direction; the unit installs no
  // threshold function on them, and the host compares their watched voltages with its fixed
  // threshold 0 V (host/mixed/above_signals.h). enable_a and enable_b enable conduction A and
  // B against the unit's own thresholds: N the references of A and B, P crosswise. A sweep of
  // the gate alone at a fixed drain passes off and then A (or B, with the drain below the
  // source); a drain that moves with the gate passes all three.
  struct above {
    static constexpr std::int32_t direction_a = 0, enable_a = 1, direction_b = 2, enable_b = 3;
  };
  // N: forward when V(d) > V(s); A when V(g) > V(s); B when V(g) > V(d).
  // P: forward when V(s) > V(d); A when V(g) < V(s); B when V(g) < V(d).
  static constexpr positions<4> watched =
      p_unit ? positions<4>{quantity::branch_voltage, quantity::drain_gate_voltage,
                            quantity::argument_a, quantity::drain_gate_voltage}
             : positions<4>{quantity::argument_a, quantity::control, quantity::argument_b,
                            quantity::control};
  // The quantities whose values are the thresholds of enable_a and enable_b.
  static constexpr std::int32_t threshold_a =
      p_unit ? quantity::reference_b : quantity::reference_a;
  static constexpr std::int32_t threshold_b =
      p_unit ? quantity::reference_a : quantity::reference_b;

  // The gain is K = width * C_OX * width_scale / length.
  struct generic {
    static constexpr std::int32_t width = 0, width_scale = 1, length = 2, resistance = 4,
                                  multiplier = 10, slope = 11, offset = 12;
  };
  static constexpr std::int32_t generic_count = 13;
  static constexpr std::array<GenericInfo, 7> generics{{
      {"W", generic::width, GenericType::real, one(1e-6), 0, "m"},
      {"WSCALE", generic::width_scale, GenericType::real, one(1.0)},
      {"L", generic::length, GenericType::real, one(1e-6), 0, "m"},
      {"RLIN", generic::resistance, GenericType::real, one(1e9), 0, "Ohm"},
      {"KMUL", generic::multiplier, GenericType::real, one(1.0)},
      {"SLOPE", generic::slope, GenericType::real, one(1.0), 0, "1/V"},
      {"VOFF", generic::offset, GenericType::real, one(0.0), 0, "V"},
  }};

  static_assert(in_position_order(quantities));
  static_assert(generics_fit(generics, generic_count));
};

}  // namespace zeb::layout
