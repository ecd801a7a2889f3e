// .dc: a sweep of a source's value, a row per point. In a mixed design the above signals settle
// at each point; the logic does not run.
#include <cmath>

#include "host/analog/system.h"
#include "host/mixed/mixed_transient.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"

namespace host::netlist {

namespace {

std::vector<double> sweep_values(const Analysis& analysis) {
  const auto count = static_cast<std::size_t>(
                         std::floor((analysis.stop - analysis.start) / analysis.step + 1e-9)) +
                     1;
  std::vector<double> values;
  for (std::size_t k = 0; k < count; ++k) {
    values.push_back(analysis.start + static_cast<double>(k) * analysis.step);
  }
  return values;
}

void drop_last_row(ResultTable& table) {
  table.scale_values.pop_back();
  for (auto& column : table.real) column.pop_back();
}

}  // namespace

void run_dc(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table) {
  BuiltDesign& design = inputs.design;
  table.title = "DC transfer characteristic";
  const analog::Source& source = design.circuit().source(analysis.source);
  table.scale = {analysis.source,
                 source.kind == analog::SourceKind::voltage ? std::string("V") : "A"};
  const std::vector<double> values = sweep_values(analysis);
  const std::vector<Probe> probes = analog_probes(inputs.saves, design.circuit());
  add_real_columns(table, probes);
  const auto add_point = [&](double value, std::span<const double> x) {
    // A mixed sweep solves a point again when an above signal switched at its solution: the
    // last one holds.
    if (table.points() > 0 && table.scale_values.back() == value) drop_last_row(table);
    add_row(table, table.real, probes, value, x);
    if (inputs.measurements != nullptr) inputs.measurements->add(value, x);
    inputs.progress(static_cast<double>(table.points()) / static_cast<double>(values.size()));
  };
  design.circuit().system().observe({add_point, nullptr});
  analog::DcOptions options = dc_options(inputs);
  options.newton.max_iterations = inputs.options.solver.itl2;
  if (design.mixed()) {
    mixed::dc_sweep(design.circuit(), design.logic(), analysis.source, values, options);
  } else {
    analog::dc_sweep(design.circuit(), analysis.source, values, options);
  }
}

}  // namespace host::netlist
