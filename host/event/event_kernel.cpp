// The network of signals, drivers and processes, and the services that build and feed it.
#include "host/event/event_kernel.h"

#include <algorithm>
#include <limits>

#include "host/design.h"
#include "host/event/logic_value.h"

namespace host::event {

namespace {

std::string in_quotes(std::string_view name) {
  return "'" + std::string(name) + "'";
}

}  // namespace

// Gives each process of the instance the next index in both processes_ and setups_, so the two
// stay aligned. Each process gets its own copy of the catalog's port names. port_signal uses these
// to check port numbers and to name unconnected ports.
void EventKernel::add_instance(const Instance& instance) {
  if (started_) {
    throw SimulationError("cannot add " + instance.name + ": the simulation has started");
  }
  for (const host::Process& p : instance.processes) {
    ProcessSetup setup;
    setup.name = state_->names.of(p.record);
    setup.instance = instance.name;
    for (const PortInfo& port : instance.entry->ports) setup.port_names.emplace_back(port.name);
    // The index is taken before push_back, so it equals the new element's position. emplace keeps
    // an existing entry, so a record seen twice keeps its first index.
    process_index_.emplace(p.record, static_cast<std::int32_t>(processes_.size()));
    processes_.push_back({p.record});
    setups_.push_back(std::move(setup));
  }
}

// The returned index is the signal's id everywhere: it is its position in signals_ and the value
// held by both lookup maps. For example, the first signal added gets 0. The record and the value
// storage are allocated from the design's memory, and ports later point at them.
std::int32_t EventKernel::add_signal(std::string name) {
  if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos) {
    throw std::invalid_argument("signal name " + in_quotes(name) + " is empty or holds blanks");
  }
  if (signal_names_.contains(name)) {
    throw std::invalid_argument("signal " + in_quotes(name) + " exists already");
  }
  // The name checks come before the start check, so a bad name throws std::invalid_argument even
  // after the start.
  if (started_) throw SimulationError("cannot add signal " + in_quotes(name) + ": started");
  Memory& memory = state_->memory;
  // Driver -1 means the signal has no source yet. The wake-up list starts empty.
  Signal signal{name, memory.make<signal_record>(), memory.make<std::int64_t>(), -1, {}};
  state_->names.name(signal.record, name);
  const auto index = static_cast<std::int32_t>(signals_.size());
  signal_index_.emplace(signal.record, index);
  signal_names_.emplace(std::move(name), index);
  signals_.push_back(std::move(signal));
  return index;
}

std::optional<std::int32_t> EventKernel::find_signal(std::string_view name) const {
  // The map is keyed by std::string, so the view is copied to make the lookup key.
  if (auto it = signal_names_.find(std::string(name)); it != signal_names_.end()) {
    return it->second;
  }
  return std::nullopt;
}

void EventKernel::fail(std::string message) {
  errors_.push_back(std::move(message));
}

void EventKernel::throw_errors() const {
  // Requires at least one collected error; throw_if_failed calls this only then. The messages are
  // joined one per line, so two faults "a" and "b" give "a\nb".
  std::string message = errors_.front();
  for (std::size_t i = 1; i < errors_.size(); ++i) message += "\n" + errors_[i];
  throw SimulationError(message);
}

std::int32_t EventKernel::find_process(process_record* record, const char* service) {
  // On a miss the fault names the calling service and -1 is returned. Every caller must check for
  // a negative result before indexing.
  if (auto it = process_index_.find(record); it != process_index_.end()) return it->second;
  fail(std::string(service) + ": " + state_->names.of(record) + " is not a process of the design");
  return -1;
}

std::int32_t EventKernel::find_driver(driver_record* record, const char* service) {
  if (auto it = driver_index_.find(record); it != driver_index_.end()) return it->second;
  fail(std::string(service) + ": " + state_->names.of(record) + " is not an installed driver");
  return -1;
}

bool EventKernel::check_value(std::int64_t value, const std::string& source) {
  // The result lets callers that only report ignore it; activate_driver and assign_inertial test
  // the value again before scheduling.
  if (is_logic_value(value)) return true;
  fail(source + ": value " + std::to_string(value) + " is not a std_ulogic position 0 to 8");
  return false;
}

// The signal behind a port, known to the kernel from its first use.
std::int32_t EventKernel::port_signal(std::int32_t process, std::int32_t port) {
  const ProcessSetup& setup = setups_[static_cast<std::size_t>(process)];
  // Port numbers are checked against the names copied in add_instance, because the process
  // record's port array carries no size here.
  if (port < 0 || port >= static_cast<std::int32_t>(setup.port_names.size())) {
    fail(setup.name + ": port " + std::to_string(port) + " does not exist (the cell has " +
         std::to_string(setup.port_names.size()) + ")");
    return -1;
  }
  const port_record* record = processes_[static_cast<std::size_t>(process)].record->ports[port];
  // A connected port must share its signal's value storage, since that shared storage is how
  // processes read the signal. A mismatch is reported, but the index is still returned.
  if (auto it = signal_index_.find(record->signal); it != signal_index_.end()) {
    if (signals_[static_cast<std::size_t>(it->second)].value != record->value) {
      fail(setup.instance + "." + setup.port_names[static_cast<std::size_t>(port)] +
           ": the port's value is not its signal's");
    }
    return it->second;
  }
  // An unconnected port keeps a signal of its own.
  std::string name = setup.instance + "." + setup.port_names[static_cast<std::size_t>(port)];
  // The port's own record and storage become a new signal named after the instance and port, for
  // example "u1.A". A later use of the same port finds it through signal_index_.
  const auto index = static_cast<std::int32_t>(signals_.size());
  signal_names_.emplace(name, index);
  signal_index_.emplace(record->signal, index);
  signals_.push_back({std::move(name), record->signal, record->value, -1, {}});
  return index;
}

// The message for a second driver of a signal, naming both; empty when it has none.
std::string EventKernel::conflict(std::int32_t signal, const DriverOrigin& candidate) const {
  const Signal& s = signals_[static_cast<std::size_t>(signal)];
  // The signal's driver index is also the index of that driver's origin in origins_.
  if (s.driver < 0) return {};
  const DriverOrigin& first = origins_[static_cast<std::size_t>(s.driver)];
  return "signal " + in_quotes(s.name) + " has two drivers: " + first.owner + " (" + first.name +
         ") and " + candidate.owner + " (" + candidate.name + ")";
}

std::int32_t EventKernel::take_source(std::int32_t signal, driver_record* record,
                                      DriverOrigin origin) {
  // The driver and its origin are appended at the same index, and that index becomes the signal's
  // only source. Kernel sources pass a null record, so they never enter driver_index_ and no
  // plug-in service can find them.
  const auto index = static_cast<std::int32_t>(drivers_.size());
  if (record != nullptr) driver_index_.emplace(record, index);
  signals_[static_cast<std::size_t>(signal)].driver = index;
  Driver driver;
  driver.record = record;
  driver.signal = signal;
  drivers_.push_back(std::move(driver));
  origins_.push_back(std::move(origin));
  return index;
}

// The process a process-phase service installs, or -1 after reporting a record the kernel
// does not know or a call once the simulation runs: the cycle's view of the network is fixed
// at the start.
std::int32_t EventKernel::installing(process_record* record, const char* service) {
  const std::int32_t process = process_of(record, service);
  // The start check applies only to a known record; an unknown one was already reported by
  // process_of.
  if (process >= 0 && started_) {
    fail(setups_[static_cast<std::size_t>(process)].name + ": " + service +
         " once the simulation has started");
    return -1;
  }
  return process;
}

void EventKernel::declare_drivers(process_record* record, std::int32_t count) {
  const std::int32_t process = installing(record, "set_nb_drivers");
  if (process < 0) return;
  ProcessSetup& setup = setups_[static_cast<std::size_t>(process)];
  // Only 0 and 1 are accepted. add_driver compares driver numbers against this stored count.
  if (count < 0 || count > 1) {
    fail(setup.name + ": set_nb_drivers(" + std::to_string(count) +
         "); a process has at most one driver");
    return;
  }
  setup.driver_count = count;
}

void EventKernel::add_driver(process_record* record, std::int32_t driver, std::int32_t port) {
  const std::int32_t process = installing(record, "add_driver_in_proc_portout_one_source");
  if (process < 0) return;
  const ProcessSetup& setup = setups_[static_cast<std::size_t>(process)];
  // set_nb_drivers must come first: with a count of 1, only driver 0 is accepted, and only while
  // the process has no driver. With the default count, every driver number is refused.
  if (driver < 0 || driver >= setup.driver_count ||
      processes_[static_cast<std::size_t>(process)].driver >= 0) {
    fail(setup.name + ": driver " + std::to_string(driver) +
         " was not declared by set_nb_drivers or is installed already");
    return;
  }
  const std::int32_t signal = port_signal(process, port);
  if (signal < 0) return;
  // The driver record comes from the plug-in's process record, at the position the plug-in chose.
  driver_record* const driver_record = record->drivers[driver];
  DriverOrigin candidate{state_->names.of(driver_record), setup.instance};
  // The conflict is checked after the port resolves, so the message names both the existing owner
  // and this instance.
  if (std::string message = conflict(signal, candidate); !message.empty()) {
    fail(std::move(message));
    return;
  }
  const std::int32_t index = take_source(signal, driver_record, std::move(candidate));
  processes_[static_cast<std::size_t>(process)].driver = index;
}

void EventKernel::allocate_wake_slots(process_record* record, std::int32_t count) {
  const std::int32_t process = installing(record, "alloc_sensitivity_map");
  if (process < 0) return;
  ProcessSetup& setup = setups_[static_cast<std::size_t>(process)];
  // Allowed once per process. A count of 0 is valid and leaves no slot for add_wake_port.
  if (count < 0 || setup.slots_allocated) {
    fail(setup.name + ": alloc_sensitivity_map(" + std::to_string(count) +
         ") is negative or repeated");
    return;
  }
  // -1 marks a free slot; add_wake_port stores a port number there.
  setup.wake_slots.assign(static_cast<std::size_t>(count), -1);
  setup.slots_allocated = true;
}

void EventKernel::add_wake_port(process_record* record, std::int32_t port, std::int32_t slot) {
  const std::int32_t process = installing(record, "add_process_in_port_wake_up_list");
  if (process < 0) return;
  ProcessSetup& setup = setups_[static_cast<std::size_t>(process)];
  // A slot must exist and be free. For example, after alloc_sensitivity_map(2), slots 0 and 1 can
  // each be given one port.
  if (slot < 0 || slot >= static_cast<std::int32_t>(setup.wake_slots.size()) ||
      setup.wake_slots[static_cast<std::size_t>(slot)] >= 0) {
    fail(setup.name + ": wake-up slot " + std::to_string(slot) + " was not allocated or is taken");
    return;
  }
  const std::int32_t signal = port_signal(process, port);
  if (signal < 0) return;
  setup.wake_slots[static_cast<std::size_t>(slot)] = port;
  std::vector<std::int32_t>& wake = signals_[static_cast<std::size_t>(signal)].wake;
  // A process is listed once per signal even when several of its ports or slots lead to the same
  // signal.
  if (std::find(wake.begin(), wake.end(), process) == wake.end()) wake.push_back(process);
}

std::int32_t EventKernel::new_transaction(std::int64_t delay, std::int64_t value) {
  // A bad value is reported but the transaction is still kept; activate_driver skips scheduling
  // it.
  check_value(value, "new_transaction");
  // Handles count up from 1 and wrap from the int32 maximum back to 1, so 0 is never issued.
  // assign_inertial treats handle 0 as never activated.
  last_handle_ = last_handle_ == std::numeric_limits<std::int32_t>::max() ? 1 : last_handle_ + 1;
  // A negative delay is stored as 0.
  new_transactions_.push_back({last_handle_, std::max<std::int64_t>(delay, 0), value});
  return last_handle_;
}

void EventKernel::activate_driver(driver_record* record) {
  const std::int32_t index = driver_of(record, "sqs_activate_driver");
  if (index < 0) return;
  // The plug-in is expected to have stored the handle from new_transaction in the driver record
  // before this call.
  const auto created =
      std::find_if(new_transactions_.begin(), new_transactions_.end(),
                   [&](const NewTransaction& t) { return t.handle == record->handle; });
  if (created == new_transactions_.end()) {
    fail(origins_[static_cast<std::size_t>(index)].name + ": sqs_activate_driver with handle " +
         std::to_string(record->handle) + ", which names no new transaction");
    return;
  }
  const NewTransaction transaction = *created;
  *created = new_transactions_.back();
  new_transactions_.pop_back();
  // Remembering the handle lets later assignments check that they use the activation made on this
  // driver.
  drivers_[static_cast<std::size_t>(index)].handle = transaction.handle;
  if (is_logic_value(transaction.value)) schedule(index, transaction.delay, transaction.value);
}

void EventKernel::assign_zero_delay(driver_record* record, std::int64_t value) {
  assign_inertial(record, value, 0);
}

namespace {

const char* assignment_service(std::int64_t delay) {
  // Only this service name appears in messages; the two services otherwise share assign_inertial.
  return delay == 0 ? "assign0d_one_tr" : "conc_inertial_assign_driver_one_tr";
}

}  // namespace

void EventKernel::assign_inertial(driver_record* record, std::int64_t value, std::int64_t delay) {
  const std::int32_t index = driver_of(record, assignment_service(delay));
  if (index < 0) return;
  const std::int32_t handle = record->handle;
  // An assignment is accepted only when the record's handle is non-zero, matches the handle last
  // activated on this driver, and the value is a std_ulogic position.
  if (handle == 0 || handle != drivers_[static_cast<std::size_t>(index)].handle ||
      !is_logic_value(value)) {
    refuse_assignment(index, value, delay);
    return;
  }
  schedule(index, delay, value);
}

// Reports an assignment through a driver that was never activated, or of a bad value.
void EventKernel::refuse_assignment(std::int32_t index, std::int64_t value, std::int64_t delay) {
  const Driver& driver = drivers_[static_cast<std::size_t>(index)];
  const std::string& name = origins_[static_cast<std::size_t>(index)].name;
  // The handle is tested first, so each refusal gives one message. If the handle is fine, the
  // value must be the fault.
  if (driver.record->handle == 0 || driver.record->handle != driver.handle) {
    fail(name + ": " + assignment_service(delay) +
         " through a driver that was not activated (handle " +
         std::to_string(driver.record->handle) + ")");
    return;
  }
  check_value(value, name);
}

void EventKernel::suspend(process_record* record) {
  const std::int32_t process = process_of(record, "sqs_desactivate_process");
  // Calls outside a running process are ignored.
  if (process < 0 || running_ < 0) return;
  // A process may suspend only itself; suspending another is reported and changes nothing.
  if (process != running_) {
    fail(setups_[static_cast<std::size_t>(running_)].name + " suspended " +
         setups_[static_cast<std::size_t>(process)].name + " instead of itself");
    return;
  }
  suspended_ = true;
}

// The signal index is not checked here; LogicSimulation::drive_constant checks it. The constant
// gets a source with no record, and its value is written straight into the signal's storage as the
// initial value.
void EventKernel::drive_constant(std::int32_t signal, std::int32_t value) {
  if (started_) throw SimulationError("a constant is set before the simulation starts");
  if (!is_logic_value(value)) throw std::invalid_argument("not a std_ulogic value");
  DriverOrigin candidate{"constant", "constant"};
  if (std::string message = conflict(signal, candidate); !message.empty()) {
    throw SimulationError(message);
  }
  take_source(signal, nullptr, std::move(candidate));
  *signals_[static_cast<std::size_t>(signal)].value = value;
}

void EventKernel::drive(std::int32_t signal, Stimulus stimulus) {
  if (started_) throw SimulationError("a stimulus is set before the simulation starts");
  DriverOrigin candidate{"stimulus", "stimulus"};
  if (std::string message = conflict(signal, candidate); !message.empty()) {
    throw SimulationError(message);
  }
  *signals_[static_cast<std::size_t>(signal)].value = stimulus.initial_value();
  const std::optional<Transaction> first = stimulus.first();
  // The driver is taken only after the conflict check, so a refused stimulus leaves the signal
  // untouched.
  const std::int32_t index = take_source(signal, nullptr, std::move(candidate));
  Driver& driver = drivers_[static_cast<std::size_t>(index)];
  driver.stimulus = static_cast<std::int32_t>(stimuli_.size());
  stimuli_.push_back(std::move(stimulus));
  if (first) {
    // The first transaction is placed with transport semantics and queued at its own time. enqueue
    // sends a time equal to now to the next delta and a later time to future_.
    driver.waveform.transport(*first);
    enqueue(index, first->time);
  }
}

void EventKernel::post(std::int32_t signal, std::int64_t time, std::int32_t value) {
  const Signal& s = signals_[static_cast<std::size_t>(signal)];
  // Past times throw here. post_level clamps them instead.
  if (time < now_) {
    throw std::invalid_argument("value change of " + in_quotes(s.name) + " at " +
                                std::to_string(time) + " lies before the time " +
                                std::to_string(now_));
  }
  if (!is_logic_value(value)) throw std::invalid_argument("not a std_ulogic value");
  std::int32_t index = s.driver;
  const DriverOrigin external{"external values", "external values"};
  if (index < 0) {
    index = take_source(signal, nullptr, external);
  } else if (origins_[static_cast<std::size_t>(index)].owner != external.owner) {
    throw SimulationError(conflict(signal, external));
  }
  drivers_[static_cast<std::size_t>(index)].waveform.insert({time, value});
  enqueue(index, time);
}

void EventKernel::post_level(std::int32_t signal, std::int32_t state, std::int64_t time) {
  // Any non-zero state gives '1'; for example, state 5 gives logic_1.
  const std::int32_t value = state != 0 ? logic_1 : logic_0;
  // Before the start, the level becomes the initial value and the time is forced to now. After the
  // start, a time before now is raised to now: with now 10 and time 5, the change is posted at 10.
  if (!started_) {
    *signals_[static_cast<std::size_t>(signal)].value = value;
    time = now_;
  }
  post(signal, std::max(time, now_), value);
}

void EventKernel::publish(const above_record& above) {
  const auto link = above_signals_.find(&above);
  // An above record that was never linked is ignored.
  if (link == above_signals_.end()) return;
  post_level(link->second, above.state, now_);
}

void EventKernel::reset() {
  *this = EventKernel(*state_, *services_);
}

}  // namespace host::event
