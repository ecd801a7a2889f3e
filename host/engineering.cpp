/*
 * Formats a value with the SI prefix from f to G that brings its rounded magnitude into 1 to 1000,
 * to six significant digits.
 */
#include "host/engineering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

std::string engineering(double value, std::string_view unit) {
  // Index 5 is no prefix; p - 5 is the power of 1000 divided out.
  static constexpr const char* prefixes[] = {"f", "p", "n", "u", "m", "", "k", "M", "G"};
  const double magnitude = std::abs(value);
  int p = 5;
  // Zero, infinities and NaN keep no prefix.
  if (magnitude != 0.0 && std::isfinite(magnitude)) {
    // Rounded first, so that 999.9999999 n shows as 1 u.
    const double shown = std::stod([&] {
      char text[32];
      std::snprintf(text, sizeof text, "%.6g", magnitude);
      return std::string(text);
    }());
    // For 0.0015, log10 is about -2.82, a third of that floors to -1, so p = 4 and the text is
    // "1.5 mA".
    p = static_cast<int>(std::floor(std::log10(shown) / 3.0)) + 5;
    // Values beyond the table stay at its ends: 1e-18 shows as "0.001 f".
    p = std::clamp(p, 0, 8);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6g %s%.*s", value / std::pow(1000.0, p - 5), prefixes[p],
                static_cast<int>(unit.size()), unit.data());
  return text;
}

}  // namespace host
