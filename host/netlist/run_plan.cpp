#include "host/netlist/run_plan.h"

#include <algorithm>
#include <map>

namespace host::netlist {

namespace {

std::string_view kind_name(Analysis::Kind kind) {
  switch (kind) {
    case Analysis::Kind::op:
      return "op";
    case Analysis::Kind::dc:
      return "dc";
    case Analysis::Kind::tran:
      return "tran";
    case Analysis::Kind::ac:
      return "ac";
  }
  return "analysis";
}

}  // namespace

RunPlan plan_runs(const Netlist& netlist) {
  RunPlan plan;
  // The second analysis of a kind is "tran2", the third "tran3", ...
  std::map<Analysis::Kind, int> seen;
  for (const Analysis& analysis : netlist.analyses) {
    const int count = ++seen[analysis.kind];
    plan.analyses.push_back(std::string(kind_name(analysis.kind)) +
                            (count > 1 ? std::to_string(count) : ""));
  }
  const bool monte_carlo = netlist.mc_runs > 0;
  const std::int32_t draws = std::max(netlist.mc_runs, 1);
  for (const std::int32_t corner : netlist.corners) {
    for (std::int32_t draw = 1; draw <= draws; ++draw) {
      Run run;
      if (netlist.corners.size() > 1) run.suffix += ".corner" + std::to_string(corner);
      if (monte_carlo) run.suffix += ".mc" + std::to_string(draw);
      run.corner = corner;
      run.temperature = netlist.temperature;
      run.spread = monte_carlo;
      // Each draw from a seed of its own, so that it can be repeated alone.
      run.seed = netlist.mc_seed + static_cast<std::uint64_t>(draw) - 1;
      plan.runs.push_back(std::move(run));
    }
  }
  return plan;
}

}  // namespace host::netlist
