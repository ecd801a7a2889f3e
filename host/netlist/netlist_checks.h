// Checks of a netlist read whole, across its lines: what is wrong throws NetlistError, what
// is odd but runs becomes a warning in Netlist::warnings.
#pragma once

#include "host/netlist/netlist.h"

namespace host::netlist {

// An analog element on an above signal and a resistance of 0 are errors. Warned of: two ports of
// one analog instance on one node, a delay that is negative or shorter than half a tick, an .ac
// with no source of an AC magnitude.
void check_netlist(Netlist& netlist);

}  // namespace host::netlist
