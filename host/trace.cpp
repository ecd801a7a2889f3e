/*
 * Implements the lazy lookup of record names and the number formatting of the trace. A lookup
 * tries the names already known, then runs the deferred namers to fill the map, and finally prints
 * the pointer with %p.
 */
#include "host/trace.h"

#include <charconv>
#include <cstdio>

namespace host {

std::size_t RecordNames::defer(Namer namer) {
  namers_.push_back(std::move(namer));
  return namers_.size() - 1;
}

std::string RecordNames::of(const void* address) const {
  if (address == nullptr) return "null";
  if (auto it = names_.find(address); it != names_.end()) return it->second;
  const Add add = [this](const void* named, std::string name) {
    names_.try_emplace(named, std::move(name));
  };
  // Every namer still set runs on each miss; try_emplace keeps names that are already registered.
  // An address no namer knows costs a full namer pass on every lookup.
  for (const Namer& namer : namers_) {
    if (namer) namer(add);
  }
  if (auto it = names_.find(address); it != names_.end()) return it->second;
  // Room for "0x", two hex digits per byte and the terminator.
  char text[2 + 2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "%p", address);
  return text;
}

std::string format_double(double v) {
  char text[32];
  // to_chars with no format gives the shortest text that reads back as the same double, and 32
  // characters hold any double.
  auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

std::string Trace::format(double v) const {
  return format_double(v);
}

std::string Trace::format(const ac_value& v) const {
  return '(' + format_double(v.re) + ", " + format_double(v.im) + ')';
}

}  // namespace host
