// Layout of the 50 V MOS transistors: four pins (an outer drain behind a resistive branch),
// the branch current as implicit state 1, the channel current as implicit state 2, three
// capacitive currents as explicit quantities. Only the LEVEL_2 units compute gfs_c and
// vgs_th_c from their tables.
#pragma once

#include "frame/layout.h"
#include "units/layout/channel.h"

namespace zeb::layout {

// When corner_parameters is false, the GFS_C and VGS_TH_C requests become 0.
template <bool corner_parameters>
struct mos50v_sheet : sheet_defaults {
  // The derivatives read pins 1 to 3 only.
  struct pins {
    // drain is the outer pin at 4, joined to inner_drain at 1 through the branch quantities.
    static constexpr std::int32_t inner_drain = 1, gate = 2, source = 3, drain = 4;
  };
  // The port order di, g, s, d matches pins 1 to 4.
  static constexpr std::array<PortInfo, 4> ports{{{"di", PortMode::terminal},
                                                  {"g", PortMode::terminal},
                                                  {"s", PortMode::terminal},
                                                  {"d", PortMode::terminal}}};

  // Quantities 2 and 8 are computed but not read.
  struct quantity {
    // drain_source and channel bind the same pin pair, inner_drain to source, as separate
    // quantities.
    static constexpr std::int32_t branch_voltage = 0, branch_current = 1, drain_source_voltage = 2,
                                  drain_source_current = 3, channel_voltage = 4,
                                  channel_current = 5, control = 6, gate_source_current = 7,
                                  drain_gate_voltage = 8, drain_gate_current = 9,
                                  drain_gate_slope = 10, gate_source_slope = 11,
                                  drain_source_slope = 12;
  };
  static constexpr std::array<QuantityBinding, 13> quantities{{
      {quantity::branch_voltage, QuantityKind::across, pins::drain, pins::inner_drain},
      {quantity::branch_current, QuantityKind::through, pins::drain, pins::inner_drain},
      {quantity::drain_source_voltage, QuantityKind::across, pins::inner_drain, pins::source},
      {quantity::drain_source_current, QuantityKind::through, pins::inner_drain, pins::source},
      {quantity::channel_voltage, QuantityKind::across, pins::inner_drain, pins::source},
      {quantity::channel_current, QuantityKind::through, pins::inner_drain, pins::source},
      {quantity::control, QuantityKind::across, pins::gate, pins::source},
      {quantity::gate_source_current, QuantityKind::through, pins::gate, pins::source},
      {quantity::drain_gate_voltage, QuantityKind::across, pins::inner_drain, pins::gate},
      {quantity::drain_gate_current, QuantityKind::through, pins::inner_drain, pins::gate},
      {quantity::drain_gate_slope, QuantityKind::derivative, pins::inner_drain, pins::gate},
      {quantity::gate_source_slope, QuantityKind::derivative, pins::gate, pins::source},
      {quantity::drain_source_slope, QuantityKind::derivative, pins::inner_drain, pins::source},
  }};
  static constexpr positions<2> implicit_states{quantity::branch_current,
                                                quantity::channel_current};
  // The explicit quantities are listed drain-gate (9), gate-source (7), then drain-source (3), not
  // in position order.
  static constexpr positions<3> explicit_quantities{
      quantity::drain_gate_current, quantity::gate_source_current, quantity::drain_source_current};

  struct generic {
    // With generic_count 21 the positions run from 0 to 20, so c13 takes the last slot.
    static constexpr std::int32_t gfs_table = 0, vth_table = 2, divisor = 5, linear_gain = 6,
                                  corner = 11, vgs_th_c = 15, gfs_c = 16, resistance = 17, c12 = 18,
                                  c23 = 19, c13 = 20;
  };
  struct request {
    static constexpr std::int32_t corner = 1, gfs_c = corner_parameters ? 2 : 0,
                                  vgs_th_c = corner_parameters ? 3 : 0;
  };
  static constexpr std::int32_t generic_count = 21;
  // The GFS_C default of 1e-2 and the VGS_TH_C default of 1.2 equal the middle entries of
  // GFS_TABLE and VTH_TABLE. The pin pairs in C12, C23 and C13 (1-2, 2-3 and 1-3) match the three
  // derivative quantities. RD defaults to 1 Ohm.
  static constexpr std::array<GenericInfo, 11> generics{{
      {"GFS_TABLE",
       generic::gfs_table,
       GenericType::corner_table,
       {0.9e-2, 1e-2, 1.1e-2},
       0,
       "A/V2"},
      {"VTH_TABLE", generic::vth_table, GenericType::corner_table, {1.1, 1.2, 1.3}, 0, "V"},
      {"KDIV", generic::divisor, GenericType::real, one(1.0)},
      {"KLIN", generic::linear_gain, GenericType::real, one(1.0)},
      {"PROCESS_CORNER", generic::corner, GenericType::integer, one(0), request::corner},
      {"GFS_C", generic::gfs_c, GenericType::real, one(1e-2), request::gfs_c, "A/V2"},
      {"VGS_TH_C", generic::vgs_th_c, GenericType::real, one(1.2), request::vgs_th_c, "V"},
      {"RD", generic::resistance, GenericType::real, one(1.0), 0, "Ohm"},
      {"C12", generic::c12, GenericType::real, one(1e-13), 0, "F"},
      {"C23", generic::c23, GenericType::real, one(1e-13), 0, "F"},
      {"C13", generic::c13, GenericType::real, one(1e-13), 0, "F"},
  }};

  static_assert(in_position_order(quantities));
  // Compilation fails if generics_fit rejects the eleven entries against a count of 21.
  static_assert(generics_fit(generics, generic_count));
};

}  // namespace zeb::layout
