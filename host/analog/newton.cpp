#include "host/analog/newton.h"

#include <algorithm>
#include <cmath>

#include "host/analog/analysis_error.h"

namespace host::analog {

namespace {

// The smallest step limit of a node.
constexpr double smallest_limit = 1e-9;

// Clips the change of each of the given node voltages to its limit; true when any was clipped.
// Each node's limit starts at `limit`, halves when the node's step turns back against the
// last one and grows by half again, up to `limit`, while it keeps its direction. Newton on a
// saturated channel, whose current is an arctangent of its voltage, otherwise swings between two
// points a whole limit apart; halving brings it into the channel's linear region, where it
// converges. memory holds each node's limit and last step. Non-finite changes stay as they
// are, for the caller to report.
bool limit_voltage_step(std::span<double> dx, std::span<const std::int32_t> nodes,
                        std::span<double> memory, double limit) {
  if (limit <= 0.0) return false;
  bool limited = false;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    double& step = dx[static_cast<std::size_t>(nodes[i])];
    if (!std::isfinite(step)) continue;
    double& node_limit = memory[2 * i];
    double& last = memory[2 * i + 1];
    node_limit = step * last < 0.0 ? std::max(0.5 * node_limit, smallest_limit)
                                   : std::min(1.5 * node_limit, limit);
    if (std::abs(step) > node_limit) {
      step = std::copysign(node_limit, step);
      limited = true;
    }
    last = step;
  }
  return limited;
}

void solve_step(System& system, std::span<double> dx) {
  const auto residual = system.residual();
  for (std::size_t u = 0; u < dx.size(); ++u) dx[u] = -residual[u];
  system.jacobian().solve(dx);
}

// The first unknown whose next iterate would not be finite, or -1.
std::int32_t first_overflow(std::span<const double> x, std::span<const double> dx) {
  for (std::size_t u = 0; u < x.size(); ++u) {
    if (!std::isfinite(x[u] + dx[u])) return static_cast<std::int32_t>(u);
  }
  return -1;
}

}  // namespace

std::string NewtonOutcome::explain(const System& system) const {
  if (singular) {
    return "the matrix is singular" +
           (worst >= 0 ? " at " + system.describe(worst) + ", which has no DC path or is shorted"
                       : std::string());
  }
  std::string text = "Newton did not converge in " + std::to_string(iterations) + " iterations";
  if (worst >= 0) text += "; the largest change was at " + system.describe(worst);
  return text;
}

NewtonOutcome solve_newton(System& system, std::span<double> x, const LoadPoint& point,
                           const NewtonSettings& settings) {
  const Tolerances& tol = settings.tolerances;
  std::span<double> dx = system.scratch();
  std::span<double> memory = system.step_memory();
  for (std::size_t i = 0; i < memory.size(); i += 2) {
    memory[i] = settings.max_voltage_step;
    memory[i + 1] = 0.0;
  }
  NewtonOutcome outcome;
  for (outcome.iterations = 1; outcome.iterations <= settings.max_iterations;
       ++outcome.iterations) {
    system.check_interruption();
    system.load(x, point);
    RealMatrix& jacobian = system.jacobian();
    if (!jacobian.factor()) {
      outcome.singular = true;
      outcome.worst = system.singular_unknown(jacobian);
      return outcome;
    }
    solve_step(system, dx);
    // A step that overflows comes from pivots too small for these values: choose them anew.
    // If it still overflows (a long chain of amplifying stages, a node whose units all sit
    // where their currents are flat), the matrix is as good as singular, which the callers'
    // fallbacks (gmin stepping) cure.
    std::int32_t overflow = first_overflow(x, dx);
    if (overflow >= 0 && jacobian.factor(true)) {
      solve_step(system, dx);
      overflow = first_overflow(x, dx);
    }
    if (overflow >= 0) {
      outcome.singular = true;
      outcome.worst = overflow;
      return outcome;
    }

    const bool limited =
        limit_voltage_step(dx, system.limited_nodes(), memory, settings.max_voltage_step);
    if (limited) ++outcome.limited_iterations;
    double worst_ratio = 0.0;
    outcome.worst = -1;
    for (std::int32_t u = 0; u < system.size(); ++u) {
      const double next = x[u] + dx[u];
      const double absolute = system.kind(u) == UnknownKind::node ? tol.vntol : tol.abstol;
      const double allowed = tol.reltol * std::max(std::abs(x[u]), std::abs(next)) + absolute;
      const double ratio = std::abs(dx[u]) / allowed;
      if (ratio > worst_ratio) {
        worst_ratio = ratio;
        outcome.worst = u;
      }
      x[u] = next;
    }
    if (worst_ratio <= 1.0 && !limited) {
      outcome.converged = true;
      outcome.worst = -1;
      return outcome;
    }
  }
  outcome.iterations = settings.max_iterations;
  return outcome;
}

}  // namespace host::analog
