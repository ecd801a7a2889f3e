// The table the no-op services read pin voltages from (pin n at n).
#pragma once

#include <cstdint>

inline constexpr std::int32_t zeb_noop_pin_limit = 8;
extern double zeb_noop_pin_voltage[zeb_noop_pin_limit + 1];
extern std::int32_t zeb_noop_ac_mode;
