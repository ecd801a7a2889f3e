/*
 * Keeps a ring of recent solution points and supplies the formulas for transient integration: the
 * step order, the derivative coefficients of backward Euler, the trapezoidal rule and BDF2, the
 * history part of the derivative, a linear predictor, a truncation error estimate from divided
 * differences, and the step factor that follows from it. coefficients and derivative_history must
 * be given the same History, so that slope_at yields x'_{n+1} = alpha x_{n+1} + history term.
 */
#include "host/analog/integrator.h"

#include <algorithm>
#include <cmath>

namespace host::analog {

History::History(std::size_t size) : slope_(size, 0.0) {
  for (auto& point : points_) point.assign(size, 0.0);
}

// count_ drops to 1, so the next steps run at order 1 and use no older point. The stored slope is
// left as it was.
void History::restart(double time, std::span<const double> x) {
  store(time, x);
  count_ = 1;
}

void History::push(double time, std::span<const double> x, std::span<const double> slope) {
  store(time, x);
  std::copy(slope.begin(), slope.end(), slope_.begin());
  // count_ stops growing at depth, as the ring overwrites its oldest point.
  count_ = std::min(count_ + 1, depth);
}

void History::store(double time, std::span<const double> x) {
  newest_ = (newest_ + 1) % depth;
  times_[newest_] = time;
  std::copy(x.begin(), x.end(), points_[newest_].begin());
}

std::int32_t step_order(const History& history) {
  // Order 2 needs three stored points.
  return history.count() >= 3 ? 2 : 1;
}

StepCoefficients coefficients(const History& history, Method method, std::int32_t order, double h) {
  // The fields are alpha, c0 (times x_n), c1 (times x_{n-1}) and cs (times the stored slope).
  // Backward Euler gives x' = (x_{n+1} - x_n) / h.
  if (order == 1) return {1.0 / h, -1.0 / h, 0.0};
  // x'_{n+1} = 2 (x_{n+1} - x_n) / h - x'_n
  if (method == Method::trapezoidal) return {2.0 / h, -2.0 / h, 0.0, -1.0};
  // Variable-step BDF2, where rho is h over the previous step. With equal steps (rho = 1) this
  // gives alpha 3/(2h), c0 -2/h and c1 1/(2h).
  const double rho = h / (history.time(0) - history.time(1));
  return {(1.0 + 2.0 * rho) / ((1.0 + rho) * h), -(1.0 + rho) / h, rho * rho / ((1.0 + rho) * h)};
}

void derivative_history(const History& history, const StepCoefficients& c, std::span<double> out) {
  const auto xn = history.x(0);
  // Trapezoidal (cs nonzero) uses the stored slope. Backward Euler (c1 zero) reads only x_n, so it
  // works when a single point is stored.
  if (c.cs != 0.0) {
    const auto slope = history.slope();
    for (std::size_t u = 0; u < out.size(); ++u) out[u] = c.c0 * xn[u] + c.cs * slope[u];
    return;
  }
  if (c.c1 == 0.0) {
    for (std::size_t u = 0; u < out.size(); ++u) out[u] = c.c0 * xn[u];
    return;
  }
  const auto xm = history.x(1);
  for (std::size_t u = 0; u < out.size(); ++u) out[u] = c.c0 * xn[u] + c.c1 * xm[u];
}

void slope_at(const StepCoefficients& c, std::span<const double> x, std::span<const double> history,
              std::span<double> out) {
  for (std::size_t u = 0; u < out.size(); ++u) out[u] = c.alpha * x[u] + history[u];
}

void predict(const History& history, double t, std::span<double> x) {
  const auto xn = history.x(0);
  if (history.count() < 2) {
    std::copy(xn.begin(), xn.end(), x.begin());
    return;
  }
  const auto xm = history.x(1);
  // Linear extrapolation through the last two points. With t_n = 2, t_{n-1} = 1 and t = 3, s = 1
  // and x = 2 x_n - x_{n-1}.
  const double s = (t - history.time(0)) / (history.time(0) - history.time(1));
  for (std::size_t u = 0; u < x.size(); ++u) x[u] = xn[u] + s * (xn[u] - xm[u]);
}

ErrorEstimate truncation_error(const History& history, Method method, std::int32_t order, double t,
                               std::span<const double> x, std::span<const std::int32_t> dynamic,
                               const Tolerances& tolerances, double trtol) {
  ErrorEstimate estimate;
  const std::int32_t points = order + 2;  // a divided difference of order + 1
  // Order p needs p + 1 past points, so order 1 first checks once two are stored; before that the
  // estimate stays unchecked.
  if (history.count() < points - 1) return estimate;
  estimate.checked = true;

  std::array<double, 4> times{t};
  for (std::int32_t k = 1; k < points; ++k) times[k] = history.time(k - 1);
  const double h = t - history.time(0);
  // h^(p+1) |x^(p+1)| times the error constant: 1/2 for backward Euler, 1/12 for the
  // trapezoidal rule; for BDF2 with step ratio rho, (1 + rho)^2 / (6 rho (1 + 2 rho)), which
  // is 2/9 for equal steps.
  double constant = 0.5 * 2.0;  // error constant times (p+1)!
  if (order == 2 && method == Method::trapezoidal) {
    constant = 6.0 / 12.0;
  } else if (order == 2) {
    const double rho = h / (history.time(0) - history.time(1));
    constant = 6.0 * (1.0 + rho) * (1.0 + rho) / (6.0 * rho * (1.0 + 2.0 * rho));
  }
  const double scale = constant * std::pow(h, order + 1);

  std::array<std::span<const double>, History::depth> past;
  for (std::int32_t k = 1; k < points; ++k) past[k - 1] = history.x(k - 1);
  // The divided differences' time spans are the same for every unknown: their reciprocals
  // are taken once.
  std::array<std::array<double, 4>, 4> span{};
  for (std::int32_t level = 1; level < points; ++level) {
    for (std::int32_t i = 0; i + level < points; ++i) {
      span[level][i] = 1.0 / (times[i + level] - times[i]);
    }
  }
  // Only the dynamic unknowns are checked; worst keeps the index of the largest ratio.
  for (std::int32_t u : dynamic) {
    std::array<double, 4> d{x[u]};
    for (std::int32_t k = 1; k < points; ++k) d[k] = past[k - 1][u];
    for (std::int32_t level = 1; level < points; ++level) {
      for (std::int32_t i = 0; i + level < points; ++i) {
        d[i] = (d[i + 1] - d[i]) * span[level][i];
      }
    }
    const double error = scale * std::abs(d[0]);
    const double allowed =
        trtol *
        (tolerances.reltol * std::max(std::abs(x[u]), std::abs(past[0][u])) + tolerances.vntol);
    const double ratio = error / allowed;
    if (ratio > estimate.ratio) {
      estimate.ratio = ratio;
      estimate.worst = u;
    }
  }
  return estimate;
}

double step_factor(const ErrorEstimate& estimate, std::int32_t order) {
  if (!estimate.checked || estimate.ratio <= 0.0) return 2.0;
  // The step grows when nothing was checked. Otherwise factor = 0.9 ratio^(-1/(p+1)): ratio 8 at
  // order 2 gives 0.45. The result is kept within 0.1 and 2.
  const double factor = 0.9 * std::pow(estimate.ratio, -1.0 / (order + 1));
  return std::clamp(factor, 0.1, 2.0);
}

}  // namespace host::analog
