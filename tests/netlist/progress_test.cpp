// The progress bar's line: the fraction done, the simulated time of a transient against its
// stop time, the time elapsed and the time left at the pace so far.
#include "host/cli/progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLine, ShowsSimulatedTimeAndTimeLeft) {
  struct Case {
    double fraction, stop_time, elapsed;
    const char* line;
  };
  const Case cases[] = {
      {0.25, 2e-3, 10.0,
       "tran  [#######.......................]  25.0%  t = 500 us of 2 ms  10 s elapsed, 30 s "
       "left"},
      {0.5, 0.0, 90.0,
       "tran  [###############...............]  50.0%  1 min 30 s elapsed, 1 min 30 s left"},
      {0.0, 1.0, 2.0,
       "tran  [..............................]   0.0%  t = 0 s of 1 s  2 s elapsed, ? left"},
      {1.5, 1e-6, 7200.0,
       "tran  [##############################] 100.0%  t = 1 us of 1 us  2 h 0 min elapsed, 0 s "
       "left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::cli::progress_line("tran", c.fraction, c.stop_time, c.elapsed), c.line);
  }
}

}  // namespace
