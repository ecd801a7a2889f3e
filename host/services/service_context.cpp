/*
 * Defines the process-wide service context and the interface data symbols, with the scope that
 * swaps them. Constructing a ServiceScope saves the current context and every data symbol, resets
 * them to their defaults and installs the run's design and analog state; destroying it writes the
 * saved values back. Scopes therefore nest, and each must end before the one made current before
 * it.
 */
#include "host/services/service_context.h"

namespace host {

namespace services {
ServiceContext current;
}  // namespace services

ServiceScope::ServiceScope(DesignState& design, analog::ServiceState& analog)
    : outer_(services::current),
      alpha_(sim_alpha),
      jomega_(sim_jomega),
      tick_(quel_mintr),
      ranges_(tmp_extra),
      value_scal_(tmp_value_scal),
      frame_(ebi_fp),
      interaction_(sim_digital_analog_interaction) {
  // Starting from an empty context clears evaluating, completing and events left by an outer run;
  // attach() sets events later.
  services::current = ServiceContext{};
  services::current.design = &design;
  services::current.analog = &analog;
  sim_alpha = 0.0;
  sim_jomega = {0.0, 0.0};
  quel_mintr = 1;
  tmp_extra = nullptr;
  tmp_value_scal = nullptr;
  ebi_fp = nullptr;
  sim_digital_analog_interaction = 0;
}

ServiceScope::~ServiceScope() {
  services::current = outer_;
  sim_alpha = alpha_;
  sim_jomega = jomega_;
  quel_mintr = tick_;
  tmp_extra = ranges_;
  tmp_value_scal = value_scal_;
  ebi_fp = frame_;
  sim_digital_analog_interaction = interaction_;
}

ServiceContext& ServiceScope::context() const {
  return services::current;
}

}  // namespace host

extern "C" {

// The data symbols of the interface.
double sim_alpha = 0.0;
ac_value sim_jomega = {0.0, 0.0};
std::int64_t quel_mintr = 1;
std::int32_t sim_digital_analog_interaction = 0;
evaluation_frame* ebi_fp = nullptr;
range_record** tmp_extra = nullptr;
double* tmp_value_scal = nullptr;

}  // extern "C"
