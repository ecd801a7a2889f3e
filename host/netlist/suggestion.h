// "Did you mean" for a name the netlist does not know: the closest known name within a small
// edit distance, compared without regard to case.
#pragma once

#include <string>
#include <vector>

namespace host::netlist {

// " (did you mean 'NAME'?)" for the closest candidate, or "" when none is close enough: at
// most a third of the name's length apart, 1 to 3 edits.
std::string did_you_mean(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace host::netlist
