/*
 * Formats durations and progress lines, and draws two progress displays on stderr that are
 * rewritten in place with a carriage return. ProgressBar shows one analysis at a time: it restarts
 * its clock when the analysis name changes, waits a second before drawing, and then redraws at
 * most every 100 ms. PlanProgress counts the runs of a plan and redraws at most every 200 ms,
 * though it still draws the last run. Each finish() blanks what was drawn so that other output
 * starts on a clean line, and the destructors call it.
 */
#include "host/cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/engineering.h"

namespace host::cli {

std::string duration_text(double seconds) {
  // Negative times count as zero and the rest round to the nearest second: 59.6 s gives 60, which
  // takes the minutes branch as "1 min 0 s".
  const auto whole = static_cast<long long>(std::max(seconds, 0.0) + 0.5);
  char text[48];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%lld s", whole);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
  } else {
    // Past an hour the seconds are dropped: 3725 s gives "1 h 2 min".
    std::snprintf(text, sizeof text, "%lld h %lld min", whole / 3600, whole / 60 % 60);
  }
  return text;
}

std::string time_left_text(double fraction, double elapsed) {
  // The negated test also sends a NaN fraction to "?".
  if (!(fraction > 0)) return "?";
  // Time left is the elapsed time scaled by what remains over what is done: 25 % after 10 s leaves
  // 10 * 0.75 / 0.25 = 30 s.
  return duration_text(elapsed * (1.0 - std::min(fraction, 1.0)) / fraction);
}

std::string progress_line(const std::string& analysis, double fraction, double stop_time,
                          double elapsed) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  constexpr int width = 30;
  // The filled part truncates: 42 % of 30 marks is 12.6, so 12 '#', and the resize then pads with
  // '.' up to 30.
  std::string bar(static_cast<std::size_t>(fraction * width), '#');
  bar.resize(width, '.');
  char percent[16];
  std::snprintf(percent, sizeof percent, "%5.1f%%", 100.0 * fraction);
  std::string line = analysis + "  [" + bar + "] " + percent;
  if (stop_time > 0) {
    line +=
        "  t = " + engineering(fraction * stop_time, "s") + " of " + engineering(stop_time, "s");
  }
  return line + "  " + duration_text(elapsed) + " elapsed, " + time_left_text(fraction, elapsed) +
         " left";
}

void ProgressBar::update(const std::string& analysis, double fraction, double stop_time) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // A new analysis clears the old bar and restarts the clock, so elapsed time and the one-second
  // wait count per analysis.
  if (analysis != analysis_) {
    finish();
    analysis_ = analysis;
    started_ = now;
  }
  // Nothing is drawn in the first second of an analysis, so short analyses leave stderr untouched.
  if (now - started_ < std::chrono::seconds(1)) return;
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const std::string line = progress_line(analysis_, fraction, stop_time, elapsed);
  // Blanks over the end of a longer line drawn before.
  const int pad = static_cast<int>(width_ > line.size() ? width_ - line.size() : 0);
  width_ = line.size();
  std::fprintf(stderr, "\r%s%*s", line.c_str(), pad, "");
  std::fflush(stderr);
}

void ProgressBar::finish() {
  if (drawn_) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(stderr);
  }
  drawn_ = false;
  width_ = 0;
  analysis_.clear();
}

void PlanProgress::update(std::int64_t done, std::int64_t failed) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // Draws are limited to one per 200 ms, but done == total always draws so that the final count
  // shows.
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(200) && done < total_) return;
  last_draw_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const double left =
      done > 0 ? elapsed / static_cast<double>(done) * static_cast<double>(total_ - done) : 0.0;
  std::fprintf(stderr, "\rruns %lld/%lld, %lld failed, %s elapsed, %s left      ",
               static_cast<long long>(done), static_cast<long long>(total_),
               static_cast<long long>(failed), duration_text(elapsed).c_str(),
               done > 0 ? duration_text(left).c_str() : "?");
  std::fflush(stderr);
}

void PlanProgress::finish() {
  if (drawn_) {
    // Blanks a fixed 78 columns, because PlanProgress keeps no width for its line.
    std::fprintf(stderr, "\r%*s\r", 78, "");
    std::fflush(stderr);
  }
  drawn_ = false;
}

}  // namespace host::cli
