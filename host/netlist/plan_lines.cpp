/*
 * Parses what follows `.step param` and `.limit` from a cursor into StepLine and LimitLine,
 * throwing NetlistError with the line's location on bad input. read_step chooses the linear, `dec`
 * or `list` form and checks its bounds. It then stores only the definition and a count, so
 * StepLine::value can compute any value on demand. count_of turns a span into a count with
 * rounding slack and a cap. read_limit takes "-" for a missing bound.
 */
#include "host/netlist/plan_lines.h"

#include <algorithm>
#include <cmath>

#include "host/netlist/cursor.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

// A count of values from a span in units of the step: rounding slack so that 0 to 1 by 0.1
// ends at 1, as the user means.
constexpr double slack = 1e-9;

// The most values one step line may have; a plan is bounded by maxruns long before.
constexpr double most_values = 1e12;

std::int64_t count_of(double span, const Location& where, const std::string& what) {
  // Written negated so that a NaN span is refused as well as an oversized one.
  if (!(span <= most_values)) {
    throw NetlistError(where, what + " has more than 10^12 values");
  }
  return static_cast<std::int64_t>(std::floor(span + slack)) + 1;
}

}  // namespace

double StepLine::value(std::int64_t i) const {
  switch (kind) {
    case Kind::linear:
      // For example, start 1 with step 0.5 gives 2.5 at i = 3.
      return start + static_cast<double>(i) * step;
    case Kind::decade:
      // For example, 10 per decade from start 1 gives 10 at i = 10 and 100 at i = 20.
      return start * std::pow(10.0, static_cast<double>(i) / static_cast<double>(per_decade));
    case Kind::list:
      // at() throws std::out_of_range for an index outside the list.
      return list.at(static_cast<std::size_t>(i));
  }
  // Reached only for a kind outside the three enumerators.
  return 0.0;
}

StepLine read_step(Cursor& cursor, const Location& where) {
  StepLine step;
  step.where = where;
  const Token& what = cursor.take("'param' after .step");
  if (lower(what.text) != "param") {
    throw NetlistError(what.where, ".step steps a parameter: .step param NAME ... ('" + what.text +
                                       "' is not 'param'; several temperatures are .temp t1 "
                                       "t2 ...)");
  }
  step.parameter = cursor.take(".step parameter name").text;
  const std::string name = ".step " + step.parameter;
  if (cursor.take_if("list")) {
    step.kind = StepLine::Kind::list;
    while (!cursor.done()) step.list.push_back(cursor.number(name + " list value"));
    if (step.list.empty()) throw NetlistError(where, name + ": the list is empty");
    step.count = static_cast<std::int64_t>(step.list.size());
  } else if (cursor.take_if("dec")) {
    step.kind = StepLine::Kind::decade;
    step.per_decade = cursor.whole(name + " points per decade");
    step.start = cursor.number(name + " start");
    step.stop = cursor.number(name + " stop");
    if (step.per_decade < 1) {
      throw NetlistError(where, name + ": dec needs at least 1 point per decade");
    }
    // The negated comparisons also reject NaN; start must be positive for the log10 of stop /
    // start below.
    if (!(step.start > 0) || !(step.stop >= step.start) || !std::isfinite(step.stop)) {
      throw NetlistError(where, name + ": dec needs 0 < start <= stop");
    }
    // For example, dec 10 from 1 to 100 gives 10 * log10(100) = 20, so the count is 21.
    step.count = count_of(static_cast<double>(step.per_decade) * std::log10(step.stop / step.start),
                          where, name);
  } else {
    step.kind = StepLine::Kind::linear;
    step.start = cursor.number(name + " start");
    step.stop = cursor.number(name + " stop");
    step.step = cursor.number(name + " step");
    if (step.step == 0) throw NetlistError(where, name + ": the step is zero");
    // 0 to 1 by -0.1 gives a span of -10 and is refused; slack tolerates rounding just below zero.
    const double span = (step.stop - step.start) / step.step;
    if (span < -slack) {
      throw NetlistError(where, name + ": the step " + format_double(step.step) +
                                    " leads away from the stop; its sign must be that of stop - "
                                    "start");
    }
    // Clamping to zero gives stop == start a count of 1.
    step.count = count_of(std::max(span, 0.0), where, name);
  }
  cursor.finish("after " + name);
  return step;
}

LimitLine read_limit(Cursor& cursor, const Location& where) {
  LimitLine limit;
  limit.where = where;
  limit.measure = cursor.take(".limit measurement").text;
  const std::string name = ".limit " + limit.measure;
  const auto bound = [&](const std::string& which) -> std::optional<double> {
    // A "-" token means the bound is absent.
    if (cursor.take_if("-")) return std::nullopt;
    return cursor.number(name + " " + which + " (a number, or - for none)");
  };
  limit.min = bound("min");
  limit.max = bound("max");
  // Trailing tokens are reported before the bounds are checked.
  cursor.finish("after " + name);
  if (!limit.min && !limit.max) throw NetlistError(where, name + " gives no bound");
  if (limit.min && limit.max && *limit.min > *limit.max) {
    throw NetlistError(where, name + ": min is above max");
  }
  return limit;
}

}  // namespace host::netlist
