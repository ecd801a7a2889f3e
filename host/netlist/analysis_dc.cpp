// .dc: a sweep of a source's value, a point per value; with a second source, the first sweep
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

Column source_column(analog::Circuit& circuit, const std::string& name) {
  const analog::Source& source = circuit.source(name);
  return {name, source.kind == analog::SourceKind::voltage ? std::string("V") : "A"};
}

}  // namespace

void run_dc(const Analysis& analysis, const AnalysisInputs& inputs) {
  BuiltDesign& design = inputs.design;
  analog::Circuit& circuit = design.circuit();
  ResultLayout layout{
      inputs.name, "DC transfer characteristic", source_column(circuit, analysis.source), {}, false,
      {}};
  const std::vector<double> values = sweep_values(analysis.start, analysis.stop, analysis.step);
  const bool nested = !analysis.outer_source.empty();
  const std::vector<double> outer_values =
      nested ? sweep_values(analysis.outer_start, analysis.outer_stop, analysis.outer_step)
             : std::vector<double>{0.0};
  const std::vector<Probe> probes = analog_probes(inputs.saves, circuit);
  // The outer source's value is the first column, the probes' follow.
  if (nested) layout.columns.push_back(source_column(circuit, analysis.outer_source));
  add_columns(layout, probes);
  const std::size_t first = nested ? 1 : 0;
  inputs.sink.columns(layout);
  // A mixed sweep solves a point again when an above signal switched at its solution: the
  // last one holds, so a point waits until the next value (or the next outer value) comes.
  std::vector<double> held;
  double held_value = 0.0;
  bool holding = false;
  std::size_t points = 0;
  double outer_value = 0.0;
  const double total = static_cast<double>(values.size() * outer_values.size());
  const auto pass_held = [&] {
    if (holding) inputs.sink.point(held_value, held, {});
    holding = false;
  };
  const auto add_point = [&](double value, std::span<const double> x) {
    if (!holding || held_value != value) {
      pass_held();
      ++points;
    }
    held_value = value;
    holding = true;
    gather(probes, x, held, first);
    if (nested) held.front() = outer_value;
    if (inputs.measurements != nullptr) inputs.measurements->add(value, x);
    inputs.progress(static_cast<double>(points) / total);
  };
  circuit.system().observe({add_point, nullptr});
  analog::DcOptions options = dc_options(inputs);
  options.newton.max_iterations = inputs.options.solver.itl2;
  options.keep_points = false;
  std::optional<analog::HeldSource> outer;
  std::string label = "DC sweep";
  if (nested) outer.emplace(circuit, analysis.outer_source);
  try {
    for (const double v : outer_values) {
      pass_held();
      if (nested) {
        outer->set(v);
        outer_value = v;
        label = "DC sweep with " + analysis.outer_source + " = " + format_double(v) + ",";
      }
      if (design.mixed()) {
        mixed::dc_sweep(circuit, design.logic(), analysis.source, values, options, label.c_str());
      } else {
        analog::dc_sweep(circuit, analysis.source, values, options, label.c_str());
      }
    }
  } catch (...) {
    try {
      pass_held();   // the results so far
    } catch (...) {  // the sweep's own failure is the one to report
    }
    throw;
  }
  pass_held();
}

}  // namespace host::netlist
