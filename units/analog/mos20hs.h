// The 20HS MOS transistor family: three pins, channel current as implicit state 1,
// capacitive currents 2-3 and 2-1 as explicit quantities.
#pragma once

#include <cmath>

#include "frame/analog_unit.h"
#include "frame/generic_evaluation.h"
#include "runtime/ac_functions.h"
#include "units/layout/mos20hs.h"

namespace zeb::units {

using layout::channel;

// Constants of the MOS channel formulas.
inline constexpr double half_pi = 1.5707963267948966;
// The factor multiplied by linear_gain to form the atan numerator in both channel formulas.
inline constexpr double ten_pi = 31.41592653589793;
// A strict margin: the control must pass the threshold by more than this before the on branch is
// taken.
inline constexpr double turn_on_margin = 1e-6;
// Used in place of the squared overdrive when the channel is off, so the off branch still gives a
// small nonzero current with the same atan shape.
inline constexpr double off_square = 1e-12;

// The layout is the family's sheet (units/layout/mos20hs.h). Corner lookup through
// declaration 10, corner parameters through 8 (P) or 9 (N).
template <channel type, bool corner_selected>
struct mos20hs : analog_defaults, layout::mos20hs_sheet<type> {
  using sheet = layout::mos20hs_sheet<type>;
  using typename sheet::generic;
  using typename sheet::quantity;
  using typename sheet::request;
  // Whether the unit is P is taken from the sheet, unlike mos50v, which derives it from the
  // template channel.
  static constexpr bool p_unit = sheet::p_unit;

  static constexpr std::int32_t corner_declaration = 10;
  static constexpr std::int32_t parameter_declaration = p_unit ? 8 : 9;
  static inline declared_tables tab_func__corner;     // tab_func__10, ac_tab_func__10
  static inline declared_tables tab_func__parameter;  // tab_func__8 or __9 and their ac_ twins

  // Both tables are cached into statics shared by every instance of the same template arguments,
  // and usr_eval relies on them.
  static void set_up(instance_record* instance) {
    announce_scratch(2, true);
    cache_declared_tables(instance, corner_declaration, tab_func__corner);
    cache_declared_tables(instance, parameter_declaration, tab_func__parameter);
  }

  static void explicit_values(instance_record* u) {
    // The integer multiplier scales both capacitances. Example: m = 2 and c21 = 1e-15 give a
    // current of 2e-15 times the gate-drain slope.
    const double m = static_cast<double>(gi(u, generic::multiplier));
    q(u, quantity::gate_drain_current) =
        (m * g(u, generic::c21)) * q(u, quantity::gate_drain_slope);
    q(u, quantity::gate_source_current) =
        (m * g(u, generic::c23)) * q(u, quantity::gate_source_slope);
  }
  static void ac_explicit_values(instance_record* u) {
    const ac_value m = real2complex(static_cast<double>(gi(u, generic::multiplier)));
    qc(u, quantity::gate_drain_current) =
        ac_mul(ac_real_mul(m, g(u, generic::c21)), qc(u, quantity::gate_drain_slope));
    qc(u, quantity::gate_source_current) =
        ac_mul(ac_real_mul(m, g(u, generic::c23)), qc(u, quantity::gate_source_slope));
  }

  // Channel current from (a, b, c, d, e, f, g): forward control, reverse control, forward
  // shift, present current (unused), forward channel voltage, reverse shift, reverse channel
  // voltage.
  static double exec_subprg__0(double a, double b, double c, double, double e, double f, double gv,
                               instance_record* u) {
    // Picks the direction: an N unit runs forward when a >= b, and a P unit when b >= a. A tie
    // counts as forward, and the reverse direction takes b, f and gv in place of a, c and e.
    const bool forward = p_unit ? b >= a : a >= b;
    const double control = forward ? a : b;
    const double shift = forward ? c : f;
    const double v = forward ? e : gv;
    const double divisor = g(u, forward ? generic::forward_divisor : generic::reverse_divisor);
    // The threshold t is always non-negative. Example: for N, a shift of 1 with vgs_th_c 0.5 gives
    // |0.35 + 0.5| = 0.85. For P, a shift of 10 with vgs_th_c -1 gives |(20 - 10) * 0.2 - 1| = 1.
    const double t = p_unit ? std::fabs((20.0 - shift) * 0.2 + g(u, generic::vgs_th_c))
                            : std::fabs(shift * 0.35 + g(u, generic::vgs_th_c));
    // N turns on above t + margin. P turns on below -(t + margin), so P's control is negative when
    // on.
    const bool on = p_unit ? control < -turn_on_margin - t : control > t + turn_on_margin;
    const double numerator = (g(u, generic::linear_gain) * ten_pi) * v;
    double I;
    if (on) {
      // The overdrive is the control's distance past the threshold, with the sign flipped for P.
      // It is squared next, so the sign has no effect on S.
      const double overdrive = p_unit ? t + control : control - t;
      const double S = real_int_pow(overdrive, 2) * g(u, generic::gfs_c);
      // I = (S / (pi/2)) * atan(numerator / (divisor * S)). The current therefore tends toward ±S
      // as the numerator grows. For a small numerator, it is about numerator / (divisor * pi/2),
      // whatever S is.
      const double x = real_div_f(numerator, divisor * S);
      I = std::atan(x) * real_div_f(S, half_pi);
    } else {
      const double x = real_div_f(numerator, (divisor * g(u, generic::gfs_c)) * off_square);
      I = std::atan(x) * real_div_f(g(u, generic::gfs_c) * off_square, half_pi);
    }
    // A reverse channel gives the same magnitude with a negated current.
    return forward ? I : -I;
  }

  static ac_value ac_exec_subprg__0(ac_value a, ac_value b, ac_value c, ac_value, ac_value e,
                                    ac_value f, ac_value gv, instance_record* u) {
    // The ac_ comparisons return an integer, and nonzero means true. The direction, branch and
    // threshold follow the same rules as exec_subprg__0.
    const bool forward = (p_unit ? ac_le(a, b) : ac_ge(a, b)) != 0;
    const ac_value control = forward ? a : b;
    const ac_value shift = forward ? c : f;
    const ac_value v = forward ? e : gv;
    const double divisor = g(u, forward ? generic::forward_divisor : generic::reverse_divisor);
    const double th = g(u, generic::vgs_th_c), gfs = g(u, generic::gfs_c);
    const ac_value t = p_unit ? ac_abs(real_ac_add(th, real_ac_mul(0.2, real_ac_sub(20.0, shift))))
                              : ac_abs(real_ac_add(th, real_ac_mul(0.35, shift)));
    const bool on = (p_unit ? ac_lt(control, ac_real_sub(ac_minus(t), turn_on_margin))
                            : ac_gt(control, ac_real_add(t, turn_on_margin))) != 0;
    const double linear = g(u, generic::linear_gain) * ten_pi;
    ac_value I;
    if (on) {
      const ac_value overdrive = p_unit ? ac_add(control, t) : ac_sub(control, t);
      const ac_value S = real_ac_mul(gfs, ac_int_pow(overdrive, 2));
      const ac_value scale = ac_real_div(S, half_pi);
      I = ac_mul(scale, ac_atan(ac_div(real_ac_mul(linear, v), real_ac_mul(divisor, S))));
    } else {
      const double scale = real_div_f(gfs * off_square, half_pi);
      I = real_ac_mul(scale,
                      ac_atan(ac_real_div(real_ac_mul(linear, v), divisor * gfs * off_square)));
    }
    return forward ? I : ac_minus(I);
  }

  // The implicit state equation is zero when channel_current equals the channel formula at the
  // present quantities.
  static double residual(instance_record* u, std::int32_t) {
    return q(u, quantity::channel_current) -
           exec_subprg__0(q(u, quantity::forward_control), q(u, quantity::reverse_control),
                          q(u, quantity::forward_shift), q(u, quantity::channel_current),
                          q(u, quantity::forward_channel_voltage), q(u, quantity::reverse_shift),
                          q(u, quantity::reverse_channel_voltage), u);
  }
  static ac_value ac_residual(instance_record* u, std::int32_t) {
    return ac_sub(
        qc(u, quantity::channel_current),
        ac_exec_subprg__0(qc(u, quantity::forward_control), qc(u, quantity::reverse_control),
                          qc(u, quantity::forward_shift), qc(u, quantity::channel_current),
                          qc(u, quantity::forward_channel_voltage), qc(u, quantity::reverse_shift),
                          qc(u, quantity::reverse_channel_voltage), u));
  }

  // Generic defaults: the corner index, gfs_c from the transconductance table and vgs_th_c
  // from the threshold table. The LEVEL_0 N unit always takes the first element.
  static constexpr char literal_cst__0[] = "PROCESS_CORNER";
  static constexpr char literal_cst__1[] = "gfs_c";
  static constexpr char literal_cst__2[] = "real";
  static constexpr char literal_cst__3[] = "vgs_th_c";
  static constexpr char literal_cst__4[] = "V";

  // A unit built with corner_selected false reads element 0 of each table and ignores the corner
  // index.
  static double table_value(const instance_record* u, std::int32_t table) {
    if constexpr (corner_selected) {
      return corner_element(ga(u, table), gi(u, generic::corner));
    } else {
      return ga(u, table)[0];
    }
  }

  // Both corner parameters pass a spread of 0.0, with gfs_c's default drawn from gfs_table and
  // vgs_th_c's from vth_table.
  static void usr_eval(std::int32_t request, void* result, range_record** range_out) {
    const instance_record* u = begin_request();
    switch (request) {
      case request::corner:
        corner_request(u, corner_declaration, tab_func__corner, literal_cst__0, result, range_out);
        break;
      case request::gfs_c:
        corner_parameter_request(u, parameter_declaration, tab_func__parameter,
                                 table_value(u, generic::gfs_table), 0.0, literal_cst__1,
                                 literal_cst__2, result, range_out);
        break;
      case request::vgs_th_c:
        corner_parameter_request(u, parameter_declaration, tab_func__parameter,
                                 table_value(u, generic::vth_table), 0.0, literal_cst__3,
                                 literal_cst__4, result, range_out);
        break;
      default:
        break;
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
