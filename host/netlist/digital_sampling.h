// The digital columns of a result table, sampled from the waveforms the event kernel recorded:
// at the points of an analog time scale, or, for the event kernel alone, at every change.
#pragma once

#include <string>
#include <vector>

#include "host/netlist/design_builder.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"

namespace host::netlist {

// The saved digital signals; every one when saves is empty.
std::vector<std::string> digital_probes(const std::vector<SaveItem>& saves,
                                        const BuiltDesign& design);

// Adds the saved signals' values at the table's points (seconds): at each point the values of
// the last tick at or before it, up to the logic's time.
void sample_at_points(BuiltDesign& design, const std::vector<SaveItem>& saves, ResultTable& table);

// Sets the table's points to tick `from`, every later time a saved signal changed and the
// logic's time, and adds the saved signals' values at them.
void sample_at_changes(BuiltDesign& design, const std::vector<SaveItem>& saves, std::int64_t from,
                       ResultTable& table);

}  // namespace host::netlist
