// The 50 V MOS transistor family: four pins, resistive branch current as implicit state 1,
// channel current as implicit state 2, three capacitive currents as explicit quantities.
#pragma once

#include <cmath>

#include "frame/analog_unit.h"
#include "frame/generic_evaluation.h"
#include "runtime/ac_functions.h"
#include "units/analog/mos20hs.h"
#include "units/layout/mos50v.h"

namespace zeb::units {

// The layout is the family's sheet (units/layout/mos50v.h). Corner lookup through
// declaration 7; LEVEL_2 units take corner parameters through 9.
template <channel type, bool corner_parameters>
struct mos50v : analog_defaults, layout::mos50v_sheet<corner_parameters> {
  using sheet = layout::mos50v_sheet<corner_parameters>;
  using typename sheet::generic;
  using typename sheet::quantity;
  using typename sheet::request;
  // Taken from the template channel argument, because the sheet here depends only on
  // corner_parameters.
  static constexpr bool p_unit = type == channel::p;

  static constexpr std::int32_t corner_declaration = 7;
  static constexpr std::int32_t parameter_declaration = 9;
  static inline declared_tables tab_func__corner;     // tab_func__7, ac_tab_func__7
  static inline declared_tables tab_func__parameter;  // tab_func__9, ac_tab_func__9 (LEVEL_2)

  // A LEVEL_0 unit announces one scratch slot and caches only the corner table.
  // tab_func__parameter is filled only when corner_parameters is true, and only usr_eval branches
  // guarded by it use it.
  static void set_up(instance_record* instance) {
    announce_scratch(corner_parameters ? 2 : 1, corner_parameters);
    cache_declared_tables(instance, corner_declaration, tab_func__corner);
    if constexpr (corner_parameters) {
      cache_declared_tables(instance, parameter_declaration, tab_func__parameter);
    }
  }

  // There is no multiplier here: each current is its generic capacitance times its slope quantity.
  static void explicit_values(instance_record* u) {
    q(u, quantity::drain_gate_current) = g(u, generic::c12) * q(u, quantity::drain_gate_slope);
    q(u, quantity::gate_source_current) = g(u, generic::c23) * q(u, quantity::gate_source_slope);
    q(u, quantity::drain_source_current) = g(u, generic::c13) * q(u, quantity::drain_source_slope);
  }
  static void ac_explicit_values(instance_record* u) {
    qc(u, quantity::drain_gate_current) =
        real_ac_mul(g(u, generic::c12), qc(u, quantity::drain_gate_slope));
    qc(u, quantity::gate_source_current) =
        real_ac_mul(g(u, generic::c23), qc(u, quantity::gate_source_slope));
    qc(u, quantity::drain_source_current) =
        real_ac_mul(g(u, generic::c13), qc(u, quantity::drain_source_slope));
  }

  // Channel current from (a, b, c): control voltage, present current (unused), channel
  // voltage. One formula for both signs of the channel voltage.
  static double exec_subprg__0(double a, double, double c, instance_record* u) {
    // P takes the absolute value of vgs_th_c, and N uses it signed. Example: for N with vgs_th_c
    // 0.7, the channel is on only when a > 0.700001.
    const double t = p_unit ? std::fabs(g(u, generic::vgs_th_c)) : g(u, generic::vgs_th_c);
    const bool on = p_unit ? a < -turn_on_margin - t : a > t + turn_on_margin;
    const double numerator = (g(u, generic::linear_gain) * ten_pi) * c;
    const double gfs = g(u, generic::gfs_c);
    // The channel voltage c only enters through the numerator. atan is odd, so a negative c gives
    // the mirrored current without a direction test.
    if (on) {
      const double overdrive = p_unit ? t + a : a - t;
      const double S = real_int_pow(overdrive, 2) * gfs;
      const double x = real_div_f(numerator, g(u, generic::divisor) * S);
      return std::atan(x) * real_div_f(S, half_pi);
    }
    const double x = real_div_f(numerator, (g(u, generic::divisor) * gfs) * off_square);
    return std::atan(x) * real_div_f(gfs * off_square, half_pi);
  }

  static ac_value ac_exec_subprg__0(ac_value a, ac_value, ac_value c, instance_record* u) {
    const double th = g(u, generic::vgs_th_c), gfs = g(u, generic::gfs_c),
                 d = g(u, generic::divisor);
    // The complex control is compared against real thresholds, and these mirror the DC thresholds
    // for P and N.
    const bool on = (p_unit ? ac_real_lt(a, -turn_on_margin - std::fabs(th))
                            : ac_real_gt(a, th + turn_on_margin)) != 0;
    const double linear = g(u, generic::linear_gain) * ten_pi;
    if (on) {
      const ac_value overdrive = p_unit ? ac_real_add(a, std::fabs(th)) : ac_real_sub(a, th);
      const ac_value S = real_ac_mul(gfs, ac_int_pow(overdrive, 2));
      const ac_value scale = ac_real_div(S, half_pi);
      return ac_mul(scale, ac_atan(ac_div(real_ac_mul(linear, c), real_ac_mul(d, S))));
    }
    const double scale = real_div_f(gfs * off_square, half_pi);
    return real_ac_mul(scale, ac_atan(ac_real_div(real_ac_mul(linear, c), d * gfs * off_square)));
  }

  // State 1 carries the channel equation, state 2 the resistive branch.
  static double residual(instance_record* u, std::int32_t k) {
    // Any k other than 1 selects the branch equation, branch_voltage - branch_current *
    // resistance. Example: R = 10, I = 0.1 and V = 1 give 0.
    if (k == 1) {
      return q(u, quantity::channel_current) - exec_subprg__0(q(u, quantity::control),
                                                              q(u, quantity::channel_current),
                                                              q(u, quantity::channel_voltage), u);
    }
    return q(u, quantity::branch_voltage) -
           q(u, quantity::branch_current) * g(u, generic::resistance);
  }
  static ac_value ac_residual(instance_record* u, std::int32_t k) {
    if (k == 1) {
      return ac_sub(qc(u, quantity::channel_current),
                    ac_exec_subprg__0(qc(u, quantity::control), qc(u, quantity::channel_current),
                                      qc(u, quantity::channel_voltage), u));
    }
    return ac_sub(qc(u, quantity::branch_voltage),
                  ac_real_mul(qc(u, quantity::branch_current), g(u, generic::resistance)));
  }

  // Generic defaults: the corner index; LEVEL_2 also gfs_c and vgs_th_c from their tables,
  // with a spread of 0.05.
  static constexpr char literal_cst__0[] = "PROCESS_CORNER";
  static constexpr char literal_cst__1[] = "gfs_c";
  static constexpr char literal_cst__2[] = "A/V";
  static constexpr char literal_cst__3[] = "vgs_th_c";
  static constexpr char literal_cst__4[] = "V";
  static constexpr double spread = 0.05;

  // The gfs_c and vgs_th_c branches are reachable only when corner_parameters is true. They use
  // the corner element of each table and a spread of 0.05. Any other request leaves result
  // untouched.
  static void usr_eval(std::int32_t request, void* result, range_record** range_out) {
    const instance_record* u = begin_request();
    if (request == request::corner) {
      corner_request(u, corner_declaration, tab_func__corner, literal_cst__0, result, range_out);
    } else if (corner_parameters && request == request::gfs_c) {
      corner_parameter_request(u, parameter_declaration, tab_func__parameter,
                               corner_element(ga(u, generic::gfs_table), gi(u, generic::corner)),
                               spread, literal_cst__1, literal_cst__2, result, range_out);
    } else if (corner_parameters && request == request::vgs_th_c) {
      corner_parameter_request(u, parameter_declaration, tab_func__parameter,
                               corner_element(ga(u, generic::vth_table), gi(u, generic::corner)),
                               spread, literal_cst__3, literal_cst__4, result, range_out);
    }
  }
  static constexpr usr_eval_fn evaluator = &usr_eval;
  // One-entry code tables, so the channel formula is reachable as subprogram 0 in both the real
  // and the complex form.
  static inline const subprogram_fn code_suprgs[1] = {subprogram_entry(&exec_subprg__0)};
  static inline const subprogram_fn ac_code_suprgs[1] = {subprogram_entry(&ac_exec_subprg__0)};
  static constexpr const subprogram_fn* subprograms = code_suprgs;
  static constexpr const subprogram_fn* ac_subprograms = ac_code_suprgs;
};

}  // namespace zeb::units
