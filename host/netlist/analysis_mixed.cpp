// .tran on the analog engine and the event kernel coupled by the above signals: a point at each
// analog time point, the digital signals' values there.
#include "host/mixed/mixed_transient.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/digital_sampling.h"

namespace host::netlist {

void run_mixed_tran(const Analysis& analysis, const AnalysisInputs& inputs) {
  BuiltDesign& design = inputs.design;
  const DigitalProbes digital(inputs.saves, design);
  SampledPoints sampled(digital, design, inputs.sink);
  event::EventKernel& events = design.logic().events();
  events.observe(&sampled);
  const auto finish = [&] {
    try {
      events.close_step();
    } catch (...) {
      events.unobserve(&sampled);
      throw;
    }
    events.unobserve(&sampled);
    sampled.finish();
  };
  try {
    analog_transient(
        analysis, inputs,
        [&](const analog::TransientOptions& options) {
          mixed::transient(design.circuit(), design.logic(), options);
        },
        &digital, &sampled);
  } catch (...) {
    try {
      finish();      // the results so far
    } catch (...) {  // the analysis's own failure is the one to report
    }
    throw;
  }
  finish();
}

}  // namespace host::netlist
