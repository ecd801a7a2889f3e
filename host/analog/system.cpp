/*
 * Numbers the circuit's unknowns and assembles its equations. Node voltages come first (node id -
 * 1), then each unit's states in circuit order, then the branch currents of voltage sources and of
 * linear elements that carry one. The constructor fixes this numbering and one Jacobian pattern,
 * and it finds every matrix slot once. load() refills the residual and Jacobian for each Newton
 * iteration, load_ac() fills the complex matrix for one frequency, and complete()/complete_ac()
 * run the end_computed callbacks on a finished solution. Each of these first attaches the units'
 * runtimes to the shared service state; detach(), also run by the destructor, undoes that.
 */
#include "host/analog/system.h"

#include <algorithm>
#include <unordered_map>

#include "frame/host_services.h"
#include "host/analog/analysis_error.h"
#include "host/analog/circuit.h"
#include "host/analog/service_state.h"
#include "host/analog/unit_element.h"
#include "host/design_state.h"
#include "host/services/service_context.h"

namespace host::analog {

namespace {

std::int32_t node_to_unknown(std::int32_t node) {
  return node == Circuit::reference_node ? reference : node - 1;
}

}  // namespace

System::System(Circuit& circuit)
    : circuit_(circuit),
      state_(circuit.design().state()),
      analog_(circuit.design().analog()),
      services_(circuit.design().services()),
      node_count_(circuit.node_count()) {
  // Each instance must have been through analog elaboration; its declarations give its state count
  // and its derivative pins.
  const auto declarations = [&](const Instance& instance) {
    const UnitDeclarations* declared = analog_.find_declarations(instance.object_index);
    if (declared == nullptr) {
      throw CircuitError("instance '" + instance.name + "' was not elaborated");
    }
    return declared;
  };
  // A first pass adds up every unit's storage, so the arena is reserved once before any unit takes
  // its share in the second pass.
  UnitArena::Sizes sizes;
  for (const UnitInstance& placed : circuit.units()) {
    UnitElement::count(placed.nodes.size(), *declarations(*placed.instance), sizes);
  }
  arena_.reserve(sizes);

  // The units lie in one block in circuit order, as their records and arrays do.
  units_.reserve(circuit.units().size());
  // States follow the node voltages. With 3 non-reference nodes and a first unit of 2 states,
  // those states are unknowns 3 and 4.
  std::int32_t next = node_count_;
  std::vector<bool> dynamic(static_cast<std::size_t>(node_count_), false);
  // Every so many units, a look at whether the run was stopped: a stride cheap against the
  // units' work and short against a tenth of a second.
  constexpr std::size_t interruption_stride = 4096;
  std::size_t built = 0;
  for (const UnitInstance& placed : circuit.units()) {
    if (++built % interruption_stride == 0) circuit.check_interruption();
    Instance& instance = *placed.instance;
    const UnitDeclarations* declared = declarations(instance);
    std::vector<std::int32_t> pins;
    for (std::int32_t node : placed.nodes) pins.push_back(node_to_unknown(node));
    std::vector<std::int32_t> states;
    for (std::int32_t s = 0; s < declared->state_count(); ++s) states.push_back(next++);
    // Derivative pins count from 1. Each node one of them touches is listed once in dynamic_, and
    // the bool vector keeps duplicates out.
    for (std::int32_t pin : declared->derivative_pins()) {
      const std::int32_t u = pins[static_cast<std::size_t>(pin - 1)];
      if (u != reference && !dynamic[static_cast<std::size_t>(u)]) {
        dynamic[static_cast<std::size_t>(u)] = true;
        dynamic_.push_back(u);
      }
    }
    units_.emplace_back(instance, *declared, pins, states, arena_, services_);
  }
  // Branch unknowns start after every unit's states. Voltage sources take them first, in source
  // order, then the linear elements.
  first_branch_ = next;
  for (const Source& source : circuit.sources()) {
    // The four slots stay -1 until build_pattern fills them; a current source keeps reference as
    // its branch.
    SourceSlots slots{&source,
                      source.waveform,
                      node_to_unknown(source.plus),
                      node_to_unknown(source.minus),
                      reference,
                      -1,
                      -1,
                      -1,
                      -1};
    if (source.kind == SourceKind::voltage) slots.branch = next++;
    sources_.push_back(slots);
  }
  next = add_linear_elements(next, dynamic);
  std::sort(dynamic_.begin(), dynamic_.end());
  size_ = next;
  // Only voltage sources get a branch, so this marks the nodes a voltage source ties straight to
  // the reference. Every other node goes into limited_nodes_, and step_memory_ keeps two values
  // for each of those.
  std::vector<bool> tied(static_cast<std::size_t>(node_count_), false);
  for (const SourceSlots& s : sources_) {
    if (s.branch == reference) continue;
    if (s.minus == reference && s.plus != reference) tied[static_cast<std::size_t>(s.plus)] = true;
    if (s.plus == reference && s.minus != reference) tied[static_cast<std::size_t>(s.minus)] = true;
  }
  for (std::int32_t n = 0; n < node_count_; ++n) {
    if (!tied[static_cast<std::size_t>(n)]) limited_nodes_.push_back(n);
  }
  // This is checked after states and branches are counted, so it throws only when nothing at all
  // received an unknown.
  if (size_ == 0) throw CircuitError("the circuit has no node besides the reference");

  build_pattern();
  residual_.assign(static_cast<std::size_t>(size_), 0.0);
  scratch_.assign(static_cast<std::size_t>(size_), 0.0);
  step_memory_.assign(2 * limited_nodes_.size(), 0.0);
  history_.assign(static_cast<std::size_t>(size_), 0.0);
  ac_op_.assign(static_cast<std::size_t>(size_), 0.0);
  ac_x_.assign(static_cast<std::size_t>(size_), {});
  ac_rhs_.assign(static_cast<std::size_t>(size_), {});
  // Until load or load_ac points it at a caller's vector, point_ refers to the System's own
  // buffers, so the runtimes bound below never see null arrays.
  point_.x = scratch_.data();
  point_.history = history_.data();
  point_.ac_x = ac_x_.data();

  // The end_computed callbacks registered in the design state are matched to units by instance
  // record, and those of instances outside this circuit are dropped. A callback counts as read
  // when its unit has no catalog entry or its entry watches something.
  std::unordered_map<const instance_record*, UnitElement*> by_record;
  for (auto& unit : units_) by_record.emplace(unit.instance().record, &unit);
  for (const EndComputedCallback& registered : state_.end_computed) {
    if (auto found = by_record.find(registered.instance); found != by_record.end()) {
      const CatalogEntry* entry = found->second->instance().entry;
      const bool read = entry == nullptr || !entry->watched.empty();
      callbacks_.push_back({registered.callback, registered.instance, found->second, read});
      if (read) read_callbacks_.push_back(callbacks_.back());
    }
  }
  for (auto& unit : units_) unit.runtime().bind(&point_);
}

void System::check_interruption() const {
  circuit_.check_interruption();
}

System::~System() {
  detach();
}

void System::attach() {
  // Repeated calls do nothing; only the first call after a detach registers each unit's runtime
  // under its object index.
  if (attached_) return;
  for (auto& unit : units_) analog_.attach(unit.instance().object_index, &unit.runtime());
  attached_ = true;
}

void System::detach() {
  if (!attached_) return;
  analog_.detach_all();
  // After a load, point_ may still point into a caller's vector. This resets it to the System's
  // own buffers and drops the integration coefficients and the frequency, so the next attach
  // starts from DC.
  point_.x = scratch_.data();
  point_.ac_x = ac_x_.data();
  clear_integration();
  services_.set_omega(0.0);
  attached_ = false;
}

std::int32_t System::add_linear_elements(std::int32_t next, std::vector<bool>& dynamic) {
  // A controlled source's control names a voltage source whose branch current it reads. An empty
  // control yields reference; a current source or an unknown name throws CircuitError.
  const auto control_branch = [&](const LinearElement& element) {
    if (element.control.empty()) return reference;
    for (const SourceSlots& s : sources_) {
      if (s.source->name != element.control) continue;
      if (s.branch == reference) {
        throw CircuitError(std::string(kind_name(element.kind)) + " '" + element.name + "': '" +
                           element.control +
                           "' is a current source; the controlling source must be a voltage "
                           "source");
      }
      return s.branch;
    }
    throw CircuitError(std::string(kind_name(element.kind)) + " '" + element.name +
                       "': no voltage source '" + element.control + "' to be controlled by");
  };
  for (const LinearElement& element : circuit_.linear_elements()) {
    // Elements whose kind has a branch take the next unknown; the rest use reference.
    const std::int32_t branch = has_branch(element.kind) ? next++ : reference;
    linear_.push_back({&element, branch});
    const LinearUnknowns unknowns{node_to_unknown(element.plus),
                                  node_to_unknown(element.minus),
                                  node_to_unknown(element.control_plus),
                                  node_to_unknown(element.control_minus),
                                  branch,
                                  control_branch(element)};
    // This adds the element's entries to linear_entries_; build_pattern later finds their slots.
    linear_entries(element, unknowns, linear_entries_);
    if (element.kind != LinearKind::inductor) continue;
    // The voltage across an inductor follows its current's derivative: its nodes' truncation
    // error bounds the steps.
    for (const std::int32_t u : {unknowns.plus, unknowns.minus}) {
      if (u != reference && !dynamic[static_cast<std::size_t>(u)]) {
        dynamic[static_cast<std::size_t>(u)] = true;
        dynamic_.push_back(u);
      }
    }
    // An inductor's initial current is kept together with its branch unknown.
    if (element.initial_current) initial_currents_.push_back({branch, *element.initial_current});
  }
  return next;
}

ComplexMatrix& System::ac_matrix() {
  // Made for the first small-signal solution: the other analyses never need it.
  if (!ac_matrix_) ac_matrix_ = std::make_unique<ComplexMatrix>(size_, jacobian_->pattern());
  return *ac_matrix_;
}

void System::build_pattern() {
  std::vector<std::pair<std::int32_t, std::int32_t>> pattern;
  // Every node's diagonal is in the pattern even when nothing else touches it, so gmin and held
  // nodes always have a slot there.
  for (std::int32_t n = 0; n < node_count_; ++n) pattern.emplace_back(n, n);
  for (const SourceSlots& s : sources_) {
    if (s.branch == reference) continue;
    for (std::int32_t node : {s.plus, s.minus}) {
      if (node == reference) continue;
      // A voltage source puts its branch current into each non-reference end's KCL row and that
      // end's voltage into its branch equation, hence both (node, branch) and (branch, node).
      pattern.emplace_back(node, s.branch);
      pattern.emplace_back(s.branch, node);
    }
  }
  for (const LinearEntry& entry : linear_entries_) pattern.emplace_back(entry.row, entry.column);
  for (const auto& unit : units_) unit.add_pattern(pattern);

  jacobian_ = std::make_unique<RealMatrix>(size_, pattern);
  for (std::int32_t n = 0; n < node_count_; ++n) gmin_slots_.push_back(jacobian_->slot(n, n));
  for (SourceSlots& s : sources_) {
    if (s.branch == reference) continue;
    // These slots are read only for ends that are not the reference; stamp_sources and load_ac
    // skip the others.
    s.plus_branch = jacobian_->slot(s.plus, s.branch);
    s.minus_branch = jacobian_->slot(s.minus, s.branch);
    s.branch_plus = jacobian_->slot(s.branch, s.plus);
    s.branch_minus = jacobian_->slot(s.branch, s.minus);
  }
  for (LinearEntry& entry : linear_entries_) entry.slot = jacobian_->slot(entry.row, entry.column);
  for (auto& unit : units_) unit.map_slots(*jacobian_, &arena_.sink);
}

std::int32_t System::node_unknown(std::string_view node) const {
  const std::int32_t id = circuit_.find_node(node);
  // An id of 0 or below, including a name find_node does not know, gives -1.
  return id > 0 ? id - 1 : -1;
}

std::int32_t System::branch_unknown(std::string_view source) const {
  for (const SourceSlots& s : sources_) {
    // Sources are searched before linear elements. A current source or a branchless linear element
    // returns reference, and a name that matches nothing returns -1.
    if (s.source->name == source) return s.branch;
  }
  for (const LinearBranch& element : linear_) {
    if (element.element->name == source) return element.branch;
  }
  return -1;
}

std::int32_t System::state_unknown(std::string_view instance, std::int32_t state) const {
  for (const auto& unit : units_) {
    if (unit.instance().name != instance) continue;
    const UnitRuntime& runtime = unit.runtime();
    // States count from 1. Only the first unit with this name is looked at, and an out-of-range
    // state gives -1.
    return state >= 1 && state <= runtime.state_count() ? runtime.state_unknown(state) : -1;
  }
  return -1;
}

const UnitElement* System::unit(std::string_view instance) const {
  for (const auto& unit : units_) {
    if (unit.instance().name == instance) return &unit;
  }
  return nullptr;
}

std::string System::describe(std::int32_t unknown) const {
  if (unknown < 0 || unknown >= size_) return "no unknown";
  // Builds a message that names what the unknown stands for, such as a node with everything
  // attached to it or "state 2 of instance 'X1'". An unknown that nothing claims falls through to
  // "unknown N".
  switch (kind(unknown)) {
    case UnknownKind::node: {
      std::string attached;
      const auto add = [&](const std::string& name) {
        attached += attached.empty() ? "" : ", ";
        attached += name;
      };
      for (const auto& unit : units_) {
        const UnitRuntime& runtime = unit.runtime();
        for (std::int32_t n = 1; n <= runtime.pin_count(); ++n) {
          if (runtime.pin_unknown(n) == unknown) {
            add(unit.instance().name);
            break;
          }
        }
      }
      for (const SourceSlots& s : sources_) {
        if (s.plus == unknown || s.minus == unknown) add(s.source->name);
      }
      for (const LinearBranch& element : linear_) {
        const LinearElement& e = *element.element;
        if (node_to_unknown(e.plus) == unknown || node_to_unknown(e.minus) == unknown) add(e.name);
      }
      // node_name takes the node id, which is one above the unknown.
      return "node '" + circuit_.node_name(unknown + 1) + "' (" +
             (attached.empty() ? std::string("nothing attached") : attached) + ")";
    }
    case UnknownKind::state:
      for (const auto& unit : units_) {
        const UnitRuntime& runtime = unit.runtime();
        for (std::int32_t k = 1; k <= runtime.state_count(); ++k) {
          if (runtime.state_unknown(k) == unknown) {
            return "state " + std::to_string(k) + " of instance '" + unit.instance().name + "'";
          }
        }
      }
      break;
    case UnknownKind::branch:
      for (const SourceSlots& s : sources_) {
        if (s.branch == unknown) return "branch current of source '" + s.source->name + "'";
      }
      for (const LinearBranch& element : linear_) {
        if (element.branch == unknown) {
          return "branch current of " + std::string(kind_name(element.element->kind)) + " '" +
                 element.element->name + "'";
        }
      }
      break;
  }
  return "unknown " + std::to_string(unknown);
}

std::vector<double> System::initial_guess() const {
  // Nodes and branches start at 0, and each unit state starts at its declared initial value.
  std::vector<double> x(static_cast<std::size_t>(size_), 0.0);
  for (const auto& unit : units_) {
    const UnitRuntime& runtime = unit.runtime();
    for (std::int32_t k = 1; k <= runtime.state_count(); ++k) {
      x[static_cast<std::size_t>(runtime.state_unknown(k))] =
          runtime.declarations().initial_state(k);
    }
  }
  return x;
}

void System::set_context(const char* analysis, const char* variable, double value,
                         const char* unit) {
  // The strings are kept as pointers, not copied, so they must outlive every later context() call.
  // When variable is set, unit must also point to a string, possibly empty.
  analysis_ = analysis;
  variable_ = variable;
  value_ = value;
  unit_ = unit;
}

std::string System::context() const {
  // Example: ("DC sweep", "V1", 0.5, "V") gives "DC sweep at V1 = ", then the formatted 0.5, then
  // " V". With no variable the text is just the analysis name.
  std::string text = analysis_;
  if (variable_ != nullptr) {
    text += " at ";
    text += variable_;
    text += " = " + format_double(value_);
    if (*unit_ != '\0') text += std::string(" ") + unit_;
  }
  return text;
}

void System::prepare_transient(double step, double stop, std::vector<double>& breakpoints) {
  for (SourceSlots& s : sources_) {
    // Each source gets the waveform it follows over this run, and that waveform adds its
    // breakpoints up to stop.
    s.transient = s.source->waveform.for_transient(step, stop);
    s.transient.breakpoints(stop, breakpoints);
  }
}

void System::set_integration(double alpha, std::span<const double> history) {
  // alpha multiplies x in each derivative, as in stamp_linear's k (alpha i + history). Both point_
  // and the services receive it, and history must hold at most size_ values.
  std::copy(history.begin(), history.end(), history_.begin());
  point_.alpha = alpha;
  services_.set_alpha(alpha);
}

void System::clear_integration() {
  // alpha 0 and zero history turn every derivative term off, which is the DC case.
  std::fill(history_.begin(), history_.end(), 0.0);
  point_.alpha = 0.0;
  services_.set_alpha(0.0);
}

void System::stamp_sources(const LoadPoint& point) {
  std::span<double> j = jacobian_->values();
  const double* x = point_.x;
  for (const SourceSlots& s : sources_) {
    // source_scale scales every source together, so a scale of 0.5 halves each one. Outside a
    // transient, each source gives its waveform's DC value.
    const double value = point.source_scale * (point.transient ? s.transient.at(point.time)
                                                               : s.source->waveform.dc_value());
    // A current source adds value to its plus node's residual and subtracts it at its minus node;
    // it has no branch and no Jacobian entry.
    if (s.source->kind == SourceKind::current) {
      if (s.plus != reference) residual_[s.plus] += value;
      if (s.minus != reference) residual_[s.minus] -= value;
      continue;
    }
    // A voltage source adds its branch current to the plus node's row and subtracts it at the
    // minus node. Its branch row is V(plus) - V(minus) - value: with value 5 and V(plus) 4.9
    // against the reference, that row's residual is -0.1.
    const double current = x[s.branch];
    double across = -value;
    if (s.plus != reference) {
      residual_[s.plus] += current;
      j[s.plus_branch] += 1.0;
      j[s.branch_plus] += 1.0;
      across += x[s.plus];
    }
    if (s.minus != reference) {
      residual_[s.minus] -= current;
      j[s.minus_branch] -= 1.0;
      j[s.branch_minus] -= 1.0;
      across -= x[s.minus];
    }
    residual_[s.branch] += across;
  }
}

void System::stamp_linear() {
  std::span<double> j = jacobian_->values();
  const double* x = point_.x;
  for (const LinearEntry& entry : linear_entries_) {
    // Each entry adds k to the Jacobian and k x[column] to its row, so the linear part of the
    // residual equals J x exactly.
    double k = entry.coefficient;
    if (entry.dynamic) {
      // k di/dt = k (alpha i + history); both zero at DC.
      residual_[entry.row] += k * history_[entry.column];
      k *= point_.alpha;
    }
    j[entry.slot] += k;
    residual_[entry.row] += k * x[entry.column];
  }
}

void System::check_stray() const {
  const std::string& stray = analog_.stray_fault();
  if (!stray.empty()) throw AnalysisError(context() + ": " + stray);
}

void System::load(std::span<double> x, const LoadPoint& point) {
  attach();
  point_.x = x.data();
  // Every stamp below adds into the residual and the Jacobian, so both are cleared first.
  std::fill(residual_.begin(), residual_.end(), 0.0);
  jacobian_->clear();
  stamp_sources(point);
  stamp_linear();
  std::span<double> j = jacobian_->values();
  // gmin adds a conductance from every node to its anchor voltage, or to 0 V when there is no
  // anchor.
  if (point.gmin != 0.0) {
    for (std::int32_t n = 0; n < node_count_; ++n) {
      j[gmin_slots_[n]] += point.gmin;
      residual_[n] +=
          point.gmin * (x[n] - (point.gmin_anchor != nullptr ? point.gmin_anchor[n] : 0.0));
    }
  }
  // Held values pull their unknown toward the value through hold_conductance. Node unknowns use
  // the diagonal slots found for gmin; any other unknown looks up its own diagonal.
  for (const NodeValue& node : point.held) {
    j[node.unknown < node_count_ ? gmin_slots_[static_cast<std::size_t>(node.unknown)]
                                 : jacobian_->slot(node.unknown, node.unknown)] += hold_conductance;
    residual_[static_cast<std::size_t>(node.unknown)] +=
        hold_conductance * (x[static_cast<std::size_t>(node.unknown)] - node.value);
  }
  for (auto& unit : units_) {
    try {
      // A unit's fault is rethrown with the analysis context in front, and so is a stray service
      // call afterwards.
      unit.load(x.data(), residual_, j);
    } catch (const AnalysisError& fault) {
      throw AnalysisError(context() + ": " + fault.what());
    }
  }
  check_stray();
}

void System::take_ac() {
  // This runs once per System: the units' complex storage is counted, reserved in the arena, then
  // handed out.
  if (ac_taken_) return;
  UnitArena::Sizes sizes;
  for (const UnitElement& unit : units_) unit.count_ac(sizes);
  arena_.complexes.reserve(sizes.complexes);
  for (UnitElement& unit : units_) unit.take_ac(arena_);
  ac_taken_ = true;
}

void System::load_ac(std::span<const double> op, double omega) {
  attach();
  take_ac();
  // The operating point is copied, so point_.x stays valid after the caller's vector goes away.
  // ac_x_ starts as the operating point with zero imaginary parts.
  std::copy(op.begin(), op.end(), ac_op_.begin());
  for (std::int32_t u = 0; u < size_; ++u) ac_x_[u] = {op[u], 0.0};
  point_.x = ac_op_.data();
  point_.ac_x = ac_x_.data();
  point_.jomega = {0.0, omega};
  services_.set_omega(omega);
  analog_.ac_mode = true;

  ac_matrix().clear();
  std::fill(ac_rhs_.begin(), ac_rhs_.end(), std::complex<double>{});
  std::span<std::complex<double>> m = ac_matrix_->values();
  for (const SourceSlots& s : sources_) {
    const std::complex<double> phasor = s.source->waveform.phasor();
    if (s.source->kind == SourceKind::current) {
      // This builds the right-hand side b of A x = b, so a current source enters with the opposite
      // sign to its residual in stamp_sources.
      if (s.plus != reference) ac_rhs_[s.plus] -= phasor;
      if (s.minus != reference) ac_rhs_[s.minus] += phasor;
      continue;
    }
    if (s.plus != reference) {
      m[s.plus_branch] += 1.0;
      m[s.branch_plus] += 1.0;
    }
    if (s.minus != reference) {
      m[s.minus_branch] -= 1.0;
      m[s.branch_minus] -= 1.0;
    }
    // The branch row reads V(plus) - V(minus) = phasor.
    ac_rhs_[s.branch] = phasor;
  }
  for (const LinearEntry& entry : linear_entries_) {
    m[entry.slot] +=
        entry.dynamic ? entry.coefficient * point_.jomega : std::complex<double>(entry.coefficient);
  }
  for (auto& unit : units_) {
    try {
      unit.load_ac(ac_x_.data(), m);
    } catch (const AnalysisError& fault) {
      throw AnalysisError(context() + ": " + fault.what());
    }
  }
  check_stray();
}

void System::run_end_computed(bool ac) {
  const bool tracing = state_.trace.enabled();
  // Every callback runs unless only_read_ is set, and tracing forces all of them to run.
  const bool all = !only_read_ || tracing;
  // The state quantities follow the solution first, in every unit whose records anything
  // reads after it; the next iteration publishes the others' anyway.
  const auto publish = [ac](const UnitElement& unit) {
    if (ac) {
      unit.runtime().publish_ac_states();
    } else {
      unit.runtime().publish_states();
    }
  };
  if (all) {
    for (const UnitElement& unit : units_) publish(unit);
  } else {
    for (const Callback& callback : read_callbacks_) publish(*callback.unit);
  }
  // Before each callback, the unit's outputs of this kind are cleared and completing points at its
  // runtime, except while tracing, when it stays null. Both service pointers are reset after the
  // call, and a fault the runtime recorded aborts with the context.
  for (const Callback& callback : all ? callbacks_ : read_callbacks_) {
    UnitRuntime& runtime = callback.unit->runtime();
    if (ac) {
      runtime.clear_ac_outputs();
    } else {
      runtime.clear_real_outputs();
    }
    services_.completing = tracing ? nullptr : &runtime;
    callback.function(callback.instance);
    services_.completing = services_.evaluating = nullptr;
    if (runtime.faulted()) {
      throw AnalysisError(context() + ": after the solution, " + runtime.fault());
    }
  }
  check_stray();
}

void System::complete(std::span<double> x) {
  attach();
  point_.x = x.data();
  // Real results must be answered outside ac mode, which an earlier load_ac may have left on.
  analog_.ac_mode = false;
  run_end_computed(false);
  // The observer receives the sweep value when a variable is set, and 0 otherwise.
  if (observer_.real) observer_.real(variable_ != nullptr ? value_ : 0.0, x);
}

void System::complete_ac(std::span<const std::complex<double>> x) {
  attach();
  take_ac();
  // The solution is copied into ac_x_, which point_.ac_x refers to while the callbacks run.
  std::copy(x.begin(), x.end(), ac_x_.begin());
  point_.ac_x = ac_x_.data();
  analog_.ac_mode = true;
  run_end_computed(true);
  if (observer_.ac) observer_.ac(variable_ != nullptr ? value_ : 0.0, x);
}

std::int32_t System::singular_unknown(const RealMatrix& matrix) const {
  // Without the solver's column, this takes the first column whose values are all zero, then the
  // first row no nonzero value reaches, and otherwise -1. A node that nothing stamps has only a
  // zero diagonal and is found as an empty column.
  if (matrix.singular_column() >= 0) return matrix.singular_column();
  const CompressedPattern& pattern = matrix.pattern();
  const auto values = matrix.values();
  std::vector<bool> row_used(static_cast<std::size_t>(size_), false);
  std::int32_t empty_column = -1;
  for (std::int32_t c = 0; c < size_; ++c) {
    bool used = false;
    for (std::int32_t k = pattern.column_starts[c]; k < pattern.column_starts[c + 1]; ++k) {
      if (values[k] != 0.0) {
        used = true;
        row_used[static_cast<std::size_t>(pattern.rows[k])] = true;
      }
    }
    if (!used && empty_column < 0) empty_column = c;
  }
  if (empty_column >= 0) return empty_column;
  for (std::int32_t r = 0; r < size_; ++r) {
    if (!row_used[static_cast<std::size_t>(r)]) return r;
  }
  return -1;
}

}  // namespace host::analog
