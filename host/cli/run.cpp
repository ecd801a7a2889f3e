/*
 * Carries out `zebsim run`. It reads the netlist, checks the options and clears old results, then
 * either hands the work to run_plan or runs the analyses once. A single run writes files and
 * prints each analysis through ReportedResults. SIGINT and SIGTERM set a shared flag that goes to
 * the parser and the runner. A netlist::Interrupted they throw becomes exit status 128 + signal,
 * after temporary files are removed. Other errors give status 1. The progress bar is cleared
 * before anything else goes to err or out, so that text does not run into it.
 */
#include "host/cli/run.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "host/cli/analysis_report.h"
#include "host/cli/plan_command.h"
#include "host/cli/progress.h"
#include "host/netlist/netlist.h"
#include "host/netlist/runner.h"
#include "host/netlist/suggestion.h"
#include "host/output/atomic_file.h"
#include "host/output/result_files.h"
#include "host/output/stale_results.h"
#include "host/trace.h"

namespace host::cli {

namespace {

// Both are written by the signal handler: an atomic bool and a sig_atomic_t are the types a
// handler may set.
std::atomic<bool> stop_requested{false};
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) {
  stop_signal = signal;
  stop_requested = true;
  std::signal(signal, SIG_DFL);  // a second one ends the process at once
}

// The exit status of a run a signal stopped, as a shell reports a process it killed.
int interrupted_status() {
  // With no recorded signal the status falls back to SIGINT's number; a SIGTERM (15 on POSIX)
  // gives 143.
  return 128 + (stop_signal != 0 ? static_cast<int>(stop_signal) : SIGINT);
}

// Catches SIGINT and SIGTERM while it lives.
class StopSignals {
 public:
  StopSignals() {
    // Reset before the handlers are installed, so a flag left by an earlier command in the same
    // process cannot stop this one at once.
    stop_requested = false;
    stop_signal = 0;
    previous_int_ = std::signal(SIGINT, on_stop_signal);
    previous_term_ = std::signal(SIGTERM, on_stop_signal);
  }
  ~StopSignals() {
    // The handlers found on entry come back, so signals are caught only while the object lives.
    std::signal(SIGINT, previous_int_);
    std::signal(SIGTERM, previous_term_);
  }

 private:
  void (*previous_int_)(int);
  void (*previous_term_)(int);
};

std::set<output::Format> parse_formats(const std::string& text) {
  std::set<output::Format> formats;
  std::stringstream in(text);
  std::string name;
  // Empty text gives an empty set, but an empty item such as the middle of "csv,,vcd" is rejected
  // as an unknown format.
  while (std::getline(in, name, ',')) {
    if (name == "csv") {
      formats.insert(output::Format::csv);
    } else if (name == "raw") {
      formats.insert(output::Format::raw);
    } else if (name == "vcd") {
      formats.insert(output::Format::vcd);
    } else {
      throw std::invalid_argument("unknown output format '" + name + "' (csv, raw, vcd)");
    }
  }
  return formats;
}

// The netlist's instance that --trace names, in any case.
std::string traced_instance(const netlist::Netlist& netlist, const std::string& name) {
  std::vector<std::string> names;
  for (const netlist::UnitLine& unit : netlist.units) {
    // Case is ignored in the match, but the netlist's own spelling is returned, so settings.trace
    // holds that spelling; the names are gathered only for the suggestion in the error.
    if (netlist::lower(unit.name) == netlist::lower(name)) return unit.name;
    names.push_back(unit.name);
  }
  throw std::runtime_error("zebsim: --trace " + name + ": no instance of that name in " +
                           netlist.file.string() + netlist::did_you_mean(name, names));
}

// Ignores SIGXFSZ while it lives: a file size limit then fails the write, which the result
// files report, instead of killing the process.
class FileSizeLimit {
 public:
  FileSizeLimit() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {}
  ~FileSizeLimit() { std::signal(SIGXFSZ, previous_); }

 private:
  void (*previous_)(int);
};

}  // namespace

std::filesystem::path default_output_dir(const std::filesystem::path& netlist) {
  return std::filesystem::path("zebsim-out") / netlist.stem();
}

int run_command(const RunOptions& options, std::ostream& out, std::ostream& err) {
  // Both guards are built first and destroyed last, so signals are caught and SIGXFSZ ignored for
  // the whole command, run_plan included.
  const StopSignals signals;
  const FileSizeLimit file_size_limit;
  std::set<output::Format> formats;
  netlist::Netlist netlist;
  std::optional<netlist::RunPlan> plan;
  std::set<std::string> traced;
  try {
    formats = parse_formats(options.formats);
    // The parser gets the stop flag, so a long parse can end in Interrupted, which is caught just
    // below.
    netlist = netlist::parse_netlist(options.netlist, {}, &stop_requested);
    plan.emplace(netlist);
    for (const std::string& name : options.trace) traced.insert(traced_instance(netlist, name));
  } catch (const netlist::Interrupted&) {
    err << "zebsim: interrupted\n";
    return interrupted_status();
  } catch (const std::exception& error) {
    err << error.what() << '\n';
    return 1;
  }
  for (const std::string& warning : netlist.warnings) err << "warning: " << warning << '\n';
  // Sources or analog units make a netlist analog; without them a raw-only run without --plot has
  // nothing to write, hence the warning.
  const bool analog = !netlist.sources.empty() || netlist.has_analog_units();
  if (!analog && !options.plot && formats == std::set<output::Format>{output::Format::raw}) {
    err << "warning: --format raw: " << options.netlist.string()
        << " has no analog values and a raw file holds nothing else: no results are written "
           "(--format vcd or csv writes the digital signals)\n";
  }
  const std::filesystem::path directory =
      options.output_dir ? *options.output_dir : default_output_dir(options.netlist);
  netlist::RunSettings settings;
  settings.plugin_dir = options.plugin_dir;
  settings.trace = traced;
  settings.trace_out = &out;
  if (options.verbose) settings.log = [&err](const std::string& line) { err << line << '\n'; };
  settings.stop = &stop_requested;
  const output::OutputOptions file_options{directory, formats, options.plot,
                                           options.netlist.string()};
  try {
    // A worker (--serve) writes no files; the coordinator clears the directory.
    if (!options.serve) output::remove_stale_results(directory);
  } catch (const std::exception& error) {
    err << error.what() << '\n';
    return 1;
  }
  // A worker, or a plan the RunPlan summarises, goes through run_plan with its own warning text;
  // the progress bar and per-analysis sinks below serve only the single run.
  if (options.serve || plan->summarised()) {
    settings.warn = [&err](const std::string& line) { err << "zebsim: warning: " << line << '\n'; };
    try {
      return run_plan(netlist, *plan, file_options, settings, options, out, err);
    } catch (const netlist::Interrupted&) {
      output::remove_temporary_files();
      netlist::abandon(netlist);
      return interrupted_status();
    }
  }
  // Drawn only when progress is wanted and stderr is a terminal; otherwise every update returns at
  // once.
  ProgressBar bar(options.progress && ::isatty(STDERR_FILENO) != 0);
  std::optional<output::ResultFiles> files;
  // An index into files->written(): files before it belong to analyses whose sink was followed by
  // another, so so_far lists only the analysis that was in progress.
  std::size_t finished = 0;  // files of the analyses that ended complete
  // The files of the analysis that stopped early.
  const auto so_far = [&] {
    std::string names;
    for (std::size_t f = finished; files && f < files->written().size(); ++f) {
      names += " " + files->written()[f].string();
    }
    return names;
  };
  try {
    files.emplace(file_options);
    // Warnings and reports first clear the bar, so their text starts at the line's beginning
    // instead of after the bar.
    settings.warn = [&](const std::string& line) {
      bar.finish();
      err << "zebsim: warning: " << line << '\n';
    };
    settings.progress = [&bar](const std::string& analysis, double fraction, double stop_time) {
      bar.update(analysis, fraction, stop_time);
    };
    out << "netlist " << options.netlist.string() << '\n';
    const auto report = [&](const ReportedResults& results, const netlist::ResultSummary& summary) {
      bar.finish();
      results.print_operating_point(out, summary);
      results.print_analysis(out, summary);
      print_measurements(out, summary.measured);
    };
    const auto sinks = [&](const std::string& name) -> std::unique_ptr<netlist::ResultSink> {
      // Opening a sink for the next analysis marks every file written so far as complete.
      finished = files->written().size();
      return std::make_unique<ReportedResults>(name, files->open(name), report);
    };
    try {
      netlist::run_netlist(netlist, *plan, settings, sinks);
    } catch (const netlist::AnalysisFailed& error) {
      bar.finish();
      err << options.netlist.string() << ": analysis " << error.what() << '\n';
      if (const std::string names = so_far(); !names.empty()) {
        err << "results so far, incomplete:" << names << '\n';
      }
      return 1;
    }
    bar.finish();
    out << "results in " << directory.string() << "/:";
    // Only file names are listed, after the directory printed once.
    for (const auto& file : files->written()) out << ' ' << file.filename().string();
    out << '\n';
  } catch (const netlist::Interrupted&) {
    bar.finish();
    output::remove_temporary_files();
    err << "zebsim: interrupted";
    if (const std::string names = so_far(); !names.empty()) err << "; results so far:" << names;
    err << '\n';
    netlist::abandon(netlist);  // the process ends at once: see abandon()
    return interrupted_status();
  } catch (const std::exception& error) {
    // Any other exception also clears the bar and removes temporary files before its message,
    // giving status 1.
    bar.finish();
    output::remove_temporary_files();
    err << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace host::cli
