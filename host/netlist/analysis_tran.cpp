// .tran on the analog engine: a point at each accepted time point.
#include <algorithm>
#include <cmath>

#include "host/analog/system.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

analog::TransientOptions transient_options(const Analysis& analysis, const AnalysisInputs& inputs) {
  analog::TransientOptions options;
  options.stop = analysis.stop;
  options.step = analysis.step;
  // SPICE's default largest step: the step given, at most a fiftieth of the run.
  options.max_step =
      analysis.max_step > 0 ? analysis.max_step : std::min(analysis.step, analysis.stop / 50);
  options.tolerances = inputs.options.tolerances;
  options.trtol = inputs.options.trtol;
  options.method = inputs.options.method;
  options.max_newton_iterations = inputs.options.solver.itl4;
  options.dc = dc_options(inputs);
  options.initial = node_values(inputs.design, inputs.initial_conditions);
  options.uic = analysis.uic;
  options.keep_points = false;  // they are streamed
  return options;
}

// A run whose largest step leaves more points than a file should hold says so first.
void warn_of_many_points(const analog::TransientOptions& options, const AnalysisInputs& inputs) {
  const double points = std::floor(options.stop / options.max_step);
  if (!(points > many_points) || !inputs.warn) return;
  inputs.warn(inputs.name + ": at least " + format_double(points) +
              " time points (stop time / largest step); the result files grow with each");
}

}  // namespace

void analog_transient(const Analysis& analysis, const AnalysisInputs& inputs,
                      const TransientCore& core, const DigitalProbes* digital,
                      SampledPoints* sampled) {
  analog::Circuit& circuit = inputs.design.circuit();
  ResultLayout layout{inputs.name, "Transient Analysis", {"time", "s"}, {}, false, {}};
  const std::vector<Probe> probes = analog_probes(inputs.saves, circuit);
  add_columns(layout, probes);
  if (digital != nullptr) digital->add_columns(layout);
  const analog::TransientOptions options = transient_options(analysis, inputs);
  warn_of_many_points(options, inputs);
  inputs.sink.columns(layout);
  std::vector<double> values;
  // Nothing is written before the start time.
  const auto add_point = [&](double t, std::span<const double> x) {
    if (t >= analysis.start) {
      gather(probes, x, values);
      if (sampled != nullptr) {
        sampled->add(t, values);
      } else {
        inputs.sink.point(t, values, {});
      }
      if (inputs.measurements != nullptr) inputs.measurements->add(t, x);
    }
    inputs.progress(t / analysis.stop);
  };
  circuit.system().observe({add_point, nullptr});
  core(options);
}

void run_tran(const Analysis& analysis, const AnalysisInputs& inputs) {
  analog_transient(
      analysis, inputs,
      [&](const analog::TransientOptions& options) {
        analog::transient(inputs.design.circuit(), options);
      },
      nullptr, nullptr);
}

}  // namespace host::netlist
