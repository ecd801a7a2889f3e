/*
 * Runs a transient analysis. It checks the step limits, gathers the times the steps must land on,
 * and solves or sets the point at t = 0. It then advances step by step until the last of those
 * times is reached. Each step predicts from the History and solves with Newton using integration
 * coefficients published to the System. A step is retried shorter when Newton fails, the
 * observer's switching states do not settle, or the truncation error is too large. An accepted
 * step runs the units' completions, may be recorded, and sizes the next step from the error
 * estimate. The System stays attached through a Scope for the whole run, even when it throws.
 */
#include "host/analog/transient.h"

#include <algorithm>
#include <cmath>

#include "host/analog/analysis_error.h"
#include "host/analog/integrator.h"
#include "host/analog/newton.h"
#include "host/analog/system.h"
#include "host/trace.h"

namespace host::analog {

namespace {

// The first step after the start or a breakpoint, as a fraction of the room before the next.
constexpr double first_step_fraction = 0.01;
// The fraction of its length a step keeps when Newton fails or the switching states do not settle.
constexpr double newton_cut = 0.125;
// What a user can try where the step falls below its minimum.
constexpr const char* step_hint =
    "try .options method=gear (damps ringing), looser reltol or vntol, or a smaller minimum step";

struct Limits {
  double max_step;
  double min_step;
};

// Validates the options and fills in defaults. With stop = 1e-3 and neither step limit given,
// max_step is 2e-5 and min_step is 1e-15. The negated comparison also rejects a NaN stop.
Limits limits(const TransientOptions& options) {
  if (!(options.stop > 0.0) || !std::isfinite(options.stop)) {
    throw AnalysisError("transient analysis: the stop time must be positive and finite");
  }
  if (options.step < 0.0 || options.max_step < 0.0 || options.min_step < 0.0) {
    throw AnalysisError("transient analysis: step times must not be negative");
  }
  const double max_step = options.max_step > 0.0 ? options.max_step : options.stop / 50.0;
  const double min_step =
      options.min_step > 0.0 ? options.min_step : smallest_step_of_stop * options.stop;
  if (min_step >= max_step) {
    throw AnalysisError("transient analysis: the smallest step is not below the largest");
  }
  return {max_step, min_step};
}

// Sorts the sources' corners together with stop. A time within `merge` of the previous kept one is
// folded into it at the later time. Times at or below `merge` are dropped, so no step from 0 is
// shorter than the minimum. For example, 1e-6 and 1e-6 + 5e-16 with merge 1e-15 leave only 1e-6 +
// 5e-16.
std::vector<double> breakpoints(System& system, const TransientOptions& options, double merge) {
  const double hint = options.step > 0.0 ? options.step : options.stop / 50.0;
  std::vector<double> times;
  system.prepare_transient(hint, options.stop, times);
  times.push_back(options.stop);
  std::sort(times.begin(), times.end());
  std::vector<double> merged;
  for (double t : times) {
    if (t <= merge) continue;
    if (!merged.empty() && t - merged.back() <= merge) {
      merged.back() = std::max(merged.back(), t);
      continue;
    }
    merged.push_back(t);
  }
  return merged;
}

[[noreturn]] void too_small(const System& system, double h, const Limits& limit,
                            const std::string& why) {
  throw AnalysisError(system.context() + ": time step too small (" + format_double(h) +
                      " s, below the minimum " + format_double(limit.min_step) + " s); " + why +
                      "; " + step_hint);
}

}  // namespace

TransientResult transient(Circuit& circuit, const TransientOptions& options) {
  return transient(circuit, options, nullptr);
}

TransientResult transient(Circuit& circuit, const TransientOptions& options,
                          StepObserver* observer) {
  const Limits limit = limits(options);
  System& system = circuit.system();
  const System::Scope scope(system);
  const std::vector<double> corners = breakpoints(system, options, limit.min_step);
  const auto n = static_cast<std::size_t>(system.size());
  TransientResult result(system);

  std::vector<double> x = system.initial_guess();
  system.set_context("transient analysis", "t", 0.0, "s");
  LoadPoint point = LoadPoint::at(0.0);
  DcOptions dc = options.dc;
  // The .ic voltages and the IC= inductor currents join the fixed values. The operating point then
  // holds them, or under uic the starting point simply takes them.
  dc.fixed.insert(dc.fixed.end(), options.initial.begin(), options.initial.end());
  const auto currents = system.initial_currents();
  dc.fixed.insert(dc.fixed.end(), currents.begin(), currents.end());
  if (options.uic) {
    for (const NodeValue& given : dc.fixed) {
      x[static_cast<std::size_t>(given.unknown)] = given.value;
    }
  } else {
    result.statistics.newton_iterations += solve_dc(system, x, point, dc).iterations;
    // The operating point is solved again while the observer reports other switching states than
    // the solution selects. If it is still unsettled at the third attempt, it throws.
    for (std::int32_t attempt = 1; observer != nullptr && !observer->settled(x); ++attempt) {
      if (attempt == settle_attempts) {
        throw AnalysisError(system.context() + ": " + observer->unsettled());
      }
      ++result.statistics.resolved_for_switching;
      result.statistics.newton_iterations += solve_dc(system, x, point, dc).iterations;
    }
  }
  system.complete(x);
  if (options.keep_points) result.add(0.0, x);
  if (observer != nullptr) observer->start(x);

  NewtonSettings newton{options.tolerances, options.max_newton_iterations};
  History history(n);
  history.restart(0.0, x);
  std::vector<double> next(n), derivative(n), slope(n);
  std::size_t corner = 0;
  double t = 0.0;
  // The first step is 1% of the room before the first corner, capped by max_step. A corner at 1e-6
  // with max_step 2e-5 gives 1e-8.
  double h = first_step_fraction * std::min(limit.max_step, corners[0]);

  while (corner < corners.size()) {
    const double target = corners[corner];
    h = std::min(h, limit.max_step);
    bool lands = false;
    // A step ending within min_step of the target is set to land on it exactly. One that would
    // leave a sliver under a quarter of itself is halved instead: t = 0, target 1, h = 0.9 gives h
    // = 0.5.
    if (t + h >= target - limit.min_step) {
      h = target - t;
      lands = true;
    } else if (target - (t + h) < 0.25 * h) {
      h = 0.5 * (target - t);  // two even steps rather than a sliver
    }

    // The order and coefficients come from the History since its last restart. Alpha must reach
    // the System before Newton, since the units' derivatives use it.
    const std::int32_t order = step_order(history);
    const StepCoefficients c = coefficients(history, options.method, order, h);
    derivative_history(history, c, derivative);
    system.set_integration(c.alpha, derivative);
    predict(history, t + h, next);
    point.time = t + h;
    system.set_context("transient analysis", "t", point.time, "s");

    NewtonOutcome outcome = solve_newton(system, next, point, newton);
    result.statistics.newton_iterations += outcome.iterations;
    // The point must be the solution in the switching states it selects itself, not in those
    // of the iterate its last evaluation saw.
    bool settled = true;
    // `settled` is assigned inside the condition, so it stays true when Newton fails or there is
    // no observer. Hitting settle_attempts leaves it false and rejects the step.
    for (std::int32_t attempt = 1;
         outcome.converged && observer != nullptr && !(settled = observer->settled(next));
         ++attempt) {
      if (attempt == settle_attempts) break;
      ++result.statistics.resolved_for_switching;
      outcome = solve_newton(system, next, point, newton);
      result.statistics.newton_iterations += outcome.iterations;
    }
    if (!outcome.converged || !settled) {
      ++result.statistics.rejected_for_newton;
      h *= newton_cut;
      if (h < limit.min_step) {
        // A converged outcome here means the observer did not settle, so the observer exists.
        too_small(system, h, limit,
                  outcome.converged ? observer->unsettled() : outcome.explain(system));
      }
      continue;
    }
    const ErrorEstimate error =
        truncation_error(history, options.method, order, point.time, next,
                         system.dynamic_unknowns(), options.tolerances, options.trtol);
    const double factor = step_factor(error, order);
    // Only a checked estimate rejects a step, and the step is cut by at least a tenth.
    if (error.checked && error.ratio > 1.0) {
      ++result.statistics.rejected_for_error;
      h *= std::min(factor, 0.9);
      if (h < limit.min_step) {
        too_small(system, h, limit,
                  "the local truncation error stays too large at " + system.describe(error.worst));
      }
      continue;
    }
    // The observer may move the step's end to a switching time. The solution is then discarded and
    // the step redone from t with the new length.
    if (observer != nullptr) {
      const double end = observer->end_before(t, point.time, next);
      if (end != point.time) {
        ++result.statistics.shortened_for_switching;
        h = end - t;
        continue;
      }
    }

    // Taking the target itself keeps rounding in t + h from leaving a residue before the corner.
    t = lands ? target : point.time;
    std::copy(next.begin(), next.end(), x.begin());
    system.complete(x);
    if (options.keep_points) result.add(t, x);
    ++result.statistics.accepted;
    const bool switched = observer != nullptr && observer->accept(t, x);
    // The slope of the accepted point joins the History before the next prediction. The factor
    // then grows or shrinks the next step.
    slope_at(c, x, derivative, slope);
    history.push(t, x, slope);
    h *= factor;
    if (switched && !lands) history.restart(t, x);
    if (lands) {
      ++corner;
      history.restart(t, x);
      if (corner < corners.size()) {
        // Past a corner the next step starts small again, at most 1% of the room to the following
        // corner.
        h = std::min(h, first_step_fraction * std::min(limit.max_step, corners[corner] - t));
      }
    }
  }
  return result;
}

}  // namespace host::analog
