// Process data the declared units answer from, set per run before elaboration.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace host {

// The corner whose table entries are the process's nominal values: the middle entry of every
// corner table of the catalog (the LEVEL_2 delay factors 0.8, 1, 1.25; the 20HS GFS 0.9e-4,
// 1e-4, 1.1e-4 A/V2). What a netlist runs, and `zebsim list` shows, when no corner is named.
constexpr std::int32_t nominal_corner = 1;

struct Settings {
  std::int32_t corner = 0;             // process corner 0 to 2
  double temperature = 27.0;           // the derating value
  std::int64_t tick_fs = 1;            // tick length in femtoseconds
  double nominal_resistance = 1000.0;  // the process's "res" parameter, in ohms
  // When set, the corner lookup answers this real instead of the corner (fault injection).
  std::optional<double> corner_answer;
  // Monte Carlo: when set, the corner and resistance parameters take a random deviation.
  bool spread = false;
  std::mt19937_64 spread_random;
};

}  // namespace host
