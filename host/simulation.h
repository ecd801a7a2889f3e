// The context of one simulation run: the design's state (records, trace, settings, reports),
// the analog service state, the event kernel and the design, made current for the services
// while it lives. Engines and analyses get it, or the part they need, by reference.
//
//   host::Simulation simulation(loader, settings);
//   host::analog::Circuit circuit(simulation.design());
//   host::event::LogicSimulation logic(simulation);
#pragma once

#include "host/analog/service_state.h"
#include "host/design.h"
#include "host/design_state.h"
#include "host/event/event_kernel.h"
#include "host/services/service_context.h"

namespace host {

class Simulation {
 public:
  explicit Simulation(Loader& loader, Settings settings = {});
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  DesignState& state() { return state_; }
  const DesignState& state() const { return state_; }
  analog::ServiceState& analog() { return analog_; }
  event::EventKernel& events() { return events_; }
  const event::EventKernel& events() const { return events_; }
  Design& design() { return design_; }
  ServiceContext& services() { return scope_.context(); }

 private:
  DesignState state_;
  analog::ServiceState analog_;
  ServiceScope scope_;
  event::EventKernel events_;
  Design design_;
};

}  // namespace host
