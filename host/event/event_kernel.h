// The digital event kernel: signals with one driver each, transactions edited by the VHDL
// assignment rules, delta cycles, and the processes that events on their ports wake.
//
// The plug-ins reach it through the C services; errors found there cannot unwind through a
// plug-in, so they are collected, stop the simulation, and throw from the C++ entry points.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/records.h"
#include "host/design_state.h"
#include "host/event/change_observer.h"
#include "host/event/network.h"
#include "host/event/stimulus.h"
#include "host/event/time_queue.h"
#include "host/event/waveform_recorder.h"
#include "host/services/event_services.h"
#include "host/services/service_context.h"

namespace host {
struct Instance;
}

namespace host::event {

class SimulationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventKernel final : public EventServices {
 public:
  // Signals and their names live in the design's state; the tick length is the context's.
  EventKernel(DesignState& state, const ServiceContext& services)
      : state_(&state), services_(&services) {}

  // Network, before the simulation starts. add_signal throws std::invalid_argument for an
  // empty, blank-containing or repeated name.
  void add_instance(const Instance& instance) override;
  std::int32_t add_signal(std::string name);
  std::optional<std::int32_t> find_signal(std::string_view name) const;
  std::int32_t signal_count() const { return static_cast<std::int32_t>(signals_.size()); }
  const Signal& signal(std::int32_t index) const {
    return signals_[static_cast<std::size_t>(index)];
  }

  // The kernel's own sources. Each throws SimulationError when the signal already has a
  // driver, naming it; constants and stimuli are set before the start.
  void drive_constant(std::int32_t signal, std::int32_t value);
  void drive(std::int32_t signal, Stimulus stimulus);
  // An external value change at `time` (not before now); the first one makes the kernel the
  // signal's source, as for a threshold crossing computed on the analog side.
  void post(std::int32_t signal, std::int64_t time, std::int32_t value);
  // Gives the signal the level '1' (state non-zero) or '0' at `time`: before the start its
  // initial value; the first post makes the kernel's external values its source, so a signal
  // that has another driver is refused there.
  void post_level(std::int32_t signal, std::int32_t state, std::int64_t time);
  // The signal that shows an above record, where update_blk_sig publishes it.
  void link_above(const above_record* above, std::int32_t signal) {
    above_signals_[above] = signal;
  }
  void publish(const above_record& above) override;

  // The services of host_services.h, record by record.
  void declare_drivers(process_record* process, std::int32_t count) override;
  void add_driver(process_record* process, std::int32_t driver, std::int32_t port) override;
  void allocate_wake_slots(process_record* process, std::int32_t count) override;
  void add_wake_port(process_record* process, std::int32_t port, std::int32_t slot) override;
  std::int32_t new_transaction(std::int64_t delay, std::int64_t value) override;
  void activate_driver(driver_record* driver) override;
  void assign_zero_delay(driver_record* driver, std::int64_t value) override;
  void assign_inertial(driver_record* driver, std::int64_t value, std::int64_t delay) override;
  void suspend(process_record* process) override;

  // Running. start() runs every process once at time 0; run_until(t) runs every cycle up to
  // and including time t and leaves the time at t, or, once the stop flag is raised, returns
  // after the cycle that runs then, now() telling how far it came. Both throw SimulationError
  // on a fault.
  void record_waveforms();
  // Tells the observer of every value change from the start; it outlives the kernel's runs.
  void observe(ChangeObserver* observer);
  void unobserve(ChangeObserver* observer) { std::erase(observers_, observer); }
  void set_delta_limit(std::int32_t limit);
  void set_stop_flag(const std::atomic<bool>* stop) { stop_ = stop; }
  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  void start();
  void run_until(std::int64_t time);
  // Ends the time step of the last changes for the observers, as if the time advanced.
  void close_step();
  bool started() const { return started_; }
  std::int64_t now() const { return now_; }
  std::int32_t delta() const { return delta_; }
  // Events (value changes of a signal) since the start.
  std::int64_t event_count() const { return event_count_; }
  // The instance whose process runs now, or null.
  const std::string* running_instance() const {
    return running_ >= 0 ? &setups_[static_cast<std::size_t>(running_)].instance : nullptr;
  }
  const WaveformRecorder* waveforms() const { return recording_ ? &recorder_ : nullptr; }

  // Faults found so far; once there is one, every run throws.
  const std::vector<std::string>& errors() const { return errors_; }
  void throw_if_failed() const {
    if (!errors_.empty()) throw_errors();
  }

  void reset();

 private:
  struct NewTransaction {
    std::int32_t handle;
    std::int64_t delay;
    std::int64_t value;
  };

  void fail(std::string message);
  [[noreturn]] void throw_errors() const;
  // The index of a record, or -1 after reporting it. During a run the record is, but for a
  // faulty plug-in, the running process's own, found without a search.
  std::int32_t process_of(process_record* record, const char* service) {
    if (running_ >= 0 && processes_[static_cast<std::size_t>(running_)].record == record) {
      return running_;
    }
    return find_process(record, service);
  }
  std::int32_t driver_of(driver_record* record, const char* service) {
    if (running_ >= 0) {
      const std::int32_t own = processes_[static_cast<std::size_t>(running_)].driver;
      if (own >= 0 && drivers_[static_cast<std::size_t>(own)].record == record) return own;
    }
    return find_driver(record, service);
  }
  std::int32_t installing(process_record* record, const char* service);
  std::int32_t find_process(process_record* record, const char* service);
  std::int32_t find_driver(driver_record* record, const char* service);
  void refuse_assignment(std::int32_t driver, std::int64_t value, std::int64_t delay);
  bool check_value(std::int64_t value, const std::string& source);
  std::int32_t port_signal(std::int32_t process, std::int32_t port);
  std::string conflict(std::int32_t signal, const DriverOrigin& candidate) const;
  std::int32_t take_source(std::int32_t signal, driver_record* record, DriverOrigin origin);
  // An assignment of the driver: inertial, the rejection limit being the delay.
  void schedule(std::int32_t index, std::int64_t delay, std::int64_t value) {
    delay = std::max<std::int64_t>(delay, 0);
    const std::int64_t time = delay > std::numeric_limits<std::int64_t>::max() - now_
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : now_ + delay;
    drivers_[static_cast<std::size_t>(index)].waveform.inertial({time, value}, delay);
    enqueue(index, time);
  }
  void enqueue(std::int32_t index, std::int64_t time) {
    Driver& driver = drivers_[static_cast<std::size_t>(index)];
    if (time > now_) {
      future_.push({time, index});
    } else if (!driver.in_delta_list) {
      driver.in_delta_list = true;
      next_delta_.push_back(index);
    }
  }

  void fix_network();
  bool next_time(std::int64_t& at);
  void run_cycle(std::int64_t time);
  void apply(std::int32_t driver);
  void run_queued();
  void run(std::int32_t process);

  // Indexed alike: signals_ and, once started, signal_states_; drivers_ and origins_;
  // processes_ and setups_.
  std::vector<Signal> signals_;
  std::vector<SignalState> signal_states_;
  std::vector<std::int32_t> wake_list_;  // every signal's wake-up list, one after another
  std::vector<Driver> drivers_;
  std::vector<DriverOrigin> origins_;
  std::vector<Stimulus> stimuli_;
  std::vector<Process> processes_;
  std::vector<ProcessSetup> setups_;
  std::unordered_map<const signal_record*, std::int32_t> signal_index_;
  std::unordered_map<const driver_record*, std::int32_t> driver_index_;
  std::unordered_map<const process_record*, std::int32_t> process_index_;
  std::unordered_map<std::string, std::int32_t> signal_names_;

  std::vector<NewTransaction> new_transactions_;  // created, not yet activated
  std::int32_t last_handle_ = 0;
  TimeQueue future_;
  std::vector<std::int32_t> next_delta_;  // drivers with a transaction in the next delta
  std::vector<std::int32_t> this_delta_;
  std::vector<std::int32_t> evented_;  // signals with an event in the current cycle
  std::vector<std::int32_t> queued_;   // processes to run in the current cycle

  DesignState* state_;
  const ServiceContext* services_;
  std::unordered_map<const above_record*, std::int32_t> above_signals_;

  std::int64_t now_ = 0;
  std::int32_t delta_ = 0;
  std::int64_t event_count_ = 0;
  std::int32_t delta_limit_ = 5000;
  bool started_ = false;
  std::int32_t running_ = -1;  // the process being run
  bool suspended_ = false;
  bool recording_ = false;
  WaveformRecorder recorder_;
  std::vector<ChangeObserver*> observers_;
  bool step_changed_ = false;  // the observers saw changes of a step not yet ended
  std::int64_t changed_step_ = 0;
  const std::atomic<bool>* stop_ = nullptr;
  std::vector<std::string> errors_;
};

}  // namespace host::event
