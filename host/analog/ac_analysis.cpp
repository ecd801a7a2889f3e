/*
 * Works out the frequencies of an AC sweep and runs the small-signal analysis over them.
 * ac_analysis first solves the DC operating point from the system's initial guess; then, for each
 * frequency, it loads the AC matrix linearised at that point with angular frequency 2πf, factors
 * it and solves the AC right-hand side. It checks that every unknown is finite and then records
 * the solution. Each error message starts with the context set for the current step.
 */
#include "host/analog/ac_analysis.h"

#include <cmath>
#include <numbers>

#include "host/analog/analysis_error.h"
#include "host/analog/system.h"

namespace host::analog {

std::vector<double> ac_frequencies(const AcOptions& options) {
  if (options.points < 1) throw AnalysisError("AC analysis: at least one point is needed");
  // The negated comparisons also reject NaN: a NaN start fails start > 0, and a NaN stop fails
  // stop >= start. With start positive and stop finite, start is finite too.
  if (!(options.start > 0.0) || !(options.stop >= options.start) || !std::isfinite(options.stop)) {
    throw AnalysisError("AC analysis: frequencies must be positive, finite and increasing");
  }
  std::vector<double> frequencies;
  if (options.sweep == AcSweep::linear) {
    if (options.points == 1) return {options.start};
    // Example: start 1, stop 10 and points 4 give a step of 3 and the frequencies 1, 4, 7 and 10.
    const double step = (options.stop - options.start) / (options.points - 1);
    for (std::int32_t k = 0; k < options.points; ++k)
      frequencies.push_back(options.start + k * step);
    // Rounding in start + k * step could leave the last point slightly off stop, so it is set to
    // stop exactly.
    frequencies.back() = options.stop;
    return frequencies;
  }
  const double base = options.sweep == AcSweep::decade ? 10.0 : 2.0;
  const double spans = std::log(options.stop / options.start) / std::log(base);
  // spans counts the decades or octaves from start to stop. The 1e-9 keeps floor from dropping a
  // point when the log ratio falls just below a whole number. Example: decade, points 10, start 1,
  // stop 1e6 gives spans 6 and 61 frequencies, the last 10^(60/10) = 1e6. When stop equals start,
  // count is 1.
  const auto count = static_cast<std::int32_t>(std::floor(spans * options.points + 1e-9)) + 1;
  for (std::int32_t k = 0; k < count; ++k) {
    frequencies.push_back(options.start * std::pow(base, static_cast<double>(k) / options.points));
  }
  return frequencies;
}

AcResult ac_analysis(Circuit& circuit, const AcOptions& options) {
  const std::vector<double> frequencies = ac_frequencies(options);
  System& system = circuit.system();
  const System::Scope scope(system);
  system.set_context("AC analysis, operating point");
  std::vector<double> op = system.initial_guess();
  solve_dc(system, op, {}, options.dc);
  system.complete(op);

  AcResult result(system);
  // Sized once and reused at every frequency; the right-hand side overwrites it each time, because
  // solve works in place.
  std::vector<std::complex<double>> x(static_cast<std::size_t>(system.size()));
  for (double f : frequencies) {
    system.set_context("AC analysis", "f", f, "Hz");
    system.load_ac(op, 2.0 * std::numbers::pi * f);
    ComplexMatrix& matrix = system.ac_matrix();
    if (!matrix.factor()) {
      // A column of -1 means the factorisation named no place, and the message then gives none.
      const std::int32_t column = matrix.singular_column();
      throw AnalysisError(system.context() + ": the matrix is singular" +
                          (column >= 0 ? " at " + system.describe(column) : std::string()));
    }
    const auto rhs = system.ac_rhs();
    std::copy(rhs.begin(), rhs.end(), x.begin());
    matrix.solve(x);
    // Every unknown is checked before complete_ac and add, so a non-finite solution is never
    // recorded.
    for (std::int32_t u = 0; u < system.size(); ++u) {
      if (!std::isfinite(x[u].real()) || !std::isfinite(x[u].imag())) {
        throw AnalysisError(system.context() + ": the solution is not finite at " +
                            system.describe(u));
      }
    }
    system.complete_ac(x);
    result.add(f, x);
  }
  return result;
}

}  // namespace host::analog
