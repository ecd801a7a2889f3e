/*
 * Schedules a plan's runs over a Workers. Each pass of the loop hands every idle worker a run,
 * with retries first, and then waits up to 100 ms for one event; `running` maps each worker to its
 * run so that an event's run is known from its worker. A run whose worker dies joins the retry
 * queue once, and a second death makes it a failed outcome. Outcomes are stored by run number and
 * passed to in_order as soon as every earlier run has one. The loop ends when no run is under way
 * after a hand-out pass.
 */
#include "host/cli/plan_coordinator.h"

#include <deque>
#include <map>
#include <optional>

#include "host/netlist/runner.h"

namespace host::cli {

std::vector<RunOutcome> carry_out_plan(Workers& workers, std::int64_t runs,
                                       const std::atomic<bool>* stop,
                                       const PlanCallbacks& callbacks) {
  // Slot n-1 holds run n, and slots fill in whatever order the workers finish.
  std::vector<std::optional<RunOutcome>> outcomes(static_cast<std::size_t>(runs));
  std::int64_t next = 1;           // the next run not yet handed out
  std::deque<std::int64_t> retry;  // runs whose worker died, handed out first
  std::map<std::int64_t, std::pair<int, std::string>> deaths;  // run: worker, how it died
  // 0 marks an idle worker, which is why run numbers start at 1 and hand_out returns 0 when it has
  // nothing to give.
  std::vector<std::int64_t> running(static_cast<std::size_t>(workers.count()), 0);
  std::int64_t done = 0, failed = 0, reported = 0, under_way = 0;

  const auto finish = [&](RunOutcome outcome) {
    const std::int64_t number = outcome.number;
    if (!outcome.complete) ++failed;
    ++done;
    outcomes[static_cast<std::size_t>(number - 1)] = std::move(outcome);
    if (callbacks.progress) callbacks.progress(done, failed);
    // reported counts the runs already passed to in_order. With runs 1 and 3 done, finishing run 2
    // reports 2 and then 3.
    while (reported < runs && outcomes[static_cast<std::size_t>(reported)]) {
      if (callbacks.in_order) callbacks.in_order(*outcomes[static_cast<std::size_t>(reported)]);
      ++reported;
    }
  };
  // The next run for an idle worker: a retry first, unless it died on this worker and
  // another can take it.
  const auto hand_out = [&](int worker) -> std::int64_t {
    for (auto at = retry.begin(); at != retry.end(); ++at) {
      // A queued run always has an entry in deaths. With a single worker, the run has to go back
      // to the worker it died on.
      if (deaths[*at].first != worker || workers.count() == 1) {
        const std::int64_t number = *at;
        retry.erase(at);
        return number;
      }
    }
    return next <= runs ? next++ : 0;
  };

  for (;;) {
    if (stop != nullptr && stop->load()) {
      workers.stop();
      throw netlist::Interrupted();
    }
    for (int w = 0; w < workers.count(); ++w) {
      if (running[static_cast<std::size_t>(w)] != 0) continue;
      const std::int64_t number = hand_out(w);
      if (number == 0) continue;
      workers.start(w, number);
      running[static_cast<std::size_t>(w)] = number;
      ++under_way;
    }
    if (under_way == 0) break;
    // The timeout brings the loop back to the stop check even when no worker reports.
    std::optional<WorkerEvent> event = workers.wait(std::chrono::milliseconds(100));
    if (!event) continue;
    const std::int64_t number = running.at(static_cast<std::size_t>(event->worker));
    running[static_cast<std::size_t>(event->worker)] = 0;
    --under_way;
    if (event->outcome) {
      RunOutcome outcome = std::move(*event->outcome);
      // The number is taken from running rather than from the worker's event, so it is always the
      // run that worker was given.
      outcome.number = number;
      if (const auto died = deaths.find(number); died != deaths.end()) {
        // A run that completed on its retry says so; one that failed says why.
        if (outcome.complete) outcome.failure = "retried: " + died->second.second;
      }
      finish(std::move(outcome));
      continue;
    }
    if (callbacks.worker_died) callbacks.worker_died(number, event->death);
    if (const auto died = deaths.find(number); died != deaths.end()) {
      RunOutcome outcome;
      outcome.number = number;
      outcome.complete = false;
      outcome.failure = died->second.second + "; retried: " + event->death;
      finish(std::move(outcome));
    } else {
      // The worker is recorded so that hand_out can prefer another worker for the retry.
      deaths[number] = {event->worker, event->death};
      retry.push_back(number);
    }
  }
  std::vector<RunOutcome> in_order;
  in_order.reserve(outcomes.size());
  for (auto& outcome : outcomes) in_order.push_back(std::move(*outcome));
  return in_order;
}

}  // namespace host::cli
