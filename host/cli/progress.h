// A progress bar on stderr for analyses that take longer than a second, drawn only when
// stderr is a terminal: the fraction done, the simulated time against the stop time, the time
// elapsed and an estimate of the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace host::cli {

// "42 s", "3 min 20 s", "2 h 5 min".
std::string duration_text(double seconds);

// The time left at `fraction` done after `elapsed` seconds, at the pace so far; "?" before
// anything is done.
std::string time_left_text(double fraction, double elapsed);

// One line of the bar: "tran  [####......]  42.0%  t = 2.1 ms of 5 ms  3 s elapsed, 4 s left".
// stop_time > 0 shows the simulated time; 0 leaves it out (sweeps of points).
std::string progress_line(const std::string& analysis, double fraction, double stop_time,
                          double elapsed);

class ProgressBar {
 public:
  // enabled: whether to draw at all (a terminal, and no --quiet).
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  ~ProgressBar() { finish(); }

  void update(const std::string& analysis, double fraction, double stop_time = 0.0);
  // Clears the bar, if one was drawn.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool drawn_ = false;
  std::size_t width_ = 0;  // of the line drawn last
  std::string analysis_;
  Clock::time_point started_;
  Clock::time_point last_draw_;
};

// Progress over a plan of runs on stderr, when it is a terminal: runs done of the total,
// failures, elapsed time and an estimate of the time left from the mean time per run so far.
class PlanProgress {
 public:
  PlanProgress(bool enabled, std::int64_t total)
      : enabled_(enabled), total_(total), started_(Clock::now()) {}
  ~PlanProgress() { finish(); }

  void update(std::int64_t done, std::int64_t failed);
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool drawn_ = false;
  std::int64_t total_;
  Clock::time_point started_;
  Clock::time_point last_draw_;
};

}  // namespace host::cli
