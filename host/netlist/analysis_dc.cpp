// .dc: a sweep of a source's value, a point per value. In a mixed design the above signals
// settle at each point; the logic does not run.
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

}  // namespace

void run_dc(const Analysis& analysis, const AnalysisInputs& inputs) {
  BuiltDesign& design = inputs.design;
  const analog::Source& source = design.circuit().source(analysis.source);
  ResultLayout layout{
      inputs.name,
      "DC transfer characteristic",
      {analysis.source, source.kind == analog::SourceKind::voltage ? std::string("V") : "A"},
      {},
      false,
      {}};
  const std::vector<double> values = sweep_values(analysis);
  const std::vector<Probe> probes = analog_probes(inputs.saves, design.circuit());
  add_columns(layout, probes);
  inputs.sink.columns(layout);
  // A mixed sweep solves a point again when an above signal switched at its solution: the
  // last one holds, so a point waits until the next value comes.
  std::vector<double> held;
  double held_value = 0.0;
  std::size_t points = 0;
  const auto pass_held = [&] {
    if (points == 0) return;
    inputs.sink.point(held_value, held, {});
  };
  const auto add_point = [&](double value, std::span<const double> x) {
    if (points == 0 || held_value != value) {
      pass_held();
      ++points;
    }
    held_value = value;
    gather(probes, x, held);
    inputs.progress(static_cast<double>(points) / static_cast<double>(values.size()));
  };
  design.circuit().system().observe({add_point, nullptr});
  analog::DcOptions options = dc_options(inputs);
  options.newton.max_iterations = inputs.options.solver.itl2;
  options.keep_points = false;
  try {
    if (design.mixed()) {
      mixed::dc_sweep(design.circuit(), design.logic(), analysis.source, values, options);
    } else {
      analog::dc_sweep(design.circuit(), analysis.source, values, options);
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
