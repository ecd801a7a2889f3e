// The descriptor types of a unit's layout sheet (units/layout/): what a unit's records look
// like from outside. The plug-in takes its positions from the sheet, and the host's catalog
// takes ports, quantity bindings, generics and requests from the same sheet.
//
// A sheet is a struct with static constexpr members:
//   ports              std::array<PortInfo, N>, pins 1..N of an analog or structural unit
//   quantities         std::array<QuantityBinding, N>, in position order
//   generic_count      size of the generic array; generics: the ones a user can name
//   implicit_states    quantity positions of states 1, 2, ...
//   explicit_quantities  quantities registered for explicit assignment, in order
//   jacobian           matrix locations 1, 2, ... the unit reserves
//   watched            per above signal, the quantity it watches
//   processes          per logic process, its output port and the ports that wake it
// and named positions beside them (pin::, quantity::, generic::, request::).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeb::layout {

enum class PortMode { terminal, in, out };

struct PortInfo {
  std::string_view name;
  PortMode mode;
  bool no_contribution = false;  // a terminal the unit senses but never places a current on
};

// How the host obtains a quantity's value: across V(plus) - V(minus), a through current
// from plus to minus, a derivative d(V(plus) - V(minus))/dt, or a value the unit assigns.
// Pins are 1-based; 0 is the reference node.
enum class QuantityKind { across, through, derivative, assigned };

struct QuantityBinding {
  std::int32_t position;
  QuantityKind kind;
  std::int32_t plus = 0;
  std::int32_t minus = 0;
};

// A generic's value: a real, an integer, or a table of three reals, one per process corner.
enum class GenericType { real, integer, corner_table };

struct GenericInfo {
  std::string_view name;
  std::int32_t position;
  GenericType type;
  std::array<double, 3> default_value{};  // a real or integer in [0]; a table in all three
  std::int32_t request = 0;               // the usr_eval request that computes the default, or 0
  std::string_view unit = "";
};

constexpr std::array<double, 3> one(double v) {
  return {v, 0.0, 0.0};
}

// Jacobian row and column kinds.
inline constexpr std::int32_t kind_pin = 80;    // 'P'
inline constexpr std::int32_t kind_state = 83;  // 'S'

struct jacobian_location {
  std::int32_t row_kind, row, column_kind, column;
};

// A logic process: its output port and the ports that wake it, slot by slot.
struct process_port_map {
  std::int32_t output;
  std::int32_t wake_count;
  std::array<std::int32_t, 3> wake;
};

template <std::size_t N>
using positions = std::array<std::int32_t, N>;

// Layout parts a sheet need not state.
struct sheet_defaults {
  static constexpr std::array<PortInfo, 0> ports{};
  static constexpr std::array<QuantityBinding, 0> quantities{};
  static constexpr std::int32_t generic_count = 0;
  static constexpr std::array<GenericInfo, 0> generics{};
  static constexpr positions<0> implicit_states{};
  static constexpr positions<0> explicit_quantities{};
  static constexpr std::array<jacobian_location, 0> jacobian{};
  static constexpr positions<0> watched{};
  static constexpr std::array<process_port_map, 0> processes{};
};

// Whether every entry of a quantity table stands at its own position.
template <std::size_t N>
constexpr bool in_position_order(const std::array<QuantityBinding, N>& quantities) {
  for (std::size_t i = 0; i < N; ++i) {
    if (quantities[i].position != static_cast<std::int32_t>(i)) return false;
  }
  return true;
}

// Whether every generic lies inside the generic array, and no two share a position.
template <std::size_t N>
constexpr bool generics_fit(const std::array<GenericInfo, N>& generics, std::int32_t count) {
  for (std::size_t i = 0; i < N; ++i) {
    if (generics[i].position < 0 || generics[i].position >= count) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (generics[j].position == generics[i].position) return false;
    }
  }
  return true;
}

// The positions of the quantities of one kind, in position order.
template <const auto& quantities, QuantityKind kind>
constexpr auto positions_of() {
  constexpr auto n = static_cast<std::size_t>(
      std::count_if(quantities.begin(), quantities.end(),
                    [](const QuantityBinding& q) { return q.kind == kind; }));
  positions<n> out{};
  std::size_t k = 0;
  for (const QuantityBinding& q : quantities) {
    if (q.kind == kind) out[k++] = q.position;
  }
  return out;
}

// The pins flagged as carrying no current of the unit, in pin order.
template <const auto& ports>
constexpr auto no_contribution_pins() {
  constexpr auto n = static_cast<std::size_t>(std::count_if(
      ports.begin(), ports.end(), [](const PortInfo& p) { return p.no_contribution; }));
  positions<n> out{};
  std::size_t k = 0;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].no_contribution) out[k++] = static_cast<std::int32_t>(i + 1);
  }
  return out;
}

// The pins whose voltage derivative the derivative quantities read, in pin order.
template <const auto& quantities>
constexpr auto derivative_pins() {
  constexpr auto read = [] {
    std::array<bool, 64> pins{};
    for (const QuantityBinding& q : quantities) {
      if (q.kind != QuantityKind::derivative) continue;
      pins[static_cast<std::size_t>(q.plus)] = true;
      pins[static_cast<std::size_t>(q.minus)] = true;
    }
    pins[0] = false;
    return pins;
  }();
  positions<static_cast<std::size_t>(std::count(read.begin(), read.end(), true))> out{};
  std::size_t k = 0;
  for (std::size_t n = 1; n < read.size(); ++n) {
    if (read[n]) out[k++] = static_cast<std::int32_t>(n);
  }
  return out;
}

}  // namespace zeb::layout
