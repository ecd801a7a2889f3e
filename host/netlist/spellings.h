// Names that compare without regard to case, as in SPICE, each kept in the spelling it was
// first written in: `R2 out GND 1k` and `.save v(OUT)` name one node, written "out".
#pragma once

#include <string>
#include <unordered_map>

#include "host/netlist/interrupted.h"
#include "host/netlist/source_text.h"

namespace host::netlist {

class Spellings {
 public:
  // The name as first written; a new name is recorded as given.
  const std::string& of(const std::string& name) {
    return spellings_.try_emplace(lower(name), name).first->second;
  }
  void reserve(std::size_t names) { spellings_.reserve(names); }
  // Empties the table, stoppably (release_stoppably).
  void release(const std::atomic<bool>* stop) { release_stoppably(spellings_, stop); }
  bool contains(const std::string& name) const { return spellings_.count(lower(name)) != 0; }
  // The name as first written, or as given when it is new.
  std::string known(const std::string& name) const {
    const auto found = spellings_.find(lower(name));
    return found == spellings_.end() ? name : found->second;
  }

 private:
  std::unordered_map<std::string, std::string> spellings_;  // by lower-case name
};

}  // namespace host::netlist
