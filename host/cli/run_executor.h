// Carries out runs of a plan by number, wherever it lives: in zebsim itself, in a local
// worker process or on an MPI rank. Each run's result files go to the output directory under
// the run's name; what the coordinator needs of it comes back as a RunOutcome.
#pragma once

#include <cstdint>

#include "host/cli/run_outcome.h"
#include "host/netlist/netlist.h"
#include "host/netlist/run_plan.h"
#include "host/netlist/runner.h"
#include "host/output/result_files.h"

namespace host::cli {

class RunExecutor {
 public:
  // The netlist, plan, files and settings outlive the executor.
  RunExecutor(const netlist::Netlist& netlist, const netlist::RunPlan& plan,
              const output::OutputOptions& files, const netlist::RunSettings& settings);

  // Carries out one run. An analysis that stops early, or a netlist its parameter values
  // make unusable, is the run's failure. Throws netlist::Interrupted, and OutputError when a
  // result file cannot be written.
  RunOutcome carry_out(std::int64_t number);

 private:
  const netlist::Netlist& netlist_;
  const netlist::RunPlan& plan_;
  const output::OutputOptions& files_;
  netlist::PlanRunner runner_;
  RunOutcome* current_ = nullptr;  // the outcome the sink adds to
};

}  // namespace host::cli
