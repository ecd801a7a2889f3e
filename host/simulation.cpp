/*
 * Members are built in declaration order, so the scope is current before the event kernel and
 * design receive its context.
 */
#include "host/simulation.h"

#include <utility>

namespace host {

Simulation::Simulation(Loader& loader, Settings settings)
    : state_(std::move(settings)),
      scope_(state_, analog_),
      events_(state_, scope_.context()),
      design_(state_, analog_, events_, scope_.context(), loader) {
  scope_.attach(events_);
}

}  // namespace host
