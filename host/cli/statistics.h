// The statistics of a plan's measurements: moments, extremes, quantiles, and the yield of a
// limit with its confidence interval.
#pragma once

#include <cstdint>
#include <vector>

namespace host::cli {

struct Statistics {
  std::int64_t count = 0;  // values
  double mean = 0.0;
  double deviation = 0.0;  // sample standard deviation (n - 1); NaN below two values
  double min = 0.0, max = 0.0;
  double q01 = 0.0, q50 = 0.0, q99 = 0.0;  // quantiles
};

// Of the values in the order given (the sums run in that order, so the result is the same
// bit for bit for the same order); NaN everywhere for no values.
Statistics describe_values(const std::vector<double>& values);

// The p-quantile of sorted values by linear interpolation between order statistics
// (Hyndman and Fan's definition 7, R's and NumPy's default): at h = (n - 1) p,
// x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]), counting from 0.
double quantile(const std::vector<double>& sorted, double p);

struct Interval {
  double low = 0.0, high = 0.0;
};

// Wilson's score interval of a proportion of `passes` in `total` at 95 % confidence
// (z = 1.96); [0, 1] for no trials.
Interval wilson_interval(std::int64_t passes, std::int64_t total);

}  // namespace host::cli
