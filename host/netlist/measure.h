// A .meas line as read: what it measures, on which signals, where on the analysis's scale.
// measurements.h takes these and the points of an analysis and gives the results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/netlist/source_text.h"

namespace host::netlist {

class Cursor;

// A value a measurement reads at every point: a node voltage, the difference of two, or a
// voltage source's current. In an AC analysis the complex value is reduced as SPICE does: v()
// and vr() the real part, vi() the imaginary part, vm() the magnitude, vdb() 20 log10 of it,
// vp() the phase in radians; of real values the same reductions apply.
struct MeasureSignal {
  enum class Kind { voltage, current };
  enum class Part { real, imaginary, magnitude, decibels, phase };
  Location where;
  Kind kind = Kind::voltage;
  Part part = Part::real;
  std::string plus;         // node, or source of a current
  std::string minus = "0";  // node of v(a,b)
  std::string text;         // as written, for messages: "vdb(out)"
};

enum class Direction { rise, fall, cross };

// A place on the scale: a fixed value (AT=), or where a signal crosses a value or another
// signal the count-th time (count 0: the last time) in the window from max(delay, from) to to.
struct ScalePoint {
  std::optional<double> at;
  MeasureSignal signal;
  std::optional<MeasureSignal> other;  // WHEN v(a)=v(b)
  double value = 0.0;
  Direction direction = Direction::cross;
  std::int64_t count = 1;
  std::optional<double> delay;  // TD
  std::optional<double> from, to;
};

struct MeasureLine {
  enum class Analysis { tran, ac, dc };
  enum class Kind {
    trig_targ,  // the distance on the scale from trigger to target
    when,       // where the target point lies
    find,       // the signal's value at the target point
    deriv,      // the signal's slope at the target point
    avg,
    rms,
    min,
    max,
    pp,
    integ,
    min_at,  // where the minimum lies
    max_at,
    param,  // an expression of earlier measurements
  };
  Location where;
  Analysis analysis = Analysis::tran;
  std::string name;
  Kind kind = Kind::when;
  MeasureSignal signal;            // find, deriv, and the statistics
  ScalePoint trigger;              // trig_targ
  ScalePoint target;               // trig_targ, when, find, deriv
  std::optional<double> from, to;  // statistics
  std::optional<double> delay;     // statistics: TD
  std::string expression;          // param
};

inline const char* analysis_name(MeasureLine::Analysis analysis) {
  return analysis == MeasureLine::Analysis::ac   ? "ac"
         : analysis == MeasureLine::Analysis::dc ? "dc"
                                                 : "tran";
}

// Calls visit with each signal the line reads; Line is MeasureLine, const or not.
template <class Line, class Visit>
void each_signal(Line& line, Visit visit) {
  const auto place = [&](auto& point) {
    if (point.at) return;
    visit(point.signal);
    if (point.other) visit(*point.other);
  };
  switch (line.kind) {
    case MeasureLine::Kind::param:
      return;
    case MeasureLine::Kind::trig_targ:
      place(line.trigger);
      return place(line.target);
    case MeasureLine::Kind::when:
      return place(line.target);
    case MeasureLine::Kind::find:
    case MeasureLine::Kind::deriv:
      visit(line.signal);
      return place(line.target);
    default:
      visit(line.signal);
  }
}

// Reads a .meas line after its keyword: the analysis, the name and the rest. Throws
// NetlistError naming the place and the problem.
MeasureLine read_measure(Cursor& cursor, const Location& where);

}  // namespace host::netlist
