// One analog unit instance in the equations: evaluates it through ams__each_iter and
// ams__each_iter_AC and loads its pin currents, state residuals and Jacobian.
//
// A unit that loads its own Jacobian (Set_Deriv(2)) has its entries added at the slots of its
// reserved locations. For any other unit the host differentiates: forward differences of its
// currents and residuals in the real path, central differences of its AC path around the
// operating point in small-signal analysis, over every unknown the unit sees.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "host/analog/sparse_matrix.h"
#include "host/analog/unit_arena.h"
#include "host/analog/unit_runtime.h"
#include "host/design.h"

namespace host {
class DesignState;
class ServiceContext;
}  // namespace host

namespace host::analog {

class UnitElement {
 public:
  // The arrays each iteration reads come from the arena, which must hold what count() adds.
  UnitElement(Instance& instance, const UnitDeclarations& declarations,
              std::span<const std::int32_t> pin_unknowns,
              std::span<const std::int32_t> state_unknowns, UnitArena& arena,
              ServiceContext& services);
  static void count(std::size_t pins, const UnitDeclarations& declarations, std::size_t& ints,
                    std::size_t& reals, std::size_t& quantities);

  Instance& instance() { return instance_; }
  const Instance& instance() const { return instance_; }
  UnitRuntime& runtime() { return runtime_; }
  const UnitRuntime& runtime() const { return runtime_; }
  bool loads_jacobian() const { return loads_jacobian_; }

  // The matrix entries the unit may write, then their slots once the matrix exists (the real
  // and the complex matrix share one pattern).
  void add_pattern(std::vector<std::pair<std::int32_t, std::int32_t>>& pattern) const;
  void map_slots(const RealMatrix& matrix);

  // Adds the unit's currents and residuals at the runtime's point to residual and its
  // Jacobian to jacobian (the values of the real matrix). Throws AnalysisError on a fault.
  void load(double* x, std::span<double> residual, std::span<double> jacobian);
  // Adds the unit's small-signal Jacobian, with ac_x holding the operating point.
  void load_ac(std::complex<double>* ac_x, std::span<std::complex<double>> matrix);

  // The current the unit placed on a pin (from 1), into the unit, at its last evaluation in
  // the real path: at a converged solution, the last Newton iterate's.
  double pin_current(std::int32_t pin) const { return base_[pin - 1]; }
  // The small-signal current into a pin for the small-signal solution x, from the unit's
  // entries of the last small-signal load.
  std::complex<double> ac_pin_current(std::int32_t pin, const std::complex<double>* x) const;

 private:
  class Evaluation;
  void evaluate(std::int32_t flag);
  void evaluate_ac(std::int32_t flag);
  std::int32_t output_count() const { return static_cast<std::int32_t>(rows_.size()); }
  double output(std::int32_t o) const;
  std::complex<double> ac_output(std::int32_t o) const;

  // What every evaluation reads first, so that it need not reach the Instance; the arrays
  // lie in the arena.
  instance_record* record_;
  each_iter_fn each_iter_;
  ServiceContext& services_;
  DesignState& state_;
  std::int32_t object_index_;
  bool loads_jacobian_;
  // Outputs are the pin currents (pins 1..n), then the state residuals; rows_[o] is the
  // equation each adds to, or `reference`.
  std::span<std::int32_t> rows_;
  std::span<std::int32_t> columns_;           // distinct unknowns the unit reads
  std::span<std::int32_t> location_slots_;    // per reserved location
  std::span<std::int32_t> difference_slots_;  // output o, column j at o * columns + j
  std::span<double> base_;  // outputs of the last evaluation at the iterate itself
  UnitRuntime runtime_;
  each_iter_fn each_iter_ac_;
  Instance& instance_;
  std::vector<std::complex<double>> ac_plus_;
  // The last small-signal entries: per reserved location, or per output and column.
  std::vector<std::complex<double>> ac_entries_;
};

}  // namespace host::analog
