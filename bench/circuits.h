// The circuits of the benchmarks and of bench/compare, built through the C++ API of the
// stand-in kernel, and the same circuits for the reference simulators: an ngspice netlist
// (behavioural sources stating the units' equations) or a VHDL testbench for GHDL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/analog/ac_analysis.h"
#include "host/analog/circuit.h"
#include "host/analog/transient.h"
#include "tests/digital/support/bench.h"

namespace zeb::bench {

// RC ladder: a pulse (AC 1) source on "n0", sections of 1 kOhm and 1 pF to "n1" ... "nN".
void rc_ladder(host::analog::Circuit& circuit, std::int32_t sections);
// Chain of 20HS CMOS inverters on a 20 V supply, "n0" driven by a pulse, "nK" the output of
// stage K, each loaded with 100 fF.
void inverter_chain(host::analog::Circuit& circuit, std::int32_t stages);

host::analog::TransientOptions rc_transient_options();
host::analog::AcOptions rc_ac_options();
host::analog::TransientOptions inverter_transient_options();

// The nodes compared: the first, the middle and the last.
std::vector<std::string> probe_nodes(std::int32_t n);

// The same circuit and analysis for ngspice; its results go to `data` (wrdata). The
// inverter chain's netlist takes the transistors' generic values from `circuit`'s instances.
std::string rc_transient_spice(std::int32_t sections, const std::string& data);
std::string rc_ac_spice(std::int32_t sections, const std::string& data);
std::string inverter_chain_spice(host::analog::Circuit& circuit, std::int32_t stages,
                                 const std::string& data);

// Logic networks: "chain" (LEVEL_0 inverters after a clock), "ring" (a NAND enable, LEVEL_0
// inverters and one delayed buffer closing the ring), "delay-chain" (LEVEL_2 buffers with
// 10-tick delays after a clock). Ticks of 1000 fs. The output is the last signal.
test::Bench logic_network(const std::string& kind, std::int32_t cells);
std::string output_signal(const test::Bench& bench);
// The VHDL testbench with a process that reports each event of the output signal.
std::string logic_vhdl(const test::Bench& bench);

}  // namespace zeb::bench
