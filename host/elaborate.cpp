/*
 * Runs the plug-in's elaboration entry on an instance, making it the design state's current object
 * before every call. elaborate does phase 0, stops there for packages, evaluates the generic
 * defaults, runs phase -1, then one call per process with the process number as phase.
 */
#include "host/elaborate.h"

#include "host/design_state.h"
#include "host/generics.h"

namespace host {

namespace {

void make_current(Instance& instance) {
  DesignState& state = instance.design->state();
  // The object index is given on first use and kept, so the third instance elaborated gets 2 on
  // every later call.
  if (instance.object_index < 0) {
    instance.object_index = static_cast<std::int32_t>(state.objects.size());
    state.objects.push_back(instance.record);
  }
  state.current_object = instance.object_index;
}

}  // namespace

void run_phase(Instance& instance, std::int32_t phase) {
  make_current(instance);
  instance.plugin->table->elab_desent(instance.record, phase);
}

void run_process_phase(Instance& instance, std::int32_t number) {
  make_current(instance);
  // A number outside 1 to the process count gets the instance record instead of a process record.
  void* record = number >= 1 && number <= static_cast<std::int32_t>(instance.processes.size())
                     ? static_cast<void*>(instance.processes[number - 1].record)
                     : static_cast<void*>(instance.record);
  instance.plugin->table->elab_desent(record, number);
}

void elaborate(Instance& instance) {
  run_phase(instance, 0);
  if (instance.entry->kind == UnitKind::package) return;
  // Defaults are evaluated between phase 0 and phase -1.
  evaluate_defaults(instance);
  run_phase(instance, -1);
  for (const Process& process : instance.processes) run_process_phase(instance, process.number);
}

}  // namespace host
