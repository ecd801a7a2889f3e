// .tran on the analog engine and the event kernel coupled by the above signals: a row at each
// analog time point, the digital signals sampled there.
#include "host/mixed/mixed_transient.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"

namespace host::netlist {

void run_mixed_tran(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table) {
  BuiltDesign& design = inputs.design;
  try {
    analog_transient(analysis, inputs, table, [&](const analog::TransientOptions& options) {
      mixed::transient(design.circuit(), design.logic(), options);
    });
  } catch (...) {
    sample_at_points(design, inputs.saves, table);  // the results so far
    throw;
  }
  sample_at_points(design, inputs.saves, table);
}

}  // namespace host::netlist
