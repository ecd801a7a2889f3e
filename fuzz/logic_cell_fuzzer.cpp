// Runs of the logic cells' processes with arbitrary port values (high words included), event
// flags, tick lengths, generics and driver handles: no out-of-bounds access, and every value a
// cell hands the kernel is a std_ulogic position 0 to 8, every delay non-negative.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/host_services.h"
#include "fuzz/fuzz_input.h"
#include "host/catalog.h"
#include "host/design.h"
#include "host/elaborate.h"
#include "host/loader.h"
#include "host/simulation.h"

namespace {

const std::vector<const host::CatalogEntry*>& cells() {
  static const std::vector<const host::CatalogEntry*> entries = [] {
    std::vector<const host::CatalogEntry*> found;
    for (const host::CatalogEntry& entry : host::catalog()) {
      if (entry.kind == host::UnitKind::digital) found.push_back(&entry);
    }
    return found;
  }();
  return entries;
}

[[noreturn]] void fail(const std::string& unit, const std::string& line, const char* why) {
  std::fprintf(stderr, "%s: %s: %s\n", unit.c_str(), line.c_str(), why);
  std::abort();
}

// The arguments of a traced call "name(a, b, c)".
std::vector<std::string> arguments(const std::string& line) {
  std::vector<std::string> args;
  std::size_t at = line.find('(') + 1;
  const std::size_t end = line.rfind(')');
  while (at < end) {
    std::size_t comma = line.find(", ", at);
    if (comma == std::string::npos || comma > end) comma = end;
    args.push_back(line.substr(at, comma - at));
    at = comma + 2;
  }
  return args;
}

// Every scheduled value in the calls of one run; the delay, where there is one, is >= 0.
void check_run(const std::string& unit, const std::vector<std::string>& calls) {
  for (const std::string& line : calls) {
    std::size_t value_at;
    std::size_t delay_at;
    if (line.starts_with("new_transaction(")) {
      value_at = 1;
      delay_at = 0;
    } else if (line.starts_with("assign0d_one_tr(")) {
      value_at = 1;
      delay_at = 99;
    } else if (line.starts_with("conc_inertial_assign_driver_one_tr(")) {
      value_at = 1;
      delay_at = 2;
    } else {
      continue;
    }
    const std::vector<std::string> args = arguments(line);
    if (args.size() <= value_at) fail(unit, line, "unreadable call");
    const long long value = std::stoll(args[value_at]);
    if (value < 0 || value > 8) fail(unit, line, "value outside 0 to 8");
    if (delay_at < args.size() && std::stoll(args[delay_at]) < 0)
      fail(unit, line, "negative delay");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static host::Loader loader(ZEB_PLUGIN_DIR);
  fuzz::Input in(data, size);
  const host::CatalogEntry& entry = *cells()[in.pick(cells().size())];
  const std::string unit(entry.name);

  host::Settings settings;
  settings.corner = static_cast<std::int32_t>(in.integer());
  const std::int64_t tick = in.integer();
  double factors[3] = {in.real(), in.real(), in.real()};
  {
    host::Simulation simulation(loader, settings);
    host::Trace& trace = simulation.state().trace;
    quel_mintr = tick;
    host::Instance& instance = simulation.design().add("U1", entry.name);
    host::elaborate(instance);
    trace.enable(true);

    while (!in.empty()) {
      switch (in.pick(4)) {
        case 0:  // a port value, the high word included
          if (!instance.ports.empty()) {
            *instance.ports[in.pick(instance.ports.size())]->value =
                static_cast<std::int64_t>(in.bits());
          }
          break;
        case 1:  // an event flag
          if (!instance.ports.empty()) {
            instance.ports[in.pick(instance.ports.size())]->signal->flags = in.byte();
          }
          break;
        case 2:  // generics and the tick length of the corner delay
          if (entry.slots & host::slot::usr_eval) {
            instance.generic(5)->value.real = in.real();
            instance.generic(6)->value.integer = in.integer();
            for (double& f : factors) f = in.real();
            instance.generic(7)->value.array = factors;
            instance.generic(9)->value.real = in.real();
          }
          quel_mintr = in.integer();
          break;
        default: {  // a run, with the driver's handle as it stands or replaced
          host::Process& process = instance.processes[in.pick(instance.processes.size())];
          // Cleared (a first run again) or any value the kernel never gave out.
          if (in.flag()) {
            process.record->drivers[0]->handle =
                in.flag() ? 0 : static_cast<std::int32_t>(in.bits());
          }
          trace.clear();
          process.record->function(process.record);
          check_run(unit, trace.calls());
          break;
        }
      }
    }
  }
  return 0;
}
