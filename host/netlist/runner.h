// Running a netlist. The data path, and where each step lives:
//
//   netlist file --parse_netlist (source_text.cpp, deck.cpp, parser.cpp, control_lines.cpp)
//     --> Netlist
//   Netlist --plan_runs (run_plan.h)--> RunPlan: a Run per corner and Monte Carlo draw
//   runner (runner.cpp): for each run, each analysis in netlist order:
//     set up the kernel for the run, build a fresh design (design_builder.h),
//     call the analysis front (analysis_front.h) over the analog engine, the event kernel
//     or both --> each point as it is computed --> ResultSink (the result files, host/output/)
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "host/netlist/interrupted.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"
#include "host/netlist/run_plan.h"

namespace host::netlist {

// An analysis that stopped before its end; its results so far went to its sink, which ended
// marked incomplete.
class AnalysisFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunSettings {
  std::filesystem::path plugin_dir;  // where the netlist names none
  // Instances whose service calls are printed to trace_out, in order.
  std::set<std::string> trace;
  std::ostream* trace_out = nullptr;
  // Called during an analysis with its name, the fraction done and, for a transient, its
  // stop time (0 for the others).
  std::function<void(const std::string& analysis, double fraction, double stop_time)> progress;
  // Told of each attempt of the solvers, with the analysis's name (zebsim run -v).
  std::function<void(const std::string& line)> log;
  // Told of what a run does that a user may not expect, before it does it.
  std::function<void(const std::string& line)> warn;
  // Set from outside (a signal handler) to stop the run.
  const std::atomic<bool>* stop = nullptr;
};

// Opens the sink of the results of one analysis by their name ("tran", "dc.mc3").
using ResultSinks = std::function<std::unique_ptr<ResultSink>(const std::string& name)>;

class Runner;

// Carries out runs of a plan one at a time, loading each plug-in once.
class PlanRunner {
 public:
  // The plug-ins come from the netlist's .plugins directory, else the settings'.
  PlanRunner(const Netlist& netlist, const RunSettings& settings, const ResultSinks& sinks);
  ~PlanRunner();
  PlanRunner(const PlanRunner&) = delete;
  PlanRunner& operator=(const PlanRunner&) = delete;

  // Every analysis of the netlist in one run, each on a design built afresh, its points
  // streamed to a sink of its own. The netlist is the plan's, or the same read with the run's
  // parameter values. Throws as run_netlist does.
  void carry_out(const Netlist& netlist, const RunPlan& plan, const Run& run);

 private:
  std::unique_ptr<Runner> runner_;
};

// Carries out the plan: every analysis of the netlist in every run, each on a design built
// afresh, its points streamed to a sink of its own as they are computed. Throws NetlistError
// for a netlist that cannot be built (naming file, line and instance), AnalysisFailed after
// ending the sink of the partial results (the analyses after it do not run), or Interrupted.
void run_netlist(const Netlist& netlist, const RunPlan& plan, const RunSettings& settings,
                 const ResultSinks& sinks);

// The plan of the netlist's .corner and .mc lines, carried out.
void run_netlist(const Netlist& netlist, const RunSettings& settings, const ResultSinks& sinks);

}  // namespace host::netlist
