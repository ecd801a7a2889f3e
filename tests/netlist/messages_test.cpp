// Messages that give the real reason and show what the user wrote, within bounds; times as
// users read them.
#include <fstream>

#include "host/netlist/netlist.h"
#include "tests/netlist/run_fixture.h"

namespace {

using MessageTest = test::RunTest;

// A runaway token is cut in the message, which says how long it was.
TEST_F(MessageTest, LongTokenIsCut) {
  const std::string token = "Q" + std::string(10'000'000, 'x');
  const auto netlist = write("long.net", "* long\nV1 a 0 1\n" + token + " a 0 1\n.op\n");
  const test::RunOutcome outcome = run(netlist);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_LT(outcome.err.size(), 300u) << outcome.err.substr(0, 300);
  EXPECT_NE(outcome.err.find(":3: '" + token.substr(0, 80) + "... (10000001 characters)'"),
            std::string::npos)
      << outcome.err.substr(0, 300);
}

// A UTF-8 byte-order mark, as editors write it, is no part of the netlist's title or of the
// first line of an included file.
TEST_F(MessageTest, ByteOrderMarkIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  write("parts.net", mark + "R1 a 0 1k\n");
  const auto netlist =
      write("bom.net", mark + "* divider\nV1 a 0 1\n.include \"parts.net\"\n.op\n");
  EXPECT_EQ(host::netlist::parse_netlist(netlist).title, "* divider");
  const test::RunOutcome outcome = run(netlist, "csv");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// The times of events are the tick's multiples as written: 15 ns, not 1.5000000000000002e-08.
TEST_F(MessageTest, EventTimesAreTheTicksMultiples) {
  const auto netlist = write("times.net",
                             "* times\nXI a y LEVEL_0-ZEB_DL_INVX2\n"
                             ".stim a timed 0 0 15n 1 30.3n 0\n.tran 1n 40n\n");
  ASSERT_EQ(run(netlist, "csv").status, 0);
  std::vector<std::string> times;
  for (const auto& row : test::read_csv(output() / "tran.csv").rows) times.push_back(row.at(0));
  EXPECT_EQ(times, (std::vector<std::string>{"0", "1.5e-08", "3.03e-08", "4e-08"}));
}

}  // namespace
