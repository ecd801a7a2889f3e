// .op: the operating point of the analog engine (with the above signals settled in a mixed
// design), and the logic's values at time 0.
#include "host/mixed/mixed_transient.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"

namespace host::netlist {

void run_op(const AnalysisInputs& inputs, ResultTable& table) {
  BuiltDesign& design = inputs.design;
  table.title = "Operating Point";
  if (design.analog()) {
    const std::vector<Probe> probes = analog_probes(inputs.saves, design.circuit());
    add_real_columns(table, probes);
    const analog::DcOptions options = dc_options(inputs);
    const analog::Solution solution =
        design.mixed() ? mixed::operating_point(design.circuit(), design.logic(), options)
                       : analog::operating_point(design.circuit(), options);
    add_row(table, table.real, probes, 0.0, solution.unknowns());
    table.solved_by = analog::describe(solution.report());
  } else {
    table.scale_values.push_back(0.0);
  }
  if (design.logic_runs()) {
    run_logic_until(design, 0, inputs.progress);
    sample_at_points(design, inputs.saves, table);
  }
}

}  // namespace host::netlist
