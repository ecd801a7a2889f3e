// The state of a threshold-crossing (above) record: 1 while its watched quantity lies strictly
// above the record's threshold, which is what the record's threshold function returns, or
// fixed_threshold for a record the unit installs none on (the MOS base units leave records 0
// and 2 so).
#pragma once

#include <cstdint>

#include "frame/records.h"

namespace host {

inline constexpr double fixed_threshold = 0.0;

// Computes the record's threshold into +0x90 and returns 1 when the watched value is strictly
// above it, else 0 (also when either is NaN).
inline std::int32_t above_state(above_record& above) {
  above.threshold =
      above.threshold_function != nullptr ? above.threshold_function(&above) : fixed_threshold;
  return *above.watched->value > above.threshold ? 1 : 0;
}

}  // namespace host
