// Tolerances and the integration method of the analog engine, with SPICE's defaults.
#pragma once

namespace host::analog {

struct Tolerances {
  double reltol = 1e-3;   // relative, on every unknown
  double vntol = 1e-6;    // absolute on node voltages (V)
  double abstol = 1e-12;  // absolute on currents and states
};

// SPICE's iteration limits and solver settings (.options).
struct SolverSettings {
  int itl1 = 100;        // Newton iterations of each attempt at an operating point
  int itl2 = 100;        // of each attempt at a point of a DC sweep
  int itl4 = 20;         // of each transient time point
  double gmin = 1e-12;   // where gmin stepping ends
  double pivrel = 1e-3;  // relative pivoting threshold of the matrix
};

// The second-order method of a transient analysis: the trapezoidal rule, or BDF2 ("gear"),
// which damps what the trapezoidal rule lets ring.
enum class Method { trapezoidal, gear };

}  // namespace host::analog
