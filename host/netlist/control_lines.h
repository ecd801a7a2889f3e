// Control lines (.op, .tran, .corner, .options, ...), read through one table: each keyword with
// the fields it takes and the handler that applies them to the netlist. The table's reader
// does the checks every line shares: a line given twice that may be given once, missing
// fields, numbers, whole numbers, anything left over.
#pragma once

#include <map>
#include <string>

#include "host/netlist/netlist.h"

namespace host::netlist {

class ControlLines {
 public:
  explicit ControlLines(Netlist& netlist) : netlist_(netlist) {}

  // A statement whose first token begins with '.'; throws NetlistError.
  void parse(const Statement& statement);
  // Whether a `.save all` was read: everything is saved, whatever else .save names.
  bool save_all() const { return save_all_; }

 private:
  Netlist& netlist_;
  std::map<std::string, Location> given_;  // lines that may be given once
  bool save_all_ = false;
};

}  // namespace host::netlist
