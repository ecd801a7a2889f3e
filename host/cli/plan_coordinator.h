// Hands the runs of a plan to workers as they become free (runs differ in length), retries
// once a run whose worker died, and gives back every outcome by run number, so that what
// follows is the same whatever the number of workers and the order in which they finish.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/cli/run_outcome.h"
#include "host/cli/workers.h"

namespace host::cli {

struct PlanCallbacks {
  // Each outcome, in run-number order, as soon as the runs before it have ended.
  std::function<void(const RunOutcome&)> in_order;
  // After each run that ended: runs done and failed so far.
  std::function<void(std::int64_t done, std::int64_t failed)> progress;
  // A worker died with a run; the run is retried once, elsewhere where possible.
  std::function<void(std::int64_t run, const std::string& death)> worker_died;
};

// Carries out runs 1 to `runs`; the outcomes in run-number order. Throws
// netlist::Interrupted when `stop` is set, after stopping the workers.
std::vector<RunOutcome> carry_out_plan(Workers& workers, std::int64_t runs,
                                       const std::atomic<bool>* stop,
                                       const PlanCallbacks& callbacks);

}  // namespace host::cli
