// .op: the operating point of the analog engine (with the above signals settled in a mixed
// design), and the logic's values at time 0.
#include <optional>

#include "host/mixed/mixed_transient.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"

namespace host::netlist {

void run_op(const AnalysisInputs& inputs) {
  BuiltDesign& design = inputs.design;
  ResultLayout layout{inputs.name, "Operating Point", {}, {}, false, {}};
  std::vector<Probe> probes;
  // Probes exist only when the design has an analog part, so a logic-only design gets no analog
  // columns and an empty row of values.
  if (design.analog()) probes = analog_probes(inputs.saves, design.circuit());
  add_columns(layout, probes);
  std::optional<DigitalProbes> digital;
  // The digital columns follow the analog ones in the layout, and they exist only when the
  // design's logic runs.
  if (design.logic_runs()) {
    digital.emplace(inputs.saves, design);
    digital->add_columns(layout);
  }
  // The columns reach the sink before anything is solved, so a solve that throws still leaves a
  // sink that knows its layout.
  inputs.sink.columns(layout);
  std::vector<double> values;
  if (design.analog()) {
    const analog::DcOptions options = dc_options(inputs);
    const analog::Solution solution =
        design.mixed() ? mixed::operating_point(design.circuit(), design.logic(), options)
                       : analog::operating_point(design.circuit(), options);
    // The probes' values from the solution, in their forms, make up the analog part of the single
    // point.
    gather(probes, solution.unknowns(), values);
    inputs.summary.solved_by = analog::describe(solution.report());
  }
  if (digital) {
    // The logic runs to time 0 only after the analog solution, and its saved signals' values join
    // the same point at scale 0.
    run_logic_until(design, 0, inputs.progress);
    inputs.sink.point(0.0, values, digital->values());
  } else {
    inputs.sink.point(0.0, values, {});
  }
}

}  // namespace host::netlist
