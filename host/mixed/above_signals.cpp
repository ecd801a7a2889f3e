/*
 * Converts times between seconds and event-kernel ticks, and follows each analog above record from
 * one solution to the next. The constructor groups the records by unit together with the unit's
 * across quantities; connect binds each record to a logic signal. Each record keeps three states:
 * trial (set by evaluate), accepted (set by accept_initial or accept_step), and the record's own
 * state, which the units see. adopt copies trial into the record's state, restore copies accepted
 * into it, and the accept calls update both and post level changes to the event kernel.
 */
#include "host/mixed/above_signals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "frame/host_services.h"
#include "host/analog/analysis_error.h"
#include "host/analog/system.h"
#include "host/trace.h"

namespace host::mixed {

namespace {

// The time in ticks, and the rounding error of a time that is a whole number of ticks.
struct TickCount {
  double count;
  double slack;
};

TickCount tick_count(double seconds, std::int64_t tick_fs) {
  // tick_fs is in femtoseconds: 2.5e-9 s with ticks of 1000 fs gives 2500 ticks.
  const double count = seconds * 1e15 / static_cast<double>(tick_fs);
  // The negated comparison also rejects NaN and infinite counts, and the bound keeps the later
  // cast to int64 in range.
  if (!(std::abs(count) < 9e18)) {
    throw analog::AnalysisError("time " + format_double(seconds) +
                                " s does not fit the event kernel's tick count");
  }
  // The slack has an absolute part and a part that grows with the count, so a computed
  // 2499.9999999999995 is still read as 2500.
  return {count, 1e-9 + 16.0 * std::numeric_limits<double>::epsilon() * std::abs(count)};
}

}  // namespace

std::int64_t tick_at_or_before(double seconds, std::int64_t tick_fs) {
  const TickCount t = tick_count(seconds, tick_fs);
  // Adding the slack before the floor maps 2499.9999999999995 to 2500 rather than 2499.
  return static_cast<std::int64_t>(std::floor(t.count + t.slack));
}

std::int64_t tick_at_or_after(double seconds, std::int64_t tick_fs) {
  const TickCount t = tick_count(seconds, tick_fs);
  // Subtracting the slack before the ceiling maps 2500.0000000000005 to 2500 rather than 2501.
  return static_cast<std::int64_t>(std::ceil(t.count - t.slack));
}

double tick_time(std::int64_t tick, std::int64_t tick_fs) {
  return static_cast<double>(tick) * static_cast<double>(tick_fs) * 1e-15;
}

AboveSignals::AboveSignals(analog::Circuit& circuit) {
  const analog::System& system = circuit.system();
  for (const analog::UnitInstance& placed : circuit.units()) {
    const Instance& instance = *placed.instance;
    const std::size_t count = instance.entry->watched.size();
    // An instance without watched records gets no unit, so every unit in units_ has at least one
    // record.
    if (count == 0) continue;
    // first is the index in records_ where this unit's records start; they are pushed right after
    // it, one after another.
    Unit unit{{}, records_.size(), count};
    // Pin 0 is the reference; pin k is the k-th placed node, found as a system unknown by its node
    // name.
    const auto unknown = [&](std::int32_t pin) {
      return pin == 0 ? analog::reference
                      : system.node_unknown(
                            circuit.node_name(placed.nodes[static_cast<std::size_t>(pin - 1)]));
    };
    for (std::size_t q = 0; q < instance.entry->quantities.size(); ++q) {
      const QuantityBinding& binding = instance.entry->quantities[q];
      // Only across quantities are recomputed from x in evaluate.
      if (binding.kind != QuantityKind::across) continue;
      unit.across.push_back({instance.quantity(static_cast<std::int32_t>(q)), unknown(binding.plus),
                             unknown(binding.minus)});
    }
    units_.push_back(std::move(unit));
    for (std::size_t k = 0; k < count; ++k) {
      above_record* record = instance.above(static_cast<std::int32_t>(k));
      Record r;
      r.name = instance.name + ".above" + std::to_string(k);
      r.record = record;
      r.accepted = r.trial = record->state;
      records_.push_back(std::move(r));
    }
  }
}

void AboveSignals::connect(event::LogicSimulation& logic) {
  logic_ = &logic;
  event::EventKernel& events = logic.events();
  for (Record& r : records_) {
    // An existing signal of the same name is reused; a new one can only be added before the logic
    // simulation starts.
    const std::optional<std::int32_t> found = events.find_signal(r.name);
    if (found) {
      r.signal = *found;
    } else {
      if (events.started()) {
        throw event::SimulationError("cannot add the above signal '" + r.name +
                                     "': the logic simulation has started");
      }
      r.signal = logic.add_signal(r.name).index;
    }
    events.link_above(r.record, r.signal);
  }
}

bool AboveSignals::evaluate(std::span<const double> x) {
  const auto value = [&](std::int32_t unknown) {
    return unknown == analog::reference ? 0.0 : x[static_cast<std::size_t>(unknown)];
  };
  bool differs = false;
  for (const Unit& unit : units_) {
    // The values the unit's explicit quantities take at x, for the threshold functions.
    for (const Across& a : unit.across) *a.quantity->value = value(a.plus) - value(a.minus);
    for (std::size_t r = unit.first; r < unit.first + unit.count; ++r) {
      Record& record = records_[r];
      record.trial = above_state(*record.record);
      record.trial_margin = *record.record->watched->value - record.record->threshold;
      // The trial is compared with the state the units saw, not with the accepted state.
      record.differs = record.trial != record.record->state;
      differs = differs || record.differs;
    }
  }
  return differs;
}

void AboveSignals::adopt() {
  for (Record& record : records_) record.record->state = record.trial;
}

std::string AboveSignals::unsettled() const {
  std::string names;
  for (const Record& record : records_) {
    // Builds a list such as 'X1.above0', 'X2.above1'.
    if (record.differs) names += (names.empty() ? "'" : ", '") + record.name + "'";
  }
  return "above signal " + names + " does not settle; its watched quantity stays at its threshold";
}

double AboveSignals::crossing_time(const Record& record, double from, double to) const {
  const double m0 = record.accepted_margin;
  const double m1 = record.trial_margin;
  double fraction = 1.0;
  // With margins -0.2 and 0.6 the fraction is 0.2/0.8 = 0.25, so a step from 0 to 4 ns gives a
  // crossing at 1 ns. Equal or non-finite margins put the crossing at the end of the step.
  if (std::isfinite(m0) && std::isfinite(m1) && m0 != m1) {
    fraction = std::clamp(m0 / (m0 - m1), 0.0, 1.0);
  }
  return from + fraction * (to - from);
}

std::optional<double> AboveSignals::first_crossing(double from, double to) const {
  std::optional<double> first;
  for (const Record& record : records_) {
    // Only records whose trial state differs from the accepted one crossed in this step.
    if (record.trial == record.accepted) continue;
    const double crossing = crossing_time(record, from, to);
    if (!first || crossing < *first) first = crossing;
  }
  return first;
}

void AboveSignals::show(Record& record, std::int64_t time) {
  // The signal stays -1 until connect binds the record, so nothing is posted before that.
  if (record.signal >= 0) logic_->events().post_level(record.signal, record.accepted, time);
}

bool AboveSignals::accept_initial() {
  bool switched = false;
  for (Record& record : records_) {
    // Compares the trial state with the accepted one before the accepted state is overwritten.
    switched = switched || record.trial != record.accepted;
    record.accepted = record.trial;
    record.accepted_margin = record.trial_margin;
    record.record->state = record.trial;
    if (logic_ != nullptr) show(record, logic_->now());
  }
  return switched;
}

bool AboveSignals::accept_step(double from, double to, std::int64_t origin) {
  bool switched = false;
  for (Record& record : records_) {
    record.record->state = record.trial;
    if (record.trial != record.accepted) {
      switched = true;
      // Interpolates using the margin at the last accepted solution, which is why accepted_margin
      // is updated only afterwards.
      record.crossing = crossing_time(record, from, to);
      record.accepted = record.trial;
      if (logic_ != nullptr) {
        // The crossing's time in seconds is relative to the analysis, so its tick is offset by
        // origin.
        show(record, origin + tick_at_or_after(record.crossing, logic_->tick_length()));
      }
    }
    record.accepted_margin = record.trial_margin;
  }
  return switched;
}

void AboveSignals::restore() {
  for (Record& record : records_) record.record->state = record.accepted;
}

}  // namespace host::mixed
