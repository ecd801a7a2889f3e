// .tran on the event kernel alone: a point at each change of a saved signal.
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"

namespace host::netlist {

void run_logic_until(BuiltDesign& design, std::int64_t end, const Progress& progress) {
  event::LogicSimulation& logic = design.logic();
  logic.run_until(0);
  progress(0.0);
  // In slices, so that progress is shown; the kernel stops at once when told to.
  constexpr int slices = 200;
  for (int s = 1; s <= slices; ++s) {
    const std::int64_t until = end / slices * s + (s == slices ? end % slices : 0);
    if (until > logic.now()) logic.run_until(until);
    progress(static_cast<double>(s) / slices);
  }
}

void run_logic_tran(const Analysis& analysis, const AnalysisInputs& inputs) {
  BuiltDesign& design = inputs.design;
  ResultLayout layout{inputs.name, "Transient Analysis", {"time", "s"}, {}, false, {}};
  const DigitalProbes digital(inputs.saves, design);
  digital.add_columns(layout);
  inputs.sink.columns(layout);
  event::EventKernel& events = design.logic().events();
  ChangePoints points(digital, design, design.ticks(analysis.start), inputs.sink);
  events.observe(&points);
  const auto finish = [&] {
    try {
      events.close_step();
    } catch (...) {
      events.unobserve(&points);
      throw;
    }
    events.unobserve(&points);
    points.finish(design.logic().now());
  };
  try {
    run_logic_until(design, design.ticks(analysis.stop), inputs.progress);
  } catch (...) {
    try {
      finish();      // the results so far
    } catch (...) {  // the run's own failure is the one to report
    }
    throw;
  }
  finish();
}

}  // namespace host::netlist
