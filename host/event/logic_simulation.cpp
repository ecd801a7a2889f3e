/*
 * Turns requests from tests and the netlist front (signal names, IEEE 1164 characters, port lists,
 * settings) into calls on the event kernel and the design. Both ways of adding a cell build a list
 * of (port position, signal) pairs, which connect_and_elaborate checks, attaches to the instance's
 * ports and elaborates. Faults the kernel collected during elaboration are then thrown. Characters
 * become std_ulogic positions through position(), and signal ids are checked against the kernel's
 * count by checked(). Waveform queries and VCD output need record_waveforms() before the run.
 */
#include "host/event/logic_simulation.h"

#include <cmath>
#include <stdexcept>

#include "frame/host_services.h"
#include "host/elaborate.h"
#include "host/event/logic_value.h"
#include "host/event/vcd_writer.h"

namespace host::event {

SignalId LogicSimulation::add_signal(std::string name) {
  return {events().add_signal(std::move(name))};
}

SignalId LogicSimulation::signal(std::string_view name) const {
  if (const auto index = events().find_signal(name)) return {*index};
  // Unknown names throw rather than returning an empty id.
  throw std::invalid_argument("no signal '" + std::string(name) + "'");
}

const Signal& LogicSimulation::checked(SignalId signal) const {
  // Valid ids run from 0 to signal_count() - 1; -1, the default SignalId, is always refused.
  if (signal.index < 0 || signal.index >= events().signal_count()) {
    throw std::invalid_argument("signal id " + std::to_string(signal.index) + " does not exist");
  }
  return events().signal(signal.index);
}

std::int32_t LogicSimulation::position(char value, SignalId signal) const {
  const std::int32_t p = logic_position(value);
  // A negative position means the character is not one of the nine IEEE 1164 characters. The
  // message names the signal, so an invalid id throws its own error first.
  if (p < 0) {
    throw std::invalid_argument("'" + std::string(1, value) + "' for signal '" +
                                checked(signal).name + "' is not a std_ulogic value");
  }
  return p;
}

Instance& LogicSimulation::add_cell(std::string name, std::string_view deliverable,
                                    const std::vector<SignalId>& by_position) {
  std::vector<std::pair<std::int32_t, SignalId>> connections;
  // Port p is connected to by_position[p], so every port must be given, in catalog order.
  for (std::size_t p = 0; p < by_position.size(); ++p) {
    connections.emplace_back(static_cast<std::int32_t>(p), by_position[p]);
  }
  const CatalogEntry* entry = find_entry(deliverable);
  // The exact count is checked only when the catalog knows the deliverable; otherwise
  // connect_and_elaborate decides.
  if (entry != nullptr && entry->ports.size() != by_position.size()) {
    throw std::invalid_argument(name + ": " + std::string(deliverable) + " has " +
                                std::to_string(entry->ports.size()) + " ports, " +
                                std::to_string(by_position.size()) + " connected");
  }
  return connect_and_elaborate(std::move(name), deliverable, connections);
}

Instance& LogicSimulation::add_cell_named(std::string name, std::string_view deliverable,
                                          const std::vector<PortConnection>& by_name) {
  const CatalogEntry* entry = find_entry(deliverable);
  std::vector<std::pair<std::int32_t, SignalId>> connections;
  for (const PortConnection& c : by_name) {
    std::int32_t position = -1;
    // The whole port list is scanned, so if two ports share a name, the later one wins.
    for (std::size_t p = 0; entry != nullptr && p < entry->ports.size(); ++p) {
      if (entry->ports[p].name == c.port) position = static_cast<std::int32_t>(p);
    }
    if (entry != nullptr && position < 0) {
      throw std::invalid_argument(name + ": " + std::string(deliverable) + " has no port '" +
                                  std::string(c.port) + "'");
    }
    // Checks for a repeated port position: for example, {"A", s1} then {"A", s2} throws on the
    // second.
    for (const auto& [earlier, signal] : connections) {
      if (earlier == position) {
        throw std::invalid_argument(name + ": port '" + std::string(c.port) +
                                    "' is connected twice");
      }
    }
    connections.emplace_back(position, c.signal);
  }
  return connect_and_elaborate(std::move(name), deliverable, connections);
}

Instance& LogicSimulation::connect_and_elaborate(
    std::string name, std::string_view deliverable,
    const std::vector<std::pair<std::int32_t, SignalId>>& connections) {
  const CatalogEntry* entry = find_entry(deliverable);
  // Only digital catalog units can be instantiated here.
  if (entry != nullptr && entry->kind != UnitKind::digital) {
    throw std::invalid_argument(name + ": " + std::string(deliverable) + " is not a logic cell");
  }
  // The start and name checks run before the design changes, so a refused cell leaves nothing
  // behind.
  if (events().started())
    throw SimulationError("cannot add " + name + ": the simulation has started");
  if (design_.find(name) != nullptr) {
    throw std::invalid_argument("instance " + name + " exists already");
  }
  // Every signal id is checked before design_.add, so a bad id also leaves the design unchanged.
  for (const auto& connection : connections) checked(connection.second);

  Instance& cell = design_.add(std::move(name), deliverable);
  for (const auto& [port, id] : connections) {
    const Signal& signal = events().signal(id.index);
    // The port points at the signal's record and value storage; the kernel's port_signal later
    // requires the value pointers to match.
    cell.ports[static_cast<std::size_t>(port)]->signal = signal.record;
    cell.ports[static_cast<std::size_t>(port)]->value = signal.value;
  }
  elaborate(cell);
  // Services called during elaboration collect faults instead of throwing, so they surface here.
  events().throw_if_failed();
  return cell;
}

void LogicSimulation::set_tick_length(std::int64_t fs) {
  if (fs <= 0) {
    throw std::invalid_argument("tick length " + std::to_string(fs) + " fs: it must be positive");
  }
  if (events().started()) throw SimulationError("the tick length is set before the start");
  // The tick is stored both in the design settings and in the services, which answer
  // tick_length().
  design_.state().settings.tick_fs = fs;
  design_.services().set_tick(fs);
}

void LogicSimulation::set_temperature(double temperature) {
  if (!std::isfinite(temperature)) {
    throw std::invalid_argument("temperature " + std::to_string(temperature) + " is not finite");
  }
  design_.state().settings.temperature = temperature;
  // The temperature also becomes the real value of the derating that the corner-delay cells read.
  design_.declared().derating()->value.real = temperature;
}

void LogicSimulation::drive_constant(SignalId signal, char value) {
  // The id is checked first, so an invalid id throws before the character is examined.
  checked(signal);
  events().drive_constant(signal.index, position(value, signal));
}

void LogicSimulation::drive_clock(SignalId signal, const Clock& clock) {
  // The signal is checked while the stimulus is built, so the kernel receives only a valid index.
  events().drive(signal.index, Stimulus::clock(clock, checked(signal).name));
}

void LogicSimulation::drive_timed(SignalId signal,
                                  const std::vector<std::pair<std::int64_t, char>>& values) {
  std::vector<TimedValue> timed;
  // Each character is converted and checked in turn. The times are passed on as given, without an
  // order check here.
  for (const auto& [time, value] : values) timed.push_back({time, position(value, signal)});
  events().drive(signal.index, Stimulus::timed(std::move(timed), checked(signal).name));
}

void LogicSimulation::post(SignalId signal, std::int64_t time, char value) {
  events().post(signal.index, time, position(value, signal));
}

char LogicSimulation::value(SignalId signal) const {
  // Reads the shared value storage, so it shows the current value at any time.
  return logic_char(*checked(signal).value);
}

const WaveformRecorder& LogicSimulation::recorded() const {
  const WaveformRecorder* recorder = events().waveforms();
  // Before the start, the recorder is not returned even when recording was requested.
  if (recorder == nullptr || !events().started()) {
    throw std::logic_error("waveforms are not recorded: call record_waveforms() before the run");
  }
  return *recorder;
}

char LogicSimulation::value_at(SignalId signal, std::int64_t time) const {
  checked(signal);
  // Only times up to now are answered, because later steps have not been recorded.
  if (time > now()) {
    throw std::invalid_argument("time " + std::to_string(time) + " lies after the current time");
  }
  return logic_char(recorded().value_at(signal.index, time));
}

void LogicSimulation::write_vcd(std::ostream& out) const {
  const WaveformRecorder& recorder = recorded();
  std::vector<std::string> names;
  // Names are collected in index order, so position s in names is signal s in the recorder.
  for (std::int32_t s = 0; s < events().signal_count(); ++s)
    names.push_back(events().signal(s).name);
  host::event::write_vcd(out, recorder, names, tick_length(), now());
}

}  // namespace host::event
