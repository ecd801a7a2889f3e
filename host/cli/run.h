// `zebsim run NETLIST`: reads the netlist, runs its analyses, writes the results and prints
// a summary.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::cli {

class RunExecutor;
class Workers;

struct RunOptions {
  std::filesystem::path netlist;
  std::optional<std::filesystem::path> output_dir;  // default: zebsim-out/NETLIST_STEM
  std::string formats = "csv,raw,vcd";
  bool plot = false;
  std::vector<std::string> trace;  // instances whose service calls are printed
  std::filesystem::path plugin_dir;
  bool progress = true;  // a progress bar when stderr is a terminal
  bool verbose = false;  // each attempt of the solvers on err
  int jobs = 0;          // local worker processes for a plan of runs; 0: in zebsim itself
  // Where a plan's runs go instead (MPI ranks), made once the netlist is read.
  std::function<std::unique_ptr<Workers>(RunExecutor&)> workers;
  // When set, this process carries out runs for a coordinator elsewhere (an MPI rank above 0)
  // instead of running the plan; its result is the exit status.
  std::function<int(RunExecutor&)> serve;
};

// The output directory for a netlist when none is given.
std::filesystem::path default_output_dir(const std::filesystem::path& netlist);

// Returns the exit status: 0, 1 for a netlist or analysis error, 3 for a plan of runs some of
// which failed, 128 + signal when interrupted. Errors go to err as one line each.
int run_command(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace host::cli
