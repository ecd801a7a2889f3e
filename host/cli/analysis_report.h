// The lines zebsim run prints about an analysis: its operating point, if it is one, and a
// summary line of points, time, events and how the operating point was found.
#pragma once

#include <iosfwd>
#include <string>

#include "host/netlist/results.h"

namespace host::cli {

void print_operating_point(std::ostream& out, const netlist::ResultTable& table);
void print_analysis(std::ostream& out, const netlist::ResultTable& table);

}  // namespace host::cli
