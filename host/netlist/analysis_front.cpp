/*
 * Dispatches an analysis to its front by kind and builds the DC solver settings the fronts share.
 * run_analysis first prepares a design's analog system with the pivot threshold and the read mode,
 * then chooses the front; a transient goes to the coupled, the analog or the logic-only front
 * depending on what the design holds. dc_options turns the engine options and the nodesets into
 * DcOptions, using node_values to resolve each node to its unknown.
 */
#include "host/netlist/analysis_front.h"

#include "host/analog/system.h"

namespace host::netlist {

void run_analysis(const Analysis& analysis, const AnalysisInputs& inputs) {
  if (inputs.design.analog()) {
    analog::System& system = inputs.design.circuit().system();
    system.jacobian().set_pivot_threshold(inputs.options.solver.pivrel);
    // The fronts read the unknowns alone, the mixed-signal layer the above signals; the small-
    // signal evaluation starts from the quantities of the operating point.
    system.complete_read_units_only(analysis.kind != Analysis::Kind::ac);
  }
  switch (analysis.kind) {
    case Analysis::Kind::op:
      return run_op(inputs);
    case Analysis::Kind::dc:
      return run_dc(analysis, inputs);
    case Analysis::Kind::tran:
      // A mixed design takes the coupled front before the analog check is reached, and a design
      // with no analog part runs the event kernel alone.
      if (inputs.design.mixed()) return run_mixed_tran(analysis, inputs);
      if (inputs.design.analog()) return run_tran(analysis, inputs);
      return run_logic_tran(analysis, inputs);
    case Analysis::Kind::ac:
      return run_ac(analysis, inputs);
  }
}

std::vector<analog::NodeValue> node_values(BuiltDesign& design,
                                           const std::vector<NodeSetting>& settings) {
  std::vector<analog::NodeValue> values;
  const analog::System& system = design.circuit().system();
  for (const NodeSetting& setting : settings) {
    values.push_back({system.node_unknown(setting.node), setting.value});
  }
  return values;
}

analog::DcOptions dc_options(const AnalysisInputs& inputs) {
  analog::DcOptions dc;
  dc.newton.tolerances = inputs.options.tolerances;
  // itl1 bounds the Newton iterations of an operating point; the .dc front replaces it with itl2
  // for its sweep points.
  dc.newton.max_iterations = inputs.options.solver.itl1;
  dc.gmin = inputs.options.solver.gmin;
  dc.nodeset = node_values(inputs.design, inputs.nodesets);
  dc.log = inputs.log;
  return dc;
}

}  // namespace host::netlist
