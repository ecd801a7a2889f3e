// The analog columns of a result table: which unknowns of the analog system are saved, and a
// row of their values at each point the engine reports.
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

// Adds the probes' columns to the table, for real values (op, dc, tran) or complex ones (ac).
void add_real_columns(ResultTable& table, const std::vector<Probe>& probes);
void add_complex_columns(ResultTable& table, const std::vector<Probe>& probes);

// Appends a point: its scale value and each probe's value among the unknowns x, the probes'
// columns from `first` on.
template <class Value>
void add_row(ResultTable& table, std::vector<std::vector<Value>>& columns,
             const std::vector<Probe>& probes, double scale, std::span<const Value> x,
             std::size_t first = 0) {
  table.scale_values.push_back(scale);
  for (std::size_t c = 0; c < probes.size(); ++c) {
    const std::int32_t u = probes[c].unknown;
    columns[first + c].push_back(u < 0 ? Value{} : x[static_cast<std::size_t>(u)]);
  }
}

}  // namespace host::netlist
