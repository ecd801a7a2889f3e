// The runs of a netlist as data: one per process corner and Monte Carlo draw, in the order
// they run, each with the settings its declared units read and the suffix of its result
// files. Every analysis of the netlist runs once in each run; the runner carries them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/netlist/netlist.h"

namespace host::netlist {

struct Run {
  std::string suffix;  // of its result files: "", ".corner1", ".mc3", ".corner2.mc1"
  std::int32_t corner = 0;
  double temperature = 27.0;
  bool spread = false;     // Monte Carlo: the corner and resistance parameters spread
  std::uint64_t seed = 1;  // of the spread's draws
};

struct RunPlan {
  std::vector<Run> runs;
  // The file stem of each analysis, in netlist order: "op", "tran", "tran2", ...
  std::vector<std::string> analyses;

  // The name of the results of an analysis (by its position) in a run: "tran2.corner1".
  std::string result_name(const Run& run, std::size_t analysis) const {
    return analyses.at(analysis) + run.suffix;
  }
};

RunPlan plan_runs(const Netlist& netlist);

}  // namespace host::netlist
