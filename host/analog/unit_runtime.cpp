/*
 * Holds the out-of-line parts of an instance runtime: the arena sizing, the constructor that lays
 * out its arrays, the complex-path services, and the checked twins the inline real-path services
 * fall back to. Every bad index or non-finite value goes through fail(), which keeps only the
 * first message. After a bad index the caller returns zero or skips the write, but a non-finite
 * value is still stored, so the unit's evaluation runs to its end and the fault is read
 * afterwards. clear_real_outputs() or clear_ac_outputs() empties the fault before each evaluation
 * of its path.
 */
#include "host/analog/unit_runtime.h"

#include <algorithm>
#include <cmath>

#include "host/trace.h"

namespace host::analog {

namespace {

// A complex value is finite only when both its parts are.
bool finite(complex v) {
  return std::isfinite(v.real()) && std::isfinite(v.imag());
}

std::string text(double v) {
  return format_double(v);
}

std::string text(complex v) {
  return "(" + format_double(v.real()) + ", " + format_double(v.imag()) + ")";
}

}  // namespace

// Must match the constructor's takes. The ints are the pin unknowns, the state unknowns and one
// derivative flag per pin; the reals are the one block of currents, residuals and entries; the
// quantities are one pointer per state. For 2 pins, 1 state and 3 locations that is 5 ints, 6
// reals and 1 quantity.
void UnitRuntime::count(std::size_t pins, std::size_t states, std::size_t locations,
                        std::size_t& ints, std::size_t& reals, std::size_t& quantities) {
  ints += 2 * pins + states;
  reals += pins + states + locations;
  quantities += states;
}

UnitRuntime::UnitRuntime(std::string_view name, instance_record* record, const CatalogEntry& entry,
                         const UnitDeclarations& declarations,
                         std::span<const std::int32_t> pin_unknowns,
                         std::span<const std::int32_t> state_unknowns, UnitArena& arena)
    : pin_unknowns_(arena.ints.take(pin_unknowns.size())),
      state_unknowns_(arena.ints.take(state_unknowns.size())),
      derivative_pin_(arena.ints.take(pin_unknowns.size())),
      real_outputs_(arena.reals.take(pin_unknowns.size() + state_unknowns.size() +
                                     declarations.locations().size())),
      state_quantities_(arena.quantities.take(state_unknowns.size())),
      name_(name),
      record_(record),
      declarations_(&declarations),
      above_count_(static_cast<std::int32_t>(entry.watched.size())),
      ac_pin_currents_(pin_unknowns.size()),
      ac_residuals_(state_unknowns.size()),
      ac_entries_(declarations.locations().size()) {
  // The caller's spans are copied into arena storage, which the runtime's views point to from here
  // on.
  std::copy(pin_unknowns.begin(), pin_unknowns.end(), pin_unknowns_.begin());
  std::copy(state_unknowns.begin(), state_unknowns.end(), state_unknowns_.begin());
  // The three views are cut from one block in this order, so the residuals directly follow the pin
  // currents.
  pin_currents_ = real_outputs_.first(pin_unknowns.size());
  residuals_ = real_outputs_.subspan(pin_unknowns.size(), state_unknowns.size());
  entries_ = real_outputs_.last(declarations.locations().size());
  // Declared pins count from 1, and each one's flag sits at pin - 1.
  for (std::int32_t pin : declarations.derivative_pins()) derivative_pin_[pin - 1] = 1;
  for (std::int32_t k = 1; k <= state_count(); ++k) {
    state_quantities_[k - 1] = declarations.state_quantity(k);
  }
  // Only derivative bindings are kept, each paired through its index q with the record's quantity
  // and the unknowns of its plus and minus pins. A pin number of 0 or below stands for the
  // reference.
  for (std::size_t q = 0; q < entry.quantities.size(); ++q) {
    const QuantityBinding& binding = entry.quantities[q];
    if (binding.kind != QuantityKind::derivative) continue;
    const auto unknown = [&](std::int32_t pin) { return pin > 0 ? pin_unknown(pin) : reference; };
    derivative_quantities_.push_back(
        {record->quantities[q], unknown(binding.plus), unknown(binding.minus)});
  }
}

void UnitRuntime::publish_ac_states() const {
  for (std::int32_t k = 1; k <= state_count(); ++k) {
    // A state on the reference publishes zero.
    const complex v = ac_value_of(state_unknown(k));
    *state_quantities_[k - 1]->ac = {v.real(), v.imag()};
  }
}

void UnitRuntime::clear_ac_outputs() {
  std::fill(ac_pin_currents_.begin(), ac_pin_currents_.end(), complex{});
  std::fill(ac_residuals_.begin(), ac_residuals_.end(), complex{});
  std::fill(ac_entries_.begin(), ac_entries_.end(), complex{});
  fault_.clear();
}

// Later faults are dropped so the message names the first bad call, prefixed with the instance
// name.
void UnitRuntime::fail(std::string message) {
  if (fault_.empty()) fault_ = "instance '" + std::string(name_) + "' " + std::move(message);
}

bool UnitRuntime::pin_in_range(std::int32_t pin, const char* service) {
  if (pin >= 1 && pin <= pin_count()) return true;
  fail(std::string("calls ") + service + " for pin " + std::to_string(pin) + " but has " +
       std::to_string(pin_count()) + " pins");
  return false;
}

bool UnitRuntime::state_in_range(std::int32_t state, const char* service) {
  if (state >= 1 && state <= state_count()) return true;
  fail(std::string("calls ") + service + " for state " + std::to_string(state) + " but has " +
       std::to_string(state_count()) + " states");
  return false;
}

// Above signals count from 0, unlike pins, states and locations, which count from 1.
bool UnitRuntime::has_above(std::int32_t k, const char* service) {
  if (k >= 0 && k < above_count_) return true;
  fail(std::string("calls ") + service + " for above signal " + std::to_string(k) + " but has " +
       std::to_string(above_count_));
  return false;
}

// Locations count from 1 up to the number reserved, so a unit that reserved none fails at every
// location.
bool UnitRuntime::location_reserved(std::int32_t location, const char* service) {
  if (location >= 1 && location <= static_cast<std::int32_t>(entries_.size())) return true;
  fail(std::string("calls ") + service + " for matrix location " + std::to_string(location) +
       ", which it did not reserve");
  return false;
}

double UnitRuntime::checked_pin_voltage(std::int32_t pin) {
  return pin_in_range(pin, "VPin") ? value(pin_unknown(pin)) : 0.0;
}

complex UnitRuntime::ac_pin_voltage(std::int32_t pin) {
  return pin_in_range(pin, "VPin_Complex") ? ac_value_of(pin_unknown(pin)) : complex{};
}

// Fails both for a pin out of range and for a pin not declared for derivatives, returning 0.0 in
// either case.
double UnitRuntime::checked_pin_derivative(std::int32_t pin) {
  if (!pin_in_range(pin, "dvpin_by_dt")) return 0.0;
  if (!derivative_pin_[pin - 1]) {
    fail("reads the voltage derivative of pin " + std::to_string(pin) +
         ", which it did not declare with Init_DDT_Pin");
    return 0.0;
  }
  const std::int32_t u = pin_unknown(pin);
  return u == reference ? 0.0 : point_->alpha * point_->x[u] + point_->history[u];
}

// Finds the derivative binding of this quantity and sets its complex value to jomega times the
// small-signal difference across its pins: a difference of 1 gives jomega itself. A quantity with
// no binding is a fault.
void UnitRuntime::ac_derivative(quantity_record* quantity) {
  for (const DerivativeQuantity& d : derivative_quantities_) {
    if (d.quantity != quantity) continue;
    const complex v = point_->jomega * (ac_value_of(d.plus) - ac_value_of(d.minus));
    *quantity->ac = {v.real(), v.imag()};
    return;
  }
  fail("calls ac_update_scalar_dot_qty for a quantity that is not one of its derivatives");
}

// Reached for a bad pin or a non-finite current. A bad pin skips the write; a non-finite current
// is recorded as a fault and still stored.
void UnitRuntime::checked_set_pin_current(std::int32_t pin, double current) {
  if (!pin_in_range(pin, "Set_Ipin_Real")) return;
  if (!std::isfinite(current))
    fail("gives current " + text(current) + " on pin " + std::to_string(pin));
  pin_currents_[pin - 1] = current;
}

void UnitRuntime::set_ac_pin_current(std::int32_t pin, complex current) {
  if (!pin_in_range(pin, "Set_Ipin_Complex")) return;
  if (!finite(current)) fail("gives current " + text(current) + " on pin " + std::to_string(pin));
  ac_pin_currents_[pin - 1] = current;
}

// As for the pin current: a bad state skips the write, and a non-finite residual is faulted and
// still stored.
void UnitRuntime::checked_set_residual(std::int32_t state, double residual) {
  if (!state_in_range(state, "Solve_State")) return;
  if (!std::isfinite(residual)) {
    fail("gives residual " + text(residual) + " for state " + std::to_string(state));
  }
  residuals_[state - 1] = residual;
}

void UnitRuntime::set_ac_residual(std::int32_t state, complex residual) {
  if (!state_in_range(state, "Solve_State_Complex")) return;
  if (!finite(residual)) {
    fail("gives residual " + text(residual) + " for state " + std::to_string(state));
  }
  ac_residuals_[state - 1] = residual;
}

// Entries add rather than replace, so several calls at one location sum; a non-finite value is
// faulted and still added.
void UnitRuntime::checked_add_entry(std::int32_t location, double value) {
  if (!location_reserved(location, "fas_add_mat_term_index")) return;
  if (!std::isfinite(value)) {
    fail("loads " + text(value) + " at matrix location " + std::to_string(location));
  }
  entries_[location - 1] += value;
}

void UnitRuntime::add_ac_entry(std::int32_t location, complex value) {
  if (!location_reserved(location, "fas_add_mat_term_index_cmplx")) return;
  if (!finite(value)) {
    fail("loads " + text(value) + " at matrix location " + std::to_string(location));
  }
  ac_entries_[location - 1] += value;
}

// Records the fault only; the division's result is left to the caller.
void UnitRuntime::divided_by_zero(double numerator) {
  fail("divides " + text(numerator) + " by zero (real_div_f)");
}

}  // namespace host::analog
