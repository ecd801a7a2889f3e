/*
 * Builds and evaluates probes. A probe is a weighted sum of solution unknowns plus, optionally,
 * the current a unit reports on one of its pins, so one probe reads both the real (op, dc, tran)
 * and the complex (ac) solutions of the same System.
 */
#include "host/analog/probe.h"

#include <string>

#include "host/analog/analysis_error.h"
#include "host/analog/circuit.h"
#include "host/analog/system.h"
#include "host/analog/unit_element.h"

namespace host::analog {

namespace {

// A node's unknown, or reference.
std::int32_t node_unknown(std::int32_t node) {
  // Node ids map to the unknown one below them, and the reference maps to the reference marker,
  // which no term ever carries.
  return node == Circuit::reference_node ? reference : node - 1;
}

}  // namespace

double Probe::value(std::span<const double> x) const {
  // pin_current takes no x, so the unit part comes from the unit itself. A probe from
  // pin_current_probe has no terms, which makes this its whole value.
  double sum = unit != nullptr ? unit->pin_current(pin) : 0.0;
  for (const Term& term : terms)
    sum += term.coefficient * x[static_cast<std::size_t>(term.unknown)];
  return sum;
}

std::complex<double> Probe::value(std::span<const std::complex<double>> x) const {
  std::complex<double> sum = unit != nullptr ? unit->ac_pin_current(pin, x.data()) : 0.0;
  for (const Term& term : terms)
    sum += term.coefficient * x[static_cast<std::size_t>(term.unknown)];
  return sum;
}

Probe voltage_probe(Circuit& circuit, std::string_view plus, std::string_view minus) {
  Probe probe;
  for (const auto& [node, sign] : {std::pair{plus, 1.0}, std::pair{minus, -1.0}}) {
    const std::int32_t id = circuit.find_node(node);
    if (id < 0) throw CircuitError("no node '" + std::string(node) + "'");
    // Example: ("out", "0") yields one term, {out's id - 1, +1.0}; the reference adds nothing
    // because its voltage is 0.
    if (id != Circuit::reference_node) probe.terms.push_back({node_unknown(id), sign});
  }
  return probe;
}

Probe current_probe(Circuit& circuit, std::string_view element) {
  const System& system = circuit.system();
  Probe probe;
  // Any element with a nonnegative branch unknown answers here with that branch current.
  if (const std::int32_t branch = system.branch_unknown(element); branch >= 0) {
    probe.terms.push_back({branch, 1.0});
    return probe;
  }
  for (const LinearElement& e : circuit.linear_elements()) {
    if (e.name != element) continue;
    // G and F: their current, from the controlling voltage or current.
    if (e.kind == LinearKind::cccs) {
      // F: gain times the controlling voltage source's branch current.
      probe.terms.push_back({system.branch_unknown(e.control), e.value});
      return probe;
    }
    for (const auto& [node, sign] :
         {std::pair{e.control_plus, 1.0}, std::pair{e.control_minus, -1.0}}) {
      if (node != Circuit::reference_node) {
        // G: gain times V(control_plus) - V(control_minus), with one term for each control node
        // that is not the reference.
        probe.terms.push_back({node_unknown(node), sign * e.value});
      }
    }
    return probe;
  }
  if (system.unit(element) != nullptr) return pin_current_probe(circuit, element, 1);
  throw CircuitError("no voltage source, inductor, controlled source or unit '" +
                     std::string(element) + "' for a current");
}

Probe pin_current_probe(Circuit& circuit, std::string_view instance, std::int32_t pin) {
  const UnitElement* unit = circuit.system().unit(instance);
  if (unit == nullptr) throw CircuitError("no unit instance '" + std::string(instance) + "'");
  // Pins count from 1 up to the catalog entry's pin count.
  if (pin < 1 || pin > static_cast<std::int32_t>(unit->instance().entry->pin_count())) {
    throw CircuitError("instance '" + std::string(instance) + "' has no pin " +
                       std::to_string(pin));
  }
  Probe probe;
  probe.unit = unit;
  probe.pin = pin;
  return probe;
}

}  // namespace host::analog
