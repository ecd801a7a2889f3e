/*
 * Places one analog instance into the Newton and small-signal equations. count() sizes the arena,
 * and the constructor then takes from it three things: the rows (pin unknowns, then state
 * unknowns), the distinct non-reference columns, and either one slot per reserved location or one
 * per row and column. add_pattern() and map_slots() run once the matrix pattern is fixed and
 * before any load. Each load calls the unit's entry point inside an Evaluation scope and adds its
 * outputs to the residual. The Jacobian comes either from the unit's own entries, written straight
 * into the matrix, or from finite differences that perturb x in place and restore it. The AC path
 * needs count_ac() and take_ac() before load_ac().
 */
#include "host/analog/unit_element.h"

#include <algorithm>
#include <cmath>

#include "host/analog/analysis_error.h"
#include "host/analog/service_state.h"
#include "host/design_state.h"
#include "host/services/service_context.h"

namespace host::analog {

namespace {

// Forward differences in the real path; central differences, which are more accurate, for
// the small-signal matrix, where the entries are the result.
constexpr double forward_step = 1e-7;
// Relative step of each central difference. Its truncation error shrinks with the square of the
// step, against linearly for the forward step above.
constexpr double central_step = 1e-5;
// Lower bound on the magnitude the relative step scales, so that an unknown at zero still moves:
// with x = 0 the forward step is 1e-7 * 1e-3 = 1e-10.
constexpr double step_floor = 1e-3;

// Marks the evaluations at perturbed points.
class Probing {
 public:
  explicit Probing(ServiceState& analog) : analog_(analog) { analog_.probing = true; }
  // The destructor clears the flag on every exit from the scope, including when evaluate() throws
  // AnalysisError out of the probing loop. Copies are deleted so that only one object resets it.
  ~Probing() { analog_.probing = false; }
  Probing(const Probing&) = delete;
  Probing& operator=(const Probing&) = delete;

 private:
  ServiceState& analog_;
};

// Step for unknown x is relative times the larger of |x| and step_floor: for x = 2 with the
// forward step it is 2e-7, and for x = 1e-6 it is 1e-10.
double perturbation(double x, double relative) {
  return relative * std::max(std::abs(x), step_floor);
}

}  // namespace

// Adds what the constructor and the runtime take from the arena; the two must match, kind by kind.
// For 2 pins, 1 state and a differentiated unit, rows = 3, so ints grow by 6 + 9 plus the
// runtime's share and reals by 3 for base_. The 9 is an upper bound, since columns never outnumber
// rows.
void UnitElement::count(std::size_t pins, const UnitDeclarations& declarations,
                        UnitArena::Sizes& sizes) {
  const auto states = static_cast<std::size_t>(declarations.state_count());
  const std::size_t locations = declarations.locations().size();
  const std::size_t rows = pins + states;
  UnitRuntime::count(pins, states, locations, sizes);
  // Rows, at most as many columns, the location slots and, for a unit the host
  // differentiates, a slot per row and column.
  sizes.ints += 2 * rows + (declarations.loads_jacobian() ? locations : rows * rows);
  sizes.reals += rows;
}

UnitElement::UnitElement(Instance& instance, const UnitDeclarations& declarations,
                         std::span<const std::int32_t> pin_unknowns,
                         std::span<const std::int32_t> state_unknowns, UnitArena& arena,
                         ServiceContext& services)
    : record_(instance.record),
      each_iter_(instance.plugin->table->ams_each_iter->each_iter),
      services_(services),
      state_(instance.design->state()),
      object_index_(instance.object_index),
      loads_jacobian_(declarations.loads_jacobian()),
      runtime_(instance.name, instance.record, *instance.entry, declarations, pin_unknowns,
               state_unknowns, arena),
      each_iter_ac_(instance.plugin->table->ams_each_iter->each_iter_ac),
      instance_(instance) {
  // rows_ keeps the order output() uses: pin unknowns first, then state unknowns, any of them
  // possibly `reference`.
  const std::size_t outputs = pin_unknowns.size() + state_unknowns.size();
  rows_ = arena.ints.take(outputs);
  std::copy(pin_unknowns.begin(), pin_unknowns.end(), rows_.begin());
  std::copy(state_unknowns.begin(), state_unknowns.end(),
            rows_.begin() + static_cast<std::ptrdiff_t>(pin_unknowns.size()));
  // Distinct non-reference unknowns in first-seen order: rows {4, -1, 4, 7} give columns {4, 7},
  // so two pins on one node share a column and a grounded pin has none.
  std::vector<std::int32_t> columns;
  for (std::int32_t row : rows_) {
    if (row != reference && std::find(columns.begin(), columns.end(), row) == columns.end()) {
      columns.push_back(row);
    }
  }
  columns_ = arena.ints.take(columns.size());
  std::copy(columns.begin(), columns.end(), columns_.begin());
  // A self-loading unit needs one slot per reserved location; any other needs one per output and
  // column, row-major at o * columns + j.
  if (loads_jacobian_) {
    location_slots_ = arena.ints.take(declarations.locations().size());
  } else {
    difference_slots_ = arena.ints.take(outputs * columns.size());
  }
  base_ = arena.reals.take(outputs);
}

// Must agree with take_ac(): one complex per output for ac_plus_, plus one entry per location or
// per output and column.
void UnitElement::count_ac(UnitArena::Sizes& sizes) const {
  runtime_.count_ac(sizes);
  sizes.complexes +=
      rows_.size() + (loads_jacobian_ ? location_slots_.size() : rows_.size() * columns_.size());
}

void UnitElement::take_ac(UnitArena& arena) {
  runtime_.take_ac(arena);
  ac_plus_ = arena.complexes.take(rows_.size());
  ac_entries_ = arena.complexes.take(loads_jacobian_ ? location_slots_.size()
                                                     : rows_.size() * columns_.size());
}

// Entries on the reference node are dropped, since it has no row or column. A differentiated unit
// claims the full block of its non-reference rows by columns_, which is exactly what
// load_by_differences can write.
void UnitElement::add_pattern(std::vector<std::pair<std::int32_t, std::int32_t>>& pattern) const {
  if (loads_jacobian()) {
    const auto unknown = [&](std::int32_t kind, std::int32_t number) {
      return kind == pin_kind ? runtime_.pin_unknown(number) : runtime_.state_unknown(number);
    };
    for (const MatrixLocation& at : runtime_.declarations().locations()) {
      const std::int32_t row = unknown(at.row_kind, at.row_number);
      const std::int32_t column = unknown(at.column_kind, at.column_number);
      if (row != reference && column != reference) pattern.emplace_back(row, column);
    }
    return;
  }
  for (std::int32_t row : rows_) {
    if (row == reference) continue;
    for (std::int32_t column : columns_) pattern.emplace_back(row, column);
  }
}

// Binds each reserved location, numbered from 1 in the runtime (hence n + 1), to its value in the
// matrix. A location with a negative slot gets sink instead, so the unit's adds there never reach
// the matrix.
void UnitElement::map_slots(RealMatrix& matrix, double* sink) {
  if (loads_jacobian()) {
    const auto unknown = [&](std::int32_t kind, std::int32_t number) {
      return kind == pin_kind ? runtime_.pin_unknown(number) : runtime_.state_unknown(number);
    };
    const auto& locations = runtime_.declarations().locations();
    for (std::size_t n = 0; n < locations.size(); ++n) {
      const MatrixLocation& at = locations[n];
      const std::int32_t slot = matrix.slot(unknown(at.row_kind, at.row_number),
                                            unknown(at.column_kind, at.column_number));
      location_slots_[n] = slot;
      runtime_.bind_entry(static_cast<std::int32_t>(n) + 1,
                          slot >= 0 ? &matrix.values()[static_cast<std::size_t>(slot)] : sink);
    }
    return;
  }
  // The slots follow the row-major layout of difference_slots_; the loads skip any negative slot.
  std::size_t next = 0;
  for (std::int32_t row : rows_) {
    for (std::int32_t column : columns_) difference_slots_[next++] = matrix.slot(row, column);
  }
}

// Output o counts from 0: below pin_count it is pin o + 1's current, otherwise the residual of
// state o - pins + 1.
double UnitElement::output(std::int32_t o) const {
  const std::int32_t pins = runtime_.pin_count();
  return o < pins ? runtime_.pin_currents()[o] : runtime_.residuals()[o - pins];
}

std::complex<double> UnitElement::ac_output(std::int32_t o) const {
  const std::int32_t pins = runtime_.pin_count();
  return o < pins ? runtime_.ac_pin_currents()[o] : runtime_.ac_residuals()[o - pins];
}

// Makes the unit current and, with tracing off, the target of the services' direct path.
class UnitElement::Evaluation {
 public:
  // With tracing on, evaluating stays null and the services take their other path. The destructor
  // resets it whenever the scope ends.
  explicit Evaluation(UnitElement& unit) : services_(unit.services_) {
    unit.state_.current_object = unit.object_index_;
    services_.evaluating = unit.state_.trace.enabled() ? nullptr : &unit.runtime_;
  }
  ~Evaluation() { services_.evaluating = nullptr; }
  Evaluation(const Evaluation&) = delete;
  Evaluation& operator=(const Evaluation&) = delete;

 private:
  ServiceContext& services_;
};

// The fault is checked only after the Evaluation scope has closed, so the services no longer
// target this runtime when AnalysisError leaves. load() passes 1 for a self-loading unit and 0 for
// every evaluation of a differentiated one.
void UnitElement::evaluate(std::int32_t flag) {
  runtime_.clear_real_outputs();
  runtime_.publish_states();
  {
    const Evaluation current(*this);
    each_iter_(record_, flag);
  }
  if (runtime_.faulted()) throw AnalysisError(runtime_.fault());
}

// Mirrors evaluate() on the complex outputs and the complex state values.
void UnitElement::evaluate_ac(std::int32_t flag) {
  runtime_.clear_ac_outputs();
  runtime_.publish_ac_states();
  {
    const Evaluation current(*this);
    each_iter_ac_(record_, flag);
  }
  if (runtime_.faulted()) throw AnalysisError(runtime_.fault());
}

void UnitElement::load(double* x, std::span<double> residual, std::span<double> jacobian) {
  if (!loads_jacobian()) {
    load_by_differences(x, residual, jacobian);
    return;
  }
  // The entries went into the matrix as the unit loaded them; the outputs lie in the order
  // of rows_ (pin currents, then residuals).
  evaluate(1);
  // Reading row_count values from pin_currents().data() relies on the residuals following the pin
  // currents in the runtime's single block of real outputs.
  const double* outputs = runtime_.pin_currents().data();
  const std::int32_t* rows = rows_.data();
  const std::size_t row_count = rows_.size();
  for (std::size_t o = 0; o < row_count; ++o) {
    base_[o] = outputs[o];
    // Outputs on the reference row are still kept in base_, so pin_current() reports them, but
    // they add to no equation.
    if (rows[o] != reference) residual[rows[o]] += outputs[o];
  }
}

// One evaluation at the iterate plus one per column, so a unit with 3 columns costs 4 evaluations.
void UnitElement::load_by_differences(double* x, std::span<double> residual,
                                      std::span<double> jacobian) {
  evaluate(0);
  for (std::int32_t o = 0; o < output_count(); ++o) {
    base_[o] = output(o);
    if (rows_[o] != reference) residual[rows_[o]] += base_[o];
  }
  const auto columns = static_cast<std::int32_t>(columns_.size());
  const Probing probing(instance_.design->analog());
  for (std::int32_t j = 0; j < columns; ++j) {
    double& v = x[columns_[j]];
    const double saved = v;
    v = saved + perturbation(saved, forward_step);
    // The step is the difference actually stored in x, not the requested perturbation, so the
    // rounding of saved + h does not bias the quotient.
    const double step = v - saved;
    evaluate(0);
    // x is restored before the next column is perturbed, so each column's quotient moves exactly
    // one unknown.
    v = saved;
    for (std::int32_t o = 0; o < output_count(); ++o) {
      const std::int32_t slot = difference_slots_[o * columns + j];
      // Accumulates d output / d x_j: outputs of 1.0 at the iterate and 1.0000002 after a step of
      // 1e-7 add 2 to the slot.
      if (slot >= 0) jacobian[slot] += (output(o) - base_[o]) / step;
    }
  }
  // The last perturbed evaluation left perturbed state values in the quantities; republishing with
  // x restored puts back the iterate's values.
  runtime_.publish_states();
}

void UnitElement::load_ac(std::complex<double>* ac_x, std::span<std::complex<double>> matrix) {
  if (loads_jacobian()) {
    evaluate_ac(1);
    const auto entries = runtime_.ac_entries();
    // The entries are kept so that ac_pin_current() can rebuild pin currents after the solve.
    std::copy(entries.begin(), entries.end(), ac_entries_.begin());
    for (std::size_t n = 0; n < location_slots_.size(); ++n) {
      if (location_slots_[n] >= 0) matrix[location_slots_[n]] += entries[n];
    }
    return;
  }
  // Only the real part of each complex unknown moves, by plus and minus step around the operating
  // value. (f(+) - f(-)) / (2 step) gives the entry, at two evaluations per column.
  const auto columns = static_cast<std::int32_t>(columns_.size());
  for (std::int32_t j = 0; j < columns; ++j) {
    std::complex<double>& v = ac_x[columns_[j]];
    const std::complex<double> saved = v;
    const double up = saved.real() + perturbation(saved.real(), central_step);
    const double step = up - saved.real();
    v = {up, saved.imag()};
    evaluate_ac(0);
    for (std::int32_t o = 0; o < output_count(); ++o) ac_plus_[o] = ac_output(o);
    v = {saved.real() - step, saved.imag()};
    evaluate_ac(0);
    v = saved;
    for (std::int32_t o = 0; o < output_count(); ++o) {
      const std::complex<double> entry = (ac_plus_[o] - ac_output(o)) / (2.0 * step);
      ac_entries_[o * columns + j] = entry;
      const std::int32_t slot = difference_slots_[o * columns + j];
      if (slot >= 0) matrix[slot] += entry;
    }
  }
  // Same reason as in the real path: the last evaluation published the minus-side states.
  runtime_.publish_ac_states();
}

// Sums entry times small-signal value over the entries in the pin's row. Before any small-signal
// load, ac_entries_ is empty and the result is zero.
std::complex<double> UnitElement::ac_pin_current(std::int32_t pin,
                                                 const std::complex<double>* x) const {
  const auto value = [&](std::int32_t u) { return u == reference ? std::complex<double>{} : x[u]; };
  std::complex<double> current;
  if (ac_entries_.empty()) return current;  // no small-signal solution yet
  if (loads_jacobian()) {
    const auto& locations = runtime_.declarations().locations();
    for (std::size_t n = 0; n < locations.size(); ++n) {
      const MatrixLocation& at = locations[n];
      if (at.row_kind != pin_kind || at.row_number != pin) continue;
      const std::int32_t column = at.column_kind == pin_kind
                                      ? runtime_.pin_unknown(at.column_number)
                                      : runtime_.state_unknown(at.column_number);
      current += ac_entries_[n] * value(column);
    }
    return current;
  }
  const auto columns = columns_.size();
  for (std::size_t j = 0; j < columns; ++j) {
    // For a differentiated unit, pin p's row is output p - 1: with 3 columns, pin 2 reads entries
    // 3 to 5.
    current += ac_entries_[static_cast<std::size_t>(pin - 1) * columns + j] * x[columns_[j]];
  }
  return current;
}

}  // namespace host::analog
