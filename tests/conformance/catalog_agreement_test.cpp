// The catalog against each plug-in: what the host builds and evaluates from a deliverable's
// catalog entry agrees with what the plug-in does with it. Every fact is observed from the
// plug-in (its service calls and its record writes) and set against the catalog, so a layout
// that the two no longer read alike fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/host_services.h"
#include "host/elaborate.h"
#include "host/generics.h"
#include "tests/support/host_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using host::QuantityKind;

std::vector<std::string> deliverables(bool analog_only) {
  std::vector<std::string> names;
  for (const host::CatalogEntry& entry : host::catalog()) {
    if (!analog_only || entry.kind == host::UnitKind::analog) names.emplace_back(entry.name);
  }
  return names;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The integer arguments of the calls to `service`, argument `index` (0-based), in call order.
std::vector<std::int32_t> arguments(const Lines& calls, std::string_view service, int index) {
  std::vector<std::int32_t> found;
  const std::string prefix = std::string(service) + "(";
  for (const std::string& call : calls) {
    if (!call.starts_with(prefix)) continue;
    std::size_t begin = prefix.size();
    for (int i = 0; i < index; ++i) begin = call.find(", ", begin) + 2;
    found.push_back(std::stoi(call.substr(begin)));
  }
  return found;
}

// The quantity a call names as "U1.qN", for each call to `service`.
std::set<std::int32_t> named_quantities(const Lines& calls, std::string_view service) {
  std::set<std::int32_t> found;
  const std::string prefix = std::string(service) + "(U1.q";
  for (const std::string& call : calls) {
    if (call.starts_with(prefix)) found.insert(std::stoi(call.substr(prefix.size())));
  }
  return found;
}

// The quoted string arguments of a call sequence.
std::vector<std::string> quoted(const Lines& calls) {
  std::vector<std::string> found;
  for (const std::string& call : calls) {
    for (std::size_t open = call.find('"'); open != std::string::npos;) {
      const std::size_t close = call.find('"', open + 1);
      found.push_back(call.substr(open + 1, close - open - 1));
      open = call.find('"', close + 1);
    }
  }
  return found;
}

std::set<std::int32_t> range(std::int32_t from, std::int32_t to) {
  std::set<std::int32_t> numbers;
  for (std::int32_t n = from; n <= to; ++n) numbers.insert(n);
  return numbers;
}

class CatalogAgreement : public test::HostTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void TearDown() override {
    context().analog().fixed_pins = nullptr;
    test::HostTest::TearDown();
  }

  const host::CatalogEntry& entry() const { return *host::find_entry(GetParam()); }

  // Elaborates U1, keeping the calls of its check phase.
  host::Instance& elaborated() {
    host::Instance& instance = design().add("U1", GetParam());
    host::run_phase(instance, 0);
    if (entry().kind != host::UnitKind::package) {
      host::evaluate_defaults(instance);
      take_calls();
      host::run_phase(instance, -1);
      check_calls_ = take_calls();
      for (const host::Process& process : instance.processes) {
        host::run_process_phase(instance, process.number);
      }
    }
    take_calls();
    return instance;
  }

  void iterate(host::Instance& instance, std::int32_t flag) {
    context().analog().fixed_pins = &pins_;
    pins_.ac_mode = false;
    instance.plugin->table->ams_each_iter->each_iter(instance.record, flag);
  }
  void iterate_ac(host::Instance& instance, std::int32_t flag) {
    context().analog().fixed_pins = &pins_;
    pins_.ac_mode = true;
    instance.plugin->table->ams_each_iter->each_iter_ac(instance.record, flag);
  }

  // Pin voltages that set the channels of the MOS units forward, or reverse.
  void drive(bool forward) {
    const std::array<double, 5> v = forward ? std::array<double, 5>{0.0, 3.0, 2.0, 0.5, 3.3}
                                            : std::array{0.0, 0.5, 2.0, 3.0, 0.7};
    for (std::size_t n = 0; n < v.size(); ++n) {
      pins_.voltage[n] = v[n];
      pins_.slope[n] = 1e6 * static_cast<double>(n) * (forward ? 1.0 : -1.0);
      pins_.ac_voltage[n] = {0.25 * static_cast<double>(n), n == 1 ? 0.5 : 0.0};
    }
  }

  // What the plug-in does with its generics now: the answers to the catalog's requests, then
  // the iterations at forward and reverse pins in both conduction states of above-switched
  // units, or a run of each process with every input at '1'.
  Lines observe(host::Instance& instance) {
    Lines seen;
    for (const host::GenericInfo& generic : entry().generics) {
      if (generic.request == 0) continue;
      std::int64_t result = 0;
      range_record* range_out = nullptr;
      host::request_default(instance, generic.request, &result, &range_out);
      seen.push_back(std::to_string(generic.request) + " -> " + std::to_string(result));
    }
    if (entry().kind == host::UnitKind::analog) {
      for (bool forward : {true, false}) {
        for (std::int32_t conducting : {0, 2}) {
          drive(forward);
          for (std::size_t k = 0; k < entry().watched.size(); ++k) {
            instance.above(static_cast<std::int32_t>(k))->state =
                k / 2 == static_cast<std::size_t>(conducting / 2) ? 1 : 0;
          }
          iterate(instance, 1);
          iterate_ac(instance, 1);
        }
      }
    }
    for (const host::Process& process : instance.processes) {
      for (port_record* port : instance.ports) *port->value = 3;  // '1'
      process.record->drivers[0]->handle = 0;  // each run the first, with a new transaction
      process.record->function(process.record);
    }
    const Lines calls = take_calls();
    seen.insert(seen.end(), calls.begin(), calls.end());
    return seen;
  }

  Lines check_calls_;
  host::analog::FixedPins pins_;
};

// Pins flagged as carrying no current of the unit are the catalog's sensing ports.
TEST_P(CatalogAgreement, FlaggedPinsAreTheCatalogsSensingPorts) {
  host::Instance& instance = elaborated();
  if (entry().kind == host::UnitKind::digital || entry().kind == host::UnitKind::package) return;
  for (std::int32_t n = 1; n <= entry().pin_count(); ++n) {
    const bool flagged = (instance.pin(n)->flags & pin_no_contribution) != 0;
    EXPECT_EQ(flagged, entry().ports[static_cast<std::size_t>(n - 1)].no_contribution)
        << "pin " << n;
  }
}

// The process phases the plug-in answers are those of the catalog's processes.
TEST_P(CatalogAgreement, ProcessPhasesAreTheCatalogsProcesses) {
  host::Instance& instance = design().add("U1", GetParam());
  host::run_phase(instance, 0);
  if (entry().kind != host::UnitKind::package) host::run_phase(instance, -1);
  take_calls();
  for (std::int32_t n = 1; n <= entry().process_count; ++n) {
    host::run_process_phase(instance, n);
    EXPECT_EQ(arguments(take_calls(), "set_nb_drivers", 1), std::vector<std::int32_t>{1})
        << "process " << n;
  }
  host::run_process_phase(instance, entry().process_count + 1);
  EXPECT_EQ(take_calls(), Lines{});
}

// Every generic slot whose value changes what the plug-in does is one the catalog names.
TEST_P(CatalogAgreement, GenericsThePluginReadsAreTheCatalogs) {
  host::Instance& instance = elaborated();
  const Lines baseline = observe(instance);
  ASSERT_EQ(observe(instance), baseline);
  for (std::int32_t slot = 0; slot < entry().generic_count; ++slot) {
    const auto named = std::find_if(entry().generics.begin(), entry().generics.end(),
                                    [&](const host::GenericInfo& g) { return g.position == slot; });
    generic_record* generic = instance.generic(slot);
    const auto saved = generic->value;
    std::array<double, 3> table{};
    if (named == entry().generics.end() || named->type == host::GenericType::real) {
      generic->value.real = named == entry().generics.end() ? 1.5 : saved.real * 1.5 + 0.375;
    } else if (named->type == host::GenericType::integer) {
      generic->value.integer = saved.integer + 1;
    } else {
      for (std::size_t k = 0; k < table.size(); ++k) table[k] = saved.array[k] * 1.5 + 0.375;
      generic->value.array = table.data();
    }
    const bool read = observe(instance) != baseline;
    generic->value = saved;
    if (read) {
      EXPECT_NE(named, entry().generics.end())
          << "the plug-in reads generic " << slot << ", which the catalog does not name";
    }
  }
}

// usr_eval answers the catalog's requests and no other; an integer generic gets an integer,
// a real one a real; a request that names a generic of the unit names its own.
TEST_P(CatalogAgreement, UsrEvalAnswersTheCatalogsRequests) {
  host::Instance& instance = elaborated();
  std::int32_t last = 0;
  for (const host::GenericInfo& generic : entry().generics) last = std::max(last, generic.request);
  if (instance.plugin->table->usr_eval == nullptr) {
    EXPECT_EQ(last, 0);
    return;
  }
  constexpr std::uint64_t untouched = 0xA5A5A5A5A5A5A5A5u;
  for (std::int32_t request = 0; request <= last + 2; ++request) {
    const auto target = std::find_if(
        entry().generics.begin(), entry().generics.end(),
        [&](const host::GenericInfo& g) { return request > 0 && g.request == request; });
    std::uint64_t result = untouched;
    range_record* range_out = nullptr;
    host::request_default(instance, request, &result, &range_out);
    const Lines calls = take_calls();
    const bool answered = result != untouched;
    ASSERT_EQ(answered, target != entry().generics.end()) << "request " << request;
    if (!answered) continue;
    if (target->type == host::GenericType::integer) {
      std::int64_t value = 0;
      std::memcpy(&value, &result, sizeof value);
      EXPECT_LT(std::llabs(value), 1000) << "request " << request << " answers no integer";
    } else {
      double value = 0.0;
      std::memcpy(&value, &result, sizeof value);
      EXPECT_TRUE(value == 0.0 || std::isnormal(value))
          << "request " << request << " answers no real";
    }
    for (const std::string& name : quoted(calls)) {
      for (const host::GenericInfo& generic : entry().generics) {
        if (same_name(name, generic.name)) {
          EXPECT_EQ(generic.request, request) << "request " << request << " names " << name;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDeliverables, CatalogAgreement,
                         ::testing::ValuesIn(deliverables(false)), test_name);

using AnalogAgreement = CatalogAgreement;

// The plug-in reads every pin the catalog gives it and places currents on the ones it does
// not flag.
TEST_P(AnalogAgreement, IterationReadsAndDrivesTheCatalogsPins) {
  host::Instance& instance = elaborated();
  drive(true);
  iterate(instance, 0);
  const Lines calls = take_calls();
  const auto read = arguments(calls, "VPin", 0);
  EXPECT_EQ(std::set<std::int32_t>(read.begin(), read.end()), range(1, entry().pin_count()));
  std::set<std::int32_t> contributing;
  for (std::int32_t n = 1; n <= entry().pin_count(); ++n) {
    if (!entry().ports[static_cast<std::size_t>(n - 1)].no_contribution) contributing.insert(n);
  }
  const auto driven = arguments(calls, "Set_Ipin_Real", 0);
  EXPECT_EQ(std::set<std::int32_t>(driven.begin(), driven.end()), contributing);
}

// Across and derivative quantities hold the pin voltages and slopes the catalog binds them
// to; the through and assigned ones are exactly the unit's states and explicit quantities; the
// pin currents are the sums of the through quantities the catalog binds to them.
TEST_P(AnalogAgreement, QuantitiesAreTheCatalogsBindings) {
  host::Instance& instance = elaborated();
  const auto& quantities = entry().quantities;
  for (std::size_t k = 0; k < quantities.size(); ++k) {
    *instance.quantity(static_cast<std::int32_t>(k))->value = 100.0 + static_cast<double>(k);
  }
  drive(true);
  iterate(instance, 0);
  take_calls();

  const std::set<std::int32_t> explicit_quantities =
      named_quantities(check_calls_, "sim_update_qexplt");
  std::int32_t states = 0;
  std::vector<double> pin_current(static_cast<std::size_t>(entry().pin_count()) + 1, 0.0);
  for (std::size_t k = 0; k < quantities.size(); ++k) {
    const auto position = static_cast<std::int32_t>(k);
    const host::QuantityBinding& binding = quantities[k];
    const double value = *instance.quantity(position)->value;
    const bool state = instance.quantity(position)->state_number > 0;
    const bool assigned = state || explicit_quantities.contains(position);
    states += state ? 1 : 0;
    const auto at = [](const auto& by_pin, std::int32_t n) {
      return n == 0 ? 0.0 : by_pin[static_cast<std::size_t>(n)];
    };
    switch (binding.kind) {
      case QuantityKind::across:
        EXPECT_EQ(value, at(pins_.voltage, binding.plus) - at(pins_.voltage, binding.minus))
            << "quantity " << k;
        EXPECT_FALSE(assigned) << "quantity " << k;
        break;
      case QuantityKind::derivative:
        EXPECT_EQ(value, at(pins_.slope, binding.plus) - at(pins_.slope, binding.minus))
            << "quantity " << k;
        EXPECT_FALSE(assigned) << "quantity " << k;
        break;
      case QuantityKind::through:
        pin_current[static_cast<std::size_t>(binding.plus)] += value;
        if (binding.minus > 0) pin_current[static_cast<std::size_t>(binding.minus)] -= value;
        EXPECT_TRUE(assigned) << "quantity " << k;
        break;
      case QuantityKind::assigned:
        EXPECT_TRUE(assigned) << "quantity " << k;
        break;
    }
  }
  EXPECT_EQ(instance.record->state_count, states);
  for (std::int32_t q : explicit_quantities) {
    EXPECT_LT(q, static_cast<std::int32_t>(quantities.size()));
  }
  for (std::int32_t n = 1; n <= entry().pin_count(); ++n) {
    const double expected = pin_current[static_cast<std::size_t>(n)];
    EXPECT_NEAR(instance.pin(n)->current, expected, 1e-12 * std::fabs(expected)) << "pin " << n;
  }
}

// The plug-in updates and watches as many above signals as the catalog gives it.
TEST_P(AnalogAgreement, AboveSignalsAreTheCatalogs) {
  host::Instance& instance = elaborated();
  const auto count = static_cast<std::int32_t>(entry().watched.size());
  std::set<std::int32_t> updated;
  const std::string prefix = "update_blk_sig(U1.above";
  for (const std::string& call : check_calls_) {
    if (call.starts_with(prefix)) updated.insert(std::stoi(call.substr(prefix.size())));
  }
  EXPECT_EQ(updated, range(0, count - 1));
  drive(true);
  iterate(instance, 0);
  const auto watched = arguments(take_calls(), "watching_on_quantity", 1);
  EXPECT_EQ(std::set<std::int32_t>(watched.begin(), watched.end()), range(0, count - 1));
}

INSTANTIATE_TEST_SUITE_P(Analog, AnalogAgreement, ::testing::ValuesIn(deliverables(true)),
                         test_name);

}  // namespace
