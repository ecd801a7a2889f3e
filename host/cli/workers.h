// Where the runs of a plan are carried out: in zebsim itself, on local worker processes, or
// on MPI ranks. The coordinator (plan_coordinator.h) hands out runs by number to idle
// workers and learns from wait() which worker ended a run, or that a worker died with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/cli/run_outcome.h"

namespace host::cli {

// A worker's run ended: its outcome, or the worker died during it.
struct WorkerEvent {
  int worker = 0;
  std::optional<RunOutcome> outcome;
  std::string death;  // how the worker died, when there is no outcome: "killed by signal 9"
};

class Workers {
 public:
  virtual ~Workers() = default;
  // How many runs may be under way at once; workers are numbered 0 to count() - 1.
  virtual int count() const = 0;
  // Gives run `number` to an idle worker.
  virtual void start(int worker, std::int64_t number) = 0;
  // The next run to end, or nothing within the timeout. A worker that died is replaced.
  virtual std::optional<WorkerEvent> wait(std::chrono::milliseconds timeout) = 0;
  // Every worker stops; runs under way are abandoned (an interrupted plan).
  virtual void stop() = 0;
  // Where the workers are, for messages: "in process", "2 worker processes", "3 MPI ranks".
  virtual std::string describe() const = 0;
};

}  // namespace host::cli
