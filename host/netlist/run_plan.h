// The runs of a netlist as data: the product of its parameter steps, temperatures, process
// corners and Monte Carlo draws, numbered 1, 2, ... in the order below (the first .step line
// outermost, the draws innermost). A run is computed from its number, so that a plan of a
// million runs costs no memory and any run can be repeated alone. Every analysis of the
// netlist runs once in each run; the runner carries them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/netlist/netlist.h"

namespace host::netlist {

struct Run {
  std::int64_t number = 1;  // 1 to the plan's size
  std::string suffix;       // of its result files: "", ".corner1", ".mc3", ".step2.corner2.mc1"
  std::vector<double> parameters;  // the stepped parameters' values, in .step order
  double temperature = 27.0;
  std::int32_t corner = 0;
  bool spread = false;     // Monte Carlo: the corner and resistance parameters spread
  std::int32_t draw = 0;   // the Monte Carlo draw, 1 to .mc runs; 0 without
  std::uint64_t seed = 1;  // of the spread's draws: the netlist's seed + draw - 1

  // The run's name: its suffix without the leading dot; empty for the only run of a netlist.
  std::string name() const { return suffix.empty() ? suffix : suffix.substr(1); }
};

class RunPlan {
 public:
  // Throws NetlistError at the plan line that takes it beyond .options maxruns.
  explicit RunPlan(const Netlist& netlist);

  std::int64_t size() const { return size_; }
  // The run of a number, 1 to size().
  Run run(std::int64_t number) const;
  // Whether the netlist asks for a plan of runs to summarise (.step, .mc, .limit, several
  // corners or temperatures) rather than one run.
  bool summarised() const { return summarised_; }
  // The stepped parameters' names, in .step order.
  const std::vector<std::string>& parameters() const { return parameters_; }
  // The file stem of each analysis, in netlist order: "op", "tran", "tran2", ...
  const std::vector<std::string>& analyses() const { return analyses_; }

  // The name of the results of an analysis (by its position) in a run: "tran2.corner1".
  std::string result_name(const Run& run, std::size_t analysis) const {
    return analyses_.at(analysis) + run.suffix;
  }

 private:
  std::vector<StepLine> steps_;
  std::vector<std::string> parameters_;
  std::vector<double> temperatures_;
  std::vector<std::int32_t> corners_;
  std::int32_t draws_ = 0;  // 0 without Monte Carlo
  std::uint64_t seed_ = 1;
  std::int64_t size_ = 1;
  bool summarised_ = false;
  std::vector<std::string> analyses_;
};

RunPlan plan_runs(const Netlist& netlist);

}  // namespace host::netlist
