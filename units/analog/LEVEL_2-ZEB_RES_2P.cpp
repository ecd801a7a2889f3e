// LEVEL_2-ZEB_RES_2P: resistor with per-corner pin capacitances to the reference node.
#include "frame/analog_unit.h"
#include "frame/corner.h"
#include "frame/generic_evaluation.h"
#include "runtime/ac_functions.h"
#include "units/analog/resistor.h"
#include "units/layout/corner_resistor.h"

namespace {

using namespace zeb;

// Links the two pins through a linear resistor carried as a state, and adds capacitive currents at
// each pin whose capacitances come from per-corner tables.
struct corner_resistor : analog_defaults, layout::corner_resistor_sheet {
  // Corner lookup through declaration 8, resistance parameter through declaration 6.
  static inline declared_tables tab_func__8;
  static inline declared_tables tab_func__6;

  // The tables for declarations 8 and 6 are cached into static members that every instance of this
  // unit shares. usr_eval relies on them, so set_up has to run first. The 2 matches the two
  // tmp_extra slots that resistance_request fills.
  static void set_up(instance_record* instance) {
    announce_scratch(2, false);
    cache_declared_tables(instance, 8, tab_func__8);
    cache_declared_tables(instance, 6, tab_func__6);
  }

  // Generic defaults: the corner index, the upper and lower relative deviation
  // mismatch * (+-0.01) / sqrt(area), the resistance through declaration 6.
  static constexpr char literal_cst__0[] = "PROCESS_CORNER";
  static constexpr char literal_cst__1[] = "res";
  static constexpr char literal_cst__2[] = "ohms";

  // The two strings are described into the scratch slots before the call, because the call takes
  // both the strings and their descriptions. The declaration-6 subprogram is fetched from the
  // cached code table, and its real result is stored. Its range is then copied out through
  // range_out.
  static void resistance_request(const instance_record* u, void* result, range_record** range_out) {
    describe_string(tmp_extra[0], literal_cst__1);
    describe_string(tmp_extra[1], literal_cst__2);
    const auto resistance = reinterpret_cast<resistance_parameter_fn>(
        tab_func__6.code[resistance_parameter_subprogram]);
    store_real(result, resistance(0.0, g(u, generic::deviation_high), g(u, generic::deviation_low),
                                  literal_cst__1, 0, 0, tmp_extra[0], literal_cst__2, 0, 0,
                                  tmp_extra[1], 1, 1, context_of(u, 6)));
    copy_range(range_out);
  }

  static double deviation(const instance_record* u, double step) {
    // Example: mismatch 2, area 4 and step 0.01 give 2 * 0.01 / sqrt(4) = 0.01. A step of -0.01
    // gives the lower value, -0.01.
    return real_div_f(g(u, generic::mismatch) * step, real_pow(g(u, generic::area), 0.5));
  }

  // Dispatches a generic-default request to its evaluator. An unrecognized request writes nothing
  // to result or range_out.
  static void usr_eval(std::int32_t request, void* result, range_record** range_out) {
    const instance_record* u = begin_request();
    switch (request) {
      case request::corner:
        corner_request(u, 8, tab_func__8, literal_cst__0, result, range_out);
        break;
      case request::deviation_high:
        store_real(result, deviation(u, 0.01));
        break;
      case request::deviation_low:
        store_real(result, deviation(u, -0.01));
        break;
      case request::resistance:
        resistance_request(u, result, range_out);
        break;
      default:
        break;
    }
  }
  static constexpr usr_eval_fn evaluator = &usr_eval;

  // The element of a per-corner table at the corner index, read afresh at every access.
  static double at_corner(const instance_record* u, std::int32_t table) {
    // The corner index is read on every access, so a changed corner generic takes effect at the
    // next evaluation.
    return corner_element(ga(u, table), gi(u, generic::corner));
  }
  static double C1(const instance_record* u) { return at_corner(u, generic::plus_capacitance); }
  static double C2(const instance_record* u) { return at_corner(u, generic::minus_capacitance); }
  static double R(const instance_record* u) { return g(u, generic::resistance); }

  static void explicit_values(instance_record* u) {
    // Each pin's capacitive current is its corner capacitance times that pin's slope quantity.
    q(u, quantity::plus_current) = C1(u) * q(u, quantity::plus_slope);
    q(u, quantity::minus_current) = C2(u) * q(u, quantity::minus_slope);
  }
  static void ac_explicit_values(instance_record* u) {
    qc(u, quantity::plus_current) = real_ac_mul(C1(u), qc(u, quantity::plus_slope));
    qc(u, quantity::minus_current) = real_ac_mul(C2(u), qc(u, quantity::minus_slope));
  }

  // Between the pins, the linear resistor.
  using resistor = units::linear_resistor<layout::corner_resistor_sheet>;
  static double residual(const instance_record* u, std::int32_t k) {
    return resistor::residual(u, k);
  }
  static ac_value ac_residual(const instance_record* u, std::int32_t k) {
    return resistor::ac_residual(u, k);
  }

  // The entries linking the state to the pins are ±1, and each pin's diagonal gets its capacitance
  // times sim_alpha. Every location not listed, including the state's own entry, gets -R. Example:
  // R = 100 gives -100 there.
  static double jacobian_value(const instance_record* u, std::int32_t l) {
    switch (l) {
      case location::plus_state:
        return 1.0;
      case location::plus_plus:
        return C1(u) * sim_alpha;
      case location::minus_minus:
        return C2(u) * sim_alpha;
      case location::minus_state:
        return -1.0;
      case location::state_plus:
        return 1.0;
      case location::state_minus:
        return -1.0;
      default:
        return -R(u);
    }
  }
  // Only the two capacitive diagonal entries change, to C times sim_jomega. Every other entry
  // reuses its DC value, lifted to complex.
  static ac_value ac_jacobian_value(const instance_record* u, std::int32_t l) {
    switch (l) {
      case location::plus_plus:
        return real_ac_mul(C1(u), sim_jomega);
      case location::minus_minus:
        return real_ac_mul(C2(u), sim_jomega);
      default:
        return real2complex(jacobian_value(u, l));
    }
  }
};

}  // namespace

ZEB_ELAB_FUNCS(analog_unit<corner_resistor>::exports);
