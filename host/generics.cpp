/*
 * Fills an instance's generic records in three stages. Catalog defaults come first, because they
 * also clear every given flag. Values set by name follow, and each marks its generic as given.
 * Last, usr_eval supplies the computed defaults not given, each request made with the design's
 * scratch tables and frame installed.
 */
#include "host/generics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/design_state.h"
#include "host/services/service_context.h"

namespace host {

namespace {

const GenericInfo& named(const Instance& instance, std::string_view name) {
  const GenericInfo* info = instance.entry->generic(name);
  if (info == nullptr) {
    throw std::invalid_argument(instance.name + ": " + std::string(instance.entry->name) +
                                " has no generic '" + std::string(name) + "'");
  }
  return *info;
}

}  // namespace

void prepare_scratch(Design& design) {
  DesignState& state = design.state();
  ServiceContext& services = design.services();
  ScratchSizes& sizes = state.scratch;
  // Rebuilt only when the announced range table outgrew the one made, or when no scratch is
  // installed yet; a range_table of 0 still gets two entries.
  if (sizes.range_entries >= sizes.range_table && services.scratch_installed()) return;
  const std::int32_t entries = std::max(sizes.range_table, 2);
  auto** ranges = state.memory.make_array<range_record*>(static_cast<std::size_t>(entries));
  for (std::int32_t i = 0; i < entries; ++i) {
    ranges[i] = state.memory.make<range_record>();
    state.names.name(ranges[i], "range" + std::to_string(i));
  }
  services.install_scratch(ranges, state.memory.make<double>(),
                           state.memory.make<evaluation_frame>());
  sizes.range_entries = entries;
}

void apply_catalog_defaults(Instance& instance) {
  instance.given.assign(static_cast<std::size_t>(instance.record->generic_count), false);
  for (const GenericInfo& info : instance.entry->generics) {
    generic_record* generic = instance.generic(info.position);
    switch (info.type) {
      case GenericType::real:
        generic->value.real = info.default_value[0];
        break;
      case GenericType::integer:
        generic->value.integer = static_cast<std::int64_t>(info.default_value[0]);
        break;
      case GenericType::corner_table: {
        // Each instance gets its own three doubles, so a table set later changes this instance's
        // copy, not the catalog's.
        double* table = instance.design->state().memory.make_array<double>(3);
        std::copy(info.default_value.begin(), info.default_value.end(), table);
        generic->value.array = table;
        break;
      }
    }
  }
}

void set_generic(Instance& instance, std::string_view name, double value) {
  const GenericInfo& info = named(instance, name);
  generic_record* generic = instance.generic(info.position);
  switch (info.type) {
    case GenericType::real:
      generic->value.real = value;
      break;
    case GenericType::integer:
      // Only whole numbers up to 9e15 pass. That is below 2^53, where doubles still hold every
      // integer, so the cast is exact. NaN fails the equality and infinity fails the bound: 3.5
      // throws, and 4.0 stores 4.
      if (!(std::trunc(value) == value) || std::fabs(value) > 9.0e15) {
        throw std::invalid_argument(instance.name + ": generic " + std::string(info.name) +
                                    " takes an integer");
      }
      generic->value.integer = static_cast<std::int64_t>(value);
      break;
    case GenericType::corner_table:
      // One value sets all three corners of the table.
      std::fill_n(generic->value.array, 3, value);
      break;
  }
  instance.given[static_cast<std::size_t>(info.position)] = true;
}

void set_generic_table(Instance& instance, std::string_view name,
                       const std::array<double, 3>& table) {
  const GenericInfo& info = named(instance, name);
  if (info.type != GenericType::corner_table) {
    throw std::invalid_argument(instance.name + ": generic " + std::string(info.name) +
                                " takes one value, not a table");
  }
  // Writes into the array apply_catalog_defaults made for the instance.
  std::copy(table.begin(), table.end(), instance.generic(info.position)->value.array);
  instance.given[static_cast<std::size_t>(info.position)] = true;
}

void request_default(Instance& instance, std::int32_t request, void* result,
                     range_record** range_out) {
  prepare_scratch(*instance.design);
  // The frame names the instance so usr_eval evaluates for this one.
  instance.design->services().frame()->instance = instance.record;
  instance.plugin->table->usr_eval(request, result, range_out);
}

void evaluate_defaults(Instance& instance) {
  if (instance.plugin->table->usr_eval == nullptr) return;
  std::vector<const GenericInfo*> computed;
  for (const GenericInfo& info : instance.entry->generics) {
    // Only positive requests are computed, and a generic the user gave keeps its value.
    if (info.request > 0 && !instance.given[static_cast<std::size_t>(info.position)]) {
      computed.push_back(&info);
    }
  }
  std::sort(computed.begin(), computed.end(),
            [](const GenericInfo* a, const GenericInfo* b) { return a->request < b->request; });
  for (const GenericInfo* info : computed) {
    // Eight zeroed bytes are copied over the generic's value as they come, so the result is read
    // as whatever type the generic holds; bytes usr_eval does not write stay zero.
    unsigned char result[8] = {};
    range_record* range = nullptr;
    request_default(instance, info->request, result, &range);
    std::memcpy(&instance.generic(info->position)->value, result, sizeof result);
  }
}

}  // namespace host
