// Result files that an earlier run left in the output directory, removed before a run writes
// so that no plot or table of an earlier netlist stands beside the new results.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host::output {

// Whether zebsim names files so: an analysis's stem ("op", "tran2"), its run's suffix
// (".corner1", ".mc3"), ".incomplete" for a run that stopped, and one of the result formats;
// or a plan's runs.csv, summary.csv and pictures (hist.NAME.png, tran.runs.png).
bool is_result_file_name(const std::string& name);

// Removes the directory's result files (nothing else); returns them. A directory that does
// not exist yet has none.
std::vector<std::filesystem::path> remove_stale_results(const std::filesystem::path& directory);

}  // namespace host::output
