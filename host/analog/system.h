// The equations of a circuit in modified nodal form, F(x) = 0, and their Jacobian.
//
// Unknowns, numbered from 0: the voltages of nodes 1..N, then each unit's implicit states in
// circuit order, then the branch current of each voltage source, then those of the inductors
// and voltage-output controlled sources (linear_elements.h). Rows: the current balance of each
// node (sum of the currents leaving it), each state's residual, each voltage source's branch
// equation V(plus) - V(minus) - value = 0, each linear element's branch equation. The matrix
// pattern is fixed when the system is built; every load writes the same slots.
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/analog/linear_elements.h"
#include "host/analog/sparse_matrix.h"
#include "host/analog/unit_arena.h"
#include "host/analog/unit_runtime.h"
#include "host/analog/waveform.h"

namespace host {
class DesignState;
class ServiceContext;
}  // namespace host

namespace host::analog {

class Circuit;
class ServiceState;
class UnitElement;
struct Source;

enum class UnknownKind { node, state, branch };

// A value given by the user: a node voltage (.nodeset, .ic) or an inductor's current (IC=).
struct NodeValue {
  std::int32_t unknown;  // a node's or an inductor's branch unknown
  double value;
};

// The conductance that holds a node at a given voltage while a DC solution is sought: large
// against the circuit's, so that a unit's milliampere moves the node by picovolts. An
// inductor's current is held by the same number as a resistance in its branch equation.
inline constexpr double hold_conductance = 1e9;

struct LoadPoint {
  // At time t with the sources at their time functions.
  static LoadPoint at(double t) {
    LoadPoint point;
    point.transient = true;
    point.time = t;
    return point;
  }
  bool transient = false;  // sources at their time function, else at their DC value
  double time = 0.0;
  double source_scale = 1.0;  // source stepping
  double gmin = 0.0;          // conductance from every node to the reference
  // When set, the gmin conductances pull each node to this voltage instead of the reference:
  // a capacitance on every node over one backward-Euler step from these voltages.
  const double* gmin_anchor = nullptr;
  // Nodes held at these voltages through hold_conductance.
  std::span<const NodeValue> held;
};

class System {
 public:
  explicit System(Circuit& circuit);
  ~System();

  // While an analysis runs, the units' service calls land in this system; loads and
  // completions attach it, a Scope detaches it when the analysis ends however it ends.
  void attach();
  void detach();
  class Scope {
   public:
    explicit Scope(System& system) : system_(system) { system_.attach(); }
    ~Scope() { system_.detach(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    System& system_;
  };
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // The circuit's check for an interruption (Circuit::set_interruption): throws to stop.
  void check_interruption() const;

  std::int32_t size() const { return size_; }
  std::int32_t node_count() const { return node_count_; }
  UnknownKind kind(std::int32_t unknown) const {
    if (unknown < node_count_) return UnknownKind::node;
    return unknown < first_branch_ ? UnknownKind::state : UnknownKind::branch;
  }
  // The unknowns whose time derivatives a unit reads (nodes of its derivative pins).
  std::span<const std::int32_t> dynamic_unknowns() const { return dynamic_; }
  // The node unknowns whose Newton step is limited: all but those a voltage source ties to
  // the reference, whose equation is linear and whose step is exact.
  std::span<const std::int32_t> limited_nodes() const { return limited_nodes_; }
  // Unknowns by name; -1 when there is none.
  std::int32_t node_unknown(std::string_view node) const;
  std::int32_t branch_unknown(std::string_view source) const;
  std::int32_t state_unknown(std::string_view instance, std::int32_t state) const;
  // The unit instance of that name, or nullptr.
  const UnitElement* unit(std::string_view instance) const;
  UnitElement* unit(std::string_view instance) {
    return const_cast<UnitElement*>(std::as_const(*this).unit(instance));
  }
  // "node 'out' (R1, C1)", "state 1 of 'R1'", "branch current of 'V1'".
  std::string describe(std::int32_t unknown) const;

  // The inductors' currents given with IC=, at the start of a transient.
  std::span<const NodeValue> initial_currents() const { return initial_currents_; }

  // The starting point of a DC solution: zero voltages and currents, the states' values as the
  // units bound them.
  std::vector<double> initial_guess() const;

  // Where an analysis stands, for messages: "transient analysis at t = 1e-06 s".
  void set_context(const char* analysis, const char* variable = nullptr, double value = 0.0,
                   const char* unit = "");
  std::string context() const;

  // Takes the sources' time functions with SPICE's transient defaults for this step and stop
  // time, and appends the times in (0, stop] where one of them has a corner.
  void prepare_transient(double step, double stop, std::vector<double>& breakpoints);

  // Integration of the time derivatives the units read: dV/dt = alpha V + history; alpha is
  // also published as sim_alpha. Zero for DC.
  void set_integration(double alpha, std::span<const double> history);
  void clear_integration();

  // F(x) into residual() and its Jacobian into jacobian(). Throws AnalysisError naming the
  // instance when a unit's service calls fail or give non-finite values.
  void load(std::span<double> x, const LoadPoint& point);
  std::span<const double> residual() const { return residual_; }
  RealMatrix& jacobian() { return *jacobian_; }
  std::span<double> scratch() { return scratch_; }
  // Two values per limited node that Newton keeps between its iterations.
  std::span<double> step_memory() { return step_memory_; }

  // The small-signal matrix at the operating point op for angular frequency omega, and the
  // sources' AC excitation as right-hand side.
  void load_ac(std::span<const double> op, double omega);
  ComplexMatrix& ac_matrix();
  std::span<std::complex<double>> ac_rhs() { return ac_rhs_; }

  // A completed solution: the units' ams__end_computed callbacks, in registration order.
  void complete(std::span<double> x);
  // With `only_read`, complete() runs the callbacks only of the units whose quantities are
  // read after a solution: those with above signals, which the mixed-signal layer reads, and
  // every unit while tracing. The others' quantities are brought up to date by their next
  // evaluation, which computes them afresh. Off by default, for callers reading any record.
  void complete_read_units_only(bool only_read) { only_read_ = only_read; }
  void complete_ac(std::span<const std::complex<double>> x);

  // Called after every completed solution with the context's value (the time of a transient
  // step, the swept value, the frequency; 0 for an operating point) and the unknowns: for
  // progress displays and for keeping the results of an analysis that stops early.
  struct Observer {
    std::function<void(double value, std::span<const double> x)> real;
    std::function<void(double value, std::span<const std::complex<double>> x)> ac;
  };
  void observe(Observer observer) { observer_ = std::move(observer); }

  // Diagnosis of a failed factorisation: the singular column if the solver named it, else the
  // first node row or column whose entries are all zero, else -1.
  std::int32_t singular_unknown(const RealMatrix& matrix) const;

 private:
  void build_pattern();
  void stamp_sources(const LoadPoint& point);
  void stamp_linear();
  // Numbers the linear elements' branches from `next` and builds their entries.
  std::int32_t add_linear_elements(std::int32_t next, std::vector<bool>& dynamic);
  // The callbacks after a real or a small-signal solution; the services of that path answer.
  void run_end_computed(bool ac);
  void check_stray() const;

  Circuit& circuit_;
  DesignState& state_;
  ServiceState& analog_;
  ServiceContext& services_;  // the direct path and the data the units read
  std::int32_t node_count_ = 0;
  std::int32_t size_ = 0;
  std::int32_t first_branch_ = 0;
  UnitArena arena_;
  std::vector<UnitElement> units_;
  std::vector<std::int32_t> dynamic_;
  std::vector<std::int32_t> limited_nodes_;

  struct SourceSlots {
    const Source* source;
    Waveform transient;
    std::int32_t plus, minus, branch;                                   // unknowns or reference
    std::int32_t plus_branch, minus_branch, branch_plus, branch_minus;  // slots or -1
  };
  std::vector<SourceSlots> sources_;
  struct LinearBranch {
    const LinearElement* element;
    std::int32_t branch;  // unknown, or `reference` for G and F
  };
  std::vector<LinearBranch> linear_;
  std::vector<LinearEntry> linear_entries_;
  std::vector<NodeValue> initial_currents_;
  std::vector<std::int32_t> gmin_slots_;
  struct Callback {
    void (*function)(instance_record*);
    instance_record* instance;
    UnitElement* unit;
    bool read;  // its quantities are read after a solution
  };
  // The units' small-signal storage, taken at the first small-signal solution.
  void take_ac();
  bool ac_taken_ = false;
  bool only_read_ = false;
  std::vector<Callback> callbacks_;
  std::vector<Callback> read_callbacks_;  // those with `read`, in the same order

  std::unique_ptr<RealMatrix> jacobian_;
  std::unique_ptr<ComplexMatrix> ac_matrix_;
  std::vector<double> residual_;
  std::vector<double> scratch_;
  std::vector<double> step_memory_;
  std::vector<double> history_;
  std::vector<double> ac_op_;
  std::vector<std::complex<double>> ac_x_;
  std::vector<std::complex<double>> ac_rhs_;
  EvaluationPoint point_;
  bool attached_ = false;
  Observer observer_;

  const char* analysis_ = "analysis";
  const char* variable_ = nullptr;
  double value_ = 0.0;
  const char* unit_ = "";
};

}  // namespace host::analog
