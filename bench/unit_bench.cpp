// Nanoseconds per plug-in entry: ams__each_iter (flag 0 and 1) and ams__each_iter_AC of every
// analog unit, one run of every process of every logic cell, and every usr_eval request.
//
// Built twice from this source: bench_units_real runs the entries against the host's
// services, bench_units_noop against services that do nothing (bench/noop_services.cpp), so
// that the difference is the host's share. Two entries are also written straight, the same
// record accesses, arithmetic and service calls without the protocol's templates, to show
// that the protocol costs nothing at run time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/host_services.h"
#include "host/analog/circuit.h"
#include "host/analog/system.h"
#include "host/analog/unit_element.h"
#include "host/catalog.h"
#include "host/design.h"
#include "host/elaborate.h"
#include "host/event/logic_simulation.h"
#include "host/generics.h"
#include "host/loader.h"
#include "host/services/service_context.h"
#include "host/simulation.h"

#ifdef ZEB_NOOP_SERVICES
#include "bench/noop_services.h"
// Set by ZEB_NOOP_SERVICES; the if constexpr branches on it skip building the analog system and
// running the event kernel in the no-op build.
constexpr bool noop = true;
#else
constexpr bool noop = false;
#endif

namespace {

using host::analog::Circuit;
using host::analog::LoadPoint;
using host::analog::System;

constexpr double bench_alpha = 1e9;         // a 1 ns backward-Euler step
constexpr double bench_omega = 2e3 * M_PI;  // 1 kHz

// The loader and the simulation are created once and shared by every benchmark, so every rig and
// cell lives on one design and needs a name of its own.
host::Loader& loader() {
  static host::Loader shared(ZEB_PLUGIN_DIR);
  return shared;
}

host::Simulation& simulation() {
  static host::Simulation shared(loader());
  return shared;
}

host::Design& design() {
  return simulation().design();
}

// Pin voltages at which a unit is evaluated: a conducting transistor, a biased resistor.
std::vector<double> pin_voltages(const host::CatalogEntry& entry) {
  const std::string_view name = entry.name;
  const bool p = name.find("PMOS") != std::string_view::npos;
  // Three pins; p and n units get mirrored voltages.
  if (name.find("MOD_BASE") != std::string_view::npos) {
    return p ? std::vector<double>{5.0, 0.5, 0.0} : std::vector<double>{0.0, 4.5, 5.0};
  }
  if (name.find("50Y") != std::string_view::npos) {  // inner drain, gate, source, outer drain
    return p ? std::vector<double>{1.0, 0.0, 5.0, 0.9} : std::vector<double>{4.0, 5.0, 0.0, 4.1};
  }
  if (name.find("20HS") != std::string_view::npos) {  // drain, gate, source
    return p ? std::vector<double>{10.0, 0.0, 20.0} : std::vector<double>{10.0, 20.0, 0.0};
  }
  std::vector<double> v;
  // Falling by 0.25 V per pin: a two-pin unit gets 1.0 and 0.75, which puts 0.25 V across it.
  for (std::int32_t n = 0; n < entry.pin_count(); ++n) v.push_back(1.0 - 0.25 * n);
  return v;
}

// One analog unit alone in a circuit, its pins on nodes of their own.
struct AnalogRig {
  // Owned here, on the shared design.
  std::unique_ptr<Circuit> circuit;
  host::Instance* instance = nullptr;
  // pins[n] is the voltage of pin n + 1.
  std::vector<double> pins;
  // The solution vector, with each pin's node set to that pin's voltage; it stays empty in the
  // no-op build.
  std::vector<double> x;
  // The plug-in's iteration entries, read after elaboration.
  const ams_each_iter_table* entries = nullptr;

  // Nodes are named "<entry>.n1", "<entry>.n2", and so on, so units of different rigs never share
  // a node on the shared design.
  explicit AnalogRig(const host::CatalogEntry& entry) : circuit(new Circuit(design())) {
    pins = pin_voltages(entry);
    std::vector<std::string> nodes;
    for (std::size_t n = 0; n < pins.size(); ++n) {
      nodes.push_back(std::string(entry.name) + ".n" + std::to_string(n + 1));
    }
    instance = &circuit->unit(std::string(entry.name), entry.name, nodes);
    circuit->elaborate();
    entries = instance->plugin->table->ams_each_iter;
    // Only the real services read pin voltages from the system, so only they need x.
    if constexpr (!noop) {
      System& system = circuit->system();
      x = system.initial_guess();
      for (std::size_t n = 0; n < pins.size(); ++n) {
        x[static_cast<std::size_t>(system.node_unknown(nodes[n]))] = pins[n];
      }
    }
  }

  // Makes the unit current with its point set up, for the real or the complex path.
  void prepare(bool ac) {
#ifdef ZEB_NOOP_SERVICES
    // The no-op table is indexed from 1, as VPin(n) reads it; sim_alpha and sim_jomega are set
    // directly.
    for (std::size_t n = 0; n < pins.size(); ++n) zeb_noop_pin_voltage[n + 1] = pins[n];
    zeb_noop_ac_mode = ac ? 1 : 0;
    sim_alpha = bench_alpha;
    sim_jomega = {0.0, bench_omega};
#else
    {
      System& system = circuit->system();
      // Stays attached until finish detaches it. AC loads x at bench_omega; transient sets
      // bench_alpha with a zero history and loads x at 1 µs.
      system.attach();
      if (ac) {
        system.load_ac(x, bench_omega);
      } else {
        std::vector<double> history(x.size(), 0.0);
        system.set_integration(bench_alpha, history);
        system.load(x, LoadPoint::at(1e-6));
      }
    }
#endif
    // Both builds mark this unit as the current object before its entries run.
    simulation().state().current_object = instance->object_index;
#ifndef ZEB_NOOP_SERVICES
    // The services answer through the unit's runtime, as they do in the engine's iterations.
    simulation().services().evaluating = &circuit->system().unit(instance->name)->runtime();
#endif
  }
  void finish() {
#ifndef ZEB_NOOP_SERVICES
    // Undoes prepare in reverse order: the services stop answering through the unit, then the
    // system detaches.
    simulation().services().evaluating = nullptr;
    circuit->system().detach();
#endif
  }
};

// One rig per entry, found by catalog name and kept for the whole run, so the flag 0, flag 1, AC
// and straight benchmarks of a unit share one instance.
AnalogRig& analog_rig(const host::CatalogEntry& entry) {
  static std::map<std::string_view, std::unique_ptr<AnalogRig>> rigs;
  auto& rig = rigs[entry.name];
  if (!rig) rig = std::make_unique<AnalogRig>(entry);
  return *rig;
}

// prepare runs before the loop and finish after it, so only the entry call and ClobberMemory are
// timed; ClobberMemory keeps the record writes from being dropped.
void each_iter(benchmark::State& state, const host::CatalogEntry* entry, std::int32_t flag) {
  AnalogRig& rig = analog_rig(*entry);
  rig.prepare(false);
  instance_record* record = rig.instance->record;
  const auto iterate = rig.entries->each_iter;
  for (auto _ : state) {
    iterate(record, flag);
    benchmark::ClobberMemory();
  }
  rig.finish();
}

void each_iter_ac(benchmark::State& state, const host::CatalogEntry* entry) {
  AnalogRig& rig = analog_rig(*entry);
  rig.prepare(true);
  instance_record* record = rig.instance->record;
  // The AC entry is always called with 1.
  const auto iterate = rig.entries->each_iter_ac;
  for (auto _ : state) {
    iterate(record, 1);
    benchmark::ClobberMemory();
  }
  rig.finish();
}

// LEVEL_0-ZEB_RES_2P's ams__each_iter(u, 1) written straight: V = R I as state 1.
void straight_resistor(instance_record* u) {
  // Order matters: the pin currents are cleared and the pin voltages read before the quantities
  // use them. The branch current is then added to the plus pin and taken from the minus pin, and
  // only after that reported. The residual v − r·i goes to state 1; for example, pins at 1.0 and
  // 0.75 give v = 0.25.
  pin_record* p1 = u->pins[0];
  pin_record* p2 = u->pins[1];
  p1->current = 0.0;
  *p1->voltage->value = VPin(1);
  p2->current = 0.0;
  *p2->voltage->value = VPin(2);
  quantity_record* v = u->quantities[0];
  *v->value = *v->plus->voltage->value - *v->minus->voltage->value;
  const quantity_record* i = u->quantities[1];
  i->plus->current += *i->value;
  i->minus->current -= *i->value;
  Set_Ipin_Real(1, p1->current);
  Set_Ipin_Real(2, p2->current);
  const double r = u->generics[0]->value.real;
  Solve_State(1, *v->value - r * *i->value);
  fas_add_mat_term_index(1, 1.0);
  fas_add_mat_term_index(2, -1.0);
  fas_add_mat_term_index(3, 1.0);
  fas_add_mat_term_index(4, -1.0);
  fas_add_mat_term_index(5, -r);
}

// LEVEL_0-ZEB_CAP_2P's ams__each_iter(u, 1) written straight: I = C dV/dt, explicit.
void straight_capacitor(instance_record* u) {
  // quantities[2] holds the difference of the pin derivatives, which the no-op services return as
  // 0, so i is 0 there. The matrix terms are ±c·alpha; for example, c = 1 pF and alpha = 1e9 give
  // 1e-3.
  pin_record* p1 = u->pins[0];
  pin_record* p2 = u->pins[1];
  p1->current = 0.0;
  *p1->voltage->value = VPin(1);
  p2->current = 0.0;
  *p2->voltage->value = VPin(2);
  quantity_record* v = u->quantities[0];
  *v->value = *v->plus->voltage->value - *v->minus->voltage->value;
  *u->quantities[2]->value = dvpin_by_dt(1) - dvpin_by_dt(2);
  const double c = u->generics[18]->value.real;
  quantity_record* i = u->quantities[1];
  *i->value = c * *u->quantities[2]->value;
  i->plus->current += *i->value;
  i->minus->current -= *i->value;
  Set_Ipin_Real(1, p1->current);
  Set_Ipin_Real(2, p2->current);
  const double alpha = sim_alpha;
  fas_add_mat_term_index(1, c * alpha);
  fas_add_mat_term_index(2, (-alpha) * c);
  fas_add_mat_term_index(3, -(c * alpha));
  fas_add_mat_term_index(4, c * alpha);
}

// The same harness as each_iter, with a hand-written body in place of the plug-in's entry.
void straight(benchmark::State& state, const host::CatalogEntry* entry,
              void (*body)(instance_record*)) {
  AnalogRig& rig = analog_rig(*entry);
  rig.prepare(false);
  instance_record* record = rig.instance->record;
  for (auto _ : state) {
    body(record);
    benchmark::ClobberMemory();
  }
  rig.finish();
}

void process_run(benchmark::State& state, const host::CatalogEntry* entry, std::size_t number) {
  // A fresh event kernel holding this cell alone, its inputs constant.
  simulation().events().reset();
  host::event::LogicSimulation sim(simulation());
  std::vector<host::event::SignalId> ports;
  // Counts the calls so that signal and cell names stay unique on the shared simulation: the first
  // call makes "b1s0", "b1s1" and so on, and "B1<name>".
  static int made = 0;
  ++made;
  for (std::size_t p = 0; p < entry->ports.size(); ++p) {
    ports.push_back(sim.add_signal("b" + std::to_string(made) + "s" + std::to_string(p)));
  }
  host::Instance& instance =
      sim.add_cell("B" + std::to_string(made) + std::string(entry->name), entry->name, ports);
  for (std::size_t p = 0; p < entry->ports.size(); ++p) {
    // Every input is held at '1'; outputs stay undriven.
    if (entry->ports[p].mode == host::PortMode::in) sim.drive_constant(ports[p], '1');
  }
  // Only the real build initialises the cell at time 0 before its process is run directly.
  if constexpr (!noop) sim.run_until(0);
  process_record* record = instance.processes[number].record;
  const auto run = record->function;
  std::int64_t runs = 0;
  for (auto _ : state) {
    run(record);
    benchmark::ClobberMemory();
    if constexpr (!noop) {
      // Delayed assignments queue one entry each; let the kernel drain them now and then.
      if ((++runs & 4095) == 0) {
        state.PauseTiming();
        // Every 4096 runs, with timing paused, the kernel advances 1000000 ticks to drain the
        // queued transactions.
        sim.run_until(sim.now() + 1000000);
        state.ResumeTiming();
      }
    }
  }
  // Leaves the shared kernel empty for the next benchmark.
  simulation().events().reset();
}

void usr_eval(benchmark::State& state, const host::CatalogEntry* entry, std::int32_t request) {
  static std::map<std::string_view, host::Instance*> instances;
  // Cached per entry: the instance is added and run through phase 0 once, then reused by every
  // request of that entry.
  host::Instance*& instance = instances[entry->name];
  if (instance == nullptr) {
    // operator[] has already inserted this entry, so the first instance is named "E1".
    instance = &design().add("E" + std::to_string(instances.size()), entry->name);
    host::run_phase(*instance, 0);
  }
  for (auto _ : state) {
    // A zeroed result and a null range on each iteration, so every request starts from the same
    // state.
    unsigned char result[8] = {};
    range_record* range = nullptr;
    host::request_default(*instance, request, result, &range);
    benchmark::DoNotOptimize(result);
  }
}

// Analog units get flag 0, flag 1 and AC benchmarks, and digital cells get one benchmark per
// process, numbered from 1. Every generic with a request above 0 gets a usr_eval benchmark, and
// the two straight bodies come last.
void register_all() {
  for (const host::CatalogEntry& entry : host::catalog()) {
    const std::string name(entry.name);
    if (entry.kind == host::UnitKind::analog) {
      benchmark::RegisterBenchmark(("each_iter/flag0/" + name).c_str(), each_iter, &entry, 0);
      benchmark::RegisterBenchmark(("each_iter/flag1/" + name).c_str(), each_iter, &entry, 1);
      benchmark::RegisterBenchmark(("each_iter_AC/" + name).c_str(), each_iter_ac, &entry);
    }
    if (entry.kind == host::UnitKind::digital) {
      for (std::int32_t p = 0; p < entry.process_count; ++p) {
        benchmark::RegisterBenchmark(("process/" + name + "/" + std::to_string(p + 1)).c_str(),
                                     process_run, &entry, static_cast<std::size_t>(p));
      }
    }
  }
  for (const host::CatalogEntry& entry : host::catalog()) {
    std::vector<std::int32_t> requests;
    for (const host::GenericInfo& g : entry.generics) {
      if (g.request > 0) requests.push_back(g.request);
    }
    for (std::int32_t r : requests) {
      benchmark::RegisterBenchmark(
          ("usr_eval/" + std::string(entry.name) + "/" + std::to_string(r)).c_str(), usr_eval,
          &entry, r);
    }
  }
  const host::CatalogEntry* resistor = host::find_entry("LEVEL_0-ZEB_RES_2P");
  const host::CatalogEntry* capacitor = host::find_entry("LEVEL_0-ZEB_CAP_2P");
  benchmark::RegisterBenchmark("straight/flag1/LEVEL_0-ZEB_RES_2P", straight, resistor,
                               straight_resistor);
  benchmark::RegisterBenchmark("straight/flag1/LEVEL_0-ZEB_CAP_2P", straight, capacitor,
                               straight_capacitor);
}

}  // namespace

int main(int argc, char** argv) {
  // Must run before RunSpecifiedBenchmarks, so the benchmarks registered at run time are there to
  // filter and run.
  register_all();
  benchmark::Initialize(&argc, argv);
  // Unrecognised arguments end the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
