// The simulation cycle: initialisation, then cycles of driver updates, events and process
// runs, delta cycles at one time before the time advances.
#include "frame/host_services.h"
#include "host/engineering.h"
#include "host/event/event_kernel.h"

namespace host::event {

void EventKernel::record_waveforms() {
  if (started_) throw SimulationError("waveforms are recorded from the start");
  recording_ = true;
  observers_.push_back(&recorder_);
}

void EventKernel::observe(ChangeObserver* observer) {
  if (started_) throw SimulationError("changes are observed from the start");
  observers_.push_back(observer);
}

void EventKernel::close_step() {
  if (!step_changed_) return;
  step_changed_ = false;
  for (ChangeObserver* observer : observers_) observer->step_end(changed_step_);
}

void EventKernel::set_delta_limit(std::int32_t limit) {
  if (limit < 1) throw std::invalid_argument("the delta cycle limit must be at least 1");
  delta_limit_ = limit;
}

void EventKernel::start() {
  throw_if_failed();
  if (started_) return;
  if (const std::int64_t tick = services_->tick(); tick <= 0) {
    throw SimulationError("tick length quel_mintr is " + std::to_string(tick) +
                          " fs; it must be positive");
  }
  for (std::size_t p = 0; p < processes_.size(); ++p) {
    if (processes_[p].record->function == nullptr) fail(setups_[p].name + " was never installed");
  }
  throw_if_failed();
  started_ = true;
  fix_network();
  if (!observers_.empty()) {
    std::vector<std::int32_t> initial;
    initial.reserve(signals_.size());
    for (const Signal& signal : signals_)
      initial.push_back(static_cast<std::int32_t>(*signal.value));
    for (ChangeObserver* observer : observers_) observer->start(initial);
  }
  for (std::size_t p = 0; p < processes_.size(); ++p) run(static_cast<std::int32_t>(p));
  throw_if_failed();
}

// The network is complete: the cycle's view of the signals and their wake-up lists.
void EventKernel::fix_network() {
  signal_states_.clear();
  signal_states_.reserve(signals_.size());
  wake_list_.clear();
  for (const Signal& signal : signals_) {
    const auto first = static_cast<std::int32_t>(wake_list_.size());
    wake_list_.insert(wake_list_.end(), signal.wake.begin(), signal.wake.end());
    signal_states_.push_back(
        {signal.value, signal.record, first, static_cast<std::int32_t>(wake_list_.size())});
  }
}

void EventKernel::run_until(std::int64_t time) {
  if (time < now_) {
    throw std::invalid_argument("cannot run until " + std::to_string(time) +
                                ": the time is already " + std::to_string(now_));
  }
  start();
  for (std::int64_t next = 0; next_time(next) && next <= time;) {
    run_cycle(next);
    throw_if_failed();
    if (stopped()) return;
  }
  if (time > now_) {
    close_step();
    now_ = time;
    delta_ = 0;
  }
}

// The time of the next cycle into `at`: the current one while a delta cycle is due, else the
// earliest transaction still pending; false when nothing is pending. Entries of deleted
// transactions are dropped on the way. (An out-parameter rather than an optional: the
// optimised loop read an empty optional's unset payload before testing it, which memcheck
// reports.)
bool EventKernel::next_time(std::int64_t& at) {
  if (!next_delta_.empty()) {
    at = now_;
    return true;
  }
  while (!future_.empty()) {
    const Scheduled& top = future_.top();
    const ProjectedWaveform& waveform = drivers_[static_cast<std::size_t>(top.driver)].waveform;
    if (!waveform.empty() && waveform.front().time == top.time) {
      at = top.time;
      return true;
    }
    future_.pop();
  }
  return false;
}

void EventKernel::run_cycle(std::int64_t time) {
  if (time == now_) {  // a delta cycle: only zero-delay transactions are due
    if (delta_ >= delta_limit_) {
      std::string changing;
      for (std::int32_t s : evented_) {
        changing += (changing.empty() ? " '" : ", '") + signals_[static_cast<std::size_t>(s)].name;
        changing += "'";
      }
      fail("no stable state at time " +
           engineering(static_cast<double>(now_) * 1e-15 * static_cast<double>(services_->tick()),
                       "s") +
           " after " + std::to_string(delta_limit_) + " delta cycles; still changing:" + changing);
      return;
    }
    ++delta_;
  } else {
    close_step();
    now_ = time;
    delta_ = 0;
  }
  for (std::int32_t s : evented_)
    signal_states_[static_cast<std::size_t>(s)].record->flags &= ~signal_event;
  evented_.clear();

  this_delta_.swap(next_delta_);
  for (std::int32_t d : this_delta_) {
    Driver& driver = drivers_[static_cast<std::size_t>(d)];
    driver.in_delta_list = false;
    if (!driver.waveform.empty() && driver.waveform.front().time == now_) apply(d);
  }
  this_delta_.clear();
  while (!future_.empty() && future_.top().time == now_) {
    const std::int32_t d = future_.top().driver;
    future_.pop();
    const ProjectedWaveform& waveform = drivers_[static_cast<std::size_t>(d)].waveform;
    if (!waveform.empty() && waveform.front().time == now_) apply(d);
  }

  for (std::int32_t s : evented_) {
    const SignalState& signal = signal_states_[static_cast<std::size_t>(s)];
    for (std::int32_t w = signal.first_wake; w < signal.end_wake; ++w) {
      const std::int32_t p = wake_list_[static_cast<std::size_t>(w)];
      Process& process = processes_[static_cast<std::size_t>(p)];
      if (!process.queued) {
        process.queued = true;
        queued_.push_back(p);
        __builtin_prefetch(process.record);
      }
    }
  }
  run_queued();
}

// A run reads its process record and then the instance, port and driver records behind it.
// When a cycle runs many processes of a large design, those records are far apart in memory;
// fetching each run's records a few runs ahead overlaps the waits that the runs would otherwise
// make one after another.
void EventKernel::run_queued() {
  constexpr std::size_t ahead = 4;
  for (std::size_t i = 0; i < queued_.size(); ++i) {
    if (i + ahead < queued_.size()) {
      const process_record* later = processes_[static_cast<std::size_t>(queued_[i + ahead])].record;
      __builtin_prefetch(later->instance);
      __builtin_prefetch(later->ports);
      __builtin_prefetch(later->drivers);
    }
    const std::int32_t p = queued_[i];
    processes_[static_cast<std::size_t>(p)].queued = false;
    run(p);
  }
  queued_.clear();
}

void EventKernel::apply(std::int32_t index) {
  Driver& driver = drivers_[static_cast<std::size_t>(index)];
  const Transaction transaction = driver.waveform.front();
  driver.waveform.pop_front();
  if (driver.stimulus >= 0) {
    Stimulus& stimulus = stimuli_[static_cast<std::size_t>(driver.stimulus)];
    if (const std::optional<Transaction> next = stimulus.after(transaction)) {
      driver.waveform.transport(*next);
      enqueue(index, next->time);
    }
  }
  const SignalState& signal = signal_states_[static_cast<std::size_t>(driver.signal)];
  if (*signal.value == transaction.value) return;
  *signal.value = transaction.value;
  ++event_count_;
  signal.record->flags |= signal_event;
  evented_.push_back(driver.signal);
  if (!observers_.empty()) {
    step_changed_ = true;
    changed_step_ = now_;
    for (ChangeObserver* observer : observers_) {
      observer->change(driver.signal, now_, delta_, static_cast<std::int32_t>(transaction.value));
    }
  }
}

void EventKernel::run(std::int32_t index) {
  Process& process = processes_[static_cast<std::size_t>(index)];
  running_ = index;
  suspended_ = false;
  process.record->function(process.record);
  running_ = -1;
  if (!suspended_)
    fail(setups_[static_cast<std::size_t>(index)].name + " returned without suspending");
}

}  // namespace host::event
