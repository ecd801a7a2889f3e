// Values as users read them: a number with an SI prefix and its unit ("1.5 mA", "5 us").
#pragma once

#include <string>
#include <string_view>

namespace host {

// value with the prefix that leaves 1 <= |mantissa| < 1000 (f to G), six significant digits.
std::string engineering(double value, std::string_view unit);

}  // namespace host
