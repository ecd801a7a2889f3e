#include "host/netlist/runner.h"

#include <chrono>
#include <cmath>
#include <ostream>

#include "host/kernel.h"
#include "host/loader.h"
#include "host/netlist/analysis_front.h"
#include "host/netlist/design_builder.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

using Clock = std::chrono::steady_clock;

class Runner {
 public:
  Runner(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink)
      : netlist_(netlist),
        settings_(settings),
        sink_(sink),
        loader_(netlist.plugins ? *netlist.plugins : settings.plugin_dir),
        options_{netlist.tolerances, netlist.trtol, netlist.method, netlist.solver} {}

  void carry_out(const RunPlan& plan) {
    for (const Run& run : plan.runs) {
      for (std::size_t a = 0; a < netlist_.analyses.size(); ++a) {
        run_one(netlist_.analyses[a], plan.result_name(run, a), run);
      }
    }
  }

 private:
  void check_stop() const {
    if (settings_.stop != nullptr && settings_.stop->load()) throw Interrupted();
  }

  // The kernel as the run's declared units read it, and its trace as the settings ask.
  void prepare_kernel(const Run& run) {
    Kernel& k = kernel();
    k.reset();
    k.settings.corner = run.corner;
    k.settings.temperature = run.temperature;
    k.settings.tick_fs = static_cast<std::int64_t>(std::round(netlist_.tick * 1e15));
    k.settings.spread = run.spread;
    k.settings.spread_random.seed(run.seed);
    k.trace.clear();
    k.trace.enable(!settings_.trace.empty());
    if (!settings_.trace.empty()) {
      k.trace.select([this] { return traced(); },
                     [this](const std::string& call) {
                       if (settings_.trace_out != nullptr)
                         *settings_.trace_out << "trace: " << call << '\n';
                     });
    } else {
      k.trace.select(nullptr, nullptr);
    }
  }

  // Whether the call being made comes from a traced instance: the one whose process runs, or
  // the current object of elaboration and analog evaluation.
  bool traced() const {
    const Kernel& k = kernel();
    if (const std::string* running = k.events.running_instance()) {
      return settings_.trace.count(*running) != 0;
    }
    if (k.current_object < 0 || static_cast<std::size_t>(k.current_object) >= k.objects.size()) {
      return false;
    }
    return settings_.trace.count(
               k.names.of(k.objects[static_cast<std::size_t>(k.current_object)])) != 0;
  }

  // Builds the design afresh, runs the analysis on it and hands its table to the sink.
  void run_one(const Analysis& analysis, const std::string& name, const Run& run) {
    prepare_kernel(run);
    BuiltDesign design(netlist_, run, loader_);
    ResultTable table;
    table.name = name;
    const Progress progress = [&](double fraction) {
      check_stop();
      if (settings_.progress) settings_.progress(name, fraction);
    };
    const auto started = Clock::now();
    std::string failure;
    try {
      const SolverLog log = [&](const std::string& line) {
        if (settings_.log) settings_.log(name + ": " + line);
      };
      run_analysis(analysis, {design, netlist_.saves, options_, progress, log}, table);
    } catch (const Interrupted&) {
      throw;
    } catch (const std::exception& error) {
      failure = error.what();
    }
    table.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!failure.empty()) {
      table.complete = false;
      table.failure = failure;
    }
    if (design.logic_runs()) {
      if (const event::WaveformRecorder* recorded = kernel().events.waveforms()) {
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

  const Netlist& netlist_;
  const RunSettings& settings_;
  const ResultSink& sink_;
  Loader loader_;
  const EngineOptions options_;
};

}  // namespace

void run_netlist(const Netlist& netlist, const RunPlan& plan, const RunSettings& settings,
                 const ResultSink& sink) {
  Runner(netlist, settings, sink).carry_out(plan);
}

void run_netlist(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink) {
  run_netlist(netlist, plan_runs(netlist), settings, sink);
}

}  // namespace host::netlist
