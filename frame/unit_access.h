// Short names for what a unit's equations read and write in its records.
#pragma once

#include <cstdint>

#include "frame/layout.h"
#include "frame/records.h"

namespace zeb {

// Real and complex value of quantity n.
inline double& q(const instance_record* u, std::int32_t n) {
  return *u->quantities[n]->value;
}
inline ac_value& qc(const instance_record* u, std::int32_t n) {
  return *u->quantities[n]->ac;
}
inline quantity_record* quantity(const instance_record* u, std::int32_t n) {
  return u->quantities[n];
}

// Generic n as a real, an integer, or the first element of a real array.
inline double g(const instance_record* u, std::int32_t n) {
  return u->generics[n]->value.real;
}
inline std::int64_t gi(const instance_record* u, std::int32_t n) {
  return u->generics[n]->value.integer;
}
inline const double* ga(const instance_record* u, std::int32_t n) {
  return u->generics[n]->value.array;
}

inline pin_record* pin(const instance_record* u, std::int32_t n) {
  return u->pins[n - 1];
}

using layout::jacobian_location;
using layout::kind_pin;
using layout::kind_state;

}  // namespace zeb
