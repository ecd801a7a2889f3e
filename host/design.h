// A design: instances of deliverables with the records the host owns for them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/records.h"
#include "host/catalog.h"
#include "host/declared_units.h"
#include "host/loader.h"
#include "host/trace.h"

namespace host {

class Design;
class DesignState;
class EventServices;
class ServiceContext;
namespace analog {
class ServiceState;
}

// One process of a logic cell instance with its ports and its driver.
struct Process {
  process_record* record = nullptr;
  std::int32_t number = 0;  // 1-based
};

struct Instance {
  Design* design = nullptr;  // the design it belongs to
  std::string name;
  const CatalogEntry* entry = nullptr;
  const Plugin* plugin = nullptr;
  instance_record* record = nullptr;
  std::vector<Process> processes;
  std::vector<port_record*> ports;  // digital ports by position
  std::vector<bool> given;          // generics a user gave, by position
  std::int32_t object_index = -1;

  pin_record* pin(std::int32_t n) const { return record->pins[n - 1]; }
  quantity_record* quantity(std::int32_t position) const { return record->quantities[position]; }
  generic_record* generic(std::int32_t position) const { return record->generics[position]; }
  above_record* above(std::int32_t k) const { return record->aboves[k]; }
};

// Builds and owns the records of one design, in the design state of its run; announces its
// logic cells to the event kernel.
class Design {
 public:
  Design(DesignState& state, analog::ServiceState& analog, EventServices& events,
         ServiceContext& services, Loader& loader);
  ~Design();
  Design(const Design&) = delete;
  Design& operator=(const Design&) = delete;

  // Loads the deliverable and builds an instance's records; throws LoadError or
  // std::invalid_argument for an unknown deliverable.
  Instance& add(std::string name, std::string_view deliverable);
  // Builds an instance of a unit described by `entry` whose table is already loaded.
  Instance& add(std::string name, const CatalogEntry& entry, const Plugin& plugin);

  // Room for this many instances in all, built without growing the tables step by step.
  void reserve(std::size_t instances);
  const std::vector<std::unique_ptr<Instance>>& instances() const { return instances_; }
  // The instance of that name (the first, should there be two), or null.
  const Instance* find(std::string_view name) const;
  Loader& loader() { return loader_; }
  const DeclaredUnits& declared() const { return declared_; }
  // The state of its run, which the services act on.
  DesignState& state() const { return state_; }
  analog::ServiceState& analog() const { return analog_; }
  ServiceContext& services() const { return services_; }

 private:
  design_record* design_for(const CatalogEntry& entry);
  // Names the records of the instances built since the last call.
  void name_new_instances(const RecordNames::Add& add);
  void build_analog(Instance& instance, const CatalogEntry& entry);
  void build_digital(Instance& instance, const CatalogEntry& entry);

  DesignState& state_;
  analog::ServiceState& analog_;
  EventServices& events_;
  ServiceContext& services_;
  Loader& loader_;
  DeclaredUnits declared_;
  std::map<std::string_view, design_record*> designs_;
  std::vector<std::unique_ptr<Instance>> instances_;
  std::unordered_map<std::string_view, const Instance*> by_name_;  // views of their names
  std::size_t named_ = 0;  // instances whose records have names
  const Instance* building_ = nullptr;
  std::size_t namer_key_;
};

}  // namespace host
