// MOS base units: channel conduction switched by four threshold-crossing signals.
#pragma once

#include <cmath>

#include "frame/analog_unit.h"
#include "runtime/ac_functions.h"
#include "units/analog/mos20hs.h"
#include "units/layout/mos_base.h"

namespace zeb::units {

// Gate-oxide capacitance per area, one unit in the last place below the double nearest
// 0.00287755.
inline constexpr double C_OX = 0x1.792a8e49037f0p-9;

// The layout is the family's sheet (units/layout/mos_base.h).
template <channel type>
struct mos_base : analog_defaults, layout::mos_base_sheet<type> {
  using sheet = layout::mos_base_sheet<type>;
  using sheet::threshold_a;
  using sheet::threshold_b;
  using typename sheet::above;
  using typename sheet::generic;
  using typename sheet::pins;
  using typename sheet::quantity;
  static constexpr bool p_unit = sheet::p_unit;
  // Sign of the offset term in each_iter: +1 for the P unit and -1 for the N unit, so P uses
  // control - reference + offset and N uses control - reference - offset, as each_iter_ac does
  // with ac_real_add and ac_real_sub.
  static constexpr double s = p_unit ? 1.0 : -1.0;
  static constexpr bool digital_interaction = true;

  // Reads through above->owner, so owner must be set before any threshold function runs; install
  // sets it first for that reason.
  static double quantity_value(const above_record* above, std::int32_t position) {
    return *above->owner->quantities[position]->value;
  }
  // Functions 1 and 3 both read threshold_a, and 2 and 4 both read threshold_b; each returns the
  // quantity's current value, so a threshold tracks that quantity.
  static double exec_dynexpr__1(above_record* a) { return quantity_value(a, threshold_a); }
  static double exec_dynexpr__2(above_record* a) { return quantity_value(a, threshold_b); }
  static double exec_dynexpr__3(above_record* a) { return quantity_value(a, threshold_a); }
  static double exec_dynexpr__4(above_record* a) { return quantity_value(a, threshold_b); }

  // Installs a threshold function and sets the initial state from it.
  static void install(instance_record* instance, above_record* a,
                      double (*threshold)(above_record*)) {
    a->owner = instance;
    a->threshold_function = threshold;
    a->threshold = threshold(a);
    // The comparison is strictly greater: a watched value equal to the threshold, such as 0.5
    // against 0.5, starts in state 0.
    const std::int32_t state = *a->watched->value > a->threshold ? 1 : 0;
    a->state = state;
    a->state_copy = state;
  }

  // The direction signals are only updated here, never installed. enable_a and enable_b are each
  // installed twice; the later install keeps a function that reads the same position and
  // recomputes threshold, state and state_copy from the current watched value.
  static void check(instance_record* instance) {
    above_record** aboves = instance->aboves;
    update_blk_sig(aboves[above::direction_a]);
    install(instance, aboves[above::enable_a], &exec_dynexpr__1);
    update_blk_sig(aboves[above::enable_a]);
    update_blk_sig(aboves[above::direction_b]);
    install(instance, aboves[above::enable_b], &exec_dynexpr__2);
    update_blk_sig(aboves[above::enable_b]);
    install(instance, aboves[above::enable_a], &exec_dynexpr__3);
    install(instance, aboves[above::enable_b], &exec_dynexpr__4);
  }

  enum class conduction { a, b, off };

  // Case A needs both its above signals, then case B both of its; reading stops once decided.
  static conduction select(const instance_record* u) {
    above_record* const* aboves = u->aboves;
    if (read_blk_above_sig(aboves[above::direction_a]) != 0 &&
        read_blk_above_sig(aboves[above::enable_a]) != 0) {
      return conduction::a;
    }
    // This is reached only when case A failed, so if the signals of both cases are set, A wins.
    if (read_blk_above_sig(aboves[above::direction_b]) != 0 &&
        read_blk_above_sig(aboves[above::enable_b]) != 0) {
      return conduction::b;
    }
    return conduction::off;
  }

  static double gain(const instance_record* u) {
    // K = width * C_OX * width_scale / length; for width 10, width_scale 1 and length 1, K is
    // about 0.0288.
    return real_div_f(g(u, generic::width) * C_OX * g(u, generic::width_scale),
                      g(u, generic::length));
  }

  static constexpr bool custom_iteration = true;

  static void each_iter(instance_record* u, std::int32_t) {
    using protocol = analog_protocol<mos_base>;
    protocol::ams__compute_explicit(u);
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(sheet::watched.size()); ++k) {
      watching_on_quantity(u, k);
    }
    Set_Ipin_Real(pins::source, pin(u, pins::source)->current);
    Set_Ipin_Real(pins::drain, pin(u, pins::drain)->current);
    // State 1 is the resistive branch with residual I - V/R; for example, 2 V over R = 1000 gives
    // zero at a branch current of 2 mA.
    Solve_State(1, q(u, quantity::branch_current) -
                       real_div_f(q(u, quantity::branch_voltage), g(u, generic::resistance)));
    const conduction c = select(u);
    const double I = q(u, quantity::channel_current);
    // With the channel off the residual stays I, so the solve drives the channel current to zero.
    double residual = I;
    if (c != conduction::off) {
      const bool a = c == conduction::a;
      const double K = gain(u);
      const double reference = q(u, a ? quantity::reference_a : quantity::reference_b);
      const double X = (K * ((q(u, quantity::control) - reference) + s * g(u, generic::offset))) *
                       g(u, generic::multiplier);
      // tanh keeps T between -1 and 1, so at the solution the channel current never exceeds |X|.
      const double T =
          std::tanh(g(u, generic::slope) * q(u, a ? quantity::argument_a : quantity::argument_b));
      // P with case A and N with case B give I - X*T, and the other two give I + X*T; for example,
      // X = 2e-3 and T = 0.5 settle P in case A at I = 1e-3.
      if (a) {
        residual = p_unit ? I - X * T : X * T + I;
      } else {
        residual = p_unit ? T * X + I : I - X * T;
      }
    }
    Solve_State(2, residual);
  }

  static void each_iter_ac(instance_record* u, std::int32_t) {
    using protocol = analog_protocol<mos_base>;
    protocol::ams__ac_compute_explicit(u);
    Set_Ipin_Complex(pins::source, pin(u, pins::source)->ac_current);
    Set_Ipin_Complex(pins::drain, pin(u, pins::drain)->ac_current);
    Solve_State_Complex(
        1, ac_sub(qc(u, quantity::branch_current),
                  ac_real_div(qc(u, quantity::branch_voltage), g(u, generic::resistance))));
    const conduction c = select(u);
    const ac_value I = qc(u, quantity::channel_current);
    ac_value residual = ac_real_sub(I, 0.0);
    if (c != conduction::off) {
      const bool a = c == conduction::a;
      const ac_value T = ac_th(real_ac_mul(g(u, generic::slope),
                                           qc(u, a ? quantity::argument_a : quantity::argument_b)));
      const ac_value difference = ac_sub(qc(u, quantity::control),
                                         qc(u, a ? quantity::reference_a : quantity::reference_b));
      const double offset = g(u, generic::offset);
      const ac_value D = p_unit ? ac_real_add(difference, offset) : ac_real_sub(difference, offset);
      const double K = gain(u);
      const ac_value M = ac_mul(ac_real_mul(real_ac_mul(K, D), g(u, generic::multiplier)), T);
      // P: A subtracts M, B adds it; N the other way round.
      residual = a == p_unit ? ac_sub(I, M) : ac_sub(I, ac_minus(M));
    }
    Solve_State_Complex(2, residual);
  }
};

}  // namespace zeb::units
