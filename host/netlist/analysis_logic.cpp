// .tran on the event kernel alone: a point at each change of a saved signal.
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"

namespace host::netlist {

void run_logic_until(BuiltDesign& design, std::int64_t end, const Progress& progress) {
  event::LogicSimulation& logic = design.logic();
  logic.run_until(0);
  // In slices, so that an interrupt is seen.
  constexpr int slices = 200;
  for (int s = 1; s <= slices; ++s) {
    const std::int64_t until = end / slices * s + (s == slices ? end % slices : 0);
    if (until > logic.now()) logic.run_until(until);
    progress(static_cast<double>(s) / slices);
  }
}

void run_logic_tran(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table) {
  table.title = "Transient Analysis";
  table.scale = {"time", "s"};
  const std::int64_t end = inputs.design.ticks(analysis.stop);
  try {
    run_logic_until(inputs.design, end, inputs.progress);
  } catch (...) {
    sample_at_changes(inputs.design, inputs.saves, inputs.design.ticks(analysis.start), table);
    throw;
  }
  sample_at_changes(inputs.design, inputs.saves, inputs.design.ticks(analysis.start), table);
}

}  // namespace host::netlist
