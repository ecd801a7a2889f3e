#include "host/mixed/mixed_transient.h"

#include <algorithm>

#include "frame/host_services.h"
#include "host/analog/analysis_error.h"
#include "host/mixed/above_signals.h"

namespace host::mixed {

namespace {

double smallest_step(const analog::TransientOptions& options) {
  return options.min_step > 0.0 ? options.min_step : 1e-12 * options.stop;
}

class CrossingSearch final : public analog::StepObserver {
 public:
  CrossingSearch(AboveSignals& aboves, event::LogicSimulation& logic, double tolerance)
      : aboves_(aboves), logic_(logic), tolerance_(tolerance), origin_(logic.now()) {}

  bool settled(std::span<const double> x) override {
    if (!aboves_.evaluate(x)) return true;
    aboves_.adopt();
    return false;
  }

  std::string unsettled() const override { return aboves_.unsettled(); }

  void start(std::span<const double> x) override {
    aboves_.evaluate(x);
    aboves_.accept_initial();
    logic_.run_until(origin_);
  }

  double end_before(double from, double to, std::span<const double> x) override {
    aboves_.evaluate(x);
    const std::optional<double> crossing = aboves_.first_crossing(from, to);
    if (!crossing) return to;
    if (to - *crossing > tolerance_) {
      extensions_ = 0;
      aboves_.restore();
      return *crossing + 0.5 * tolerance_;
    }
    // The crossing is an event at the first tick at or after it; the point must not lie
    // before that tick, or it would show the state from before the crossing. The tick is
    // less than a tolerance after the crossing. A step that cannot reach it (a breakpoint
    // before it) or a crossing that keeps moving past the next tick is taken as it is.
    const std::int64_t tick_fs = logic_.tick_length();
    const double event = tick_time(tick_at_or_after(*crossing, tick_fs), tick_fs);
    if (to >= event || extensions_ == max_extensions) {
      extensions_ = 0;
      return to;
    }
    ++extensions_;
    aboves_.restore();
    return event;
  }

  bool accept(double time, std::span<const double>) override {
    const bool switched = aboves_.accept_step(from_, time, origin_);
    from_ = time;
    logic_.run_until(origin_ + tick_at_or_before(time, logic_.tick_length()));
    return switched;
  }

  std::int64_t origin() const { return origin_; }

 private:
  AboveSignals& aboves_;
  event::LogicSimulation& logic_;
  double tolerance_;
  static constexpr int max_extensions = 2;

  std::int64_t origin_;
  double from_ = 0.0;
  int extensions_ = 0;  // steps lengthened in a row to reach a crossing's tick
};

// Solves until the records agree with the solution at it.
template <typename Solve>
analog::Solution settled(AboveSignals& aboves, const Solve& solve, const std::string& where) {
  for (int attempt = 1;; ++attempt) {
    analog::Solution solution = solve();
    if (!aboves.evaluate(solution.unknowns())) return solution;
    if (attempt == analog::settle_attempts) {
      throw analog::AnalysisError(where + ": " + aboves.unsettled());
    }
    aboves.accept_initial();  // the units see the states of the solution in the next attempt
  }
}

}  // namespace

double crossing_tolerance(const analog::TransientOptions& options, std::int64_t tick_fs) {
  return std::max(4.0 * smallest_step(options), static_cast<double>(tick_fs) * 1e-15);
}

void declare_above_signals(analog::Circuit& circuit, event::LogicSimulation& logic) {
  AboveSignals(circuit).connect(logic);
}

analog::TransientResult transient(analog::Circuit& circuit, event::LogicSimulation& logic,
                                  const analog::TransientOptions& options) {
  AboveSignals aboves(circuit);
  aboves.connect(logic);
  CrossingSearch search(aboves, logic, crossing_tolerance(options, logic.tick_length()));
  analog::TransientResult result = analog::transient(circuit, options, &search);
  logic.run_until(search.origin() + tick_at_or_before(options.stop, logic.tick_length()));
  return result;
}

analog::Solution operating_point(analog::Circuit& circuit, event::LogicSimulation& logic,
                                 const analog::DcOptions& options) {
  AboveSignals aboves(circuit);
  aboves.connect(logic);
  analog::Solution solution = settled(
      aboves, [&] { return analog::operating_point(circuit, options); }, "DC operating point");
  aboves.accept_initial();
  return solution;
}

std::vector<analog::Solution> dc_sweep(analog::Circuit& circuit, event::LogicSimulation& logic,
                                       std::string_view source, std::span<const double> values,
                                       const analog::DcOptions& options, const char* label) {
  AboveSignals aboves(circuit);
  aboves.connect(logic);
  std::vector<analog::Solution> solutions;
  for (double value : values) {
    const double one[] = {value};
    solutions.push_back(settled(
        aboves,
        [&] { return std::move(analog::dc_sweep(circuit, source, one, options, label).front()); },
        std::string(label) + " at " + std::string(source) + " = " + std::to_string(value)));
    aboves.accept_initial();
  }
  return solutions;
}

}  // namespace host::mixed
