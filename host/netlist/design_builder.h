// A design built from a netlist in a simulation context of its own: its sources and analog units in
// an analog circuit, its logic cells, the above signals of its MOS base units and its stimuli in a
// logic simulation. Which engines run follows from what the netlist holds: the analog engine alone,
// the event kernel alone, or both coupled (mixed).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "host/analog/circuit.h"
#include "host/design.h"
#include "host/event/logic_simulation.h"
#include "host/netlist/netlist.h"
#include "host/netlist/run_plan.h"
#include "host/simulation.h"

namespace host {
class Loader;
}

namespace host::netlist {

class BuiltDesign {
 public:
  // The design for one run of the netlist, in a simulation context of its own with the run's
  // settings; `prepare` sets up the run's trace before anything is elaborated. Throws
  // NetlistError naming the line and instance that cannot be built. Once `stop` is set it stops
  // building and leaves the design incomplete, for the caller to check the flag; the circuit's
  // system and solvers then throw Interrupted.
  BuiltDesign(const Netlist& netlist, const Run& run, Loader& loader, const Settings& settings,
              const std::function<void(Simulation&)>& prepare,
              const std::atomic<bool>* stop = nullptr);
  BuiltDesign(const BuiltDesign&) = delete;
  BuiltDesign& operator=(const BuiltDesign&) = delete;

  Simulation& simulation() { return simulation_; }
  analog::Circuit& circuit() { return circuit_; }
  event::LogicSimulation& logic() { return logic_; }
  bool analog() const { return analog_; }
  // Analog and digital together, or units with above signals: the mixed-signal analyses.
  bool mixed() const { return mixed_; }
  // Whether the event kernel takes part.
  bool logic_runs() const { return digital_ || mixed_; }
  // Seconds in whole ticks; throws std::invalid_argument beyond the kernel's time range.
  std::int64_t ticks(double seconds) const;
  // The time of a tick as the double nearest the tick's multiple (15 ticks of 1 ns: 1.5e-08).
  double seconds(std::int64_t ticks) const;
  // Every digital signal by name: the cells' and the above signals.
  const std::map<std::string, event::SignalId>& signals() const { return signals_; }

 private:
  void declare_above_signals(const Netlist& netlist);
  void add_source(const SourceLine& source);
  void add_element(const ElementLine& element);
  void add_unit(const UnitLine& unit);
  event::SignalId signal(const std::string& name);
  void add_cell(const UnitLine& unit);
  void add_stimulus(const StimulusLine& stimulus);

  Simulation simulation_;
  analog::Circuit circuit_;
  event::LogicSimulation logic_;
  std::map<std::string, event::SignalId> signals_;
  double tick_;  // seconds
  bool analog_;
  bool digital_;
  bool mixed_;
};

}  // namespace host::netlist
