// .dc: a sweep of a source's value, a row per point; with a second source, the first sweep
// again at each of its values (SPICE's nested sweep), the second source's value a column of
// its own. In a mixed design the above signals settle at each point; the logic does not run.
#include <cmath>
#include <optional>
#include <string>

#include "host/analog/system.h"
#include "host/mixed/mixed_transient.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"

namespace host::netlist {

namespace {

std::vector<double> sweep_values(double start, double stop, double step) {
  const auto count = static_cast<std::size_t>(std::floor((stop - start) / step + 1e-9)) + 1;
  std::vector<double> values;
  for (std::size_t k = 0; k < count; ++k) values.push_back(start + static_cast<double>(k) * step);
  return values;
}

void drop_last_row(ResultTable& table) {
  table.scale_values.pop_back();
  for (auto& column : table.real) column.pop_back();
}

Column source_column(analog::Circuit& circuit, const std::string& name) {
  const analog::Source& source = circuit.source(name);
  return {name, source.kind == analog::SourceKind::voltage ? std::string("V") : "A"};
}

}  // namespace

void run_dc(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table) {
  BuiltDesign& design = inputs.design;
  analog::Circuit& circuit = design.circuit();
  table.title = "DC transfer characteristic";
  table.scale = source_column(circuit, analysis.source);
  const std::vector<double> values = sweep_values(analysis.start, analysis.stop, analysis.step);
  const bool nested = !analysis.outer_source.empty();
  const std::vector<double> outer_values =
      nested ? sweep_values(analysis.outer_start, analysis.outer_stop, analysis.outer_step)
             : std::vector<double>{0.0};
  const std::vector<Probe> probes = analog_probes(inputs.saves, circuit);
  // The outer source's value is the first column, the probes' follow.
  if (nested) table.columns.push_back(source_column(circuit, analysis.outer_source));
  add_real_columns(table, probes);
  const std::size_t first = nested ? 1 : 0;
  if (nested) table.real.emplace_back();
  std::size_t row_of_outer = 0;  // the first row of the current outer value
  double outer_value = 0.0;
  const double total = static_cast<double>(values.size() * outer_values.size());
  const auto add_point = [&](double value, std::span<const double> x) {
    // A mixed sweep solves a point again when an above signal switched at its solution: the
    // last one holds.
    if (table.points() > row_of_outer && table.scale_values.back() == value) {
      drop_last_row(table);
    }
    add_row(table, table.real, probes, value, x, first);
    if (nested) table.real.front().push_back(outer_value);
    if (inputs.measurements != nullptr) inputs.measurements->add(value, x);
    inputs.progress(static_cast<double>(table.points()) / total);
  };
  circuit.system().observe({add_point, nullptr});
  analog::DcOptions options = dc_options(inputs);
  options.newton.max_iterations = inputs.options.solver.itl2;
  std::optional<analog::HeldSource> outer;
  std::string label = "DC sweep";
  if (nested) outer.emplace(circuit, analysis.outer_source);
  for (const double v : outer_values) {
    if (nested) {
      outer->set(v);
      outer_value = v;
      label = "DC sweep with " + analysis.outer_source + " = " + format_double(v) + ",";
    }
    row_of_outer = table.points();
    if (design.mixed()) {
      mixed::dc_sweep(circuit, design.logic(), analysis.source, values, options, label.c_str());
    } else {
      analog::dc_sweep(circuit, analysis.source, values, options, label.c_str());
    }
  }
}

}  // namespace host::netlist
