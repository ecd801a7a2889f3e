// Newton's method on the system's equations: J(x) dx = -F(x), x += dx, until every change is
// within reltol * |x| + the unknown's absolute tolerance.
//
// A node voltage moves at most max_voltage_step per iteration. The linearisation of a
// transistor holds near the point it was taken at; far off (a saturated channel whose current
// hardly depends on its drain, a channel about to switch) a full step throws the voltages
// hundreds of volts away, where the units overflow. Clipping the step keeps each iterate where
// the units were last evaluated sensibly; an iteration that was clipped never counts as
// converged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/analog/options.h"
#include "host/analog/system.h"

namespace host::analog {

struct NewtonSettings {
  Tolerances tolerances;
  std::int32_t max_iterations = 100;
  double max_voltage_step = 2.0;  // volts; 0 for no limit
};

struct NewtonOutcome {
  bool converged = false;
  bool singular = false;
  std::int32_t iterations = 0;
  std::int32_t limited_iterations = 0;  // iterations whose step was clipped
  // The unknown whose change was furthest outside its tolerance in the last iteration, or the
  // singular one; -1 if none is known.
  std::int32_t worst = -1;

  // "did not converge in 100 iterations; the largest change was at node 'n' (X1, R1)".
  std::string explain(const System& system) const;
};

// Solves from x (overwritten with the last iterate). Allocates nothing. Throws AnalysisError
// when a unit faults or the solution is not finite.
NewtonOutcome solve_newton(System& system, std::span<double> x, const LoadPoint& point,
                           const NewtonSettings& settings);

}  // namespace host::analog
