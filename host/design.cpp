/*
 * Builds the host-owned records of a design's instances in its design state's memory. add looks up
 * and loads a catalog entry, makes an instance_record linked to a design_record shared by every
 * instance of that entry, builds the analog pins, quantities and above records or the digital
 * ports and processes, then the generics with their catalog defaults. The constructor registers a
 * deferred namer with the state's record names and the destructor withdraws it; the namer names,
 * on demand, the instance being built and each finished instance not yet named. Digital instances
 * are also announced to the event services.
 */
#include "host/design.h"

#include <new>
#include <stdexcept>

#include "host/design_state.h"
#include "host/generics.h"
#include "host/services/event_services.h"

namespace host {

Design::Design(DesignState& state, analog::ServiceState& analog, EventServices& events,
               ServiceContext& services, Loader& loader)
    : state_(state),
      analog_(analog),
      events_(events),
      services_(services),
      loader_(loader),
      declared_(state),
      namer_key_(
          state.names.defer([this](const RecordNames::Add& add) { name_new_instances(add); })) {}

Design::~Design() {
  state_.names.withdraw(namer_key_);
}

design_record* Design::design_for(const CatalogEntry& entry) {
  // One design_record per entry name, so a second instance of the same deliverable shares the
  // first one's; the keys are views of entry.name, so the catalog entries must outlive the Design.
  if (auto it = designs_.find(entry.name); it != designs_.end()) return it->second;
  Memory& memory = state_.memory;
  auto* design = memory.make<design_record>();
  design->declarations = memory.make_array<declaration_entry>(declaration_count);
  // Every design record gets the same bindings: the derating unit at declaration 2 and the process
  // data at 6 to 10.
  declared_.bind(design->declarations);
  state_.names.name(design, "design(" + std::string(entry.name) + ")");
  designs_.emplace(entry.name, design);
  return design;
}

Instance& Design::add(std::string name, std::string_view deliverable) {
  const CatalogEntry* entry = find_entry(deliverable);
  if (entry == nullptr) {
    throw std::invalid_argument("unknown deliverable '" + std::string(deliverable) + "'");
  }
  // The entry is checked first, so an unknown name throws invalid_argument before anything is
  // loaded.
  return add(std::move(name), *entry, loader_.load(*entry));
}

Instance& Design::add(std::string name, const CatalogEntry& entry_data, const Plugin& plugin) {
  const CatalogEntry* entry = &entry_data;
  auto instance = std::make_unique<Instance>();
  instance->design = this;
  instance->name = std::move(name);
  instance->entry = entry;
  instance->plugin = &plugin;

  Memory& memory = state_.memory;
  instance_record* record = memory.make<instance_record>();
  instance->record = record;
  // Set before any record is built, so that names asked for during the build can cover the records
  // made so far.
  building_ = instance.get();
  record->design = design_for(*entry);

  try {
    // The records every iteration or process run reads come first, next to the instance
    // record; the generics, read at elaboration, after them.
    if (entry->kind == UnitKind::digital) {
      build_digital(*instance, *entry);
    } else {
      build_analog(*instance, *entry);
    }
    // The pointer table is allocated apart from the values, which sit in one contiguous array with
    // one record per generic.
    const auto generics = static_cast<std::size_t>(entry->generic_count);
    record->generic_count = entry->generic_count;
    record->generics = memory.make_resizable_array<generic_record*>(generics);
    generic_record* values = memory.make_array<generic_record>(generics);
    for (std::size_t g = 0; g < generics; ++g) record->generics[g] = &values[g];
    // Needs the generic records just made; it runs after the kind-specific records.
    apply_catalog_defaults(*instance);
  } catch (...) {
    // The unique_ptr frees the Instance as the exception leaves, so building_ must not keep
    // pointing at it; records already made stay in the design's memory.
    building_ = nullptr;
    throw;
  }
  building_ = nullptr;
  // Only complete instances enter the tables; by_name_ keys view the name inside the heap
  // Instance, which the unique_ptr keeps in place, and emplace leaves an earlier instance of the
  // same name in place.
  instances_.push_back(std::move(instance));
  by_name_.emplace(instances_.back()->name, instances_.back().get());
  return *instances_.back();
}

void Design::reserve(std::size_t instances) {
  instances_.reserve(instances);
  by_name_.reserve(instances);
}

const Instance* Design::find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

// A quantity record with its real and complex values in its own first bytes, which the
// plug-ins never touch: one record to reach instead of three.
static quantity_record* make_quantity(Memory& memory) {
  auto* quantity = memory.make<quantity_record>();
  // Guarantees the reserved bytes hold a double followed by an ac_value.
  static_assert(sizeof quantity->reserved_00 >= sizeof(double) + sizeof(ac_value));
  // value and ac point into the record itself, so both live as long as the record.
  quantity->value = new (quantity->reserved_00) double(0.0);
  quantity->ac = new (quantity->reserved_00 + sizeof(double)) ac_value{0.0, 0.0};
  return quantity;
}

void Design::build_analog(Instance& instance, const CatalogEntry& entry) {
  Memory& memory = state_.memory;
  instance_record* record = instance.record;

  // Pins are numbered from 1 and stored at n - 1.
  const std::int32_t pins = entry.pin_count();
  const auto quantities = entry.quantities.size();
  record->pins = memory.make_array<pin_record*>(static_cast<std::size_t>(pins));
  record->quantities = memory.make_array<quantity_record*>(quantities);
  record->aboves = memory.make_array<above_record*>(entry.watched.size());
  for (std::int32_t n = 1; n <= pins; ++n) {
    auto* pin = memory.make<pin_record>();
    pin->voltage = make_quantity(memory);
    record->pins[n - 1] = pin;
  }

  for (std::size_t q = 0; q < quantities; ++q) {
    const QuantityBinding& binding = entry.quantities[q];
    quantity_record* quantity = make_quantity(memory);
    if (binding.kind == QuantityKind::across || binding.kind == QuantityKind::through) {
      // A pin number of 0 means no pin and leaves a null end; plus = 2 links pins[1]. Other
      // quantity kinds keep null ends.
      quantity->plus = binding.plus > 0 ? record->pins[binding.plus - 1] : nullptr;
      quantity->minus = binding.minus > 0 ? record->pins[binding.minus - 1] : nullptr;
    }
    record->quantities[q] = quantity;
  }

  for (std::size_t k = 0; k < entry.watched.size(); ++k) {
    auto* above = memory.make<above_record>();
    // watched holds quantity positions, so the quantities must be built first.
    above->watched = record->quantities[entry.watched[k]];
    record->aboves[k] = above;
  }
}

void Design::build_digital(Instance& instance, const CatalogEntry& entry) {
  Memory& memory = state_.memory;
  const auto port_count = entry.ports.size();
  // One port array, shared by every process of the instance.
  auto** ports = memory.make_array<port_record*>(port_count);
  for (std::size_t p = 0; p < port_count; ++p) {
    auto* port = memory.make<port_record>();
    port->signal = memory.make<signal_record>();
    // A zero value, which the comment takes as 'U'.
    port->value = memory.make<std::int64_t>();  // 'U'
    ports[p] = port;
    instance.ports.push_back(port);
  }
  for (std::int32_t n = 1; n <= entry.process_count; ++n) {
    auto* process = memory.make<process_record>();
    process->instance = instance.record;
    process->ports = ports;
    process->drivers = memory.make_array<driver_record*>(1);
    process->drivers[0] = memory.make<driver_record>();
    instance.processes.push_back({process, n});
  }
  // Announced only once its ports and processes exist.
  events_.add_instance(instance);
}

// The names of a digital instance's ports and processes; those it has so far while it is built.
static void name_digital(const Instance& instance, const RecordNames::Add& add) {
  for (std::size_t p = 0; p < instance.ports.size(); ++p) {
    const std::string port_name = instance.name + "." + std::string(instance.entry->ports[p].name);
    add(instance.ports[p], port_name);
    add(instance.ports[p]->signal, port_name + ".signal");
  }
  for (const Process& process : instance.processes) {
    const std::string process_name = instance.name + ".process" + std::to_string(process.number);
    add(process.record, process_name);
    add(process.record->drivers[0], process_name + ".driver0");
  }
}

void Design::name_new_instances(const RecordNames::Add& add) {
  // The instance being built: what exists of it so far.
  if (building_ != nullptr) {
    add(building_->record, building_->name);
    if (building_->entry->kind == UnitKind::digital) name_digital(*building_, add);
  }
  // named_ only advances, so each finished instance is named once.
  for (; named_ < instances_.size(); ++named_) {
    const Instance& instance = *instances_[named_];
    const CatalogEntry& entry = *instance.entry;
    const instance_record* record = instance.record;
    add(record, instance.name);
    add(record->generics, instance.name + ".generics");
    for (std::int32_t g = 0; g < entry.generic_count; ++g) {
      add(record->generics[g], instance.name + ".g" + std::to_string(g));
    }
    if (entry.kind == UnitKind::digital) {
      name_digital(instance, add);
      continue;
    }
    for (std::int32_t n = 1; n <= entry.pin_count(); ++n) {
      add(instance.pin(n), instance.name + ".pin" + std::to_string(n));
      add(instance.pin(n)->voltage, instance.name + ".pin" + std::to_string(n) + ".voltage");
    }
    for (std::size_t q = 0; q < entry.quantities.size(); ++q) {
      add(record->quantities[q], instance.name + ".q" + std::to_string(q));
    }
    for (std::size_t k = 0; k < entry.watched.size(); ++k) {
      add(record->aboves[k], instance.name + ".above" + std::to_string(k));
    }
  }
}

}  // namespace host
