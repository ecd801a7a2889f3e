// "Did you mean" for a name the netlist does not know: the closest known name within a small
// edit distance, compared without regard to case.
#pragma once

#include <string>
#include <vector>

namespace host::netlist {

// " (did you mean 'NAME'?)" for the closest candidate, or "" when none is close enough: at
// most a third of the name's length apart, 1 to 3 edits.
std::string did_you_mean(const std::string& name, const std::vector<std::string>& candidates);

// For a short list of what there is (a unit's generics): the closest as above, else
// " (it has A B C)" or " (it has none)".
std::string known_names(const std::string& name, const std::vector<std::string>& known);

}  // namespace host::netlist
