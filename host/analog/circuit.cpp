/*
 * Builds a circuit for the analog engine by name. Nodes are numbered on first use, sources and
 * linear elements are checked and stored, and unit instances are added to the design, given their
 * generics and bound to nodes. Sources, linear elements and units share one set of names. Once
 * system() has built the System, no new node or element is accepted. system() first elaborates
 * each unit not yet elaborated, then builds the System from this circuit once and returns the same
 * one afterwards.
 */
#include "host/analog/circuit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "host/analog/analysis_error.h"
#include "host/analog/service_state.h"
#include "host/analog/system.h"
#include "host/design_state.h"
#include "host/elaborate.h"
#include "host/generics.h"

namespace host::analog {

namespace {

std::string describe(const Instance& instance) {
  return "instance '" + instance.name + "' (" + std::string(instance.entry->name) + ")";
}

// Only terminal ports are listed, for the message about a wrong node count; ports a, b and a
// non-terminal ctrl give "a, b".
std::string port_list(const CatalogEntry& entry) {
  std::string list;
  for (const PortInfo& port : entry.ports) {
    if (port.mode != PortMode::terminal) continue;
    if (!list.empty()) list += ", ";
    list += port.name;
  }
  return list;
}

// Writes the record field that matches the variant's alternative. An array is copied into storage
// from memory.make_array, and the record keeps that pointer rather than one into given.
void set_by_position(Memory& memory, generic_record* generic, const GenericValue& given) {
  if (const auto* real = std::get_if<double>(&given.value)) {
    generic->value.real = *real;
  } else if (const auto* integer = std::get_if<std::int64_t>(&given.value)) {
    generic->value.integer = *integer;
  } else {
    const auto& values = std::get<std::vector<double>>(given.value);
    double* array = memory.make_array<double>(values.size());
    std::copy(values.begin(), values.end(), array);
    generic->value.array = array;
  }
}

// An integer is passed as a double, and an array must hold exactly three values, one per corner.
// Any invalid_argument, from the size check or from the set_generic calls, becomes a CircuitError
// that begins with "instance ".
void set_by_name(Instance& instance, const GenericValue& given) {
  try {
    if (const auto* real = std::get_if<double>(&given.value)) {
      set_generic(instance, given.name, *real);
    } else if (const auto* integer = std::get_if<std::int64_t>(&given.value)) {
      set_generic(instance, given.name, static_cast<double>(*integer));
    } else {
      const auto& values = std::get<std::vector<double>>(given.value);
      if (values.size() != 3) {
        throw std::invalid_argument(instance.name + ": generic " + given.name +
                                    " takes three values, one per corner");
      }
      set_generic_table(instance, given.name, {values[0], values[1], values[2]});
    }
  } catch (const std::invalid_argument& error) {
    throw CircuitError(std::string("instance ") + error.what());
  }
}

}  // namespace

// "0" is stored as node 0, so node_count() starts at 0 and the first new node gets number 1.
Circuit::Circuit(Design& design) : design_(design), node_names_{"0"} {
  node_numbers_.emplace(node_names_.front(), reference_node);
}

Circuit::~Circuit() = default;

std::int32_t Circuit::find_node(std::string_view name) const {
  // "gnd" has no entry of its own; it maps to the reference node, whose node_name is "0".
  if (name == "gnd") return reference_node;
  const auto found = node_numbers_.find(name);
  return found == node_numbers_.end() ? -1 : found->second;
}

std::int32_t Circuit::node(std::string_view name) {
  if (name.empty()) throw CircuitError("a node needs a name");
  const std::int32_t found = find_node(name);
  if (found >= 0) return found;
  // The lookup comes first, so existing nodes can still be fetched after analysis began; only
  // creating a new node is refused.
  if (system_) throw CircuitError("node '" + std::string(name) + "' added after analysis began");
  const std::string& added = node_names_.emplace_back(name);
  // After emplace_back, node_count() is the new node's number: the first new node "in" gives names
  // {"0", "in"} and number 1.
  node_numbers_.emplace(added, node_count());
  return node_count();
}

void Circuit::check_new_name(const std::string& name) const {
  if (name.empty()) throw CircuitError("an element needs a name");
  if (system_) throw CircuitError("element '" + name + "' added after analysis began");
  // A name used by a source or linear element is refused for a unit, and the other way round.
  if (element_names_.contains(name) || unit_names_.contains(name)) {
    throw CircuitError("element '" + name + "' defined twice");
  }
}

void Circuit::reserve(std::size_t elements) {
  // One more for the reference node.
  node_numbers_.reserve(elements + 1);
  units_.reserve(elements);
  unit_names_.reserve(elements);
  design_.reserve(elements);
}

void Circuit::add_source(std::string name, SourceKind kind, std::string_view plus,
                         std::string_view minus, Waveform waveform) {
  check_new_name(name);
  if (std::string problem = waveform.problem(); !problem.empty()) {
    throw CircuitError("source '" + name + "': " + problem);
  }
  // Nodes are created only after the name and waveform pass, so a refused source adds no node.
  const std::int32_t p = node(plus);
  const std::int32_t m = node(minus);
  element_names_.insert(name);
  sources_.push_back({std::move(name), kind, p, m, std::move(waveform)});
}

void Circuit::voltage_source(std::string name, std::string_view plus, std::string_view minus,
                             Waveform waveform) {
  add_source(std::move(name), SourceKind::voltage, plus, minus, std::move(waveform));
}

void Circuit::current_source(std::string name, std::string_view plus, std::string_view minus,
                             Waveform waveform) {
  add_source(std::move(name), SourceKind::current, plus, minus, std::move(waveform));
}

LinearElement Circuit::linear(std::string name, LinearKind kind, std::string_view plus,
                              std::string_view minus) {
  // The nodes are made here, before add_linear checks the name and value, so an element refused
  // there still leaves any new nodes in the circuit.
  LinearElement element;
  element.name = std::move(name);
  element.kind = kind;
  element.plus = node(plus);
  element.minus = node(minus);
  return element;
}

void Circuit::add_linear(LinearElement element) {
  check_new_name(element.name);
  // Every kind must be finite. An inductor must also be above zero: !(value > 0) turns down zero,
  // negative values and NaN. An inductor of 0 H gets a message ending "must be finite and
  // positive".
  if (!std::isfinite(element.value) ||
      (element.kind == LinearKind::inductor && !(element.value > 0.0))) {
    throw CircuitError(std::string(kind_name(element.kind)) + " '" + element.name +
                       "': the value must be finite" +
                       (element.kind == LinearKind::inductor ? " and positive" : ""));
  }
  element_names_.insert(element.name);
  linear_.push_back(std::move(element));
}

void Circuit::inductor(std::string name, std::string_view plus, std::string_view minus,
                       double henries, std::optional<double> initial_current) {
  LinearElement element = linear(std::move(name), LinearKind::inductor, plus, minus);
  element.value = henries;
  element.initial_current = initial_current;
  add_linear(std::move(element));
}

void Circuit::voltage_controlled(LinearKind kind, std::string name, std::string_view plus,
                                 std::string_view minus, std::string_view control_plus,
                                 std::string_view control_minus, double gain) {
  // The kind is checked before linear() runs, so a wrong kind creates no nodes.
  if (kind != LinearKind::vcvs && kind != LinearKind::vccs) {
    throw CircuitError("element '" + name + "': not a voltage-controlled source");
  }
  LinearElement element = linear(std::move(name), kind, plus, minus);
  element.control_plus = node(control_plus);
  element.control_minus = node(control_minus);
  element.value = gain;
  add_linear(std::move(element));
}

void Circuit::current_controlled(LinearKind kind, std::string name, std::string_view plus,
                                 std::string_view minus, std::string control_source, double gain) {
  if (kind != LinearKind::cccs && kind != LinearKind::ccvs) {
    throw CircuitError("element '" + name + "': not a current-controlled source");
  }
  LinearElement element = linear(std::move(name), kind, plus, minus);
  element.control = std::move(control_source);
  element.value = gain;
  add_linear(std::move(element));
}

Source& Circuit::source(std::string_view name) {
  // A linear search: with thousands of sources each lookup walks the whole list, and the first
  // name that matches wins.
  for (Source& s : sources_) {
    if (s.name == name) return s;
  }
  throw CircuitError("no source '" + std::string(name) + "'");
}

Instance& Circuit::unit(std::string name, std::string_view deliverable,
                        const std::vector<std::string>& nodes,
                        const std::vector<GenericValue>& generics) {
  check_new_name(name);
  // find_entry gives nullptr for an unknown deliverable. Only units of analog kind go on to
  // design_.add.
  const CatalogEntry* entry = find_entry(deliverable);
  if (entry == nullptr) {
    throw CircuitError("instance '" + name + "': unknown deliverable '" + std::string(deliverable) +
                       "'");
  }
  if (entry->kind != UnitKind::analog) {
    throw CircuitError("instance '" + name + "': " + std::string(deliverable) + " is a " +
                       std::string(kind_name(entry->kind)) +
                       " unit; the analog engine takes analog units");
  }
  return place(design_.add(std::move(name), deliverable), nodes, generics);
}

Instance& Circuit::unit(std::string name, const CatalogEntry& entry, const Plugin& plugin,
                        const std::vector<std::string>& nodes,
                        const std::vector<GenericValue>& generics) {
  check_new_name(name);
  // This overload skips the catalog lookup and the kind check: the caller supplies entry and
  // plugin.
  return place(design_.add(std::move(name), entry, plugin), nodes, generics);
}

Instance& Circuit::place(Instance& instance, const std::vector<std::string>& nodes,
                         const std::vector<GenericValue>& generics) {
  const CatalogEntry& entry = *instance.entry;
  // Example: an entry with 2 pins given 3 nodes throws "... has 2 ports (a, b); 3 nodes given".
  if (static_cast<std::int32_t>(nodes.size()) != entry.pin_count()) {
    throw CircuitError(describe(instance) + " has " + std::to_string(entry.pin_count()) +
                       " ports (" + port_list(entry) + "); " + std::to_string(nodes.size()) +
                       " nodes given");
  }
  // A named generic goes through set_by_name. A positional one must lie in 0 to generic_count - 1,
  // and is then written directly and flagged in instance.given.
  for (const GenericValue& given : generics) {
    if (!given.name.empty()) {
      set_by_name(instance, given);
      continue;
    }
    if (given.position < 0 || given.position >= instance.record->generic_count) {
      throw CircuitError(describe(instance) + ": generic position " +
                         std::to_string(given.position) + " outside 0 to " +
                         std::to_string(instance.record->generic_count - 1));
    }
    set_by_position(design_.state().memory, instance.generic(given.position), given);
    instance.given[static_cast<std::size_t>(given.position)] = true;
  }
  // The set holds a view of the instance's own name, so it stays valid while the instance lives.
  unit_names_.insert(instance.name);
  UnitInstance placed{&instance, {}};
  placed.nodes.reserve(nodes.size());
  // Pins are resolved only after every generic is set; pin n ends up at n-1.
  for (const std::string& n : nodes) placed.nodes.push_back(node(n));
  units_.push_back(std::move(placed));
  return instance;
}

void Circuit::elaborate(Instance& instance) {
  analog::ServiceState& analog = design_.analog();
  const ams_elab_tavo_table* tavo = instance.plugin->table->ams_elab_tavo;
  // All three elaboration entries and ams_each_iter are needed. A unit missing any of them is
  // refused before anything runs.
  if (tavo == nullptr || tavo->tavo[0] == nullptr || tavo->tavo[1] == nullptr ||
      tavo->tavo[2] == nullptr || instance.plugin->table->ams_each_iter == nullptr) {
    throw CircuitError(describe(instance) + " has no analog elaboration or iteration table");
  }
  // Any stray fault left over is cleared, so that only faults raised by this instance are
  // reported.
  analog.clear_stray();
  host::elaborate(instance);
  // The instance is made current before the three tavo calls, which run in order 0, 1, 2 on its
  // record.
  design_.state().current_object = instance.object_index;
  for (int step = 0; step < 3; ++step) tavo->tavo[step](instance.record);

  UnitDeclarations& declared = *analog.declarations(instance.object_index);
  declared.check(instance.entry->pin_count());
  std::string problems;
  for (const std::string& problem : declared.problems()) problems += "; " + problem;
  // The declared state count must match what the record stored during its check phase.
  if (declared.state_count() != instance.record->state_count) {
    problems += "; asks for " + std::to_string(declared.state_count()) +
                " implicit states but its check phase stored " +
                std::to_string(instance.record->state_count);
  }
  if (!analog.stray_fault().empty()) problems += "; " + analog.stray_fault();
  // Cleared again so the next instance starts without this one's fault.
  analog.clear_stray();
  if (!problems.empty()) {
    // substr(2) drops the leading "; ", so two problems read "a; b".
    throw CircuitError(describe(instance) + " at analog elaboration: " + problems.substr(2));
  }
}

void Circuit::elaborate() {
  // elaborated_ advances only after an instance succeeds. If elaboration throws, it stays on the
  // failing unit, and the next call starts again from that unit.
  for (; elaborated_ < units_.size(); ++elaborated_) elaborate(*units_[elaborated_].instance);
}

System& Circuit::system() {
  // Built once. From then on node() and check_new_name refuse additions, because system_ is set.
  if (!system_) {
    elaborate();
    system_ = std::make_unique<System>(*this);
  }
  return *system_;
}

}  // namespace host::analog
