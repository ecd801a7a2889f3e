// The analog columns of a result table: which values of the analog solution are saved, and a
// row of them at each point the engine reports.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "host/analog/circuit.h"
#include "host/analog/probe.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"

namespace host::netlist {

// A saved value: its column, how it is read from the solution, and the form it is written in.
struct Probe {
  Column column;
  analog::Probe value;
  SaveItem::Form form = SaveItem::Form::value;
};

// The values to save; when saves is empty, every node voltage and every branch current (of the
// voltage sources, inductors and voltage-output controlled sources).
std::vector<Probe> analog_probes(const std::vector<SaveItem>& saves, analog::Circuit& circuit);

// Adds the probes' columns to the table, for real values (op, dc, tran) or complex ones (ac).
void add_real_columns(ResultTable& table, const std::vector<Probe>& probes);
void add_complex_columns(ResultTable& table, const std::vector<Probe>& probes);

// A value in a probe's form: decibels, degrees, magnitude, real or imaginary part. A complex
// value keeps its own form; a derived one is real (its imaginary part 0).
template <class Value>
Value in_form(Value v, SaveItem::Form form) {
  switch (form) {
    case SaveItem::Form::value:
      return v;
    case SaveItem::Form::db:
      return Value(20.0 * std::log10(std::abs(v)));
    case SaveItem::Form::phase:
      return Value(std::arg(std::complex<double>(v)) * 180.0 / std::numbers::pi);
    case SaveItem::Form::magnitude:
      return Value(std::abs(v));
    case SaveItem::Form::real:
      return Value(std::real(v));
    case SaveItem::Form::imaginary:
      return Value(std::imag(v));
  }
  return v;
}

// Appends a point: its scale value and each probe's value from the unknowns x, the probes'
// columns from `first` on.
template <class Value>
void add_row(ResultTable& table, std::vector<std::vector<Value>>& columns,
             const std::vector<Probe>& probes, double scale, std::span<const Value> x,
             std::size_t first = 0) {
  table.scale_values.push_back(scale);
  for (std::size_t c = 0; c < probes.size(); ++c) {
    columns[first + c].push_back(in_form(probes[c].value.value(x), probes[c].form));
  }
}

}  // namespace host::netlist
