// Values read from a solution for the result files: node voltages and their differences,
// branch currents, the currents of G and F, and the current a unit places on one of its pins.
//
//   const Probe out = voltage_probe(circuit, "out", "0");
//   double v = out.value(x);                       // op, dc, tran
//   std::complex<double> phasor = out.value(ac_x);  // ac
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host::analog {

class Circuit;
class UnitElement;

struct Probe {
  struct Term {
    std::int32_t unknown;
    double coefficient;
  };
  std::vector<Term> terms;            // a sum of unknowns
  const UnitElement* unit = nullptr;  // plus this unit's current into `pin`
  std::int32_t pin = 0;

  double value(std::span<const double> x) const;
  std::complex<double> value(std::span<const std::complex<double>> x) const;
};

// V(plus) - V(minus); the reference node is "0". Throws CircuitError for an unknown node.
Probe voltage_probe(Circuit& circuit, std::string_view plus, std::string_view minus = "0");
// The current of a voltage source, an inductor or a controlled source (from its plus node
// through it to its minus node), or the current into a unit's first pin. Throws CircuitError
// for any other name.
Probe current_probe(Circuit& circuit, std::string_view element);
// The current into pin `pin` (from 1) of a unit. Throws CircuitError.
Probe pin_current_probe(Circuit& circuit, std::string_view instance, std::int32_t pin);

}  // namespace host::analog
