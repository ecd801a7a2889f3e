// The records of one design and what the elaboration and report services keep about them:
// the memory the records live in and their names, the call trace, the process settings, the
// objects by index and the current one, the end_computed callbacks, the explicit quantities,
// the reports, and the scratch sizes the units announced for their generic defaults.
//
// One per design; everything goes with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "host/memory.h"
#include "host/settings.h"
#include "host/trace.h"

namespace host {

// A report a plug-in made through vams_error or the complex runtime.
struct Report {
  std::int32_t code;
  std::vector<std::int64_t> arguments;
  std::string text;
};

struct EndComputedCallback {
  instance_record* instance;
  void (*callback)(instance_record*);
  std::int32_t mode;
};

// The scratch tables of generic evaluation: the largest sizes the units announced, and the
// entries of tmp_extra as made.
struct ScratchSizes {
  std::int32_t range_table = 0;
  std::int32_t value_table = 0;
  std::int32_t value_scal_table = 0;
  std::int32_t range_entries = 0;
};

class DesignState {
 public:
  explicit DesignState(Settings initial = {}) : settings(std::move(initial)) {}
  DesignState(const DesignState&) = delete;
  DesignState& operator=(const DesignState&) = delete;

  RecordNames names;
  Trace trace{names};
  Memory memory;
  Settings settings;

  std::vector<Report> reports;
  std::vector<EndComputedCallback> end_computed;
  std::vector<quantity_record*> explicit_quantities;
  std::vector<instance_record*> objects;  // by object index
  std::int32_t current_object = -1;
  ScratchSizes scratch;

  // The record of the current object, or null.
  instance_record* current() const {
    return current_object >= 0 && current_object < static_cast<std::int32_t>(objects.size())
               ? objects[static_cast<std::size_t>(current_object)]
               : nullptr;
  }
};

}  // namespace host
