// Elaboration services: callbacks, object index, states, matrix reservations and the scratch
// tables of generic evaluation.
#include <string>

#include "frame/host_services.h"
#include "host/analog/service_state.h"
#include "host/design_state.h"
#include "host/services/service_context.h"

using host::Trace;
using host::analog::UnitDeclarations;

namespace {

host::ServiceContext& context() {
  return host::services::current;
}

host::DesignState& design() {
  return *context().design;
}

// The declarations of the current object; a call with no current object is kept as a fault.
UnitDeclarations* declarations(const char* service) {
  host::analog::ServiceState& analog = *context().analog;
  // When no declarations exist the fault is reported through stray, and each calling service then
  // skips its work.
  UnitDeclarations* declared = analog.declarations(design().current_object);
  if (declared == nullptr) analog.stray(std::string(service) + " called with no current object");
  return declared;
}

}  // namespace

extern "C" {

void add_endComputed(instance_record* instance, void (*callback)(instance_record*),
                     std::int32_t mode) {
  // The callback is traced only as a placeholder function_argument. Each call appends an entry,
  // with no check for an earlier entry for the same instance.
  design().trace.call("add_endComputed", instance, Trace::function_argument{}, mode);
  design().end_computed.push_back({instance, callback, mode});
}

std::int32_t index_objet_courant(void) {
  design().trace.call("index_objet_courant");
  // Returns the index last set by vhdl_update_fas_envir.
  return design().current_object;
}

// Makes an object current. During an analysis an index that names no object is a fault.
void vhdl_update_fas_envir(std::int32_t object_index) {
  host::ServiceContext& services = context();
  host::analog::ServiceState& analog = *services.analog;
  design().trace.call("vhdl_update_fas_envir", object_index);
  // The index is stored before the check, so an index that names no object still becomes current.
  design().current_object = object_index;
  // The analog services keep their direct path only when the new current object is the unit being
  // completed. Switching to any other object clears evaluating, so that object's calls go through
  // the traced lookup.
  services.evaluating =
      services.completing != nullptr && analog.runtime(object_index) == services.completing
          ? services.completing
          : nullptr;
  if (analog.analysing() && analog.runtime(object_index) == nullptr) {
    analog.stray("vhdl_update_fas_envir(" + std::to_string(object_index) +
                 ") names no object of the analysis");
  }
}

void tavo_ask_for_implicit_states(std::int32_t count) {
  design().trace.call("tavo_ask_for_implicit_states", count);
  // Each declaration service has the same shape: trace the call, find the current object's
  // declarations, and do nothing more when there are none.
  if (auto* declared = declarations("tavo_ask_for_implicit_states"))
    declared->ask_for_states(count);
}

void tavo_exchange_quantity_idx(std::int32_t state, quantity_record* quantity, double value) {
  design().trace.call("tavo_exchange_quantity_idx", state, quantity, value);
  if (auto* declared = declarations("tavo_exchange_quantity_idx")) {
    declared->bind_state(state, quantity, value);
  }
}

void Set_Deriv(std::int32_t mode) {
  design().trace.call("Set_Deriv", mode);
  if (auto* declared = declarations("Set_Deriv")) declared->set_jacobian_mode(mode);
}

void fdr_reserve_mat_loc(std::int32_t location, std::int32_t row_kind, std::int32_t row_number,
                         std::int32_t column_kind, std::int32_t column_number) {
  design().trace.call("fdr_reserve_mat_loc", location, row_kind, row_number, column_kind,
                      column_number);
  if (auto* declared = declarations("fdr_reserve_mat_loc")) {
    declared->reserve(location, {true, row_kind, row_number, column_kind, column_number});
  }
}

// Brackets the pins whose voltage derivatives the unit reads.
void bb_RF_setup(void) {
  design().trace.call("bb_RF_setup");
  // Calls come in this order: bb_RF_setup, then Init_DDT_Pin once per pin, then bb_RF_der.
  if (auto* declared = declarations("bb_RF_setup")) declared->begin_derivative_pins();
}
void Init_DDT_Pin(std::int32_t pin) {
  design().trace.call("Init_DDT_Pin", pin);
  if (auto* declared = declarations("Init_DDT_Pin")) declared->derivative_pin(pin);
}
void bb_RF_der(void) {
  design().trace.call("bb_RF_der");
  if (auto* declared = declarations("bb_RF_der")) declared->end_derivative_pins();
}

void sim_update_qexplt(quantity_record* quantity) {
  design().trace.call("sim_update_qexplt", quantity);
  // The quantity is appended as given, with no check for one already listed.
  design().explicit_quantities.push_back(quantity);
}

void inc_range_table_size(std::int32_t count) {
  design().trace.call("inc_range_table_size", count);
  // Keeps the largest count requested, not a sum: requests of 3, 5 and 2 leave 5. The two table
  // sizes below follow the same rule.
  if (count > design().scratch.range_table) design().scratch.range_table = count;
}

void inc_value_table_size(std::int32_t count) {
  design().trace.call("inc_value_table_size", count);
  if (count > design().scratch.value_table) design().scratch.value_table = count;
}

void inc_value_scal_table_size(std::int32_t count) {
  design().trace.call("inc_value_scal_table_size", count);
  if (count > design().scratch.value_scal_table) design().scratch.value_scal_table = count;
}

}  // extern "C"
