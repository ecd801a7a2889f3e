// The analog instance protocol: elaboration of states and matrix locations, the real and the
// small-signal iteration, and the end-of-solution callback.
//
// Unit provides, besides its elaboration data (analog_unit.h), its layout sheet
// (frame/layout.h): ports, quantities (across and through quantities are computed here, the
// derivatives read the voltage derivatives of their pins), jacobian (reserved locations
// 1, 2, ...; empty when it loads none), and
//   explicit_values(u), ac_explicit_values(u)     the explicit quantities, in order
//   residual(u, k), ac_residual(u, k)             state k's residual
//   jacobian_value(u, l), ac_jacobian_value(u, l) location l's value
//   custom_iteration           when set, each_iter(u, flag) and each_iter_ac(u, flag)
//                              replace the standard iteration steps
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "frame/host_services.h"
#include "frame/layout.h"
#include "frame/records.h"
#include "frame/unit_access.h"

namespace zeb {

// Adapts a unit's layout sheet and equations into the host's analog callbacks. Elaboration has
// three steps. The first requests derivative pins, implicit states and jacobian derivation, and
// records the object index. The second hands each state quantity to the host, and the third
// reserves matrix locations. Each real or small-signal iteration recomputes the explicit
// quantities from pin voltages, then places pin currents, state residuals and, when the flag is
// nonzero, jacobian values, unless the unit sets custom_iteration. Pins, states and locations
// passed to the host are 1-based, while quantity positions are 0-based.
template <class Unit>
struct analog_protocol {
  static constexpr std::int32_t pin_count = static_cast<std::int32_t>(Unit::ports.size());
  static constexpr auto across =
      layout::positions_of<Unit::quantities, layout::QuantityKind::across>();
  static constexpr auto through =
      layout::positions_of<Unit::quantities, layout::QuantityKind::through>();
  static constexpr auto derivatives =
      layout::positions_of<Unit::quantities, layout::QuantityKind::derivative>();
  static constexpr auto ddt_pins = layout::derivative_pins<Unit::quantities>();
  static constexpr auto flagged_pins = layout::no_contribution_pins<Unit::ports>();
  static constexpr bool loads_jacobian = Unit::jacobian.size() > 0;
  static constexpr bool reads_derivatives = ddt_pins.size() > 0;
  static constexpr std::int32_t state_count =
      static_cast<std::int32_t>(Unit::implicit_states.size());

  // A linear scan over the flagged pins, so a pin marked no_contribution never gets a current. For
  // example, if only pin 2 is flagged, places_current(2) is false and places_current(1) is true.
  static constexpr bool places_current(std::int32_t n) {
    for (std::int32_t flagged : flagged_pins) {
      if (flagged == n) return false;
    }
    return true;
  }

  // Each host request happens only when the sheet has derivative pins, states or jacobian
  // locations, decided at compile time. The object index is kept for the end-of-solution callback.
  static void ams__elab_tavo_1(instance_record* u) {
    if constexpr (reads_derivatives) {
      bb_RF_setup();
      for (std::int32_t n : ddt_pins) Init_DDT_Pin(n);
    }
    if constexpr (state_count > 0) tavo_ask_for_implicit_states(u->state_count);
    if constexpr (reads_derivatives) bb_RF_der();
    u->object_index = index_objet_courant();
    if constexpr (loads_jacobian) Set_Deriv(2);
  }

  static void ams__elab_tavo_2(instance_record* u) {
    // State k maps to implicit_states[k-1]. For example, implicit_states {4, 7} exchanges quantity
    // 4 as state 1 and quantity 7 as state 2, each with its current value.
    for (std::int32_t k = 1; k <= state_count; ++k) {
      quantity_record* state =
          u->quantities[Unit::implicit_states[static_cast<std::size_t>(k - 1)]];
      tavo_exchange_quantity_idx(k, state, *state->value);
    }
  }

  static void ams__elab_tavo_3(instance_record*) {
    // Pre-increment numbers the locations 1, 2, ... in sheet order, matching the indices
    // load_jacobian passes to fas_add_mat_term_index.
    std::int32_t location = 0;
    for (const jacobian_location& l : Unit::jacobian) {
      fdr_reserve_mat_loc(++location, l.row_kind, l.row, l.column_kind, l.column);
    }
  }

  static void ams__compute_explicit(instance_record* u) {
    // Pin currents are reset here because the through loop below only accumulates into them.
    // Without the reset, the previous iteration's currents would add up.
    for (std::int32_t n = 1; n <= pin_count; ++n) {
      pin_record* p = u->pins[n - 1];
      p->current = 0.0;
      *p->voltage->value = VPin(n);
    }
    // A null minus record stands for the reference node, so only V(plus) counts.
    for (std::int32_t position : across) {
      quantity_record* x = u->quantities[position];
      double v = *x->plus->voltage->value;
      if (x->minus != nullptr) v -= *x->minus->voltage->value;
      *x->value = v;
    }
    // Reads bindings from the sheet by pin number, where minus 0 is the reference. For example,
    // plus 1 and minus 3 give dV1/dt minus dV3/dt.
    for (std::int32_t position : derivatives) {
      const layout::QuantityBinding& d = Unit::quantities[static_cast<std::size_t>(position)];
      double v = dvpin_by_dt(d.plus);
      if (d.minus != 0) v -= dvpin_by_dt(d.minus);
      q(u, position) = v;
    }
    // Runs after across and derivative values are fresh and before currents are summed, so through
    // quantities the unit assigns reach the pins.
    Unit::explicit_values(u);
    // Each through value adds to its plus pin and subtracts from its minus pin. Two through
    // quantities on one pin sum there.
    for (std::int32_t position : through) {
      const quantity_record* x = u->quantities[position];
      x->plus->current += *x->value;
      if (x->minus != nullptr) x->minus->current -= *x->value;
    }
  }

  static void ams__ac_compute_explicit(instance_record* u) {
    for (std::int32_t n = 1; n <= pin_count; ++n) {
      pin_record* p = u->pins[n - 1];
      p->ac_current = {0.0, 0.0};
      *p->voltage->ac = VPin_Complex(n);
    }
    for (std::int32_t position : across) {
      quantity_record* x = u->quantities[position];
      ac_value v = *x->plus->voltage->ac;
      if (x->minus != nullptr) {
        v.re -= x->minus->voltage->ac->re;
        v.im -= x->minus->voltage->ac->im;
      }
      *x->ac = v;
    }
    // The host updates each derivative quantity's complex value itself, instead of the
    // pin-derivative arithmetic of the real path.
    for (std::int32_t position : derivatives) ac_update_scalar_dot_qty(u->quantities[position]);
    Unit::ac_explicit_values(u);
    for (std::int32_t position : through) {
      const quantity_record* x = u->quantities[position];
      x->plus->ac_current.re += x->ac->re;
      x->plus->ac_current.im += x->ac->im;
      if (x->minus != nullptr) {
        x->minus->ac_current.re -= x->ac->re;
        x->minus->ac_current.im -= x->ac->im;
      }
    }
  }

  // Currents and residuals are placed on every call, while the jacobian is loaded only for a
  // nonzero flag. A custom unit's each_iter takes over all of these steps.
  static void ams__each_iter(instance_record* u, std::int32_t flag) {
    if constexpr (Unit::custom_iteration) {
      Unit::each_iter(u, flag);
    } else {
      ams__compute_explicit(u);
      set_pin_currents(u, std::make_integer_sequence<std::int32_t, pin_count>{});
      solve_states(u, std::make_integer_sequence<std::int32_t, state_count>{});
      if constexpr (loads_jacobian) {
        if (flag != 0) load_jacobian(u, std::make_integer_sequence<std::int32_t, location_count>{});
      }
    }
  }

  // Mirrors ams__each_iter with complex voltages, currents, residuals and matrix terms.
  static void ams__each_iter_AC(instance_record* u, std::int32_t flag) {
    if constexpr (Unit::custom_iteration) {
      Unit::each_iter_ac(u, flag);
    } else {
      ams__ac_compute_explicit(u);
      set_pin_currents_ac(u, std::make_integer_sequence<std::int32_t, pin_count>{});
      solve_states_ac(u, std::make_integer_sequence<std::int32_t, state_count>{});
      if constexpr (loads_jacobian) {
        if (flag != 0) {
          load_jacobian_ac(u, std::make_integer_sequence<std::int32_t, location_count>{});
        }
      }
    }
  }

  // Brings the instance's quantities up to date with the host's final solution.
  static void ams__end_computed(instance_record* u) {
    // Refreshes the host environment for the object index recorded in ams__elab_tavo_1, then
    // IS_AC_MODE chooses between the complex and the real recomputation.
    vhdl_update_fas_envir(u->object_index);
    if (IS_AC_MODE() != 0) {
      ams__ac_compute_explicit(u);
    } else {
      ams__compute_explicit(u);
    }
  }

 private:
  // Sets the length of the index sequence load_jacobian unrolls, one term per reserved location.
  static constexpr std::int32_t location_count = static_cast<std::int32_t>(Unit::jacobian.size());

  // The sequences below unroll at compile time: pins, states and locations are constants.
  template <std::int32_t... i>
  static void set_pin_currents([[maybe_unused]] instance_record* u,
                               std::integer_sequence<std::int32_t, i...>) {
    ((places_current(i + 1) ? Set_Ipin_Real(i + 1, u->pins[i]->current) : void()), ...);
  }
  // Same pin skipping as set_pin_currents, carrying the complex current instead.
  template <std::int32_t... i>
  static void set_pin_currents_ac([[maybe_unused]] instance_record* u,
                                  std::integer_sequence<std::int32_t, i...>) {
    ((places_current(i + 1) ? Set_Ipin_Complex(i + 1, u->pins[i]->ac_current) : void()), ...);
  }
  // Asks for each residual with the 1-based state number assigned in ams__elab_tavo_2.
  template <std::int32_t... i>
  static void solve_states([[maybe_unused]] instance_record* u,
                           std::integer_sequence<std::int32_t, i...>) {
    (Solve_State(i + 1, Unit::residual(u, i + 1)), ...);
  }
  template <std::int32_t... i>
  static void solve_states_ac([[maybe_unused]] instance_record* u,
                              std::integer_sequence<std::int32_t, i...>) {
    (Solve_State_Complex(i + 1, Unit::ac_residual(u, i + 1)), ...);
  }
  // Location i+1 is the number reserved for jacobian[i] in ams__elab_tavo_3.
  template <std::int32_t... i>
  static void load_jacobian([[maybe_unused]] instance_record* u,
                            std::integer_sequence<std::int32_t, i...>) {
    (fas_add_mat_term_index(i + 1, Unit::jacobian_value(u, i + 1)), ...);
  }
  // Complex counterpart of load_jacobian, using the same location numbering.
  template <std::int32_t... i>
  static void load_jacobian_ac([[maybe_unused]] instance_record* u,
                               std::integer_sequence<std::int32_t, i...>) {
    (fas_add_mat_term_index_cmplx(i + 1, Unit::ac_jacobian_value(u, i + 1)), ...);
  }
};

}  // namespace zeb
