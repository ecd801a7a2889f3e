#include "host/netlist/scale_series.h"

#include <algorithm>
#include <cmath>

namespace host::netlist {

namespace {

// The line from point k to point k + 1.
struct Line {
  double s0, v0, s1, v1;

  double lo() const { return std::min(s0, s1); }
  double hi() const { return std::max(s0, s1); }
  double value(double s) const { return s1 == s0 ? v1 : v0 + (s - s0) * (v1 - v0) / (s1 - s0); }
  double slope() const { return (v1 - v0) / (s1 - s0); }
};

Line line(const Series& series, std::size_t k) {
  return {series.scale[k], series.values[k], series.scale[k + 1], series.values[k + 1]};
}

// Calls visit(lo, value at lo, hi, value at hi) for each line's part within the window, in
// the order of the scale; a series of one point within it is one part of no length.
template <class Visit>
void each_part(const Series& series, const Window& window, Visit visit) {
  if (series.scale.size() == 1) {
    const double s = series.scale[0];
    if (window.lo <= s && s <= window.hi) visit(s, series.values[0], s, series.values[0]);
    return;
  }
  for (std::size_t k = 0; k + 1 < series.scale.size(); ++k) {
    const Line l = line(series, k);
    const double lo = std::max(l.lo(), window.lo);
    const double hi = std::min(l.hi(), window.hi);
    if (lo <= hi) visit(lo, l.value(lo), hi, l.value(hi));
  }
}

}  // namespace

Window extent(const Series& series) {
  const double first = series.scale.front();
  const double last = series.scale.back();
  return {std::min(first, last), std::max(first, last)};
}

std::optional<double> value_at(const Series& series, double at) {
  std::optional<double> value;
  each_part(series, {at, at}, [&](double, double v, double, double) {
    if (!value) value = v;
  });
  return value;
}

std::optional<double> slope_at(const Series& series, double at) {
  double sum = 0.0;
  int lines = 0;
  for (std::size_t k = 0; k + 1 < series.scale.size(); ++k) {
    const Line l = line(series, k);
    if (l.s0 != l.s1 && l.lo() <= at && at <= l.hi()) {
      sum += l.slope();
      ++lines;
    }
  }
  if (lines == 0) return std::nullopt;
  return sum / lines;
}

Crossings crossing(const Series& series, double level, Direction direction, std::int64_t count,
                   const Window& window) {
  Crossings result;
  for (std::size_t k = 0; k + 1 < series.scale.size(); ++k) {
    const Line l = line(series, k);
    const bool rises = l.v0 < level && l.v1 >= level;
    const bool falls = l.v0 > level && l.v1 <= level;
    const bool wanted = direction == Direction::rise   ? rises
                        : direction == Direction::fall ? falls
                                                       : rises || falls;
    if (!wanted) continue;
    const double at = l.s0 + (level - l.v0) * (l.s1 - l.s0) / (l.v1 - l.v0);
    if (at < window.lo || at > window.hi) continue;
    ++result.found;
    if (count == 0 || result.found == count) result.at = at;
    if (result.found == count) break;
  }
  return result;
}

double integral(const Series& series, const Window& window, bool squared) {
  double sum = 0.0;
  each_part(series, window, [&](double lo, double v0, double hi, double v1) {
    // Exact for the straight line between the points, also of its square.
    sum += (hi - lo) * (squared ? (v0 * v0 + v0 * v1 + v1 * v1) / 3.0 : (v0 + v1) / 2.0);
  });
  return sum;
}

Extreme extreme(const Series& series, const Window& window, bool largest) {
  std::optional<Extreme> best;
  const auto consider = [&](double value, double at) {
    if (!best || (largest ? value > best->value : value < best->value)) best = Extreme{value, at};
  };
  // In the order of the scale, so that the first place of a tie wins.
  const bool up = series.scale.back() >= series.scale.front();
  each_part(series, window, [&](double lo, double v0, double hi, double v1) {
    if (up) {
      consider(v0, lo);
      consider(v1, hi);
    } else {
      consider(v1, hi);
      consider(v0, lo);
    }
  });
  return best.value_or(Extreme{std::nan(""), std::nan("")});
}

}  // namespace host::netlist
