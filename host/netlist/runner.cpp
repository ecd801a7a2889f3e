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
  Runner(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink)
      : netlist_(&netlist),
        settings_(settings),
        sink_(sink),
        loader_(netlist.plugins ? *netlist.plugins : settings.plugin_dir) {}

  void carry_out(const Netlist& netlist, const RunPlan& plan, const Run& run) {
    netlist_ = &netlist;
    options_ = {netlist.tolerances, netlist.trtol, netlist.method, netlist.solver};
    for (std::size_t a = 0; a < netlist.analyses.size(); ++a) {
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
    settings.tick_fs = static_cast<std::int64_t>(std::round(netlist_->tick * 1e15));
    settings.spread = run.spread;
    settings.spread_random.seed(run.seed);
    return settings;
  }

  // The run's trace as the settings ask, set up before anything is elaborated.
  void prepare_trace(Simulation& simulation) const {
    Trace& trace = simulation.state().trace;
    trace.enable(!settings_.trace.empty());
    if (!settings_.trace.empty()) {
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
    if (const std::string* running = simulation.events().running_instance()) {
      return settings_.trace.count(*running) != 0;
    }
    const DesignState& state = simulation.state();
    const instance_record* current = state.current();
    return current != nullptr && settings_.trace.count(state.names.of(current)) != 0;
  }

  // Builds the design afresh, runs the analysis on it and hands its table to the sink.
  void run_one(const Analysis& analysis, const std::string& name, const Run& run) {
    BuiltDesign design(*netlist_, run, loader_, run_settings(run),
                       [this](Simulation& simulation) { prepare_trace(simulation); });
    ResultTable table;
    table.name = name;
    const Progress progress = [&](double fraction) {
      check_stop();
      if (settings_.progress) {
        settings_.progress(name, fraction,
                           analysis.kind == Analysis::Kind::tran ? analysis.stop : 0.0);
      }
    };
    std::optional<Measurements> measurements;
    if (design.analog()) {
      measurements.emplace(*netlist_, analysis.kind, design.circuit().system());
    }
    const auto started = Clock::now();
    std::string failure;
    try {
      const SolverLog log = [&](const std::string& line) {
        if (settings_.log) settings_.log(name + ": " + line);
      };
      run_analysis(analysis,
                   {design, netlist_->saves, options_, progress, log, netlist_->nodesets,
                    netlist_->initial_conditions, measurements ? &*measurements : nullptr},
                   table);
    } catch (const Interrupted&) {
      throw;
    } catch (const std::exception& error) {
      failure = error.what();
    }
    table.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (measurements) table.measured = measurements->results();
    if (!failure.empty()) {
      table.complete = false;
      table.failure = failure;
    }
    if (design.logic_runs()) {
      if (const event::WaveformRecorder* recorded = design.simulation().events().waveforms()) {
        std::int64_t events = 0;
        for (std::size_t s = 0; s < recorded->signal_count(); ++s) {
          events +=
              static_cast<std::int64_t>(recorded->changes(static_cast<std::int32_t>(s)).size());
        }
        table.events = events;
        event::LogicSimulation& logic = design.logic();
        table.write_vcd = [&logic](std::ostream& out) { logic.write_vcd(out); };
      }
    }
    sink_(table);
    if (!failure.empty()) throw AnalysisFailed(name + ": " + failure);
  }

  const Netlist* netlist_;
  const RunSettings& settings_;
  const ResultSink sink_;  // a copy: a PlanRunner outlives the function it was given
  Loader loader_;
  EngineOptions options_;
};

PlanRunner::PlanRunner(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink)
    : runner_(std::make_unique<Runner>(netlist, settings, sink)) {}

PlanRunner::~PlanRunner() = default;

void PlanRunner::carry_out(const Netlist& netlist, const RunPlan& plan, const Run& run) {
  runner_->carry_out(netlist, plan, run);
}

void run_netlist(const Netlist& netlist, const RunPlan& plan, const RunSettings& settings,
                 const ResultSink& sink) {
  PlanRunner runner(netlist, settings, sink);
  for (std::int64_t number = 1; number <= plan.size(); ++number) {
    runner.carry_out(netlist, plan, plan.run(number));
  }
}

void run_netlist(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink) {
  run_netlist(netlist, plan_runs(netlist), settings, sink);
}

}  // namespace host::netlist
