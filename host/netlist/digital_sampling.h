// The digital columns of an analysis: the saved signals' values at the points of an analog
// scale, or, for the event kernel alone, a point at every change.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/netlist/design_builder.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"

namespace host::netlist {

// The saved digital signals; every one when saves is empty.
class DigitalProbes {
 public:
  DigitalProbes(const std::vector<SaveItem>& saves, BuiltDesign& design);

  void add_columns(ResultLayout& layout) const;
  bool empty() const { return ids_.empty(); }
  // Their values now, a character each.
  std::string_view values() const;
  // The column of a signal of the kernel, or -1 where it is not saved.
  std::int32_t column(std::int32_t signal) const {
    return column_of_[static_cast<std::size_t>(signal)];
  }

 private:
  event::LogicSimulation& logic_;
  std::vector<std::string> names_;
  std::vector<event::SignalId> ids_;
  std::vector<std::int32_t> column_of_;
  mutable std::string values_;
};

// The points of an analog scale, the saved signals' values added at each: those at the end of
// the tick the point lies in. A point waits until the logic has run past its tick, or until
// finish; the points of one tick are all that wait.
class SampledPoints final : public event::ChangeObserver {
 public:
  SampledPoints(const DigitalProbes& probes, BuiltDesign& design, ResultSink& sink);

  void add(double time, std::span<const double> values);
  void start(std::span<const std::int32_t> initial_values) override;
  void change(std::int32_t signal, std::int64_t time, std::int32_t delta,
              std::int32_t value) override;
  void step_end(std::int64_t time) override;
  // The kernel's steps are closed: every point waiting goes with the values now.
  void finish();

 private:
  struct Held {
    std::int64_t tick;
    double time;
    std::vector<double> values;
  };
  // Passes the points of ticks before `tick` (up to it where `through`).
  void pass(std::int64_t tick, bool through);

  const DigitalProbes& probes_;
  event::LogicSimulation& logic_;
  ResultSink& sink_;
  std::deque<Held> held_;
  std::string changing_;  // the values with the changes of the step that runs
  std::string settled_;   // at the end of the last step that changed them
};

// The points of the event kernel alone: at tick `from`, at the end of every later time step in
// which a saved signal changed, and at the logic's time when the run ends (finish).
class ChangePoints final : public event::ChangeObserver {
 public:
  ChangePoints(const DigitalProbes& probes, const BuiltDesign& design, std::int64_t from,
               ResultSink& sink);

  void start(std::span<const std::int32_t> initial_values) override;
  void change(std::int32_t signal, std::int64_t time, std::int32_t delta,
              std::int32_t value) override;
  void step_end(std::int64_t time) override;
  // The kernel's steps are closed; `now` is its time.
  void finish(std::int64_t now);

 private:
  void emit(std::int64_t time);

  const DigitalProbes& probes_;
  const BuiltDesign& design_;
  std::int64_t from_;
  ResultSink& sink_;
  std::string values_;
  bool changed_ = false;  // a saved signal changed in the step
  bool emitted_ = false;
  std::int64_t last_ = 0;  // the time of the last point
};

}  // namespace host::netlist
