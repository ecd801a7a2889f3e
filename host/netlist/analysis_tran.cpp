// .tran on the analog engine: a row at each accepted time point.
#include <algorithm>

#include "host/analog/system.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"

namespace host::netlist {

void analog_transient(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table,
                      const TransientCore& core) {
  analog::Circuit& circuit = inputs.design.circuit();
  table.title = "Transient Analysis";
  table.scale = {"time", "s"};
  const std::vector<Probe> probes = analog_probes(inputs.saves, circuit);
  add_real_columns(table, probes);
  // Nothing is written before the start time.
  const auto add_point = [&](double t, std::span<const double> x) {
    if (t >= analysis.start) {
      add_row(table, table.real, probes, t, x);
      if (inputs.measurements != nullptr) inputs.measurements->add(t, x);
    }
    inputs.progress(t / analysis.stop);
  };
  circuit.system().observe({add_point, nullptr});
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
  core(options);
}

void run_tran(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table) {
  analog_transient(analysis, inputs, table, [&](const analog::TransientOptions& options) {
    analog::transient(inputs.design.circuit(), options);
  });
}

}  // namespace host::netlist
