// usr_eval of every unit that computes generic defaults, with arbitrary answers of the declared
// units' lookups (NaN, infinities, huge values), arbitrary generics and corner indices, and the
// requests in any order: no crash, and an index report (code 4 with the index and the bounds 0
// and 2) exactly where a request selects a per-corner element at an index outside 0 to 2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/elaboration.h"
#include "frame/host_services.h"
#include "fuzz/fuzz_input.h"
#include "host/catalog.h"
#include "host/design.h"
#include "host/elaborate.h"
#include "host/generics.h"
#include "host/loader.h"
#include "host/simulation.h"

namespace {

const std::vector<const host::CatalogEntry*>& evaluated_units() {
  static const std::vector<const host::CatalogEntry*> entries = [] {
    std::vector<const host::CatalogEntry*> found;
    for (const host::CatalogEntry& entry : host::catalog()) {
      if (entry.slots & host::slot::usr_eval) found.push_back(&entry);
    }
    return found;
  }();
  return entries;
}

const host::GenericInfo* computed_by(const host::CatalogEntry& entry, std::int32_t request) {
  for (const host::GenericInfo& info : entry.generics) {
    if (info.request == request) return &info;
  }
  return nullptr;
}

// The per-corner parameters are the defaults taken from a table at the corner index; the LEVEL_0
// N-channel 20HS unit always takes the tables' first element.
bool selects_by_corner(const host::CatalogEntry& entry, std::int32_t request) {
  const host::GenericInfo* info = computed_by(entry, request);
  if (info == nullptr || entry.name == "LEVEL_0-ZEB_NMOS20HS_W5UL1P8U") return false;
  return info->name == "GFS_C" || info->name == "VGS_TH_C";
}

[[noreturn]] void fail(const host::CatalogEntry& entry, std::int32_t request, std::int64_t corner,
                       const char* why) {
  std::fprintf(stderr, "%.*s request %d, corner index %lld: %s\n",
               static_cast<int>(entry.name.size()), entry.name.data(), request,
               static_cast<long long>(corner), why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static host::Loader loader(ZEB_PLUGIN_DIR);
  fuzz::Input in(data, size);
  const host::CatalogEntry& entry = *evaluated_units()[in.pick(evaluated_units().size())];

  host::Settings initial;
  initial.corner_answer = in.real();
  initial.nominal_resistance = in.real();
  {
    host::Simulation simulation(loader, initial);
    host::Settings& settings = simulation.state().settings;
    host::Instance& instance = simulation.design().add("U1", entry.name);
    host::run_phase(instance, 0);
    const host::GenericInfo* corner = computed_by(entry, 1);

    while (!in.empty()) {
      if (in.pick(3) == 0) {  // a generic the user gives
        const host::GenericInfo& info = entry.generics[in.pick(entry.generics.size())];
        generic_record* generic = instance.generic(info.position);
        if (info.type == host::GenericType::integer) {
          generic->value.integer = in.integer();
        } else if (info.type == host::GenericType::real) {
          generic->value.real = in.real();
        } else {
          for (int k = 0; k < 3; ++k) generic->value.array[k] = in.real();
        }
        if (in.flag()) settings.corner_answer = in.real();
        continue;
      }
      // A request the unit's generics name, or one it does not know.
      std::int32_t request = static_cast<std::int32_t>(in.pick(6));
      if (request == 5) request = static_cast<std::int32_t>(in.bits());
      const bool known = request >= 1 && computed_by(entry, request) != nullptr;
      const std::int64_t index = instance.generic(corner->position)->value.integer;

      unsigned char result[8] = {};
      range_record* range = nullptr;
      simulation.state().reports.clear();
      host::request_default(instance, request, result, in.flag() ? &range : nullptr);

      const bool outside = index < 0 || index > 2;
      const bool want_report = known && outside && selects_by_corner(entry, request);
      int index_reports = 0;
      for (const host::Report& report : simulation.state().reports) {
        if (report.code != zeb::error_index) continue;
        ++index_reports;
        if (report.arguments != std::vector<std::int64_t>{index, 0, 2}) {
          fail(entry, request, index, "index report with other arguments");
        }
      }
      if (want_report ? index_reports != 1 : index_reports != 0) {
        fail(entry, request, index, want_report ? "no index report" : "index report");
      }
      // The corner index goes where the host keeps it, as evaluate_defaults does.
      if (request == 1 && in.flag()) {
        std::memcpy(&instance.generic(corner->position)->value, result, sizeof result);
      }
    }
  }
  return 0;
}
