// A signal over an analysis's scale (time, frequency, swept value) as its points, read as the
// straight lines between them: values and slopes between points, crossings of a level,
// integrals and extremes over a window. The scale runs one way, up or down.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "host/netlist/measure.h"

namespace host::netlist {

struct Series {
  std::span<const double> scale;
  std::span<const double> values;
};

// A stretch of the scale, lo <= hi.
struct Window {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
};

// The smallest and largest scale value of the series; its points must not be empty.
Window extent(const Series& series);

// The value, or the slope, at a place on the scale; nothing outside the series. At a point
// between two lines the slope is the mean of theirs.
std::optional<double> value_at(const Series& series, double at);
std::optional<double> slope_at(const Series& series, double at);

struct Crossings {
  std::optional<double> at;  // where the one asked for lies
  std::int64_t found = 0;    // how many lie in the window
};

// Where the series crosses the level in the direction, the count-th time (0: the last time)
// within the window. A rise goes from below the level to it or above, a fall the other way.
Crossings crossing(const Series& series, double level, Direction direction, std::int64_t count,
                   const Window& window);

// The integral over the window, of the values or of their squares.
double integral(const Series& series, const Window& window, bool squared);

struct Extreme {
  double value;
  double at;
};

// The smallest or largest value within the window (the first place where it lies).
Extreme extreme(const Series& series, const Window& window, bool largest);

}  // namespace host::netlist
