/*
 * Carries out a run plan. For each run, every analysis of the netlist runs on a design built
 * afresh, and its points stream to a sink opened by name. That sink is then ended with a summary
 * of time, completeness, event count and measurements. Runner keeps what lasts across runs (the
 * settings, a copy of the sink factory and the plug-in loader) and rebinds the netlist and engine
 * options at each carry_out. A failed analysis ends its sink marked incomplete and then throws
 * AnalysisFailed, which leaves the later analyses unrun. A stop request is seen at progress
 * reports and rethrown as Interrupted. run_netlist walks runs 1 to the plan's size through a
 * PlanRunner.
 */
#include "host/netlist/runner.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>

#include "host/loader.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/design_builder.h"
#include "host/netlist/measurements.h"
#include "host/simulation.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

class Runner {
 public:
  // The netlist given here only chooses the plug-in directory and serves until carry_out rebinds
  // netlist_. The loader is built once, so the same loader serves every run of this runner.
  Runner(const Netlist& netlist, const RunSettings& settings, const ResultSinks& sinks)
      : netlist_(&netlist),
        settings_(settings),
        sinks_(sinks),
        loader_(netlist.plugins ? *netlist.plugins : settings.plugin_dir) {}

  void carry_out(const Netlist& netlist, const RunPlan& plan, const Run& run) {
    // Rebound at each run because the netlist may be one read again with the run's parameter
    // values; options_ follows it for the same reason.
    netlist_ = &netlist;
    options_ = {netlist.tolerances, netlist.trtol, netlist.method, netlist.solver};
    for (std::size_t a = 0; a < netlist.analyses.size(); ++a) {
      // A result name is the analysis stem plus the run's suffix, e.g. "tran2.corner1". An
      // exception from one analysis leaves the later ones unrun.
      run_one(netlist.analyses[a], plan.result_name(run, a), run);
    }
  }

 private:
  void check_stop() const {
    if (settings_.stop != nullptr && settings_.stop->load()) throw Interrupted();
  }

  // The process data the run's declared units read.
  Settings run_settings(const Run& run) const {
    Settings settings;
    settings.corner = run.corner;
    settings.temperature = run.temperature;
    // The tick in whole femtoseconds: a tick of 1e-12 s gives 1000.
    settings.tick_fs = static_cast<std::int64_t>(std::round(netlist_->tick * 1e15));
    settings.spread = run.spread;
    // The spread's generator is seeded per run, so a draw can be repeated from its seed alone.
    settings.spread_random.seed(run.seed);
    return settings;
  }

  // The run's trace as the settings ask, set up before anything is elaborated.
  void prepare_trace(Simulation& simulation) const {
    Trace& trace = simulation.state().trace;
    trace.enable(!settings_.trace.empty());
    if (!settings_.trace.empty()) {
      // Each service call is tested against the traced instances when it is made, and its line is
      // written only when trace_out is set.
      trace.select([this, &simulation] { return traced(simulation); },
                   [this](const std::string& call) {
                     if (settings_.trace_out != nullptr)
                       *settings_.trace_out << "trace: " << call << '\n';
                   });
    }
  }

  // Whether the call being made comes from a traced instance: the one whose process runs, or
  // the current object of elaboration and analog evaluation.
  bool traced(const Simulation& simulation) const {
    // A running event process decides first; the elaboration or evaluation object is consulted
    // only when none runs.
    if (const std::string* running = simulation.events().running_instance()) {
      return settings_.trace.count(*running) != 0;
    }
    const DesignState& state = simulation.state();
    const instance_record* current = state.current();
    return current != nullptr && settings_.trace.count(state.names.of(current)) != 0;
  }

  // The waveforms of every signal, where the logic runs and the sink takes them; .dc does not
  // run the logic.
  static WaveformSink* observe_waveforms(const Analysis& analysis, BuiltDesign& design,
                                         ResultSink& sink) {
    // Null means no waveforms are taken. The sink may also return null, and then nothing is
    // observed.
    if (!design.logic_runs() || analysis.kind == Analysis::Kind::dc) return nullptr;
    event::EventKernel& events = design.logic().events();
    std::vector<std::string> names;
    for (std::int32_t s = 0; s < events.signal_count(); ++s) names.push_back(events.signal(s).name);
    WaveformSink* waveforms = sink.waveforms(names, design.logic().tick_length());
    if (waveforms != nullptr) events.observe(waveforms);
    return waveforms;
  }

  // Builds the design afresh and runs the analysis on it, its points streamed to a sink of
  // their own, which ends complete or not.
  void run_one(const Analysis& analysis, const std::string& name, const Run& run) {
    auto built = std::make_unique<BuiltDesign>(
        *netlist_, run, loader_, run_settings(run),
        [this](Simulation& simulation) { prepare_trace(simulation); }, settings_.stop);
    BuiltDesign& design = *built;
    try {
      check_stop();
      // The equations before the sink: a run stopped while they are built has no results.
      if (design.analog()) design.circuit().system();
    } catch (const Interrupted&) {
      abandon(built);
      throw;
    }
    // Lets the event kernel itself see the stop flag while it runs.
    if (design.logic_runs()) design.logic().events().set_stop_flag(settings_.stop);
    const std::unique_ptr<ResultSink> sink = sinks_(name);
    ResultSummary summary;
    // This callback is where the stop flag is checked during an analysis, so Interrupted surfaces
    // from inside run_analysis. Only a transient passes its stop time along; other kinds pass 0.
    const Progress progress = [&](double fraction) {
      check_stop();
      if (settings_.progress) {
        settings_.progress(name, fraction,
                           analysis.kind == Analysis::Kind::tran ? analysis.stop : 0.0);
      }
    };
    const SolverLog log = [&](const std::string& line) {
      if (settings_.log) settings_.log(name + ": " + line);
    };
    const SolverLog warn = [&](const std::string& line) {
      if (settings_.warn) settings_.warn(line);
    };
    // Only an analog design gets measurements; otherwise the summary's measured list is left as it
    // is.
    std::optional<Measurements> measurements;
    if (design.analog()) {
      measurements.emplace(*netlist_, analysis.kind, design.circuit().system());
    }
    const auto started = Clock::now();
    bool interrupted = false;
    std::string failure;
    try {
      WaveformSink* waveforms = observe_waveforms(analysis, design, *sink);
      try {
        run_analysis(analysis, {design, netlist_->saves, options_, progress, log, warn,
                                netlist_->nodesets, netlist_->initial_conditions, *sink, summary,
                                name, measurements ? &*measurements : nullptr});
      } catch (const Interrupted&) {
        interrupted = true;
        failure = "interrupted";
      } catch (const std::exception& error) {
        failure = error.what();
      }
      // The waveforms are closed even after a failure, at the kernel's current time, so a partial
      // waveform ends where the run stopped.
      if (waveforms != nullptr) {
        design.logic().events().close_step();
        waveforms->finish(design.logic().now());
      }
    } catch (const std::exception& error) {
      if (failure.empty()) failure = error.what();
    }
    summary.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    summary.complete = failure.empty();
    summary.failure = failure;
    if (design.logic_runs()) summary.events = design.logic().events().event_count();
    if (measurements) summary.measured = measurements->results();
    // Every path that reaches here ends the sink, complete or not, before any exception is thrown.
    sink->end(summary);
    if (interrupted) {
      abandon(built);
      throw Interrupted();
    }
    // The message is the result name and the failure, e.g. "tran: " followed by the error text,
    // thrown only after the sink has its summary.
    if (!failure.empty()) throw AnalysisFailed(name + ": " + failure);
  }

  const Netlist* netlist_;
  const RunSettings& settings_;
  const ResultSinks sinks_;  // a copy: a PlanRunner outlives the function it was given
  Loader loader_;
  EngineOptions options_;
};

PlanRunner::PlanRunner(const Netlist& netlist, const RunSettings& settings,
                       const ResultSinks& sinks)
    : runner_(std::make_unique<Runner>(netlist, settings, sinks)) {}

// Defined where Runner is a complete type, so the unique_ptr can destroy it.
PlanRunner::~PlanRunner() = default;

void PlanRunner::carry_out(const Netlist& netlist, const RunPlan& plan, const Run& run) {
  runner_->carry_out(netlist, plan, run);
}

void run_netlist(const Netlist& netlist, const RunPlan& plan, const RunSettings& settings,
                 const ResultSinks& sinks) {
  PlanRunner runner(netlist, settings, sinks);
  // Runs are numbered from 1, and a throw from any run ends the loop.
  for (std::int64_t number = 1; number <= plan.size(); ++number) {
    runner.carry_out(netlist, plan, plan.run(number));
  }
}

void run_netlist(const Netlist& netlist, const RunSettings& settings, const ResultSinks& sinks) {
  run_netlist(netlist, plan_runs(netlist), settings, sinks);
}

}  // namespace host::netlist
