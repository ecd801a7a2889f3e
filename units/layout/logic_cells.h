// Layout of the logic cells: ports, the processes with their output and wake-up ports, and
// the generics of the cells whose output follows after a corner-dependent delay.
#pragma once

#include "frame/layout.h"

namespace zeb::layout {

// A gate of `inputs` inputs a, b, c and the output y after them; one process assigns y and
// every input wakes it.
template <std::int32_t inputs>
struct gate_sheet : sheet_defaults {
  static_assert(inputs >= 1 && inputs <= 3);
  static constexpr auto ports = [] {
    constexpr std::string_view names[] = {"a", "b", "c"};
    std::array<PortInfo, inputs + 1> out{};
    for (std::int32_t i = 0; i < inputs; ++i) out[i] = {names[i], PortMode::in};
    out[inputs] = {"y", PortMode::out};
    return out;
  }();
  struct io {
    static constexpr std::int32_t y = inputs;
  };
  static constexpr std::array<process_port_map, 1> processes = [] {
    process_port_map p{io::y, inputs, {}};
    for (std::int32_t i = 0; i < inputs; ++i) p.wake[i] = i;
    return std::array<process_port_map, 1>{p};
  }();
};

// The buffer with a true (y) and an inverted (yn) output, one process each.
struct buffer_pair_sheet : sheet_defaults {
  struct io {
    static constexpr std::int32_t a = 0, y = 1, yn = 2;
  };
  static constexpr std::array<PortInfo, 3> ports{
      {{"a", PortMode::in}, {"y", PortMode::out}, {"yn", PortMode::out}}};
  static constexpr std::array<process_port_map, 2> processes{
      {{io::y, 1, {io::a}}, {io::yn, 1, {io::a}}}};
};

// The D flip-flop: clock and reset wake its one process.
struct flip_flop_sheet : sheet_defaults {
  struct io {
    static constexpr std::int32_t d = 0, clk = 1, rn = 2, q = 3;
  };
  static constexpr std::array<PortInfo, 4> ports{
      {{"d", PortMode::in}, {"clk", PortMode::in}, {"rn", PortMode::in}, {"q", PortMode::out}}};
  static constexpr std::array<process_port_map, 1> processes{{{io::q, 2, {io::clk, io::rn}}}};
};

// A cell of `Ports` whose output follows after the delay DELAY * DELAY_FACTORS(corner),
// derated by temperature. Slot 9, past the generics, is bound at set-up to the derating
// object of declaration 2.
template <class Ports>
struct delayed_sheet : Ports {
  struct generic {
    static constexpr std::int32_t delay = 5, corner = 6, factors = 7, derating = 9;
  };
  struct request {
    static constexpr std::int32_t corner = 1;
  };
  static constexpr std::int32_t derating_object = 27;
  static constexpr std::int32_t generic_count = 8;
  static constexpr std::array<GenericInfo, 3> generics{{
      {"DELAY", generic::delay, GenericType::real, one(1e-9), 0, "s"},
      {"PROCESS_CORNER", generic::corner, GenericType::integer, one(0), request::corner},
      {"DELAY_FACTORS", generic::factors, GenericType::corner_table, {0.8, 1.0, 1.25}},
  }};
  static_assert(generics_fit(generics, generic_count));
};

}  // namespace zeb::layout
