// The analog columns of an analysis: which unknowns of the analog system are saved, and their
// values at each point the engine reports.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/analog/circuit.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"

namespace host::netlist {

// A saved value: its column and where it lies among the unknowns (-1: the reference node,
// always 0).
struct Probe {
  Column column;
  std::int32_t unknown;
};

// The node voltages and voltage-source currents to save; every one when saves is empty.
std::vector<Probe> analog_probes(const std::vector<SaveItem>& saves, analog::Circuit& circuit);

// Adds the probes' columns to the layout.
void add_columns(ResultLayout& layout, const std::vector<Probe>& probes);

// The probes' values among the unknowns x, into `values` (the reference node's 0).
template <class Value>
void gather(const std::vector<Probe>& probes, std::span<const Value> x,
            std::vector<Value>& values) {
  values.resize(probes.size());
  for (std::size_t c = 0; c < probes.size(); ++c) {
    const std::int32_t u = probes[c].unknown;
    values[c] = u < 0 ? Value{} : x[static_cast<std::size_t>(u)];
  }
}

}  // namespace host::netlist
