// The DC operating point: Newton from the starting point, then, where that fails, Newton
// with limited steps and the continuation methods; and a DC sweep of one source's value.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/analog/circuit.h"
#include "host/analog/newton.h"
#include "host/analog/results.h"
#include "host/analog/system.h"

namespace host::analog {

struct DcOptions {
  NewtonSettings newton;
  bool gmin_stepping = true;
  bool source_stepping = true;
  bool pseudo_transient = true;
  // The node conductance below which gmin stepping and pseudo-transient continuation go on
  // without it (SPICE's gmin).
  double gmin = 1e-12;
  // Node voltages to start from, held while a first solution is found and then released
  // (.nodeset).
  std::vector<NodeValue> nodeset;
  // Node voltages held through the whole solution (.ic at the start of a transient).
  std::vector<NodeValue> fixed;
  // When set, told of every attempt: "gmin stepping failed in 12 steps, 340 Newton iterations".
  std::function<void(const std::string&)> log;
};

// "gmin stepping, 37 steps, 212 Newton iterations".
std::string describe(const DcReport& report);

// Solves F(x) = 0 at `point` (with dV/dt = 0) from x, overwriting x with the solution: plain
// Newton, Newton with limited steps, then gmin stepping, source stepping and pseudo-transient
// continuation, each from x, until one solves. Throws AnalysisError, with the system's
// context, when none does. Calls no end_computed callback.
DcReport solve_dc(System& system, std::span<double> x, const LoadPoint& point,
                  const DcOptions& options);

// The operating point with the sources at their DC values; the units' end_computed
// callbacks run on it.
Solution operating_point(Circuit& circuit, const DcOptions& options = {});

// Operating points with the DC value of `source` set to each of `values` in turn, each
// solution starting from the previous one. The source's waveform is restored afterwards.
// Messages name the point as "LABEL at SOURCE = value"; the label must outlive the call.
std::vector<Solution> dc_sweep(Circuit& circuit, std::string_view source,
                               std::span<const double> values, const DcOptions& options = {},
                               const char* label = "DC sweep");

// Holds a source at a DC value while it lives, and restores its waveform afterwards: the outer
// source of a nested sweep.
class HeldSource {
 public:
  HeldSource(Circuit& circuit, std::string_view source)
      : source_(circuit.source(source)), original_(source_.waveform) {}
  ~HeldSource() { source_.waveform = original_; }
  HeldSource(const HeldSource&) = delete;
  HeldSource& operator=(const HeldSource&) = delete;
  void set(double value) { source_.waveform.with_dc(value); }

 private:
  Source& source_;
  Waveform original_;
};

}  // namespace host::analog
