// Layout of the 20HS MOS transistors: three pins, channel current as implicit state 1,
// capacitive currents gate-source and gate-drain as explicit quantities. The P and the N
// unit keep three generics at different positions.
#pragma once

#include "frame/layout.h"
#include "units/layout/channel.h"

namespace zeb::layout {

template <channel type>
struct mos20hs_sheet : sheet_defaults {
  // p_unit is true only for channel::p; the P and N positions of c21, c23 and linear_gain depend
  // on it.
  static constexpr bool p_unit = type == channel::p;

  struct pins {
    static constexpr std::int32_t drain = 1, gate = 2, source = 3;
  };
  // The port order d, g, s matches pins 1, 2 and 3; node 0 is the reference used by the two shift
  // quantities.
  static constexpr std::array<PortInfo, 3> ports{
      {{"d", PortMode::terminal}, {"g", PortMode::terminal}, {"s", PortMode::terminal}}};

  struct quantity {
    static constexpr std::int32_t forward_channel_voltage = 0, channel_current = 1,
                                  forward_control = 2, gate_source_current = 3, reverse_control = 4,
                                  gate_drain_current = 5, reverse_channel_voltage = 6,
                                  forward_shift = 7, reverse_shift = 8, gate_drain_slope = 9,
                                  gate_source_slope = 10;
  };
  // The forward and reverse quantities mirror each other: forward_channel_voltage is drain to
  // source and reverse_channel_voltage is source to drain, while forward_control is gate to source
  // and reverse_control is gate to drain.
  static constexpr std::array<QuantityBinding, 11> quantities{{
      {quantity::forward_channel_voltage, QuantityKind::across, pins::drain, pins::source},
      {quantity::channel_current, QuantityKind::through, pins::drain, pins::source},
      {quantity::forward_control, QuantityKind::across, pins::gate, pins::source},
      {quantity::gate_source_current, QuantityKind::through, pins::gate, pins::source},
      {quantity::reverse_control, QuantityKind::across, pins::gate, pins::drain},
      {quantity::gate_drain_current, QuantityKind::through, pins::gate, pins::drain},
      {quantity::reverse_channel_voltage, QuantityKind::across, pins::source, pins::drain},
      {quantity::forward_shift, QuantityKind::across, pins::source, 0},
      {quantity::reverse_shift, QuantityKind::across, pins::drain, 0},
      {quantity::gate_drain_slope, QuantityKind::derivative, pins::gate, pins::drain},
      {quantity::gate_source_slope, QuantityKind::derivative, pins::gate, pins::source},
  }};
  static constexpr positions<1> implicit_states{quantity::channel_current};
  // The explicit quantities are listed gate-drain first, then gate-source, not in position order.
  static constexpr positions<2> explicit_quantities{quantity::gate_drain_current,
                                                    quantity::gate_source_current};

  struct generic {
    // P puts c21, c23 and linear_gain at 7, 8 and 9, while N puts linear_gain at 7 and c21 and c23
    // at 8 and 9; positions 1, 3, 4, 12, 13 and 14 are named by no generic here.
    static constexpr std::int32_t gfs_table = 0, vth_table = 2, reverse_divisor = 5,
                                  forward_divisor = 6, c21 = p_unit ? 7 : 8, c23 = p_unit ? 8 : 9,
                                  linear_gain = p_unit ? 9 : 7, multiplier = 10, corner = 11,
                                  vgs_th_c = 15, gfs_c = 16;
  };
  // Only the corner, gfs_c and vgs_th_c carry a nonzero request; every other generic carries 0.
  struct request {
    static constexpr std::int32_t corner = 1, gfs_c = 2, vgs_th_c = 3;
  };
  static constexpr std::int32_t generic_count = 17;
  // GFS_TABLE is 0.9e-4, 1e-4 and 1.1e-4 A/V2 and VTH_TABLE is 0.6, 0.7 and 0.8 V per corner;
  // GFS_C and VGS_TH_C default to 0.0.
  static constexpr std::array<GenericInfo, 11> generics{{
      {"GFS_TABLE",
       generic::gfs_table,
       GenericType::corner_table,
       {0.9e-4, 1e-4, 1.1e-4},
       0,
       "A/V2"},
      {"VTH_TABLE", generic::vth_table, GenericType::corner_table, {0.6, 0.7, 0.8}, 0, "V"},
      {"KREV", generic::reverse_divisor, GenericType::real, one(1.0)},
      {"KFWD", generic::forward_divisor, GenericType::real, one(1.0)},
      {"C21", generic::c21, GenericType::real, one(1e-15), 0, "F"},
      {"C23", generic::c23, GenericType::real, one(1e-15), 0, "F"},
      {"KLIN", generic::linear_gain, GenericType::real, one(1.0)},
      {"M", generic::multiplier, GenericType::integer, one(1)},
      {"PROCESS_CORNER", generic::corner, GenericType::integer, one(0), request::corner},
      {"GFS_C", generic::gfs_c, GenericType::real, one(0.0), request::gfs_c, "A/V2"},
      {"VGS_TH_C", generic::vgs_th_c, GenericType::real, one(0.0), request::vgs_th_c, "V"},
  }};

  static_assert(in_position_order(quantities));
  // The eleven entries must fit within the 17 positions, or compilation fails.
  static_assert(generics_fit(generics, generic_count));
};

}  // namespace zeb::layout
