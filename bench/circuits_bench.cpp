// Whole analyses through the C++ API, for profiling and for the growth of cost with size:
// the RC ladder (transient and AC), the 20HS inverter chain, and the logic networks.
#include <benchmark/benchmark.h>

#include "bench/circuits.h"
#include "host/analog/ac_analysis.h"
#include "host/analog/transient.h"
#include "host/design.h"
#include "host/event/logic_simulation.h"
#include "host/loader.h"
#include "host/simulation.h"

namespace {

// One loader for every benchmark, so the plug-ins load once; each iteration builds its own
// Simulation on it.
host::Loader& loader() {
  static host::Loader shared(ZEB_PLUGIN_DIR);
  return shared;
}

// Only run is timed: building, elaborating, setting up the system and tearing down all happen with
// timing paused.
template <class Build, class Run>
void analog(benchmark::State& state, Build build, Run run) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto simulation = std::make_unique<host::Simulation>(loader());
    auto circuit = std::make_unique<host::analog::Circuit>(simulation->design());
    build(*circuit, n);
    circuit->elaborate();
    circuit->system();
    state.ResumeTiming();
    run(*circuit);
    state.PauseTiming();
    // The circuit was built on the simulation's design, so it is released first.
    circuit.reset();
    simulation.reset();
    state.ResumeTiming();
  }
  // Records the size for the fit that Complexity() requests.
  state.SetComplexityN(n);
}

void rc_transient(benchmark::State& state) {
  analog(state, zeb::bench::rc_ladder, [](host::analog::Circuit& c) {
    benchmark::DoNotOptimize(host::analog::transient(c, zeb::bench::rc_transient_options()));
  });
}
void rc_ac(benchmark::State& state) {
  analog(state, zeb::bench::rc_ladder, [](host::analog::Circuit& c) {
    benchmark::DoNotOptimize(host::analog::ac_analysis(c, zeb::bench::rc_ac_options()));
  });
}
void inverter_transient(benchmark::State& state) {
  analog(state, zeb::bench::inverter_chain, [](host::analog::Circuit& c) {
    benchmark::DoNotOptimize(host::analog::transient(c, zeb::bench::inverter_transient_options()));
  });
}

void logic(benchmark::State& state, const char* kind) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  // Built once outside the loop; each iteration builds a fresh kernel from it.
  const test::Bench bench = zeb::bench::logic_network(kind, n);
  std::int64_t events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto simulation = std::make_unique<host::Simulation>(loader());
    auto sim = std::make_unique<host::event::LogicSimulation>(*simulation);
    // The chain's zero-delay cells pass an edge along in successive delta cycles at a single time,
    // so the limit grows with n.
    simulation->events().set_delta_limit(n + 100);
    test::build_in_kernel(*sim, bench);
    state.ResumeTiming();
    sim->run_until(bench.stop);
    state.PauseTiming();
    // The count includes the initialisation at time 0, and kIsRate turns the total into events per
    // second of timed run.
    events += simulation->events().event_count();
    sim.reset();
    simulation.reset();
    state.ResumeTiming();
  }
  state.counters["events"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  state.SetComplexityN(n);
}

// Sizes 10, 100, 1000 and 10000; the inverter chain stops at 1000.
BENCHMARK(rc_transient)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(rc_ac)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(inverter_transient)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
// Both sizes are even, as the ring requires.
BENCHMARK_CAPTURE(logic, chain, "chain")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logic, ring, "ring")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logic, delay_chain, "delay-chain")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
