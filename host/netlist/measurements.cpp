/*
 * Measures the .meas lines of one analysis kind on the points it produces. The constructor keeps
 * the lines that match the kind and registers each distinct signal they read as a pair of unknown
 * indices. Each add then appends the scale value and every signal's reduced value, or overwrites
 * the last point when the scale value repeats. results() is called once the analysis ends and goes
 * through the lines in netlist order. A failed line records its reason and the rest still run, and
 * PARAM lines can use the results of the lines before them.
 */
#include "host/netlist/measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "host/netlist/expression.h"
#include "host/netlist/scale_series.h"

namespace host::netlist {

namespace {

using Kind = MeasureLine::Kind;
using Part = MeasureSignal::Part;

// A measurement that cannot be taken on these points; the run goes on.
class MeasureFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Signals that read the same values share one series.
std::string key(const MeasureSignal& signal) {
  // The kind and part as digits, then both nodes: v(out) and vr(out) both give "00:out,0" and so
  // share one series.
  return std::to_string(static_cast<int>(signal.kind)) +
         std::to_string(static_cast<int>(signal.part)) + ":" + signal.plus + "," + signal.minus;
}

// Uses %g, so 0.001 prints as "0.001" and 1e-7 as "1e-07".
std::string text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// 112 gives tens 12 and so "112th"; 21 gives "21st", and 3 gives "3rd".
std::string ordinal(std::int64_t n) {
  const std::int64_t tens = n % 100;
  const std::int64_t ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : ones == 1                ? "st"
                       : ones == 2                ? "nd"
                       : ones == 3                ? "rd"
                                                  : "th";
  return std::to_string(n) + suffix;
}

// Applied to each point as it arrives. A magnitude of zero gives a decibel value of minus
// infinity, and std::arg gives the phase in radians from -pi to pi.
double reduce(std::complex<double> value, Part part) {
  switch (part) {
    case Part::real:
      return value.real();
    case Part::imaginary:
      return value.imag();
    case Part::magnitude:
      return std::abs(value);
    case Part::decibels:
      return 20.0 * std::log10(std::abs(value));
    case Part::phase:
      return std::arg(value);
  }
  // Reached only for a part value outside the listed ones.
  return value.real();
}

// " between 0.001 and 0.002", " from 0.001", " up to 0.002", or nothing for the whole analysis.
std::string describe(const Window& window) {
  // A bound that is not finite is left out of the text.
  const bool lo = std::isfinite(window.lo);
  const bool hi = std::isfinite(window.hi);
  if (lo && hi) return " between " + text(window.lo) + " and " + text(window.hi);
  if (lo) return " from " + text(window.lo);
  if (hi) return " up to " + text(window.hi);
  return "";
}

// The window a line names: from the later of TD and FROM, up to TO.
Window named_window(const std::optional<double>& delay, const std::optional<double>& from,
                    const std::optional<double>& to) {
  Window window;
  // FROM only raises the start: TD=1m FROM=2m starts at 2m, and TD=3m FROM=2m starts at 3m.
  if (delay) window.lo = *delay;
  if (from) window.lo = std::max(window.lo, *from);
  if (to) window.hi = *to;
  return window;
}

}  // namespace

// An op analysis has no scale to measure along, so no line measures it.
bool measures(const MeasureLine& line, Analysis::Kind kind) {
  switch (kind) {
    case Analysis::Kind::tran:
      return line.analysis == MeasureLine::Analysis::tran;
    case Analysis::Kind::ac:
      return line.analysis == MeasureLine::Analysis::ac;
    case Analysis::Kind::dc:
      return line.analysis == MeasureLine::Analysis::dc;
    case Analysis::Kind::op:
      break;
  }
  return false;
}

Measurements::Measurements(const Netlist& netlist, Analysis::Kind kind,
                           const analog::System& system)
    : parameters_(netlist.parameters) {
  // Only pointers to the netlist's lines are kept, so the netlist must outlive this object.
  for (const MeasureLine& line : netlist.measures) {
    if (!measures(line, kind)) continue;
    lines_.push_back(&line);
    each_signal(line, [&](const MeasureSignal& signal) { add_signal(signal, system); });
  }
}

void Measurements::add_signal(const MeasureSignal& signal, const analog::System& system) {
  const std::string k = key(signal);
  // A linear search over the keys, which skips signals that are already registered.
  if (std::find(signal_keys_.begin(), signal_keys_.end(), k) != signal_keys_.end()) return;
  // -1 stands for the reference, which add_point reads as zero; v(0) thus reads zero and a current
  // keeps minus at -1.
  Signal series{signal.part, -1, -1, {}};
  if (signal.kind == MeasureSignal::Kind::current) {
    series.plus = system.branch_unknown(signal.plus);
  } else {
    if (signal.plus != "0") series.plus = system.node_unknown(signal.plus);
    if (signal.minus != "0") series.minus = system.node_unknown(signal.minus);
  }
  signals_.push_back(std::move(series));
  signal_keys_.push_back(k);
}

template <class Value>
void Measurements::add_point(double scale, std::span<const Value> x) {
  // With no lines nothing is stored at all.
  if (lines_.empty()) return;
  // Compares for exact equality with the last scale value; any other value, even a smaller one,
  // starts a new point.
  const bool again = !scale_.empty() && scale_.back() == scale;
  if (!again) scale_.push_back(scale);
  for (Signal& signal : signals_) {
    const auto at = [&](std::int32_t u) {
      return u < 0 ? Value{} : x[static_cast<std::size_t>(u)];
    };
    // Both readings are turned into complex values and then subtracted before reduce, so vdb(a,b)
    // is the decibels of the difference, not a difference of decibels.
    const double value =
        reduce(std::complex<double>(at(signal.plus) - at(signal.minus)), signal.part);
    if (again) {
      signal.values.back() = value;
    } else {
      signal.values.push_back(value);
    }
  }
}

void Measurements::add(double scale, std::span<const double> x) {
  add_point(scale, x);
}

void Measurements::add(double scale, std::span<const std::complex<double>> x) {
  add_point(scale, x);
}

Series Measurements::series(const MeasureSignal& signal) const {
  const auto found = std::find(signal_keys_.begin(), signal_keys_.end(), key(signal));
  // Every signal a measured line reads was registered by the constructor through each_signal, so
  // the key is found among signal_keys_.
  return {scale_, signals_.at(static_cast<std::size_t>(found - signal_keys_.begin())).values};
}

double Measurements::place(const ScalePoint& point) const {
  // extent is given the scale as both axis and values, so the window spans the analysis's scale.
  const Window all = extent(Series{scale_, scale_});
  if (point.at) {
    if (*point.at < all.lo || *point.at > all.hi) {
      throw MeasureFailed("AT=" + text(*point.at) + " lies outside the analysis (" + text(all.lo) +
                          " to " + text(all.hi) + ")");
    }
    return *point.at;
  }
  Series crossed = series(point.signal);
  std::vector<double> difference;
  double level = point.value;
  std::string condition = point.signal.text + " = " + text(point.value);
  if (point.other) {
    const Series other = series(*point.other);
    // Subtracting the other signal point by point turns v(a)=v(b) into a crossing of zero by
    // v(a)-v(b).
    for (std::size_t k = 0; k < scale_.size(); ++k) {
      difference.push_back(crossed.values[k] - other.values[k]);
    }
    crossed.values = difference;
    level = 0.0;
    condition = point.signal.text + " = " + point.other->text;
  }
  const Window window = named_window(point.delay, point.from, point.to);
  const Crossings found = crossing(crossed, level, point.direction, point.count, window);
  if (found.at) return *found.at;
  const char* direction = point.direction == Direction::rise   ? "rising "
                          : point.direction == Direction::fall ? "falling "
                                                               : "";
  // With LAST or no crossing at all, the message gives no ordinal; CROSS=3 with two crossings
  // reads "no 3rd crossing of v(out) = 0.5 (2 found)".
  if (point.count == 0 || found.found == 0) {
    throw MeasureFailed(std::string("no ") + direction + "crossing of " + condition +
                        describe(window));
  }
  throw MeasureFailed("no " + ordinal(point.count) + " " + direction + "crossing of " + condition +
                      describe(window) + " (" + std::to_string(found.found) + " found)");
}

double Measurements::measure(const MeasureLine& line) const {
  // Checked first because the windows and places below need at least one point.
  if (scale_.empty()) throw MeasureFailed("the analysis gave no points");
  switch (line.kind) {
    case Kind::trig_targ: {
      // The trigger is placed first, so a failing trigger is reported before the target; a trigger
      // at 1m and a target at 3m give 2m.
      const double trigger = place(line.trigger);
      return place(line.target) - trigger;
    }
    case Kind::when:
      return place(line.target);
    case Kind::find:
      // FIND reads the signal at the place found for the target, between points on the straight
      // line joining them.
      return *value_at(series(line.signal), place(line.target));
    case Kind::deriv: {
      const std::optional<double> slope = slope_at(series(line.signal), place(line.target));
      if (!slope) throw MeasureFailed("a slope needs two points");
      return *slope;
    }
    default:
      break;
  }
  const Series values = series(line.signal);
  const Window all = extent(values);
  const Window named = named_window(line.delay, line.from, line.to);
  // The named window is clipped to the analysis: with points from 0 to 10m, FROM=12m leaves lo 12m
  // above hi 10m and fails.
  const Window window{std::max(all.lo, named.lo), std::min(all.hi, named.hi)};
  if (window.lo > window.hi) {
    throw MeasureFailed("the window" + describe(named) + " lies outside the analysis (" +
                        text(all.lo) + " to " + text(all.hi) + ")");
  }
  const double length = window.hi - window.lo;
  // The statistics divide by the length, so a window clipped to one point, such as FROM=10m on an
  // analysis that ends at 10m, is refused.
  if ((line.kind == Kind::avg || line.kind == Kind::rms) && !(length > 0)) {
    throw MeasureFailed("an average needs a window of some length");
  }
  switch (line.kind) {
    case Kind::avg:
      return integral(values, window, false) / length;
    case Kind::rms:
      // The integral with its flag set, divided by the length, gives the square of the result, and
      // the square root gives the rms value.
      return std::sqrt(integral(values, window, true) / length);
    case Kind::integ:
      return integral(values, window, false);
    case Kind::min:
      return extreme(values, window, false).value;
    case Kind::max:
      return extreme(values, window, true).value;
    case Kind::min_at:
      return extreme(values, window, false).at;
    case Kind::max_at:
      return extreme(values, window, true).at;
    case Kind::pp:
      // The peak-to-peak value is the maximum minus the minimum over the same window.
      return extreme(values, window, true).value - extreme(values, window, false).value;
    default:
      return 0.0;
  }
}

// The expression with the .param values and the measurements before it (which the reader
// checked it names, and nothing else).
double Measurements::evaluate(const MeasureLine& line, const std::vector<Measured>& earlier) const {
  // A measurement with the same name as a .param overrides it; failed measurements add no name.
  std::map<std::string, double> names = parameters_;
  for (const Measured& result : earlier) {
    if (result.value) names[result.name] = *result.value;
  }
  // A failed earlier measurement the expression names is reported here, rather than as an
  // undefined name.
  for (const std::string& name : expression_names(line.expression, line.where)) {
    for (const Measured& result : earlier) {
      if (lower(result.name) == name && !result.value) {
        throw MeasureFailed("it needs " + result.name + ", which failed");
      }
    }
  }
  try {
    // An error in the evaluation becomes a failure of this line only, so the lines after it are
    // still measured.
    return evaluate_expression(line.expression, names, line.where);
  } catch (const NetlistError& error) {
    throw MeasureFailed(error.what());
  }
}

std::vector<Measured> Measurements::results() const {
  std::vector<Measured> results;
  for (const MeasureLine* line : lines_) {
    Measured result{line->name, std::nullopt, ""};
    try {
      // PARAM lines see only the results already in the list, so a PARAM line can use only the
      // lines above it.
      result.value = line->kind == Kind::param ? evaluate(*line, results) : measure(*line);
    } catch (const MeasureFailed& failure) {
      result.failure = failure.what();
    }
    results.push_back(std::move(result));
  }
  return results;
}

}  // namespace host::netlist
