/*
 * Builds one run's design from a parsed netlist. The constructor first decides which engines take
 * part, then adds, in this order, sources, linear elements, analog units, above signals, digital
 * cells and stimuli to the analog circuit and the logic simulation. Each add_ step turns a failure
 * from the circuit or the logic simulation into a NetlistError that carries the line's location
 * and names the instance once. The signals_ map is shared state: declare_above_signals and
 * signal() fill it, and add_stimulus only looks names up in it, so stimuli must come last. ticks
 * and seconds convert between seconds and the event kernel's integer ticks, each tick_ seconds
 * long.
 */
#include "host/netlist/design_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "host/engineering.h"
#include "host/generics.h"
#include "host/loader.h"
#include "host/mixed/mixed_transient.h"
#include "host/netlist/interrupted.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

// True when some unit watches at least one voltage, which gives it above signals; together with an
// analog part, this alone makes the run mixed even when there are no logic cells.
bool has_above_signals(const Netlist& netlist) {
  return std::any_of(netlist.units.begin(), netlist.units.end(),
                     [](const UnitLine& unit) { return !unit.entry->watched.empty(); });
}

// The message of a failure with the instance named once.
std::string naming(const std::string& name, const std::string& what) {
  // Adds the name only when the message lacks it: for R1, "negative value" becomes "R1: negative
  // value", while "R1: negative value" stays as it is.
  return what.find(name) != std::string::npos ? what : name + ": " + what;
}

}  // namespace

// circuit_ and logic_ are built on simulation_, which the class declares and so initializes first;
// mixed_ reads analog_ and digital_, which are declared before it.
BuiltDesign::BuiltDesign(const Netlist& netlist, const Run& run, Loader& loader,
                         const Settings& settings, const std::function<void(Simulation&)>& prepare,
                         const std::atomic<bool>* stop)
    : simulation_(loader, settings),
      circuit_(simulation_.design()),
      logic_(simulation_),
      tick_(netlist.tick),
      analog_(netlist.has_analog_parts()),
      digital_(netlist.has_logic_cells()),
      mixed_(analog_ && (digital_ || has_above_signals(netlist))) {
  // prepare runs before anything is added, so the trace it sets up covers the whole elaboration.
  prepare(simulation_);
  // With a flag, the circuit polls it through check_stop during its own work.
  if (stop != nullptr) circuit_.set_interruption([stop] { check_stop(stop); });
  // Reserves a slot for every source, element and unit, digital cells included, although cells end
  // up in the logic simulation.
  circuit_.reserve(netlist.sources.size() + netlist.elements.size() + netlist.units.size());
  if (logic_runs()) {
    // The kernel takes the tick in whole femtoseconds: a tick of 1e-9 s becomes 1000000.
    logic_.set_tick_length(static_cast<std::int64_t>(std::round(netlist.tick * 1e15)));
    logic_.set_temperature(run.temperature);
    logic_.events().set_delta_limit(netlist.delta_limit);
  }
  for (const SourceLine& source : netlist.sources) add_source(source);
  for (const ElementLine& element : netlist.elements) add_element(element);
  // The analog units first: their above signals exist before the cells that read them.
  const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  for (const UnitLine& unit : netlist.units) {
    // Returning early leaves the design incomplete; the caller must check the flag before using
    // it.
    if (stopped()) return;
    if (unit.entry->kind != UnitKind::digital) add_unit(unit);
  }
  // Above signals are declared only for a mixed run, after every analog unit exists and before any
  // cell can join them by name.
  if (mixed_) declare_above_signals(netlist);
  for (const UnitLine& unit : netlist.units) {
    if (stopped()) return;
    if (unit.entry->kind == UnitKind::digital) add_cell(unit);
  }
  // Stimuli come last, because add_stimulus only finds signals that cells or above signals have
  // already put in signals_.
  for (const StimulusLine& stimulus : netlist.stimuli) add_stimulus(stimulus);
}

std::int64_t BuiltDesign::ticks(double seconds) const {
  const double ticks = std::round(seconds / tick_);
  // The negated test also rejects NaN, since every comparison with NaN fails, and 9e18 stays below
  // the int64 maximum of about 9.22e18, so the cast is defined; for example, 2.5e-9 s at a 1e-9 s
  // tick rounds half away from zero to 3.
  if (!(std::abs(ticks) < 9.0e18)) {
    throw std::invalid_argument("time " + format_double(seconds) +
                                " s is beyond the event kernel's range");
  }
  return static_cast<std::int64_t>(ticks);
}

double BuiltDesign::seconds(std::int64_t ticks) const {
  // In femtoseconds first: a whole number, exact below 2^53, then one correctly rounded
  // division, where ticks * tick_ would round twice.
  const double femtoseconds = static_cast<double>(ticks) * std::round(tick_ * 1e15);
  return femtoseconds / 1e15;
}

// The above signals of every unit that has them, as signals of the logic simulation.
void BuiltDesign::declare_above_signals(const Netlist& netlist) {
  try {
    // The mixed layer's error names no unit, so the first unit's location stands in; units is not
    // empty here, because mixed needs logic cells or a unit that watches.
    mixed::declare_above_signals(circuit_, logic_);
  } catch (const std::exception& error) {
    throw NetlistError(netlist.units.front().where, error.what());
  }
  for (const UnitLine& unit : netlist.units) {
    for (std::size_t k = 0; k < unit.entry->watched.size(); ++k) {
      // Names follow unit.aboveK, with K counting the watched voltages from 0, so two of them on
      // X1 give X1.above0 and X1.above1; logic_.signal fetches each one by that name.
      const std::string name = unit.name + ".above" + std::to_string(k);
      signals_.emplace(name, logic_.signal(name));
    }
  }
}

void BuiltDesign::add_source(const SourceLine& source) {
  try {
    if (source.kind == analog::SourceKind::voltage) {
      circuit_.voltage_source(source.name, source.plus, source.minus, source.waveform);
    } else {
      circuit_.current_source(source.name, source.plus, source.minus, source.waveform);
    }
  } catch (const std::exception& error) {
    throw NetlistError(source.where, naming(source.name, error.what()));
  }
}

void BuiltDesign::add_element(const ElementLine& element) {
  try {
    switch (element.kind) {
      case analog::LinearKind::inductor:
        circuit_.inductor(element.name, element.plus, element.minus, element.value,
                          element.initial_current);
        break;
      case analog::LinearKind::vcvs:
      case analog::LinearKind::vccs:
        circuit_.voltage_controlled(element.kind, element.name, element.plus, element.minus,
                                    element.control_plus, element.control_minus, element.value);
        break;
      case analog::LinearKind::cccs:
      case analog::LinearKind::ccvs:
        circuit_.current_controlled(element.kind, element.name, element.plus, element.minus,
                                    element.control, element.value);
        break;
    }
  } catch (const std::exception& error) {
    throw NetlistError(element.where, naming(element.name, error.what()));
  }
}

void BuiltDesign::add_unit(const UnitLine& unit) {
  // Real and integer generics take the first value, the integer truncated toward zero; a corner
  // table takes all of its values.
  std::vector<analog::GenericValue> generics;
  for (const GenericSetting& setting : unit.generics) {
    const std::string name(setting.generic->name);
    switch (setting.generic->type) {
      case GenericType::real:
        generics.emplace_back(name, setting.values[0]);
        break;
      case GenericType::integer:
        generics.emplace_back(name, static_cast<std::int64_t>(setting.values[0]));
        break;
      case GenericType::corner_table:
        generics.emplace_back(name, setting.values);
        break;
    }
  }
  try {
    circuit_.unit(unit.name, unit.entry->name, unit.nodes, generics);
    // Elaborating after each unit makes a bad unit fail at its own line.
    circuit_.elaborate();
  } catch (const LoadError& error) {
    throw NetlistError(unit.where, unit.name + ": " + error.what());
  } catch (const std::exception& error) {
    throw NetlistError(unit.where, naming(unit.name, error.what()));
  }
}

// Returns the id a name already has, or else creates a logic signal, so cells on the same node, or
// a cell on an above signal, share one signal.
event::SignalId BuiltDesign::signal(const std::string& name) {
  const auto found = signals_.find(name);
  if (found != signals_.end()) return found->second;
  const event::SignalId id = logic_.add_signal(name);
  signals_.emplace(name, id);
  return id;
}

void BuiltDesign::add_cell(const UnitLine& unit) {
  try {
    std::vector<event::SignalId> ports;
    for (const std::string& node : unit.nodes) ports.push_back(signal(node));
    Instance& instance = logic_.add_cell(unit.name, unit.entry->name, ports);
    for (const GenericSetting& setting : unit.generics) {
      if (setting.generic->type == GenericType::corner_table) {
        // A corner table passes its first three values.
        set_generic_table(instance, setting.generic->name,
                          {setting.values[0], setting.values[1], setting.values[2]});
      } else {
        set_generic(instance, setting.generic->name, setting.values[0]);
      }
    }
  } catch (const LoadError& error) {
    throw NetlistError(unit.where, unit.name + ": " + error.what());
  } catch (const std::exception& error) {
    throw NetlistError(unit.where, naming(unit.name, error.what()));
  }
}

void BuiltDesign::add_stimulus(const StimulusLine& stimulus) {
  try {
    // at throws std::out_of_range for a name that no cell or above signal defined; the catch below
    // turns it into a NetlistError.
    const event::SignalId id = signals_.at(stimulus.signal);
    switch (stimulus.kind) {
      case StimulusLine::Kind::constant:
        logic_.drive_constant(id, stimulus.value);
        break;
      case StimulusLine::Kind::clock: {
        const std::int64_t period = ticks(stimulus.period);
        const std::int64_t high = ticks(stimulus.high_time);
        // Each phase needs a whole tick: period 3 ns and high 1 ns at a 1 ns tick give 1 tick high
        // and 2 low, while a high time of 0.4 ns rounds to 0 ticks and is refused.
        if (high < 1 || period - high < 1) {
          throw std::invalid_argument("a clock of period " + engineering(stimulus.period, "s") +
                                      " and high time " + engineering(stimulus.high_time, "s") +
                                      " needs at least one tick high and one low; " +
                                      "the tick is " + engineering(tick_, "s") + " (.tick)");
        }
        logic_.drive_clock(id, {period, high, ticks(stimulus.delay)});
        break;
      }
      case StimulusLine::Kind::timed: {
        std::vector<std::pair<std::int64_t, char>> values;
        for (const auto& [time, value] : stimulus.timed) {
          // Times that round to the tick of the one before are refused: 1.0 ns and 1.4 ns at a 1
          // ns tick both give tick 1.
          if (!values.empty() && ticks(time) == values.back().first) {
            throw std::invalid_argument("times " + engineering(time, "s") +
                                        " and the one before "
                                        "fall on the same tick of " +
                                        engineering(tick_, "s") + " (.tick)");
          }
          values.emplace_back(ticks(time), value);
        }
        logic_.drive_timed(id, values);
        break;
      }
    }
  } catch (const std::exception& error) {
    // The .stim prefix names the signal, since stimuli have no instance name of their own.
    throw NetlistError(stimulus.where, ".stim " + stimulus.signal + ": " + error.what());
  }
}

}  // namespace host::netlist
