// The run plan of a netlist: a run per corner and Monte Carlo draw, in order, each with its
// settings and the names of its results.
#include "host/netlist/run_plan.h"

#include <sstream>

#include "host/netlist/netlist.h"
#include "tests/netlist/run_fixture.h"

namespace {

struct PlanCase {
  const char* label;
  const char* lines;  // after a circuit of V1 and R1
  // Per run and analysis, in the order they run: "NAME corner=C seed=S spread=0|1 temp=T"
  std::vector<std::string> results;
  friend void PrintTo(const PlanCase& plan_case, std::ostream* out) { *out << plan_case.label; }
};

const PlanCase plan_cases[] = {
    {"one run at the nominal corner, analyses numbered by kind",
     ".op\n.tran 1n 10n\n.op\n",
     {"op corner=1 seed=1 spread=0 temp=27", "tran corner=1 seed=1 spread=0 temp=27",
      "op2 corner=1 seed=1 spread=0 temp=27"}},
    {"a single corner names no corner",
     ".corner 2\n.temp 85\n.op\n",
     {"op corner=2 seed=1 spread=0 temp=85"}},
    {"corners in netlist order",
     ".corner 2 0\n.op\n.dc V1 0 1 0.5\n",
     {"op.corner2 corner=2 seed=1 spread=0 temp=27", "dc.corner2 corner=2 seed=1 spread=0 temp=27",
      "op.corner0 corner=0 seed=1 spread=0 temp=27",
      "dc.corner0 corner=0 seed=1 spread=0 temp=27"}},
    {"draws from consecutive seeds",
     ".mc 3 7\n.ac dec 1 1k 10k\n",
     {"ac.mc1 corner=1 seed=7 spread=1 temp=27", "ac.mc2 corner=1 seed=8 spread=1 temp=27",
      "ac.mc3 corner=1 seed=9 spread=1 temp=27"}},
    {"every draw at every corner, each corner from the first seed",
     ".mc 2\n.corner 1 2\n.op\n.op\n",
     {"op.corner1.mc1 corner=1 seed=1 spread=1 temp=27",
      "op2.corner1.mc1 corner=1 seed=1 spread=1 temp=27",
      "op.corner1.mc2 corner=1 seed=2 spread=1 temp=27",
      "op2.corner1.mc2 corner=1 seed=2 spread=1 temp=27",
      "op.corner2.mc1 corner=2 seed=1 spread=1 temp=27",
      "op2.corner2.mc1 corner=2 seed=1 spread=1 temp=27",
      "op.corner2.mc2 corner=2 seed=2 spread=1 temp=27",
      "op2.corner2.mc2 corner=2 seed=2 spread=1 temp=27"}},
};

class RunPlanTest : public test::RunTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(RunPlanTest, RunsInOrderWithTheirSettingsAndNames) {
  const PlanCase& plan_case = GetParam();
  const host::netlist::Netlist netlist = host::netlist::parse_netlist(
      write("plan.net", std::string("* plan\nV1 a 0 1\nR1 a 0 1k\n") + plan_case.lines));
  const host::netlist::RunPlan plan = host::netlist::plan_runs(netlist);
  std::vector<std::string> results;
  for (const host::netlist::Run& run : plan.runs) {
    for (std::size_t a = 0; a < netlist.analyses.size(); ++a) {
      std::ostringstream result;
      result << plan.result_name(run, a) << " corner=" << run.corner << " seed=" << run.seed
             << " spread=" << run.spread << " temp=" << run.temperature;
      results.push_back(result.str());
    }
  }
  EXPECT_EQ(results, plan_case.results);
}

INSTANTIATE_TEST_SUITE_P(Plans, RunPlanTest, ::testing::ValuesIn(plan_cases), test::LabelName());

}  // namespace
