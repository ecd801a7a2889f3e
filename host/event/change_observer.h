// What follows the signals' value changes as the kernel makes them: a recorder, a VCD stream,
// the rows of a result file. A time step's changes are followed by step_end once the step is
// over: when the time advances past it, or when the run is closed (EventKernel::close_step).
#pragma once

#include <cstdint>
#include <span>

namespace host::event {

class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
  // The simulation starts: every signal's value before time 0, by signal index.
  virtual void start(std::span<const std::int32_t> initial_values) = 0;
  // An event: the signal takes `value` in delta cycle `delta` of time step `time`.
  virtual void change(std::int32_t signal, std::int64_t time, std::int32_t delta,
                      std::int32_t value) = 0;
  // Every delta cycle of the step `time`, which had changes, has run.
  virtual void step_end(std::int64_t time) = 0;
};

}  // namespace host::event
