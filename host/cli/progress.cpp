#include "host/cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace host::cli {

void ProgressBar::update(const std::string& analysis, double fraction) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (analysis != analysis_) {
    finish();
    analysis_ = analysis;
    started_ = now;
  }
  if (now - started_ < std::chrono::seconds(1)) return;
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  drawn_ = true;
  fraction = std::clamp(fraction, 0.0, 1.0);
  constexpr int width = 40;
  const int filled = static_cast<int>(fraction * width);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(width, '.');
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  std::fprintf(stderr, "\r%-12s [%s] %5.1f%% %6.1f s", analysis_.c_str(), bar.c_str(),
               100.0 * fraction, elapsed);
  std::fflush(stderr);
}

void ProgressBar::finish() {
  if (drawn_) {
    std::fprintf(stderr, "\r%*s\r", 70, "");
    std::fflush(stderr);
  }
  drawn_ = false;
  analysis_.clear();
}

namespace {

// "42 s", "3 min 20 s", "2 h 5 min".
std::string duration(double seconds) {
  const auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%lld s", whole);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld h %lld min", whole / 3600, whole / 60 % 60);
  }
  return text;
}

}  // namespace

void PlanProgress::update(std::int64_t done, std::int64_t failed) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(200) && done < total_) return;
  last_draw_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const double left =
      done > 0 ? elapsed / static_cast<double>(done) * static_cast<double>(total_ - done) : 0.0;
  std::fprintf(stderr, "\rruns %lld/%lld, %lld failed, %s elapsed, %s left      ",
               static_cast<long long>(done), static_cast<long long>(total_),
               static_cast<long long>(failed), duration(elapsed).c_str(),
               done > 0 ? duration(left).c_str() : "?");
  std::fflush(stderr);
}

void PlanProgress::finish() {
  if (drawn_) {
    std::fprintf(stderr, "\r%*s\r", 78, "");
    std::fflush(stderr);
  }
  drawn_ = false;
}

}  // namespace host::cli
