/*
 * Computes the descriptive statistics, interpolated quantiles and Wilson interval that the plan
 * summary reports. describe_values sorts a copy of the values once and takes all its quantiles
 * from it.
 */
#include "host/cli/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::cli {

Statistics describe_values(const std::vector<double>& values) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  Statistics s;
  s.count = static_cast<std::int64_t>(values.size());
  // No values give count 0 and NaN for every other statistic.
  if (values.empty()) return {0, nan, nan, nan, nan, nan, nan, nan};
  const double n = static_cast<double>(values.size());
  double sum = 0.0;
  for (double v : values) sum += v;
  s.mean = sum / n;
  double squares = 0.0;
  for (double v : values) squares += (v - s.mean) * (v - s.mean);
  // Sample standard deviation, dividing by n - 1; a single value gives NaN rather than 0.
  s.deviation = values.size() > 1 ? std::sqrt(squares / (n - 1.0)) : nan;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  s.min = sorted.front();
  s.max = sorted.back();
  s.q01 = quantile(sorted, 0.01);
  s.q50 = quantile(sorted, 0.50);
  s.q99 = quantile(sorted, 0.99);
  return s;
}

double quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  // Interpolates linearly at rank (n - 1) * p: with 5 values and p = 0.99, h = 3.96, so the result
  // is sorted[3] + 0.96 * (sorted[4] - sorted[3]).
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const auto low = static_cast<std::size_t>(std::floor(h));
  // At p = 1 the rank is the last index, and low + 1 would read past the end, so the last value is
  // returned.
  if (low + 1 >= sorted.size()) return sorted.back();
  return sorted[low] + (h - static_cast<double>(low)) * (sorted[low + 1] - sorted[low]);
}

Interval wilson_interval(std::int64_t passes, std::int64_t total) {
  // Without runs nothing is known, so the whole range [0, 1] is returned.
  if (total <= 0) return {0.0, 1.0};
  constexpr double z = 1.959963984540054;  // the normal distribution's 97.5 % point
  const double n = static_cast<double>(total);
  const double p = static_cast<double>(passes) / n;
  // Example: 9 passes of 10 gives p = 0.9, centre about 0.789 and half-width about 0.193, so
  // roughly [0.60, 0.98].
  const double centre = (p + z * z / (2.0 * n)) / (1.0 + z * z / n);
  const double half = z / (1.0 + z * z / n) * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n));
  // At p = 0 or 1 the centre and half-width are equal in exact terms, so the clamp keeps rounding
  // from stepping outside [0, 1].
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

}  // namespace host::cli
