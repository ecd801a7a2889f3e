// The stand-in kernel's side of bench/compare: builds one generated circuit through the C++
// API, runs its analysis, prints the time it took, and writes the results to compare.
//
//   zeb_circuit_bench rc-tran|rc-ac|inv-tran N DATA   the analysis; results to DATA
//   zeb_circuit_bench spice rc-tran|rc-ac|inv-tran N DATA   the ngspice netlist (results to DATA)
//   zeb_circuit_bench logic chain|ring|delay-chain N DATA   the logic simulation; the output's
//                                                          events to DATA
//   zeb_circuit_bench vhdl chain|ring|delay-chain N         the GHDL testbench
//
// Printed: "elaborate SECONDS", "analysis SECONDS", and for logic networks "analysis-cpu
// SECONDS" (processor time), "events COUNT" and "stop FEMTOSECONDS". A logic network's analysis
// and events are those after time 0: its initialisation and the delta cycles of time 0 belong to
// the set-up, as they do in GHDL's run stopped at time 0 that bench/compare subtracts.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/circuits.h"
#include "host/analog/ac_analysis.h"
#include "host/analog/transient.h"
#include "host/design.h"
#include "host/event/logic_simulation.h"
#include "host/loader.h"
#include "host/simulation.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double cpu_since(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

int usage() {
  std::cerr << "usage: zeb_circuit_bench rc-tran|rc-ac|inv-tran N DATA\n"
               "       zeb_circuit_bench spice rc-tran|rc-ac|inv-tran N DATA\n"
               "       zeb_circuit_bench logic chain|ring|delay-chain N DATA\n"
               "       zeb_circuit_bench vhdl chain|ring|delay-chain N\n";
  return 2;
}

void write_rows(const std::string& path, const std::vector<double>& scale,
                const std::vector<std::vector<double>>& columns) {
  std::ofstream out(path);
  out.precision(17);
  for (std::size_t r = 0; r < scale.size(); ++r) {
    out << scale[r];
    for (const auto& column : columns) out << ' ' << column[r];
    out << '\n';
  }
}

void build(host::analog::Circuit& circuit, const std::string& analysis, std::int32_t n) {
  if (analysis == "inv-tran") {
    zeb::bench::inverter_chain(circuit, n);
  } else {
    zeb::bench::rc_ladder(circuit, n);
  }
  circuit.elaborate();
}

int analog(const std::string& analysis, std::int32_t n, const std::string& data, bool spice) {
  host::Loader loader(ZEB_PLUGIN_DIR);
  host::Simulation simulation(loader);
  host::analog::Circuit circuit(simulation.design());
  auto start = Clock::now();
  build(circuit, analysis, n);
  if (spice) {
    std::cout << (analysis == "rc-tran" ? zeb::bench::rc_transient_spice(n, data)
                  : analysis == "rc-ac" ? zeb::bench::rc_ac_spice(n, data)
                                        : zeb::bench::inverter_chain_spice(circuit, n, data));
    return 0;
  }
  circuit.system();
  std::printf("elaborate %.6f\n", since(start));
  const auto probes = zeb::bench::probe_nodes(n);
  std::vector<std::vector<double>> columns;
  start = Clock::now();
  if (analysis == "rc-ac") {
    const host::analog::AcResult result =
        host::analog::ac_analysis(circuit, zeb::bench::rc_ac_options());
    std::printf("analysis %.6f\n", since(start));
    for (const std::string& probe : probes) {
      std::vector<double> re, im;
      for (const auto& v : result.voltage(probe)) {
        re.push_back(v.real());
        im.push_back(v.imag());
      }
      columns.push_back(re);
      columns.push_back(im);
    }
    write_rows(data, result.frequencies(), columns);
    return 0;
  }
  const auto options = analysis == "rc-tran" ? zeb::bench::rc_transient_options()
                                             : zeb::bench::inverter_transient_options();
  const host::analog::TransientResult result = host::analog::transient(circuit, options);
  std::printf("analysis %.6f\n", since(start));
  const auto& s = result.statistics;
  std::printf("steps %d rejected %d newton %d\n", s.accepted,
              s.rejected_for_error + s.rejected_for_newton, s.newton_iterations);
  for (const std::string& probe : probes) columns.push_back(result.voltage(probe));
  write_rows(data, result.times(), columns);
  return 0;
}

// Runs the network once timed, without recording, then once more recording the output's
// events for the comparison.
int logic(const std::string& kind, std::int32_t n, const std::string& data) {
  const test::Bench bench = zeb::bench::logic_network(kind, n);
  host::Loader loader(ZEB_PLUGIN_DIR);
  for (bool recording : {false, true}) {
    host::Simulation simulation(loader);
    host::event::LogicSimulation sim(simulation);
    simulation.events().set_delta_limit(n + 100);
    auto start = Clock::now();
    test::build_in_kernel(sim, bench);
    if (!recording) {
      const double elaborate = since(start);
      sim.run_until(0);
      const std::int64_t initial_events = simulation.events().event_count();
      start = Clock::now();
      const std::clock_t cpu_start = std::clock();
      sim.run_until(bench.stop);
      const double cpu = cpu_since(cpu_start), wall = since(start);
      std::printf("elaborate %.6f\nanalysis %.6f\nanalysis-cpu %.6f\nevents %lld\nstop %lld\n",
                  elaborate, wall, cpu,
                  static_cast<long long>(simulation.events().event_count() - initial_events),
                  static_cast<long long>(bench.stop * bench.tick_fs));
      continue;
    }
    sim.record_waveforms();
    sim.run_until(bench.stop);
    const auto out = simulation.events().find_signal(zeb::bench::output_signal(bench));
    std::ofstream file(data);
    for (const auto& change : simulation.events().waveforms()->changes(*out)) {
      file << change.time * bench.tick_fs << ' ' << "UX01ZWLH-"[change.value] << '\n';
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && (args[0] == "rc-tran" || args[0] == "rc-ac" || args[0] == "inv-tran")) {
      return analog(args[0], std::stoi(args[1]), args[2], false);
    }
    if (args.size() == 4 && args[0] == "spice") {
      return analog(args[1], std::stoi(args[2]), args[3], true);
    }
    if (args.size() == 4 && args[0] == "logic") return logic(args[1], std::stoi(args[2]), args[3]);
    if (args.size() == 3 && args[0] == "vhdl") {
      std::cout << zeb::bench::logic_vhdl(zeb::bench::logic_network(args[1], std::stoi(args[2])));
      return 0;
    }
    return usage();
  } catch (const std::exception& e) {
    std::cerr << "zeb_circuit_bench: " << e.what() << "\n";
    return 1;
  }
}
