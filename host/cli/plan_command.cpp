/*
 * Carries out a plan of runs and writes its results. One RunExecutor is built and shared by
 * whatever carries out the runs: options.serve takes it over entirely; otherwise a Workers comes
 * from options.workers, from LocalWorkers when jobs is positive, or else from InProcessWorkers.
 * carry_out_plan drives those workers and calls back to print each outcome in run order, update
 * the progress line and report worker deaths. On an interrupt, the runs reported so far go to
 * runs.incomplete.csv before the exception is rethrown. Otherwise runs.csv and summary.csv are
 * written, the summary is printed and, with plotting on, the plan's pictures are drawn.
 */
#include "host/cli/plan_command.h"

#include <unistd.h>

#include <ostream>

#include "host/cli/in_process_workers.h"
#include "host/cli/local_workers.h"
#include "host/cli/plan_coordinator.h"
#include "host/cli/plan_plots.h"
#include "host/cli/plan_summary.h"
#include "host/cli/progress.h"
#include "host/cli/run_executor.h"
#include "host/output/atomic_file.h"

namespace host::cli {

namespace {

// A run the plan names reads, for example, as run 3 (hot), and an unnamed one as run 3.
std::string run_label(const netlist::RunPlan& plan, std::int64_t number) {
  const std::string name = plan.run(number).name();
  return "run " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

int run_plan(const netlist::Netlist& netlist, const netlist::RunPlan& plan,
             const output::OutputOptions& files, const netlist::RunSettings& settings,
             const RunOptions& options, std::ostream& out, std::ostream& err) {
  output::ResultFiles directory(files);  // made before any worker writes into it
  // The runs' own pictures give way to the plan's: its histograms and overlaid waveforms.
  output::OutputOptions run_files = files;
  run_files.plot = false;
  RunExecutor executor(netlist, plan, run_files, settings);
  // With serve set, the executor is handed over and none of the plan output below happens; serve's
  // return value becomes the exit status.
  if (options.serve) return options.serve(executor);
  std::unique_ptr<Workers> workers;
  // A supplied factory, as MPI rank 0 gives, takes precedence over -j, and a jobs value of 0 or
  // less carries the runs out in this process.
  if (options.workers) {
    workers = options.workers(executor);
  } else if (options.jobs > 0) {
    workers = std::make_unique<LocalWorkers>(executor, options.jobs);
  } else {
    workers = std::make_unique<InProcessWorkers>(executor);
  }
  out << "netlist " << options.netlist.string() << "\nplan: " << plan.size() << " run"
      << (plan.size() == 1 ? "" : "s") << ", " << workers->describe() << std::endl;

  // The progress line is drawn only when it was asked for and stderr is a terminal.
  PlanProgress progress(options.progress && ::isatty(STDERR_FILENO) != 0, plan.size());
  PlanCallbacks callbacks;
  std::vector<RunOutcome> so_far;  // in run order, kept should the plan be interrupted
  callbacks.in_order = [&](const RunOutcome& outcome) {
    so_far.push_back(outcome);
    if (options.verbose) out << run_label(plan, outcome.number) << ":\n" << outcome.report;
    // The progress line is finished before the failure is written to err, so the message starts on
    // a line of its own.
    if (!outcome.complete) {
      progress.finish();
      err << run_label(plan, outcome.number) << " failed: " << outcome.failure << '\n';
    }
  };
  callbacks.progress = [&](std::int64_t done, std::int64_t failed) {
    progress.update(done, failed);
  };
  callbacks.worker_died = [&](std::int64_t number, const std::string& death) {
    progress.finish();
    err << "zebsim: " << run_label(plan, number) << ": " << death << "; the run is retried\n";
  };
  std::vector<RunOutcome> outcomes;
  try {
    outcomes = carry_out_plan(*workers, plan.size(), settings.stop, callbacks);
  } catch (const netlist::Interrupted&) {
    // The runs that completed, up to the first that did not, stay in runs.incomplete.csv.
    workers.reset();
    // so_far holds only what in_order has reported, which is a gap-free prefix of run numbers, so
    // a run that ended after an unfinished one is not in this file.
    progress.finish();
    output::write_atomically(files.directory / "runs.incomplete.csv", [&](std::ostream& csv) {
      write_runs_csv(csv, plan, measure_names(netlist.measures, so_far), so_far);
    });
    err << "zebsim: interrupted after " << so_far.size() << " of " << plan.size()
        << " runs; they are in " << (files.directory / "runs.incomplete.csv").string() << '\n';
    // The exception is rethrown so that the caller still ends on the interruption.
    throw;
  }
  workers.reset();
  progress.finish();

  // The names are the netlist's .meas lines followed by any others found in the outcomes, and
  // runs.csv and summary.csv share this column order.
  const std::vector<std::string> measures = measure_names(netlist.measures, outcomes);
  const PlanSummary summary = summarise(measures, netlist.limits, outcomes);
  output::write_atomically(files.directory / "runs.csv", [&](std::ostream& csv) {
    write_runs_csv(csv, plan, measures, outcomes);
  });
  output::write_atomically(files.directory / "summary.csv",
                           [&](std::ostream& csv) { write_summary_csv(csv, summary); });
  print_summary(out, summary);
  std::string pictures;
  if (files.plot) {
    for (const auto& file : plot_plan(files.directory, plan, summary, outcomes)) {
      pictures += " " + file.filename().string();
    }
  }
  out << "results in " << files.directory.string() << "/: runs.csv summary.csv" << pictures
      << ", and each run's files under its name\n";
  // The exit status is 3 when any run ended incomplete, even though every file was written; a
  // complete run with a failed measurement does not count.
  return summary.failed_runs > 0 ? 3 : 0;
}

}  // namespace host::cli
