// The default: every run carried out in zebsim itself, one after another.
#pragma once

#include "host/cli/run_executor.h"
#include "host/cli/workers.h"

namespace host::cli {

// A single worker that carries out each run on the caller's thread. start only records the number,
// and the next wait carries the run out, blocking regardless of the timeout.
class InProcessWorkers : public Workers {
 public:
  explicit InProcessWorkers(RunExecutor& executor) : executor_(executor) {}

  int count() const override { return 1; }
  void start(int, std::int64_t number) override { next_ = number; }
  std::optional<WorkerEvent> wait(std::chrono::milliseconds) override {
    // A number of 0 means no run is pending, so there is nothing to report.
    if (next_ == 0) return std::nullopt;
    WorkerEvent event;
    event.outcome = executor_.carry_out(next_);
    next_ = 0;
    return event;
  }
  void stop() override {}
  std::string describe() const override { return "in process"; }

 private:
  RunExecutor& executor_;
  std::int64_t next_ = 0;
};

}  // namespace host::cli
