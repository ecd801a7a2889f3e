// Event-kernel services, the IEEE 1164 tables and the threshold-crossing signal services.
#include <cstdint>

#include "frame/host_services.h"
#include "host/analog/service_state.h"
#include "host/design_state.h"
#include "host/services/above_state.h"
#include "host/services/event_services.h"
#include "host/services/service_context.h"

namespace {

host::Trace& trace() {
  return host::services::current.design->trace;
}

// The event kernel is reached through the context's interface pointer, which is dereferenced
// without a check.
host::EventServices& events() {
  return *host::services::current.events;
}

// Positions: U X 0 1 Z W L H -
enum : std::int32_t { U, X, F, T, Z, W, L, H, D };

}  // namespace

extern "C" {

// Each entry is the not of the value at that position: 0 and L give 1, 1 and H give 0, U stays U,
// and every other value gives X.
const std::int32_t std_ulogic_not_table[9] = {U, X, T, F, X, X, T, F, X};

// Each row is the first operand and each column the second, both in the position order. A 0 or L
// on either side forces 0; otherwise U wins, only 1 or H against 1 or H gives 1, and the rest give
// X.
const std::int32_t std_ulogic_and_table[81] = {
    U, U, F, U, U, U, F, U, U,  // U
    U, X, F, X, X, X, F, X, X,  // X
    F, F, F, F, F, F, F, F, F,  // 0
    U, X, F, T, X, X, F, T, X,  // 1
    U, X, F, X, X, X, F, X, X,  // Z
    U, X, F, X, X, X, F, X, X,  // W
    F, F, F, F, F, F, F, F, F,  // L
    U, X, F, T, X, X, F, T, X,  // H
    U, X, F, X, X, X, F, X, X,  // -
};

// A 1 or H on either side gives 1; otherwise U wins, 0 or L against 0 or L gives 0, and the rest
// give X.
const std::int32_t std_ulogic_or_table[81] = {
    U, U, U, T, U, U, U, T, U,  // U
    U, X, X, T, X, X, X, T, X,  // X
    U, X, F, T, X, X, F, T, X,  // 0
    T, T, T, T, T, T, T, T, T,  // 1
    U, X, X, T, X, X, X, T, X,  // Z
    U, X, X, T, X, X, X, T, X,  // W
    U, X, F, T, X, X, F, T, X,  // L
    T, T, T, T, T, T, T, T, T,  // H
    U, X, X, T, X, X, X, T, X,  // -
};

// A U on either side gives U; otherwise 0, 1, L and H combine as bits (L as 0, H as 1), and any
// other operand gives X.
const std::int32_t std_ulogic_xor_table[81] = {
    U, U, U, U, U, U, U, U, U,  // U
    U, X, X, X, X, X, X, X, X,  // X
    U, X, F, T, X, X, F, T, X,  // 0
    U, X, T, F, X, X, T, F, X,  // 1
    U, X, X, X, X, X, X, X, X,  // Z
    U, X, X, X, X, X, X, X, X,  // W
    U, X, F, T, X, X, F, T, X,  // L
    U, X, T, F, X, X, T, F, X,  // H
    U, X, X, X, X, X, X, X, X,  // -
};

// Each process service records the call in the trace and then passes its arguments unchanged to
// the event kernel.
void set_nb_drivers(process_record* process, std::int32_t count) {
  trace().call("set_nb_drivers", process, count);
  events().declare_drivers(process, count);
}

void add_driver_in_proc_portout_one_source(process_record* process, std::int32_t driver,
                                           std::int32_t port) {
  trace().call("add_driver_in_proc_portout_one_source", process, driver, port);
  events().add_driver(process, driver, port);
}

void alloc_sensitivity_map(process_record* process, std::int32_t count) {
  trace().call("alloc_sensitivity_map", process, count);
  events().allocate_wake_slots(process, count);
}

void add_process_in_port_wake_up_list(process_record* process, std::int32_t port,
                                      std::int32_t slot) {
  trace().call("add_process_in_port_wake_up_list", process, port, slot);
  events().add_wake_port(process, port, slot);
}

std::int32_t new_transaction(std::int64_t delay, std::int64_t value) {
  trace().call("new_transaction", delay, value);
  // Returns the kernel's number for the new transaction to the caller.
  return events().new_transaction(delay, value);
}

void sqs_activate_driver(driver_record* driver) {
  trace().call("sqs_activate_driver", driver);
  events().activate_driver(driver);
}

void assign0d_one_tr(driver_record* driver, std::int64_t value) {
  trace().call("assign0d_one_tr", driver, value);
  events().assign_zero_delay(driver, value);
}

void conc_inertial_assign_driver_one_tr(driver_record* driver, std::int64_t value,
                                        std::int64_t delay) {
  trace().call("conc_inertial_assign_driver_one_tr", driver, value, delay);
  events().assign_inertial(driver, value, delay);
}

std::int32_t sqs_desactivate_process(process_record* process) {
  trace().call("sqs_desactivate_process", process);
  events().suspend(process);
  // Returns 0 in every case after the kernel suspends the process.
  return 0;
}

void update_blk_sig(above_record* above) {
  trace().call("update_blk_sig", above);
  events().publish(*above);
}

// At an iteration of an analysis, the above record switches to the side of its threshold the
// unit's current point lies on; outside an analysis and at the perturbed points of a
// differenced Jacobian it keeps its state.
void watching_on_quantity(instance_record* instance, std::int32_t above) {
  trace().call("watching_on_quantity", instance, above);
  host::analog::ServiceState& analog = *host::services::current.analog;
  // Outside an analysis, and at perturbed Jacobian points (probing), the record keeps its state.
  if (!analog.analysing() || analog.probing) return;
  host::analog::UnitRuntime* unit = analog.runtime(host::services::current.design->current_object);
  // Only the current object's own instance may update its records; any other instance is reported
  // through stray and left unchanged.
  if (unit == nullptr || unit->record() != instance) {
    analog.stray("watching_on_quantity called for an instance that is not the current object");
    return;
  }
  // has_above rejects an index the unit lacks before aboves is indexed with it.
  if (!unit->has_above(above, "watching_on_quantity")) return;
  above_record& record = *instance->aboves[above];
  // above_state also stores the newly computed threshold, so threshold and state always describe
  // the same point.
  record.state = host::above_state(record);
}

std::int32_t read_blk_above_sig(above_record* above) {
  trace().call("read_blk_above_sig", above);
  // Returns the state that watching_on_quantity last stored, without comparing again.
  return above->state;
}

}  // extern "C"
