// A progress bar on stderr for analyses that take longer than a second, drawn only when
// stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace host::cli {

class ProgressBar {
 public:
  // enabled: whether to draw at all (a terminal, and no --quiet).
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  ~ProgressBar() { finish(); }

  void update(const std::string& analysis, double fraction);
  // Clears the bar, if one was drawn.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool drawn_ = false;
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
