// `zebsim run` on a netlist that is a plan of runs (.step, .mc, .limit, several corners or
// temperatures): the runs carried out in zebsim itself, on local worker processes or on MPI
// ranks, then runs.csv and summary.csv written and the summary printed.
#pragma once

#include <iosfwd>

#include "host/cli/run.h"
#include "host/netlist/netlist.h"
#include "host/netlist/run_plan.h"
#include "host/netlist/runner.h"
#include "host/output/result_files.h"

namespace host::cli {

// The exit status: 0, 3 when some runs failed; or what options.serve returns. Throws
// netlist::Interrupted, and OutputError when a summary cannot be written.
int run_plan(const netlist::Netlist& netlist, const netlist::RunPlan& plan,
             const output::OutputOptions& files, const netlist::RunSettings& settings,
             const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace host::cli
