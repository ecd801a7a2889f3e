// Allocation and report services.
#include <cstdarg>
#include <string>

#include "frame/host_services.h"
#include "host/design_state.h"
#include "host/services/service_context.h"

namespace {

// Dereferences the current context's design pointer without a check, so every service below needs
// a ServiceScope alive for the run; the default context holds a null design.
host::DesignState& design() {
  return *host::services::current.design;
}

}  // namespace

extern "C" {

void* vams_calloc(std::size_t count, std::size_t size) {
  // Sizes are widened to uint64 so that one Trace::format overload matches size_t on every
  // platform; the allocation itself is left to the design's memory.
  design().trace.call("vams_calloc", static_cast<std::uint64_t>(count),
                      static_cast<std::uint64_t>(size));
  return design().memory.allocate_zeroed(count, size);
}

void* vams_malloc(std::size_t size) {
  design().trace.call("vams_malloc", static_cast<std::uint64_t>(size));
  return design().memory.allocate(size);
}

void* vams_realloc(void* block, std::size_t size) {
  design().trace.call("vams_realloc", block, static_cast<std::uint64_t>(size));
  return design().memory.reallocate(block, size);
}

// Arguments are read only for the codes handled below, and their types must match what the caller
// passed: int for code 6, int64 for code 4.
void vams_error(std::int32_t code, ...) {
  host::Report report{code, {}, {}};
  std::va_list arguments;
  va_start(arguments, code);
  switch (code) {
    case 6: {  // state count: declared, stored
      const int declared = va_arg(arguments, int);
      const int stored = va_arg(arguments, int);
      report.arguments = {declared, stored};
      // The text names the stored count first, so declared 3 and stored 2 give "state count 2
      // stored, 3 declared".
      report.text = "state count " + std::to_string(stored) + " stored, " +
                    std::to_string(declared) + " declared";
      break;
    }
    case 4: {  // index, low bound, high bound
      const auto index = va_arg(arguments, std::int64_t);
      const auto low = va_arg(arguments, std::int64_t);
      const auto high = va_arg(arguments, std::int64_t);
      report.arguments = {index, low, high};
      report.text = "index " + std::to_string(index) + " outside " + std::to_string(low) + " to " +
                    std::to_string(high);
      break;
    }
    default:
      report.text = "error " + std::to_string(code);
      break;
  }
  va_end(arguments);
  // The trace line is built from report.arguments after va_end, so code 4 with 5, 0, 3 records
  // "vams_error(4, 5, 0, 3)", while any unhandled code records only "vams_error(code)".
  auto& trace = design().trace;
  if (trace.enabled()) {
    std::string call = "vams_error(" + std::to_string(code);
    for (std::int64_t a : report.arguments) call += ", " + std::to_string(a);
    trace.record(call + ")");
  }
  design().reports.push_back(std::move(report));
}

void ac_gcc_error_message(std::int32_t level, const char* text) {
  design().trace.call("ac_gcc_error_message", level, host::Trace::string_argument{text});
  // A message becomes a report with code 0 and the level as its only argument.
  design().reports.push_back({0, {level}, text});
}

}  // extern "C"
