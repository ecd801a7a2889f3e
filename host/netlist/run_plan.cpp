#include "host/netlist/run_plan.h"

#include <algorithm>
#include <map>

#include "host/netlist/cursor.h"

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

RunPlan::RunPlan(const Netlist& netlist)
    : steps_(netlist.steps),
      temperatures_(netlist.temperatures),
      corners_(netlist.corners),
      draws_(netlist.mc_runs),
      seed_(netlist.mc_seed) {
  // The second analysis of a kind is "tran2", the third "tran3", ...
  std::map<Analysis::Kind, int> seen;
  for (const Analysis& analysis : netlist.analyses) {
    const int count = ++seen[analysis.kind];
    analyses_.push_back(std::string(kind_name(analysis.kind)) +
                        (count > 1 ? std::to_string(count) : ""));
  }
  for (const StepLine& step : steps_) parameters_.push_back(step.parameter);
  // The size, refused at the line that takes it beyond the bound.
  const auto multiply = [&](std::int64_t factor, const Location& where) {
    if (factor > netlist.max_runs / size_) {
      throw NetlistError(where, "the plan has more than " + std::to_string(netlist.max_runs) +
                                    " runs (steps x temperatures x corners x Monte Carlo "
                                    "draws); .options maxruns=N raises the bound");
    }
    size_ *= factor;
  };
  for (const StepLine& step : steps_) multiply(step.count, step.where);
  multiply(static_cast<std::int64_t>(temperatures_.size()), netlist.temperatures_where);
  multiply(static_cast<std::int64_t>(corners_.size()), netlist.corners_where);
  multiply(std::max<std::int64_t>(draws_, 1), netlist.mc_where);
  summarised_ = size_ > 1 || draws_ > 0 || !steps_.empty() || !netlist.limits.empty();
}

Run RunPlan::run(std::int64_t number) const {
  Run run;
  run.number = number;
  // The number's digits in the mixed radix of the axes, the draws the lowest.
  std::int64_t rest = number - 1;
  const auto digit = [&rest](std::int64_t radix) {
    const std::int64_t d = rest % radix;
    rest /= radix;
    return d;
  };
  const std::int64_t draw = digit(std::max<std::int64_t>(draws_, 1));
  const std::int64_t corner = digit(static_cast<std::int64_t>(corners_.size()));
  const std::int64_t temperature = digit(static_cast<std::int64_t>(temperatures_.size()));
  std::vector<std::int64_t> step_index(steps_.size());
  for (std::size_t s = steps_.size(); s-- > 0;) step_index[s] = digit(steps_[s].count);

  if (!steps_.empty()) {
    // The index of the point in the whole grid of steps, from 1.
    std::int64_t point = 0;
    for (std::size_t s = 0; s < steps_.size(); ++s) {
      point = point * steps_[s].count + step_index[s];
      run.parameters.push_back(steps_[s].value(step_index[s]));
    }
    run.suffix += ".step" + std::to_string(point + 1);
  }
  run.temperature = temperatures_[static_cast<std::size_t>(temperature)];
  if (temperatures_.size() > 1) run.suffix += ".temp" + std::to_string(temperature + 1);
  run.corner = corners_[static_cast<std::size_t>(corner)];
  if (corners_.size() > 1) run.suffix += ".corner" + std::to_string(run.corner);
  if (draws_ > 0) {
    run.spread = true;
    run.draw = static_cast<std::int32_t>(draw + 1);
    run.suffix += ".mc" + std::to_string(run.draw);
  }
  // Each draw from a seed of its own, so that it can be repeated alone; the same draw at every
  // step, temperature and corner, so that their differences are not the spread's.
  run.seed = seed_ + static_cast<std::uint64_t>(draw);
  return run;
}

RunPlan plan_runs(const Netlist& netlist) {
  return RunPlan(netlist);
}

}  // namespace host::netlist
