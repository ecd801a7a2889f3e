// Analog solver services, acting on the current object of the current run.
//
// While the engine evaluates an object, the calls land in that object's runtime (its pin
// voltages, derivatives and outputs); in its iterations with tracing off, directly through
// the context's `evaluating`. Outside an analysis they read the pin records and record
// nothing but the trace.
#include <cmath>
#include <complex>

#include "frame/host_services.h"
#include "host/analog/service_state.h"
#include "host/design_state.h"
#include "host/services/service_context.h"

using host::analog::FixedPins;
using host::analog::UnitRuntime;

namespace {

// Every service acts on the single context held in host::services::current.
host::ServiceContext& context() {
  return host::services::current;
}

host::Trace& trace() {
  return context().design->trace;
}

// Looks up the current object's runtime. A missing runtime during an analysis is reported through
// stray with the service's name, yet null is still returned so the caller can fall back; outside
// an analysis the null passes silently.
UnitRuntime* runtime(const char* service) {
  host::analog::ServiceState& analog = *context().analog;
  const std::int32_t object = context().design->current_object;
  UnitRuntime* unit = analog.runtime(object);
  if (unit == nullptr && analog.analysing()) {
    analog.stray(std::string(service) + " called with no current analog object (object " +
                 std::to_string(object) + ")");
  }
  return unit;
}

const FixedPins* fixed_pins() {
  return context().analog->fixed_pins;
}

// Pins are numbered from 1, so n of 1 reads pins[0]; n below 1, or no current instance, gives
// null.
pin_record* current_pin(std::int32_t n) {
  instance_record* instance = context().design->current();
  return instance != nullptr && n >= 1 ? instance->pins[n - 1] : nullptr;
}

ac_value to_record(std::complex<double> v) {
  return {v.real(), v.imag()};
}

std::complex<double> from_record(ac_value v) {
  return {v.re, v.im};
}

// The per-iteration services outside the direct path (tracing, no analysis, a fault): apart
// from it, so that the direct path needs no stack frame.
[[gnu::noinline]] double vpin_outside(std::int32_t n) {
  // Falls back in order: the object's runtime, then fixed pin values when they are set, then the
  // voltage record of the current instance's pin, and 0.0 when there is no such pin.
  trace().call("VPin", n);
  if (UnitRuntime* unit = runtime("VPin")) return unit->pin_voltage(n);
  if (const FixedPins* fixed = fixed_pins()) return fixed->voltage.at(n);
  pin_record* pin = current_pin(n);
  return pin != nullptr ? *pin->voltage->value : 0.0;
}

[[gnu::noinline]] double dvpin_by_dt_outside(std::int32_t n) {
  trace().call("dvpin_by_dt", n);
  if (UnitRuntime* unit = runtime("dvpin_by_dt")) return unit->pin_derivative(n);
  if (const FixedPins* fixed = fixed_pins()) return fixed->slope.at(n);
  // With no runtime and no fixed slopes the derivative is 0.
  return 0.0;
}

[[gnu::noinline]] void set_ipin_real_outside(std::int32_t n, double current) {
  trace().call("Set_Ipin_Real", n, current);
  // Without a runtime the current is only traced and then dropped.
  if (UnitRuntime* unit = runtime("Set_Ipin_Real")) unit->set_pin_current(n, current);
}

[[gnu::noinline]] void solve_state_outside(std::int32_t state, double residual) {
  trace().call("Solve_State", state, residual);
  if (UnitRuntime* unit = runtime("Solve_State")) unit->set_residual(state, residual);
}

[[gnu::noinline]] void add_mat_term_outside(std::int32_t location, double value) {
  trace().call("fas_add_mat_term_index", location, value);
  if (UnitRuntime* unit = runtime("fas_add_mat_term_index")) unit->add_entry(location, value);
}

}  // namespace

extern "C" {

std::int32_t IS_AC_MODE(void) {
  trace().call("IS_AC_MODE");
  const host::analog::ServiceState& analog = *context().analog;
  // During an analysis the analysis's mode decides; otherwise fixed pins may supply one, and with
  // neither the answer is 0.
  if (analog.analysing()) return analog.ac_mode ? 1 : 0;
  if (const FixedPins* fixed = analog.fixed_pins) return fixed->ac_mode ? 1 : 0;
  return 0;
}

double VPin(std::int32_t n) {
  // On the direct path, while evaluating is set, the call goes straight to the unit with no trace
  // and no lookup.
  if (UnitRuntime* unit = context().evaluating) return unit->pin_voltage(n);
  return vpin_outside(n);
}

ac_value VPin_Complex(std::int32_t n) {
  if (UnitRuntime* unit = context().evaluating) return to_record(unit->ac_pin_voltage(n));
  trace().call("VPin_Complex", n);
  if (UnitRuntime* unit = runtime("VPin_Complex")) return to_record(unit->ac_pin_voltage(n));
  // Uses the same fallback order as VPin; a missing pin gives 0+0i.
  if (const FixedPins* fixed = fixed_pins()) return fixed->ac_voltage.at(n);
  pin_record* pin = current_pin(n);
  return pin != nullptr ? *pin->voltage->ac : ac_value{0.0, 0.0};
}

double dvpin_by_dt(std::int32_t n) {
  if (UnitRuntime* unit = context().evaluating) return unit->pin_derivative(n);
  return dvpin_by_dt_outside(n);
}

void ac_update_scalar_dot_qty(quantity_record* quantity) {
  // Returning the void call keeps the direct path to a single statement.
  if (UnitRuntime* unit = context().evaluating) return unit->ac_derivative(quantity);
  trace().call("ac_update_scalar_dot_qty", quantity);
  if (UnitRuntime* unit = runtime("ac_update_scalar_dot_qty")) unit->ac_derivative(quantity);
}

void Set_Ipin_Real(std::int32_t n, double current) {
  if (UnitRuntime* unit = context().evaluating) return unit->set_pin_current(n, current);
  set_ipin_real_outside(n, current);
}

void Set_Ipin_Complex(std::int32_t n, ac_value current) {
  if (UnitRuntime* unit = context().evaluating)
    return unit->set_ac_pin_current(n, from_record(current));
  trace().call("Set_Ipin_Complex", n, current);
  if (UnitRuntime* unit = runtime("Set_Ipin_Complex")) {
    unit->set_ac_pin_current(n, from_record(current));
  }
}

void Solve_State(std::int32_t state, double residual) {
  if (UnitRuntime* unit = context().evaluating) return unit->set_residual(state, residual);
  solve_state_outside(state, residual);
}

void Solve_State_Complex(std::int32_t state, ac_value residual) {
  if (UnitRuntime* unit = context().evaluating)
    return unit->set_ac_residual(state, from_record(residual));
  trace().call("Solve_State_Complex", state, residual);
  if (UnitRuntime* unit = runtime("Solve_State_Complex")) {
    unit->set_ac_residual(state, from_record(residual));
  }
}

void fas_add_mat_term_index(std::int32_t location, double value) {
  if (UnitRuntime* unit = context().evaluating) return unit->add_entry(location, value);
  add_mat_term_outside(location, value);
}

void fas_add_mat_term_index_cmplx(std::int32_t location, ac_value value) {
  if (UnitRuntime* unit = context().evaluating)
    return unit->add_ac_entry(location, from_record(value));
  trace().call("fas_add_mat_term_index_cmplx", location, value);
  if (UnitRuntime* unit = runtime("fas_add_mat_term_index_cmplx")) {
    unit->add_ac_entry(location, from_record(value));
  }
}

// A zero divisor stops the analysis that evaluates the unit; the quotient is still the IEEE one.
double real_div_f(double numerator, double denominator) {
  if (UnitRuntime* unit = context().evaluating) {
    // A zero divisor is reported to the unit together with its numerator, and the division still
    // runs, giving plus or minus infinity, or NaN for 0/0.
    if (denominator == 0.0) unit->divided_by_zero(numerator);
    return numerator / denominator;
  }
  trace().call("real_div_f", numerator, denominator);
  if (denominator == 0.0) {
    // On the traced path the runtime is looked up directly, so a zero divisor with no current
    // runtime is neither reported nor raised as stray.
    if (UnitRuntime* unit = context().analog->runtime(context().design->current_object)) {
      unit->divided_by_zero(numerator);
    }
  }
  return numerator / denominator;
}

double real_int_pow(double base, std::int64_t exponent) {
  if (context().evaluating == nullptr) trace().call("real_int_pow", base, exponent);
  // Repeated squaring, exact for the small exponents the units use.
  double result = 1.0;
  double factor = base;
  // Negating in unsigned arithmetic gives the magnitude even for the most negative std::int64_t,
  // which has no positive signed counterpart.
  std::uint64_t n = exponent < 0 ? 0 - static_cast<std::uint64_t>(exponent)
                                 : static_cast<std::uint64_t>(exponent);
  // For 2^5, n is 101 in binary: result becomes 2 and factor 4; then n is 10 and factor becomes
  // 16; then n is 1 and result becomes 32. An exponent of -5 then returns 1/32, and an exponent of
  // 0 returns 1.
  while (n != 0) {
    if ((n & 1u) != 0) result *= factor;
    factor *= factor;
    n >>= 1;
  }
  return exponent < 0 ? 1.0 / result : result;
}

void get_fnz_ac_deriv(std::int32_t handle, double* re, double* im) {
  // Only records the call in the trace; *re and *im are left as they were.
  trace().call("get_fnz_ac_deriv", handle, static_cast<const void*>(re),
               static_cast<const void*>(im));
}

}  // extern "C"
