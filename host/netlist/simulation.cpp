/*
 * Builds one design per analysis from a netlist and collects the analysis's points into a
 * ResultTable, which goes to a sink whole once the analysis ends. Build assembles one simulation
 * context: it decides whether the event kernel takes part, then adds sources, analog units, the
 * units' above signals, digital cells and stimuli in that order. It turns each failure into a
 * NetlistError at the line that caused it. Runner loops over corners, then Monte Carlo draws, then
 * analyses, filling each table through observers the analog engine calls at each point and
 * sampling digital signals from the recorded waveforms. A failed analysis still hands over its
 * partial table and then throws AnalysisFailed; an interrupt hands over nothing.
 */
#include "host/netlist/simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "host/analog/analysis_error.h"
#include "host/analog/operating_point.h"
#include "host/analog/system.h"
#include "host/analog/transient.h"
#include "host/design.h"
#include "host/event/logic_simulation.h"
#include "host/generics.h"
#include "host/loader.h"
#include "host/mixed/mixed_transient.h"
#include "host/simulation.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

using Clock = std::chrono::steady_clock;

// An analysis's unknowns to save: the column and where it lies among the unknowns
// (-1: the reference node, always 0).
struct Probe {
  Column column;
  std::int32_t unknown;
};

// One design built from the netlist, in a simulation context of its own.
class Build {
 public:
  // `prepare` sets up the run's trace before anything is elaborated.
  Build(const Netlist& netlist, Loader& loader, const Settings& settings,
        const std::function<void(Simulation&)>& prepare)
      : netlist_(netlist),
        simulation_(loader, settings),
        circuit_(simulation_.design()),
        logic_(simulation_) {
    // Called before the first source or unit is added, so elaboration calls can already be traced.
    prepare(simulation_);
    // The tick in femtoseconds: a 1e-12 s tick gives 1000.
    const double fs = std::round(netlist.tick * 1e15);
    // Decided before anything is added, since it chooses whether the logic is configured and
    // whether above signals are declared.
    mixed_ = analog() && (digital() || has_above_signals());
    // The kernel is configured only when it takes part. Waveforms are recorded so that the event
    // count, the VCD writer and sample_logic can read them later.
    if (digital() || mixed_) {
      logic_.set_tick_length(static_cast<std::int64_t>(fs));
      logic_.set_temperature(netlist.temperature);
      logic_.record_waveforms();
    }
    for (const SourceLine& source : netlist.sources) add_source(source);
    // The analog units first: their above signals exist before the cells that read them.
    for (const UnitLine& unit : netlist.units) {
      if (unit.entry->kind != UnitKind::digital) add_unit(unit);
    }
    // Placed after all analog units are elaborated and before any cell. A cell port naming an
    // above signal then finds it already in signals_ through signal(), instead of getting a new
    // signal.
    if (mixed_) declare_above_signals();
    for (const UnitLine& unit : netlist.units) {
      if (unit.entry->kind == UnitKind::digital) add_cell(unit);
    }
    for (const StimulusLine& stimulus : netlist.stimuli) add_stimulus(stimulus);
  }

  analog::Circuit& circuit() { return circuit_; }
  event::LogicSimulation& logic() { return logic_; }
  Design& design() { return simulation_.design(); }
  Simulation& simulation() { return simulation_; }
  bool analog() const { return !netlist_.sources.empty() || netlist_.has_analog_units(); }
  bool digital() const { return netlist_.has_logic_cells(); }
  // Analog and digital together, or units with above signals: the mixed-signal analyses.
  bool mixed() const { return mixed_; }
  // Whether the event kernel takes part.
  bool logic_runs() const { return digital() || mixed_; }
  // Seconds in whole ticks; throws std::invalid_argument beyond the kernel's time range.
  std::int64_t ticks(double seconds) const {
    // Rounded to the nearest tick: 2.5e-9 s at a 1e-12 s tick is 2500.
    const double ticks = std::round(seconds / netlist_.tick);
    // The negated test also rejects NaN, and 9e18 lies below the int64 limit, so the cast that
    // follows is defined.
    if (!(std::abs(ticks) < 9.0e18)) {
      throw std::invalid_argument("time " + format_double(seconds) +
                                  " s is beyond the event kernel's range");
    }
    return static_cast<std::int64_t>(ticks);
  }
  const std::map<std::string, event::SignalId>& signals() const { return signals_; }

 private:
  bool has_above_signals() const {
    return std::any_of(netlist_.units.begin(), netlist_.units.end(),
                       [](const UnitLine& unit) { return !unit.entry->watched.empty(); });
  }

  // The above signals of every unit that has them, as signals of the logic simulation.
  void declare_above_signals() {
    try {
      mixed::declare_above_signals(circuit_, logic_);
    } catch (const std::exception& error) {
      // The declaration covers all units at once, so its failure is placed at the first unit's
      // line.
      throw NetlistError(netlist_.units.front().where, error.what());
    }
    for (const UnitLine& unit : netlist_.units) {
      for (std::size_t k = 0; k < unit.entry->watched.size(); ++k) {
        // Named "<unit>.above<k>" with k counted from 0 over the unit's watched entries: a unit X1
        // with two gives X1.above0 and X1.above1.
        const std::string name = unit.name + ".above" + std::to_string(k);
        signals_.emplace(name, logic_.signal(name));
      }
    }
  }

  // The message of a failure with the instance named once.
  static std::string naming(const std::string& name, const std::string& what) {
    // With name "R1", the message "R1: no such node" stays as it is, while "no such node" becomes
    // "R1: no such node".
    return what.find(name) != std::string::npos ? what : name + ": " + what;
  }

  void add_source(const SourceLine& source) {
    try {
      if (source.kind == analog::SourceKind::voltage) {
        circuit_.voltage_source(source.name, source.plus, source.minus, source.waveform);
      } else {
        circuit_.current_source(source.name, source.plus, source.minus, source.waveform);
      }
    } catch (const std::exception& error) {
      throw NetlistError(source.where, naming(source.name, error.what()));
    }
  }

  void add_unit(const UnitLine& unit) {
    std::vector<analog::GenericValue> generics;
    // Each generic is converted by its declared type. A real or integer takes the first value (an
    // integer by a truncating cast), and a corner table takes all values.
    for (const GenericSetting& setting : unit.generics) {
      const std::string name(setting.generic->name);
      switch (setting.generic->type) {
        case GenericType::real:
          generics.emplace_back(name, setting.values[0]);
          break;
        case GenericType::integer:
          generics.emplace_back(name, static_cast<std::int64_t>(setting.values[0]));
          break;
        case GenericType::corner_table:
          generics.emplace_back(name, setting.values);
          break;
      }
    }
    try {
      circuit_.unit(unit.name, unit.entry->name, unit.nodes, generics);
      // Elaborated at once, so a failure is reported at this unit's line rather than at a later
      // one.
      circuit_.elaborate();
    } catch (const LoadError& error) {
      throw NetlistError(unit.where, unit.name + ": " + error.what());
    } catch (const std::exception& error) {
      throw NetlistError(unit.where, naming(unit.name, error.what()));
    }
  }

  // Nodes of the same name across cells share one signal, which is created on first use.
  event::SignalId signal(const std::string& name) {
    const auto found = signals_.find(name);
    if (found != signals_.end()) return found->second;
    const event::SignalId id = logic_.add_signal(name);
    signals_.emplace(name, id);
    return id;
  }

  void add_cell(const UnitLine& unit) {
    try {
      std::vector<event::SignalId> ports;
      for (const std::string& node : unit.nodes) ports.push_back(signal(node));
      Instance& instance = logic_.add_cell(unit.name, unit.entry->name, ports);
      for (const GenericSetting& setting : unit.generics) {
        if (setting.generic->type == GenericType::corner_table) {
          // A corner table passes its first three values; any other generic passes its first value
          // alone.
          set_generic_table(instance, setting.generic->name,
                            {setting.values[0], setting.values[1], setting.values[2]});
        } else {
          set_generic(instance, setting.generic->name, setting.values[0]);
        }
      }
    } catch (const LoadError& error) {
      throw NetlistError(unit.where, unit.name + ": " + error.what());
    } catch (const std::exception& error) {
      throw NetlistError(unit.where, naming(unit.name, error.what()));
    }
  }

  void add_stimulus(const StimulusLine& stimulus) {
    try {
      // A stimulus on a name that no cell port or above signal declared throws std::out_of_range
      // here, reported at the stimulus line. Stimuli come last, so every signal that will exist
      // already does.
      const event::SignalId id = signals_.at(stimulus.signal);
      switch (stimulus.kind) {
        case StimulusLine::Kind::constant:
          logic_.drive_constant(id, stimulus.value);
          break;
        case StimulusLine::Kind::clock:
          logic_.drive_clock(
              id, {ticks(stimulus.period), ticks(stimulus.high_time), ticks(stimulus.delay)});
          break;
        case StimulusLine::Kind::timed: {
          std::vector<std::pair<std::int64_t, char>> values;
          for (const auto& [time, value] : stimulus.timed) values.emplace_back(ticks(time), value);
          logic_.drive_timed(id, values);
          break;
        }
      }
    } catch (const std::exception& error) {
      throw NetlistError(stimulus.where, ".stim " + stimulus.signal + ": " + error.what());
    }
  }

  const Netlist& netlist_;
  Simulation simulation_;
  analog::Circuit circuit_;
  event::LogicSimulation logic_;
  std::map<std::string, event::SignalId> signals_;
  bool mixed_ = false;
};

// Without .save lines, the probes are every node 1 to node_count and the branch current of each
// voltage source. With them, only the listed voltages and currents are probed, in .save order.
std::vector<Probe> analog_probes(const Netlist& netlist, analog::Circuit& circuit) {
  analog::System& system = circuit.system();
  std::vector<Probe> probes;
  const auto voltage = [&](const std::string& node) {
    // Node "0" is the reference; it maps to -1, which add_row writes as zero.
    probes.push_back({{"v(" + node + ")", "V"}, node == "0" ? -1 : system.node_unknown(node)});
  };
  const auto current = [&](const std::string& source) {
    probes.push_back({{"i(" + source + ")", "A"}, system.branch_unknown(source)});
  };
  if (netlist.saves.empty()) {
    for (std::int32_t n = 1; n <= circuit.node_count(); ++n) voltage(circuit.node_name(n));
    for (const analog::Source& source : circuit.sources()) {
      if (source.kind == analog::SourceKind::voltage) current(source.name);
    }
  }
  for (const SaveItem& item : netlist.saves) {
    if (item.kind == SaveItem::Kind::voltage) voltage(item.name);
    if (item.kind == SaveItem::Kind::current) current(item.name);
  }
  return probes;
}

// Without .save lines, every known signal is taken, in the map's name order; with them, only the
// digital saves.
std::vector<std::string> digital_probes(const Netlist& netlist, const Build& build) {
  std::vector<std::string> names;
  if (netlist.saves.empty()) {
    for (const auto& [name, id] : build.signals()) names.push_back(name);
  }
  for (const SaveItem& item : netlist.saves) {
    if (item.kind == SaveItem::Kind::digital) names.push_back(item.name);
  }
  return names;
}

// Removes the last row of the scale and of the real columns. The DC sweep uses it, and its tables
// are real only.
void drop_last_row(ResultTable& table) {
  table.scale_values.pop_back();
  for (auto& column : table.real) column.pop_back();
}

// Writes one value per probe, taken from the solution x at the probe's unknown; the reference gets
// Value{}, which is zero.
template <class Value>
void add_row(ResultTable& table, std::vector<std::vector<Value>>& columns,
             const std::vector<Probe>& probes, double scale, std::span<const Value> x) {
  table.scale_values.push_back(scale);
  for (std::size_t c = 0; c < probes.size(); ++c) {
    const std::int32_t u = probes[c].unknown;
    columns[c].push_back(u < 0 ? Value{} : x[static_cast<std::size_t>(u)]);
  }
}

class Runner {
 public:
  Runner(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink)
      : netlist_(netlist),
        settings_(settings),
        sink_(sink),
        loader_(netlist.plugins ? *netlist.plugins : settings.plugin_dir) {}

  // Corners are outermost, draws next and analyses innermost, and the count of each kind restarts
  // per draw. So the second .tran at corner 2, draw 3, with several corners and .mc present, is
  // "tran2.corner2.mc3". The suffix carries the corner's value, not its position.
  void run() {
    const std::int32_t runs = std::max(netlist_.mc_runs, 1);
    for (const std::int32_t corner : netlist_.corners) {
      for (std::int32_t run = 1; run <= runs; ++run) {
        std::map<Analysis::Kind, int> seen;
        for (const Analysis& analysis : netlist_.analyses) {
          std::string name = stem(analysis.kind, ++seen[analysis.kind]);
          if (netlist_.corners.size() > 1) name += ".corner" + std::to_string(corner);
          if (netlist_.mc_runs > 0) name += ".mc" + std::to_string(run);
          run_one(analysis, name, corner, run);
        }
      }
    }
  }

 private:
  static std::string stem(Analysis::Kind kind, int count) {
    static const std::map<Analysis::Kind, std::string> names{{Analysis::Kind::op, "op"},
                                                             {Analysis::Kind::dc, "dc"},
                                                             {Analysis::Kind::tran, "tran"},
                                                             {Analysis::Kind::ac, "ac"}};
    return names.at(kind) + (count > 1 ? std::to_string(count) : "");
  }

  void check_stop() const {
    if (settings_.stop != nullptr && settings_.stop->load()) throw Interrupted();
  }

  // The stop flag is checked at each report, so an interrupt surfaces from inside the engine's
  // observer.
  void progress(const std::string& name, double fraction) const {
    check_stop();
    if (settings_.progress) settings_.progress(name, fraction);
  }

  Settings run_settings(std::int32_t corner, std::int32_t run) const {
    Settings settings;
    settings.corner = corner;
    settings.temperature = netlist_.temperature;
    settings.tick_fs = static_cast<std::int64_t>(std::round(netlist_.tick * 1e15));
    settings.spread = netlist_.mc_runs > 0;
    // Draw 1 uses the netlist's seed itself and draw n uses seed + n - 1, the same at every
    // corner.
    settings.spread_random.seed(netlist_.mc_seed + static_cast<std::uint64_t>(run) - 1);
    return settings;
  }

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

  void run_one(const Analysis& analysis, const std::string& name, std::int32_t corner,
               std::int32_t run) {
    // The design stays alive until after the sink is called, which the write_vcd closure relies
    // on.
    std::optional<Build> build;
    build.emplace(netlist_, loader_, run_settings(corner, run),
                  [this](Simulation& simulation) { prepare_trace(simulation); });

    ResultTable table;
    table.name = name;
    const auto started = Clock::now();
    std::string failure;
    try {
      switch (analysis.kind) {
        case Analysis::Kind::op:
          operating_point(*build, table);
          break;
        case Analysis::Kind::dc:
          dc(*build, analysis, table);
          break;
        case Analysis::Kind::tran:
          tran(*build, analysis, table);
          break;
        case Analysis::Kind::ac:
          ac(*build, analysis, table);
          break;
      }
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
    if (build->logic_runs()) {
      if (const event::WaveformRecorder* recorded = build->simulation().events().waveforms()) {
        // The event count is the number of recorded changes summed over all signals.
        std::int64_t events = 0;
        for (std::size_t s = 0; s < recorded->signal_count(); ++s) {
          events +=
              static_cast<std::int64_t>(recorded->changes(static_cast<std::int32_t>(s)).size());
        }
        table.events = events;
        event::LogicSimulation& logic = build->logic();
        // Captures the logic by reference, so it may be called only while the table is being
        // handed over, before build is destroyed on return.
        table.write_vcd = [&logic](std::ostream& out) { logic.write_vcd(out); };
      }
    }
    // The sink receives the table, partial or not, before AnalysisFailed is thrown.
    sink_(table);
    if (!failure.empty()) {
      throw AnalysisFailed(name + ": " + failure);
    }
  }

  analog::DcOptions dc_options() const {
    // Only the Newton tolerances are set from the netlist; everything else keeps the engine's
    // defaults.
    analog::DcOptions options;
    options.newton.tolerances = netlist_.tolerances;
    return options;
  }

  void real_columns(ResultTable& table, const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) table.columns.push_back(probe.column);
    table.real.assign(probes.size(), {});
  }

  // Samples the saved digital signals at the table's scale (seconds).
  void digital_columns(Build& build, ResultTable& table) {
    for (const std::string& name : digital_probes(netlist_, build)) {
      const event::SignalId id = build.signals().at(name);
      table.digital.push_back({"d(" + name + ")", ""});
      std::string values;
      for (double t : table.scale_values) {
        // Reads at the earlier of the sample's tick and the kernel's time, so a sample past where
        // the kernel got reads the value at now.
        values += build.logic().value_at(id, std::min(build.ticks(t), build.logic().now()));
      }
      table.digital_values.push_back(std::move(values));
    }
  }

  // Runs the event kernel to `end` ticks in slices, so that an interrupt is seen.
  void run_logic(Build& build, std::int64_t end, const std::string& name) {
    event::LogicSimulation& logic = build.logic();
    // Runs to time 0 first, so events at time zero settle even when end is 0.
    logic.run_until(0);
    constexpr int slices = 200;
    for (int s = 1; s <= slices; ++s) {
      // Slices split end evenly, with the remainder added to the last one: end 1005 gives 5, 10,
      // ..., 1000, then 1005. With end below 200, only the last slice moves time, and the others
      // only report progress.
      const std::int64_t until = end / slices * s + (s == slices ? end % slices : 0);
      if (until > logic.now()) logic.run_until(until);
      progress(name, static_cast<double>(s) / slices);
    }
  }

  void operating_point(Build& build, ResultTable& table) {
    table.title = "Operating Point";
    if (build.analog()) {
      const std::vector<Probe> probes = analog_probes(netlist_, build.circuit());
      real_columns(table, probes);
      const analog::Solution solution =
          build.mixed() ? mixed::operating_point(build.circuit(), build.logic(), dc_options())
                        : analog::operating_point(build.circuit(), dc_options());
      add_row(table, table.real, probes, 0.0, solution.unknowns());
    } else {
      // Without analog parts the table still gets one point, at 0, to carry the digital columns.
      table.scale_values.push_back(0.0);
    }
    if (build.logic_runs()) {
      // Runs the kernel to time 0 only, settling its values for that point.
      run_logic(build, 0, table.name);
      digital_columns(build, table);
    }
  }

  void dc(Build& build, const Analysis& analysis, ResultTable& table) {
    table.title = "DC transfer characteristic";
    const analog::Source& source = build.circuit().source(analysis.source);
    table.scale = {analysis.source,
                   source.kind == analog::SourceKind::voltage ? std::string("V") : "A"};
    // With start 0, stop 1 and step 0.1, the quotient may fall just short of 10. The 1e-9 lifts it
    // before the floor, giving 11 points.
    const auto count = static_cast<std::size_t>(
                           std::floor((analysis.stop - analysis.start) / analysis.step + 1e-9)) +
                       1;
    std::vector<double> values;
    for (std::size_t k = 0; k < count; ++k) {
      // Each value is computed from start and k rather than by summing steps, so rounding does not
      // accumulate.
      values.push_back(analysis.start + static_cast<double>(k) * analysis.step);
    }
    const std::vector<Probe> probes = analog_probes(netlist_, build.circuit());
    real_columns(table, probes);
    build.circuit().system().observe(
        {[&](double value, std::span<const double> x) {
           // A mixed sweep solves a point again when an above
           // signal switched at its solution: the last one holds.
           if (table.points() > 0 && table.scale_values.back() == value) {
             drop_last_row(table);
           }
           add_row(table, table.real, probes, value, x);
           // The progress is the rows written over the planned count, so a re-solved point does
           // not advance it.
           progress(table.name, static_cast<double>(table.points()) / static_cast<double>(count));
         },
         nullptr});
    if (build.mixed()) {
      // The above signals settle at each point; the logic does not run in a DC sweep.
      mixed::dc_sweep(build.circuit(), build.logic(), analysis.source, values, dc_options());
    } else {
      analog::dc_sweep(build.circuit(), analysis.source, values, dc_options());
    }
  }

  void tran(Build& build, const Analysis& analysis, ResultTable& table) {
    table.title = "Transient Analysis";
    table.scale = {"time", "s"};
    if (build.analog()) {
      const std::vector<Probe> probes = analog_probes(netlist_, build.circuit());
      real_columns(table, probes);
      // Each point the engine reports becomes a row, and its time over the stop time is the
      // progress.
      build.circuit().system().observe({[&](double t, std::span<const double> x) {
                                          add_row(table, table.real, probes, t, x);
                                          progress(table.name, t / analysis.stop);
                                        },
                                        nullptr});
      analog::TransientOptions options;
      options.stop = analysis.stop;
      options.step = analysis.step;
      // SPICE's default largest step: the step given, at most a fiftieth of the run.
      options.max_step =
          analysis.max_step > 0 ? analysis.max_step : std::min(analysis.step, analysis.stop / 50);
      options.tolerances = netlist_.tolerances;
      options.trtol = netlist_.trtol;
      options.method = netlist_.method;
      options.dc = dc_options();
      try {
        if (build.mixed()) {
          mixed::transient(build.circuit(), build.logic(), options);
        } else {
          analog::transient(build.circuit(), options);
        }
      } catch (...) {
        if (build.logic_runs()) sample_logic(build, table);
        throw;
      }
      if (build.logic_runs()) {
        if (!build.mixed()) run_logic(build, build.ticks(analysis.stop), table.name);
        digital_columns(build, table);
      }
      return;
    }
    // A purely digital transient builds its table from the recorded changes rather than from an
    // analog scale.
    const std::int64_t end = build.ticks(analysis.stop);
    try {
      run_logic(build, end, table.name);
    } catch (...) {
      // Samples what was recorded before rethrowing, so the partial table is not empty.
      sample_logic(build, table);
      throw;
    }
    sample_logic(build, table);
  }

  // A digital run's table: a point at every time a saved signal changed, and at the end.
  void sample_logic(Build& build, ResultTable& table) {
    // Returns at once without a recorder or when digital columns are already present. A table with
    // analog columns is sampled at its own scale instead.
    const event::WaveformRecorder* recorded = build.simulation().events().waveforms();
    if (recorded == nullptr || !table.digital.empty()) return;
    if (!table.columns.empty()) return digital_columns(build, table);
    // Otherwise the scale is time 0, each change of a saved signal and the kernel's end, sorted
    // without duplicates: changes at 5 and 12 ticks with the end at 20 give 0, 5, 12, 20.
    std::vector<std::int64_t> times{0};
    for (const std::string& name : digital_probes(netlist_, build)) {
      for (const event::Change& change : recorded->changes(build.signals().at(name).index)) {
        times.push_back(change.time);
      }
    }
    times.push_back(build.logic().now());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Ticks are converted to seconds by the netlist's tick.
    for (std::int64_t t : times)
      table.scale_values.push_back(static_cast<double>(t) * netlist_.tick);
    for (const std::string& name : digital_probes(netlist_, build)) {
      const event::SignalId id = build.signals().at(name);
      table.digital.push_back({"d(" + name + ")", ""});
      std::string values;
      for (std::int64_t t : times) values += build.logic().value_at(id, t);
      table.digital_values.push_back(std::move(values));
    }
  }

  void ac(Build& build, const Analysis& analysis, ResultTable& table) {
    table.title = "AC Analysis";
    table.scale = {"frequency", "Hz"};
    analog::AcOptions options;
    options.sweep = analysis.sweep;
    options.points = analysis.points;
    options.start = analysis.start;
    options.stop = analysis.stop;
    options.dc = dc_options();
    // The frequency count serves only as the progress denominator.
    const std::size_t count = analog::ac_frequencies(options).size();
    const std::vector<Probe> probes = analog_probes(netlist_, build.circuit());
    for (const Probe& probe : probes) table.columns.push_back(probe.column);
    table.complex.assign(probes.size(), {});
    build.circuit().system().observe(
        {nullptr, [&](double f, std::span<const std::complex<double>> x) {
           add_row(table, table.complex, probes, f, x);
           progress(table.name, static_cast<double>(table.points()) / static_cast<double>(count));
         }});
    analog::ac_analysis(build.circuit(), options);
  }

  const Netlist& netlist_;
  const RunSettings& settings_;
  const ResultSink& sink_;
  Loader loader_;
};

}  // namespace

// Every run uses the netlist's own temperature; only the corner and the draw vary.
void run_netlist(const Netlist& netlist, const RunSettings& settings, const ResultSink& sink) {
  Runner(netlist, settings, sink).run();
}

}  // namespace host::netlist
