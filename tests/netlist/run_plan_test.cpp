// The run plan of a netlist: a run per corner and Monte Carlo draw, in order, each with its
// settings and the names of its results.
#include "host/netlist/run_plan.h"

#include <sstream>

#include "host/netlist/cursor.h"
#include "host/netlist/netlist.h"
#include "tests/netlist/run_fixture.h"

namespace {

// One netlist tail and the result lines expected from its plan. The label names the test through
// LabelName.
struct PlanCase {
  const char* label;
  const char* lines;  // after a circuit of V1 and R1
  // Per run and analysis, in the order they run: "NAME corner=C seed=S spread=0|1 temp=T"
  std::vector<std::string> results;
  // With this, gtest prints the label for a failing case instead of dumping the struct's bytes.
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
  // Run numbers are 1-based and go up to plan.size(). Each run yields one result line per
  // analysis, in netlist order.
  for (std::int64_t number = 1; number <= plan.size(); ++number) {
    const host::netlist::Run run = plan.run(number);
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

using host::netlist::StepLine;

// `by` fills both the linear step and, truncated toward zero, the points per decade. Callers pass
// whichever the kind needs.
StepLine step(const char* parameter, StepLine::Kind kind, double start, double stop, double by,
              std::int64_t count, std::vector<double> list = {}) {
  StepLine line;
  line.parameter = parameter;
  line.kind = kind;
  line.start = start;
  line.stop = stop;
  line.step = by;
  line.per_decade = static_cast<std::int64_t>(by);
  line.count = count;
  line.list = std::move(list);
  return line;
}

// Steps, temperatures, corners and draws multiply, the first step outermost and the draws
// innermost; each run's values follow from its number alone.
class PlanGrid : public test::RunTest {};

// 2 list values × 3 linear values × 2 temperatures × 2 corners × 2 draws gives 48 runs. Eight runs
// share each step combination, so run 9 is the first run of combination 2. The second step varies
// faster than the first, which gives r=1000 with c=0.5. Temperatures are named by index ("temp2"),
// corners by value ("corner2"). Seeds start at 5 for each corner.
TEST_F(PlanGrid, StepsTemperaturesCornersAndDrawsMultiply) {
  host::netlist::Netlist netlist = host::netlist::parse_netlist(
      write("grid.net", "V1 a 0 1\nR1 a 0 1k\n.temp 0 100\n.corner 0 2\n.mc 2 5\n.op\n"));
  // Starting at 1 with a step of −0.5 and a count of 3 gives 1, 0.5 and 0.
  netlist.steps = {step("r", StepLine::Kind::list, 0, 0, 0, 2, {1e3, 2e3}),
                   step("c", StepLine::Kind::linear, 1, 0, -0.5, 3)};
  // Built directly from the netlist so that the steps set above count. parse_netlist read none.
  const host::netlist::RunPlan plan(netlist);
  ASSERT_EQ(plan.size(), 2 * 3 * 2 * 2 * 2);
  // The parameters are listed in step order.
  EXPECT_EQ(plan.parameters(), (std::vector<std::string>{"r", "c"}));
  const auto describe = [&](std::int64_t number) {
    const host::netlist::Run run = plan.run(number);
    std::ostringstream text;
    text << run.number << ' ' << run.name() << " r=" << run.parameters.at(0)
         << " c=" << run.parameters.at(1) << " temp=" << run.temperature << " corner=" << run.corner
         << " draw=" << run.draw << " seed=" << run.seed;
    return text.str();
  };
  EXPECT_EQ(describe(1), "1 step1.temp1.corner0.mc1 r=1000 c=1 temp=0 corner=0 draw=1 seed=5");
  EXPECT_EQ(describe(2), "2 step1.temp1.corner0.mc2 r=1000 c=1 temp=0 corner=0 draw=2 seed=6");
  EXPECT_EQ(describe(3), "3 step1.temp1.corner2.mc1 r=1000 c=1 temp=0 corner=2 draw=1 seed=5");
  EXPECT_EQ(describe(5), "5 step1.temp2.corner0.mc1 r=1000 c=1 temp=100 corner=0 draw=1 seed=5");
  EXPECT_EQ(describe(9), "9 step2.temp1.corner0.mc1 r=1000 c=0.5 temp=0 corner=0 draw=1 seed=5");
  EXPECT_EQ(describe(48), "48 step6.temp2.corner2.mc2 r=2000 c=0 temp=100 corner=2 draw=2 seed=6");
}

struct StepValues {
  const char* label;
  const char* line;
  std::vector<double> values;
  friend void PrintTo(const StepValues& c, std::ostream* out) { *out << c.label; }
};

// Linear values equal start + i × step, which is why 7 × 0.1 shows as 0.7000000000000001, yet the
// stop 1 is still reached exactly. With a step of 0.4 the count stops at 0.8, short of the stop.
// `dec 2 1 100` takes two points per decade: 10^(k/2) for k = 0..4.
const StepValues step_values[] = {
    {"linear to a stop it reaches despite rounding",
     "0 1 0.1",
     {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6000000000000001, 0.7000000000000001, 0.8, 0.9,
      1}},
    {"linear down", "1 0 -0.25", {1, 0.75, 0.5, 0.25, 0}},
    {"linear to a stop between steps", "0 1 0.4", {0, 0.4, 0.8}},
    {"a single value", "3 3 1", {3}},
    {"decades", "dec 2 1 100", {1, 3.1622776601683795, 10, 31.622776601683793, 100}},
    {"a list as given", "list 3 1 2", {3, 1, 2}},
};

class StepValueTest : public ::testing::TestWithParam<StepValues> {};

// skip(1) steps over the `.step` token so that read_step starts at what follows it. The values
// come from value(i) for i below count.
TEST_P(StepValueTest, ValuesFromTheDefinition) {
  std::vector<host::netlist::Token> tokens;
  host::netlist::tokenize(std::string(".step param p ") + GetParam().line, {"s.net", 1}, tokens);
  host::netlist::Statement statement{tokens};
  host::netlist::Cursor cursor(statement);
  cursor.skip(1);
  const StepLine line = host::netlist::read_step(cursor, {"s.net", 1});
  std::vector<double> values;
  for (std::int64_t i = 0; i < line.count; ++i) values.push_back(line.value(i));
  EXPECT_EQ(values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepValueTest, ::testing::ValuesIn(step_values), test::LabelName());

// maxruns=2e6 lets through a plan of 3 corners × 4 temperatures × 100000 draws = 1200000 runs.
// With no .step line the last run's name has no step part, and its corner is named by its value,
// 2.
TEST_F(PlanGrid, MaxrunsRaisesTheBound) {
  const host::netlist::Netlist netlist = host::netlist::parse_netlist(
      write("big.net",
            "V1 a 0 1\nR1 a 0 1k\n.options maxruns=2e6\n.corner 0 1 2\n.temp 0 50 100 150\n"
            ".mc 100000\n.op\n"));
  const host::netlist::RunPlan plan(netlist);
  EXPECT_EQ(plan.size(), 1200000);
  EXPECT_EQ(plan.run(1200000).name(), "temp4.corner2.mc100000");
}

}  // namespace
