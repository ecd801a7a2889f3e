#include "host/analog/operating_point.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/analog/analysis_error.h"

namespace host::analog {

namespace {

constexpr double gmin_start = 1e-2;
constexpr double gmin_factor = 10.0;
constexpr double gmin_smallest_factor = 1.01;
constexpr double source_first_step = 0.1;
constexpr double source_smallest_step = 1e-4;
// Newton iterations per step of a continuation.
constexpr std::int32_t continuation_iterations = 20;
// Pseudo-transient continuation: the node conductance C/h (siemens) to start from and the one
// above which it gives up; the factor by which it falls after a step that took at most
// pseudo_transient_easy iterations and rises after one that failed; the failed attempts without
// it that end the continuation, and the most steps. Worst case pseudo_transient_steps times
// continuation_iterations Newton iterations.
constexpr double pseudo_transient_start = 1.0;
constexpr double pseudo_transient_largest = 1e6;
constexpr double pseudo_transient_growth = 2.0;
constexpr double pseudo_transient_cut = 4.0;
constexpr std::int32_t pseudo_transient_easy = 5;
constexpr std::int32_t pseudo_transient_unsettled = 3;
constexpr std::int32_t pseudo_transient_steps = 2000;

// What a continuation spent: Newton iterations and its steps.
struct Tally {
  std::int32_t iterations = 0;
  std::int32_t steps = 0;
};

NewtonOutcome solve_step(System& system, std::span<double> x, const LoadPoint& point,
                         const NewtonSettings& settings, Tally& tally) {
  const NewtonOutcome outcome = solve_newton(system, x, point, settings);
  tally.iterations += outcome.iterations;
  ++tally.steps;
  return outcome;
}

// Tells the log how an attempt ended: "gmin stepping failed in 12 steps, 340 Newton iterations".
void log_attempt(const DcOptions& options, std::string_view method, bool solved,
                 const Tally& tally) {
  if (!options.log) return;
  options.log(std::string(method) + (solved ? " solved it" : " failed") + " in " +
              std::to_string(tally.steps) + (tally.steps == 1 ? " step, " : " steps, ") +
              std::to_string(tally.iterations) + " Newton iterations");
}

// Newton's settings in each step of a continuation: a step that does not converge soon is
// better taken shorter.
NewtonSettings continuation(const DcOptions& options) {
  NewtonSettings newton = options.newton;
  newton.max_iterations = std::min(newton.max_iterations, continuation_iterations);
  return newton;
}

// Walks gmin from gmin_start down to zero, each solution starting the next; where a stage
// fails, it retries from the last good one with a gentler factor.
bool gmin_stepping(System& system, std::span<double> x, LoadPoint point, const DcOptions& options,
                   Tally& tally) {
  std::vector<double> good(x.begin(), x.end());
  double good_gmin = -1.0;  // none solved yet
  double factor = gmin_factor;
  point.gmin = gmin_start;
  while (true) {
    const NewtonOutcome outcome = solve_step(system, x, point, options.newton, tally);
    if (outcome.converged) {
      if (point.gmin == 0.0) return true;
      std::copy(x.begin(), x.end(), good.begin());
      good_gmin = point.gmin;
      factor = std::min(factor * factor, gmin_factor);
    } else {
      factor = std::sqrt(factor);
      if (good_gmin < 0.0 || point.gmin == 0.0 || factor < gmin_smallest_factor) return false;
      std::copy(good.begin(), good.end(), x.begin());
    }
    const double next = good_gmin / factor;
    point.gmin = next < options.gmin ? 0.0 : next;
  }
}

// Raises the sources from zero to full value, shortening the step where Newton fails.
bool source_stepping(System& system, std::span<double> x, LoadPoint point, const DcOptions& options,
                     Tally& tally) {
  std::vector<double> good(x.size(), 0.0);
  std::fill(x.begin(), x.end(), 0.0);
  const double full = point.source_scale;
  double scale = 0.0;
  double step = source_first_step;
  bool first = true;
  while (true) {
    const double next = first ? 0.0 : std::min(1.0, scale + step);
    point.source_scale = next * full;
    const NewtonOutcome outcome = solve_step(system, x, point, options.newton, tally);
    if (outcome.converged) {
      std::copy(x.begin(), x.end(), good.begin());
      if (!first && next == 1.0) return true;
      scale = next;
      if (!first) step *= 1.5;
      first = false;
    } else {
      if (first) return false;
      std::copy(good.begin(), good.end(), x.begin());
      step /= 4.0;
      if (step < source_smallest_step) return false;
    }
  }
}

// Pseudo-transient continuation: a capacitance C on every node, integrated with backward
// Euler in steps h, is a conductance C/h from each node to its voltage at the last step. From
// the starting point the circuit settles along its own dynamics, which ends in a stable
// solution; the steps grow while Newton converges and shrink where it fails, and once the
// conductance is below options.gmin Newton solves without it.
bool pseudo_transient(System& system, std::span<double> x, LoadPoint point,
                      const DcOptions& options, Tally& tally) {
  std::vector<double> anchor(x.begin(), x.end());
  point.gmin_anchor = anchor.data();
  const NewtonSettings newton = continuation(options);
  double conductance = pseudo_transient_start;
  std::int32_t unsettled = 0;  // attempts without the conductances that failed
  for (std::int32_t step = 0; step < pseudo_transient_steps; ++step) {
    point.gmin = conductance < options.gmin ? 0.0 : conductance;
    const NewtonOutcome outcome = solve_step(system, x, point, newton, tally);
    if (outcome.converged) {
      if (point.gmin == 0.0) return true;
      std::copy(x.begin(), x.end(), anchor.begin());
      // Longer steps while Newton converges at once, the same length where it toils.
      if (outcome.iterations <= pseudo_transient_easy) conductance /= pseudo_transient_growth;
    } else if (point.gmin == 0.0) {
      // Not settled yet, or no solution without the node conductances (a floating node).
      if (outcome.singular || ++unsettled == pseudo_transient_unsettled) return false;
      std::copy(anchor.begin(), anchor.end(), x.begin());
      conductance = options.gmin * pseudo_transient_growth;
    } else {
      std::copy(anchor.begin(), anchor.end(), x.begin());
      conductance *= pseudo_transient_cut;
      if (conductance > pseudo_transient_largest) return false;
    }
  }
  return false;
}

// Tries plain Newton, limited Newton and the continuations in turn from x.
DcReport solve_attempts(System& system, std::span<double> x, const LoadPoint& point,
                        const DcOptions& options) {
  const std::vector<double> start(x.begin(), x.end());
  DcReport report;
  // Runs one attempt from the starting point; notes it in the report and the log.
  const auto attempt = [&](std::string_view method, bool continuation, const auto& run) {
    std::copy(start.begin(), start.end(), x.begin());
    Tally tally;
    const bool solved = run(tally);
    report.iterations += tally.iterations;
    log_attempt(options, method, solved, tally);
    if (solved) {
      report.method = method;
      report.steps = continuation ? tally.steps : 0;
    }
    return solved;
  };

  // Plain Newton first: a linear circuit solves in one step, which limiting would cut short.
  // Where it fails, or a unit faults at one of its far-off iterates, Newton again with the
  // node voltage steps limited, then the continuation methods, all limited.
  NewtonSettings plain = options.newton;
  plain.max_voltage_step = 0.0;
  const bool limits = options.newton.max_voltage_step > 0.0;
  std::optional<AnalysisError> fault;
  NewtonOutcome outcome;
  if (attempt("Newton", false, [&](Tally& tally) {
        try {
          outcome = solve_step(system, x, point, plain, tally);
        } catch (const AnalysisError& error) {
          if (!limits) throw;
          fault = error;
          tally.iterations += plain.max_iterations;
          ++tally.steps;  // the attempt that ended in the unit's fault
        }
        return outcome.converged;
      })) {
    return report;
  }
  if (limits && attempt("Newton with limited steps", false, [&](Tally& tally) {
        const NewtonOutcome limited = solve_step(system, x, point, options.newton, tally);
        if (fault) outcome = limited;  // the plain attempt's fault told less than this
        return limited.converged;
      })) {
    return report;
  }
  if (options.gmin_stepping && attempt("gmin stepping", true, [&](Tally& tally) {
        return gmin_stepping(system, x, point, options, tally);
      })) {
    return report;
  }
  if (options.source_stepping && attempt("source stepping", true, [&](Tally& tally) {
        return source_stepping(system, x, point, options, tally);
      })) {
    return report;
  }
  if (options.pseudo_transient && attempt("pseudo-transient continuation", true, [&](Tally& tally) {
        return pseudo_transient(system, x, point, options, tally);
      })) {
    return report;
  }

  std::vector<std::string> tried;
  if (options.gmin_stepping) tried.emplace_back("gmin stepping");
  if (options.source_stepping) tried.emplace_back("source stepping");
  if (options.pseudo_transient) tried.emplace_back("pseudo-transient continuation");
  std::string aids;
  for (std::size_t k = 0; k < tried.size(); ++k) {
    aids += (k == 0 ? " (" : k + 1 == tried.size() ? " and " : ", ") + tried[k];
  }
  if (!aids.empty()) aids += " failed too)";
  throw AnalysisError(system.context() + ": " + outcome.explain(system) + aids);
}

}  // namespace

std::string describe(const DcReport& report) {
  std::string text = std::string(report.method);
  if (report.steps > 0) text += ", " + std::to_string(report.steps) + " steps";
  return text + ", " + std::to_string(report.iterations) + " Newton iterations";
}

DcReport solve_dc(System& system, std::span<double> x, const LoadPoint& point,
                  const DcOptions& options) {
  system.clear_integration();
  if (options.nodeset.empty() && options.fixed.empty()) {
    return solve_attempts(system, x, point, options);
  }
  // The given voltages start the solution and hold their nodes; the nodeset is then released
  // and the solution found again from there.
  std::vector<NodeValue> held(options.fixed);
  held.insert(held.end(), options.nodeset.begin(), options.nodeset.end());
  for (const NodeValue& node : held) x[static_cast<std::size_t>(node.unknown)] = node.value;
  LoadPoint holding = point;
  holding.held = held;
  DcReport report = solve_attempts(system, x, holding, options);
  if (options.nodeset.empty()) return report;
  // Released, the circuit settles from there along its own dynamics into the stable solution
  // nearest to it, where Newton alone might jump to another (a latch's metastable point).
  holding.held = options.fixed;
  Tally tally;
  const std::vector<double> guided(x.begin(), x.end());
  const bool settled = pseudo_transient(system, x, holding, options, tally);
  report.iterations += tally.iterations;
  log_attempt(options, "released nodeset: pseudo-transient continuation", settled, tally);
  if (settled) return report;
  std::copy(guided.begin(), guided.end(), x.begin());
  const DcReport released = solve_attempts(system, x, holding, options);
  report.iterations += released.iterations;
  report.method = released.method;
  report.steps = released.steps;
  return report;
}

Solution operating_point(Circuit& circuit, const DcOptions& options) {
  System& system = circuit.system();
  const System::Scope scope(system);
  system.set_context("DC operating point");
  std::vector<double> x = system.initial_guess();
  const DcReport report = solve_dc(system, x, {}, options);
  system.complete(x);
  return Solution(system, std::move(x), report);
}

std::vector<Solution> dc_sweep(Circuit& circuit, std::string_view source_name,
                               std::span<const double> values, const DcOptions& options,
                               const char* label) {
  System& system = circuit.system();
  const System::Scope scope(system);
  const char* name = circuit.source(source_name).name.c_str();
  HeldSource source(circuit, source_name);
  std::vector<Solution> solutions;
  std::vector<double> x = system.initial_guess();
  for (double value : values) {
    source.set(value);
    system.set_context(label, name, value);
    const DcReport report = solve_dc(system, x, {}, options);
    system.complete(x);
    solutions.emplace_back(system, x, report);
  }
  return solutions;
}

}  // namespace host::analog
