// The parts of a plan that need no circuit: the statistics of summary.csv, the outcome as
// workers send it, and the coordinator's handing out, ordering and retrying of runs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "host/cli/plan_coordinator.h"
#include "host/cli/run_outcome.h"
#include "host/cli/statistics.h"
#include "host/netlist/runner.h"

namespace {

using host::cli::RunOutcome;
using host::cli::WorkerEvent;

// Mean is 40/8 = 5; squared deviations from it sum to 32 and the expected deviation divides by n −
// 1 = 7, so the sample form is required.
TEST(PlanStatistics, MomentsExtremesAndQuantilesOfDefinition7) {
  const host::cli::Statistics s = host::cli::describe_values({9, 2, 4, 4, 5, 4, 5, 7});
  EXPECT_EQ(s.count, 8);
  EXPECT_DOUBLE_EQ(s.mean, 5.0);
  EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(32.0 / 7.0));
  EXPECT_EQ(s.min, 2.0);
  EXPECT_EQ(s.max, 9.0);
  // Sorted 2 4 4 4 5 5 7 9: h = 7 p.
  EXPECT_DOUBLE_EQ(s.q01, 2.0 + 0.07 * 2.0);
  // At p = 0.5, h = 3.5 lies halfway between the sorted values 4 and 5; at p = 0.99, h = 6.93 lies
  // 0.93 of the way from 7 to 9.
  EXPECT_DOUBLE_EQ(s.q50, 4.5);
  EXPECT_DOUBLE_EQ(s.q99, 7.0 + 0.93 * 2.0);
}

// One value gives a NaN deviation, as n − 1 is zero, while both extreme quantiles collapse to it;
// no values give count 0 and NaN for mean and median.
TEST(PlanStatistics, FewValues) {
  const host::cli::Statistics one = host::cli::describe_values({3.0});
  EXPECT_EQ(one.mean, 3.0);
  EXPECT_TRUE(std::isnan(one.deviation));
  EXPECT_EQ(one.q01, 3.0);
  EXPECT_EQ(one.q99, 3.0);
  const host::cli::Statistics none = host::cli::describe_values({});
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(std::isnan(none.mean));
  EXPECT_TRUE(std::isnan(none.q50));
}

// Bounds are rounded to four places, hence the 1e-4 tolerance below.
struct WilsonCase {
  std::int64_t passes, total;
  double low, high;  // to 4 places, from the textbook formula
};

TEST(PlanStatistics, WilsonIntervalAt95Percent) {
  // No passes and all passes pin the lower bound to 0 and the upper to 1; the other two cases are
  // interior proportions.
  for (const WilsonCase& c :
       {WilsonCase{8, 10, 0.4902, 0.9433}, WilsonCase{0, 10, 0.0, 0.2775},
        WilsonCase{10, 10, 0.7225, 1.0}, WilsonCase{190, 200, 0.9104, 0.9726}}) {
    const host::cli::Interval interval = host::cli::wilson_interval(c.passes, c.total);
    EXPECT_NEAR(interval.low, c.low, 1e-4) << c.passes << " of " << c.total;
    EXPECT_NEAR(interval.high, c.high, 1e-4) << c.passes << " of " << c.total;
  }
}

// 0.1 + 0.2 is not exactly representable, so comparing it with == checks the double arrives
// unrounded; an absent value must come back absent with its own failure text.
TEST(PlanOutcome, TravelsBitForBit) {
  RunOutcome outcome;
  // Above 2^31, so the number must travel in 64 bits.
  outcome.number = 123456789012;
  outcome.complete = false;
  outcome.failure = "tran: no stable state";
  outcome.measurements = {{"tpd", 0.1 + 0.2, ""}, {"vth", std::nullopt, "no crossing"}};
  outcome.report = "analysis tran: 12 points\n";
  outcome.seconds = 1.5;
  const RunOutcome back = host::cli::decode_outcome(host::cli::encode(outcome));
  EXPECT_EQ(back.number, outcome.number);
  EXPECT_FALSE(back.complete);
  EXPECT_EQ(back.failure, outcome.failure);
  ASSERT_EQ(back.measurements.size(), 2u);
  EXPECT_EQ(back.measurements[0].value, 0.1 + 0.2);
  EXPECT_FALSE(back.measurements[1].value);
  EXPECT_EQ(back.measurements[1].failure, "no crossing");
  EXPECT_EQ(back.report, outcome.report);
  const std::string bytes = host::cli::encode(outcome);
  // Losing the last byte must make decoding throw rather than yield a partial outcome.
  EXPECT_THROW(host::cli::decode_outcome(bytes.substr(0, bytes.size() - 1)), std::runtime_error);
}

// Workers whose runs end last-started first, and which die with the runs they are told to.
class ScriptedWorkers : public host::cli::Workers {
 public:
  // deaths maps a run number to how many of its attempts end in a worker death before one
  // completes.
  ScriptedWorkers(int count, std::map<std::int64_t, int> deaths)
      : count_(count), deaths_(std::move(deaths)) {}

  int count() const override { return count_; }
  void start(int worker, std::int64_t number) override {
    busy_.push_back({worker, number});
    started_on_[number].push_back(worker);
  }
  // The timeout is ignored; the latest started run ends first, and nullopt means nothing is busy.
  std::optional<WorkerEvent> wait(std::chrono::milliseconds) override {
    if (busy_.empty()) return std::nullopt;
    const auto [worker, number] = busy_.back();
    busy_.pop_back();
    WorkerEvent event;
    event.worker = worker;
    // operator[] gives 0 for unlisted runs; the post-decrement tests the count before lowering it,
    // so a count of 2 kills the first two attempts.
    if (deaths_[number]-- > 0) {
      event.death = "worker " + std::to_string(worker) + " died";
    } else {
      event.outcome.emplace();
      event.outcome->number = number;
      // The value equals the run number, tying each outcome to its run.
      event.outcome->measurements = {{"m", static_cast<double>(number), ""}};
    }
    return event;
  }
  void stop() override {}
  std::string describe() const override { return "scripted"; }

  // Public so tests can see, in order, which workers each run was started on.
  std::map<std::int64_t, std::vector<int>> started_on_;

 private:
  int count_;
  std::map<std::int64_t, int> deaths_;
  std::vector<std::pair<int, std::int64_t>> busy_;
};

// Three workers ending runs in reverse start order; outcomes and in_order reports must still read
// 1 to 10.
TEST(PlanCoordinator, OutcomesInRunOrderWhateverOrderRunsEnd) {
  ScriptedWorkers workers(3, {});
  std::vector<std::int64_t> reported;
  host::cli::PlanCallbacks callbacks;
  callbacks.in_order = [&](const RunOutcome& outcome) { reported.push_back(outcome.number); };
  const std::vector<RunOutcome> outcomes =
      host::cli::carry_out_plan(workers, 10, nullptr, callbacks);
  ASSERT_EQ(outcomes.size(), 10u);
  for (std::int64_t n = 1; n <= 10; ++n) {
    EXPECT_EQ(outcomes[static_cast<std::size_t>(n - 1)].number, n);
    EXPECT_EQ(reported[static_cast<std::size_t>(n - 1)], n);
  }
}

// Run 2 completes on a second, different worker and its failure names the first; run 4 gets one
// retry only, so it ends incomplete after two starts; each of the three deaths is reported.
TEST(PlanCoordinator, ARunWhoseWorkerDiesIsRetriedOnceElsewhere) {
  // Run 2's worker dies once, run 4's twice.
  ScriptedWorkers workers(2, {{2, 1}, {4, 2}});
  std::vector<std::string> deaths;
  host::cli::PlanCallbacks callbacks;
  callbacks.worker_died = [&](std::int64_t run, const std::string& death) {
    deaths.push_back(std::to_string(run) + ": " + death);
  };
  const std::vector<RunOutcome> outcomes =
      host::cli::carry_out_plan(workers, 6, nullptr, callbacks);
  ASSERT_EQ(outcomes.size(), 6u);
  EXPECT_TRUE(outcomes[1].complete);
  EXPECT_EQ(outcomes[1].failure,
            "retried: worker " + std::to_string(workers.started_on_[2].at(0)) + " died");
  ASSERT_EQ(workers.started_on_[2].size(), 2u);
  EXPECT_NE(workers.started_on_[2][0], workers.started_on_[2][1]);
  EXPECT_FALSE(outcomes[3].complete);
  EXPECT_NE(outcomes[3].failure.find("; retried: worker"), std::string::npos)
      << outcomes[3].failure;
  EXPECT_EQ(workers.started_on_[4].size(), 2u);
  EXPECT_EQ(deaths.size(), 3u);
  for (std::size_t r : {0u, 2u, 4u, 5u}) EXPECT_TRUE(outcomes[r].complete) << r;
}

// The flag is set before the plan starts, so it must throw Interrupted.
TEST(PlanCoordinator, StopsWhenAsked) {
  ScriptedWorkers workers(2, {});
  const std::atomic<bool> stop{true};
  EXPECT_THROW(host::cli::carry_out_plan(workers, 4, &stop, {}), host::netlist::Interrupted);
}

}  // namespace
