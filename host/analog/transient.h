// Transient analysis: the operating point at t = 0 with the sources at their time-zero
// values, then steps of backward Euler and the trapezoidal rule (or BDF2) under
// local-truncation-error control.
//
// Steps land on every corner of a source waveform, and the integrator restarts there with
// backward Euler. A step whose Newton iteration fails is retried an eighth as long; one whose
// error is too large, shorter as the error estimate says. The units' end_computed callbacks run
// after the operating point and after every accepted step.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/analog/circuit.h"
#include "host/analog/operating_point.h"
#include "host/analog/options.h"
#include "host/analog/results.h"

namespace host::analog {

// The smallest step of a transient, as a fraction of its stop time, where none is given.
inline constexpr double smallest_step_of_stop = 1e-12;

struct TransientOptions {
  double stop = 0.0;
  // Step hint: the rise and fall time of a PULSE that gives none. Zero: stop / 50.
  double step = 0.0;
  // Largest step. Zero: stop / 50.
  double max_step = 0.0;
  // Smallest step before the analysis gives up. Zero: 1e-12 * stop.
  double min_step = 0.0;
  Tolerances tolerances;
  // Allowance of the truncation error over reltol |V| + vntol. The estimate is of the voltage
  // error itself, so 1 keeps each step within the Newton tolerances.
  double trtol = 1.0;
  Method method = Method::trapezoidal;
  std::int32_t max_newton_iterations = 20;
  DcOptions dc;  // the operating point at t = 0
  // Node voltages at t = 0 (.ic): held in the operating point, or, with uic, the starting
  // point itself, every other unknown 0 and no operating point solved. The inductors'
  // currents given with IC= are taken the same way.
  std::vector<NodeValue> initial;
  bool uic = false;
  // Whether the result holds every accepted point's solution; without, the system's observer
  // alone sees them and memory does not grow with the run.
  bool keep_points = true;
};

// How often a converged point is solved again because the switching states it was evaluated
// in are not those its own values select; a point that still disagrees then does not settle.
inline constexpr std::int32_t settle_attempts = 3;

// Follows the steps of a transient analysis for quantities that switch where the solution
// crosses a threshold (the mixed-signal layer's above signals).
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  // A converged solution x, at the operating point or at a step: true when the units were
  // evaluated in the switching states that x itself selects. When not, those states are
  // the ones the units see from now on, and the point is solved again.
  virtual bool settled(std::span<const double> x) = 0;
  // Why the last solution did not settle, naming what kept switching.
  virtual std::string unsettled() const = 0;
  // The operating point at t = 0, its end_computed callbacks run.
  virtual void start(std::span<const double> x) = 0;
  // A step from `from` to `to` that converged within the error tolerance: the time at which
  // to end the step instead (before `to`, or shortly after it), or `to` to accept it.
  virtual double end_before(double from, double to, std::span<const double> x) = 0;
  // The step to `time` is accepted; true when the circuit switched there, so that the
  // integrator restarts as at a source corner.
  virtual bool accept(double time, std::span<const double> x) = 0;
};

// Throws AnalysisError naming the time and the node or instance where the analysis stopped.
TransientResult transient(Circuit& circuit, const TransientOptions& options);
TransientResult transient(Circuit& circuit, const TransientOptions& options,
                          StepObserver* observer);

}  // namespace host::analog
