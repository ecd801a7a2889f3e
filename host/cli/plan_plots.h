// zebsim run --plot on a plan of runs: a histogram of each measurement with its limits drawn
// (hist.NAME.png), and per analysis the waveforms of every run overlaid (ANALYSIS.runs.png),
// the first run of the plan drawn strong and the others light. The overlays read the runs'
// CSV files back from the output directory.
#pragma once

#include <filesystem>
#include <vector>

#include "host/cli/plan_summary.h"
#include "host/cli/run_outcome.h"
#include "host/netlist/run_plan.h"

namespace host::cli {

// Writes the pictures; returns the files written. Throws OutputError when gnuplot fails.
std::vector<std::filesystem::path> plot_plan(const std::filesystem::path& directory,
                                             const netlist::RunPlan& plan,
                                             const PlanSummary& summary,
                                             const std::vector<RunOutcome>& outcomes);

}  // namespace host::cli
