// The summary of a plan of runs: runs.csv, a row per run (its step values, temperature,
// corner, seed, every measurement, status and message), and summary.csv, a row per
// measurement (count, failures, mean, standard deviation, extremes, quantiles, and the yield
// of its limits), which zebsim also prints. Both are written from the outcomes in run order,
// so that they are the same byte for byte whoever carried out the runs.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/run_outcome.h"
#include "host/cli/statistics.h"
#include "host/netlist/measure.h"
#include "host/netlist/plan_lines.h"
#include "host/netlist/run_plan.h"

namespace host::cli {

struct Yield {
  std::int64_t passes = 0;  // runs within the limits
  std::int64_t total = 0;   // every run of the plan; a run without the value does not pass
  Interval interval;        // Wilson's, 95 %
};

struct MeasureSummary {
  std::string name;
  Statistics statistics;
  std::int64_t failures = 0;  // runs without a value
  const netlist::LimitLine* limit = nullptr;
  Yield yield;  // with a limit
};

struct PlanSummary {
  std::int64_t runs = 0;
  std::int64_t failed_runs = 0;
  std::vector<MeasureSummary> measures;
  std::optional<Yield> all_limits;  // runs within every limit, when there are limits
};

// The measurements of the netlist's .meas lines, then any other the outcomes hold (those of a
// second analysis of a kind), in the order they first appear.
std::vector<std::string> measure_names(const std::vector<netlist::MeasureLine>& lines,
                                       const std::vector<RunOutcome>& outcomes);

PlanSummary summarise(const std::vector<std::string>& measures,
                      const std::vector<netlist::LimitLine>& limits,
                      const std::vector<RunOutcome>& outcomes);

void write_runs_csv(std::ostream& out, const netlist::RunPlan& plan,
                    const std::vector<std::string>& measures,
                    const std::vector<RunOutcome>& outcomes);
void write_summary_csv(std::ostream& out, const PlanSummary& summary);
void print_summary(std::ostream& out, const PlanSummary& summary);

}  // namespace host::cli
