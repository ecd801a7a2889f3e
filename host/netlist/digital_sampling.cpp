/*
 * Produces the digital columns of result points. DigitalProbes picks the saved signals, maps each
 * kernel signal index to a column, and reads the current values as one character per signal.
 * SampledPoints watches the logic simulation, holding analog points until the kernel has closed
 * their tick and then sending them with the values settled at that tick's end. ChangePoints
 * instead emits a point itself whenever a step changed a saved signal. Both keep a string of
 * values that change() updates by column.
 */
#include "host/netlist/digital_sampling.h"

#include <limits>

#include "host/event/logic_value.h"
#include "host/mixed/above_signals.h"

namespace host::netlist {

DigitalProbes::DigitalProbes(const std::vector<SaveItem>& saves, BuiltDesign& design)
    : logic_(design.logic()),
      column_of_(static_cast<std::size_t>(design.logic().events().signal_count()), -1) {
  const auto add = [&](const std::string& name) {
    const event::SignalId id = design.signals().at(name);
    column_of_[static_cast<std::size_t>(id.index)] = static_cast<std::int32_t>(ids_.size());
    names_.push_back(name);
    ids_.push_back(id);
  };
  if (saves.empty()) {
    // With no saves, every design signal becomes a column, in the map's name order.
    for (const auto& [name, id] : design.signals()) add(name);
  }
  for (const SaveItem& item : saves) {
    if (item.kind == SaveItem::Kind::digital) add(item.name);
  }
  values_.resize(ids_.size());
}

void DigitalProbes::add_columns(ResultLayout& layout) const {
  for (const std::string& name : names_) layout.digital.push_back({"d(" + name + ")", ""});
}

std::string_view DigitalProbes::values() const {
  for (std::size_t d = 0; d < ids_.size(); ++d) values_[d] = logic_.value(ids_[d]);
  return values_;
}

SampledPoints::SampledPoints(const DigitalProbes& probes, BuiltDesign& design, ResultSink& sink)
    : probes_(probes), logic_(design.logic()), sink_(sink) {
  settled_ = changing_ = std::string(probes_.values());
}

void SampledPoints::add(double time, std::span<const double> values) {
  held_.push_back({mixed::tick_at_or_before(time, logic_.tick_length()), time,
                   std::vector<double>(values.begin(), values.end())});
}

void SampledPoints::start(std::span<const std::int32_t>) {
  settled_ = changing_ = std::string(probes_.values());
}

void SampledPoints::change(std::int32_t signal, std::int64_t, std::int32_t, std::int32_t value) {
  const std::int32_t column = probes_.column(signal);
  if (column >= 0) changing_[static_cast<std::size_t>(column)] = event::logic_char(value);
}

void SampledPoints::step_end(std::int64_t time) {
  // Points of earlier ticks go out with the values from before this step's changes, then those at
  // this tick with the values after them.
  pass(time, false);
  settled_ = changing_;
  pass(time, true);
}

void SampledPoints::finish() {
  settled_ = changing_;
  // The largest tick lets every held point through.
  pass(std::numeric_limits<std::int64_t>::max(), true);
}

void SampledPoints::pass(std::int64_t tick, bool through) {
  while (!held_.empty() && (held_.front().tick < tick || (through && held_.front().tick == tick))) {
    // The front leaves the queue before the sink, which may throw, sees it.
    const Held point = std::move(held_.front());
    held_.pop_front();
    sink_.point(point.time, point.values, settled_);
  }
}

ChangePoints::ChangePoints(const DigitalProbes& probes, const BuiltDesign& design,
                           std::int64_t from, ResultSink& sink)
    : probes_(probes), design_(design), from_(from), sink_(sink) {}

void ChangePoints::start(std::span<const std::int32_t>) {
  values_ = std::string(probes_.values());
}

void ChangePoints::change(std::int32_t signal, std::int64_t time, std::int32_t,
                          std::int32_t value) {
  // The point at `from` holds the values at the end of its step, before any later change.
  if (!emitted_ && time > from_) emit(from_);
  const std::int32_t column = probes_.column(signal);
  if (column < 0) return;
  values_[static_cast<std::size_t>(column)] = event::logic_char(value);
  changed_ = true;
}

void ChangePoints::step_end(std::int64_t time) {
  // A point is emitted only for steps at or after from in which a saved signal changed.
  if (changed_ && time >= from_) emit(time);
  changed_ = false;
}

void ChangePoints::finish(std::int64_t now) {
  if (!emitted_) emit(from_);
  // A final point at now is added unless the last point already lies there or later.
  if (last_ < now) emit(now);
}

void ChangePoints::emit(std::int64_t time) {
  sink_.point(design_.seconds(time), std::span<const double>(), values_);
  emitted_ = true;
  last_ = time;
}

}  // namespace host::netlist
