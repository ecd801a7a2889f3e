/*
 * Builds probes for an analysis: each has a column (name and unit) and a function that reads the
 * value from a solution. When nothing is saved, it adds every node voltage, then the current of
 * every voltage source and of every linear element that has a branch. add_real_columns and
 * add_complex_columns then append the probes' columns to a result table and create its data
 * series.
 */
#include "host/netlist/analog_columns.h"

#include <string>

namespace host::netlist {

namespace {

// "vdb", "ip", ...: the prefix of a value in a form, as ngspice names it.
std::string prefix(char kind, SaveItem::Form form) {
  // Indexed by the form's underlying value, so this order must follow SaveItem::Form; a current in
  // dB gives "idb".
  static constexpr const char* suffixes[] = {"", "db", "p", "m", "r", "i"};
  return kind + std::string(suffixes[static_cast<int>(form)]);
}

std::string unit_of(const std::string& unit, SaveItem::Form form) {
  if (form == SaveItem::Form::db) return "dB";
  if (form == SaveItem::Form::phase) return "deg";
  return unit;
}

}  // namespace

std::vector<Probe> analog_probes(const std::vector<SaveItem>& saves, analog::Circuit& circuit) {
  std::vector<Probe> probes;
  const auto current = [&](const std::string& element) {
    probes.push_back({{"i(" + element + ")", "A"}, analog::current_probe(circuit, element)});
  };
  if (saves.empty()) {
    // Nodes are numbered from 1; node 0, the reference, gets no column.
    for (std::int32_t n = 1; n <= circuit.node_count(); ++n) {
      const std::string& node = circuit.node_name(n);
      probes.push_back({{"v(" + node + ")", "V"}, analog::voltage_probe(circuit, node)});
    }
    for (const analog::Source& source : circuit.sources()) {
      if (source.kind == analog::SourceKind::voltage) current(source.name);
    }
    for (const analog::LinearElement& element : circuit.linear_elements()) {
      if (analog::has_branch(element.kind)) current(element.name);
    }
  }
  for (const SaveItem& item : saves) {
    if (item.kind == SaveItem::Kind::digital) continue;
    Probe probe;
    probe.form = item.form;
    if (item.kind == SaveItem::Kind::voltage) {
      // With a reference the column reads like "v(out,in)"; without one it reads "v(out)".
      const std::string nodes = item.name + (item.reference.empty() ? "" : "," + item.reference);
      probe.column = {prefix('v', item.form) + "(" + nodes + ")", unit_of("V", item.form)};
      probe.value =
          analog::voltage_probe(circuit, item.name, item.reference.empty() ? "0" : item.reference);
    } else {
      const std::string name = item.name + (item.port.empty() ? "" : "." + item.port);
      probe.column = {prefix('i', item.form) + "(" + name + ")", unit_of("A", item.form)};
      // A positive pin selects that pin's current; otherwise the element's own current is used.
      probe.value = item.pin > 0 ? analog::pin_current_probe(circuit, item.name, item.pin)
                                 : analog::current_probe(circuit, item.name);
    }
    // Every form other than the plain value is a real column.
    probe.column.real = item.form != SaveItem::Form::value;
    probes.push_back(std::move(probe));
  }
  return probes;
}

void add_real_columns(ResultTable& table, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) table.columns.push_back(probe.column);
  // real gets one empty series per probe, replacing whatever it held before.
  table.real.assign(probes.size(), {});
}

void add_complex_columns(ResultTable& table, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) table.columns.push_back(probe.column);
  table.complex.assign(probes.size(), {});
}

}  // namespace host::netlist
