// The one process-wide state of the host: the run the C services act on.
//
// The plug-ins import their services as plain C functions and data (frame/host_services.h),
// which carry no context, so the services find the state of the current run here: its design
// state, its analog service state and its event kernel. A ServiceScope makes a run current for
// its lifetime and, when it ends, makes current again the run that was current before it. The
// owner of a run holds the scope and hands its context by reference to the engines; nothing
// else reaches the context.
//
// The direct path: while the engine evaluates a unit with tracing off, `evaluating` is the
// unit's runtime, and the per-iteration services answer through it after a single load.
// `completing` is the runtime whose ams__end_computed the engine calls; once the unit makes
// itself current (vhdl_update_fas_envir) it becomes `evaluating`.
//
// The data symbols of the interface (sim_alpha, sim_jomega, quel_mintr, the scratch pointers of
// generic evaluation, sim_digital_analog_interaction) are process-wide by nature as well: they
// are defined with the context, the host writes them through it, and a run ending restores them.
#pragma once

#include <cstdint>

#include "frame/host_services.h"

namespace host {

class DesignState;
class EventServices;

namespace analog {
class ServiceState;
class UnitRuntime;
}  // namespace analog

class ServiceContext {
 public:
  analog::UnitRuntime* evaluating = nullptr;
  analog::UnitRuntime* completing = nullptr;

  DesignState* design = nullptr;
  analog::ServiceState* analog = nullptr;
  EventServices* events = nullptr;

  // Integration factor and angular frequency the units read (sim_alpha, sim_jomega).
  void set_alpha(double alpha) { sim_alpha = alpha; }
  void set_omega(double omega) { sim_jomega = {0.0, omega}; }
  // Tick length in femtoseconds (quel_mintr).
  void set_tick(std::int64_t fs) { quel_mintr = fs; }
  std::int64_t tick() const { return quel_mintr; }
  // The scratch tables and the evaluation frame of generic evaluation.
  void install_scratch(range_record** ranges, double* value_scal, evaluation_frame* frame) {
    tmp_extra = ranges;
    tmp_value_scal = value_scal;
    ebi_fp = frame;
  }
  bool scratch_installed() const { return tmp_value_scal != nullptr; }
  evaluation_frame* frame() const { return ebi_fp; }
};

// Makes a run current while it lives.
class ServiceScope {
 public:
  ServiceScope(DesignState& design, analog::ServiceState& analog);
  ~ServiceScope();
  // The event kernel of the run, once it exists.
  void attach(EventServices& events) { context().events = &events; }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

  ServiceContext& context() const;

 private:
  // What was current before, the data symbols included.
  ServiceContext outer_;
  double alpha_;
  ac_value jomega_;
  std::int64_t tick_;
  range_record** ranges_;
  double* value_scal_;
  evaluation_frame* frame_;
  std::int32_t interaction_;
};

namespace services {
// The context itself, for the services alone: hidden, so that they reach it with one load and
// nothing outside this library can name it.
extern ServiceContext current __attribute__((visibility("hidden")));
}  // namespace services

}  // namespace host
