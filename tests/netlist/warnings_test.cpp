// Odd input that still runs: each gives a warning on stderr naming FILE:LINE, and the run
// goes on to write its results. The texts of the table follow a title line.
#include <fstream>
#include <iterator>

#include "host/output/stale_results.h"
#include "tests/netlist/run_fixture.h"

namespace {

struct OddNetlist {
  const char* label;
  const char* text;
  int line;
  const char* warning;  // a part of the message after "warning: FILE:LINE: "
  friend void PrintTo(const OddNetlist& odd, std::ostream* out) { *out << odd.label; }
};

const OddNetlist odd_netlists[] = {
    {"ac without an AC source", "V1 a 0 1\nR1 a b 1k\nC1 b 0 1n\n.ac dec 2 1k 10k\n", 4,
     ".ac: no source has an AC magnitude (V1 in 0 AC 1), so every value is 0 (-inf dB)"},
    {"negative delay",
     "XI a y LEVEL_2-ZEB_DL_BUFX2 DELAY=-1n\n.stim a timed 0 0 5n 1\n.tran 1n 10n\n", 1,
     "XI DELAY=-1 ns is negative: the cell takes it as 0 and switches in a delta cycle"},
    {"delay below half a tick",
     "XI a y LEVEL_2-ZEB_DL_BUFX2\n.tick 10n\n.stim a timed 0 0 50n 1\n.tran 10n 100n\n", 1,
     "XI DELAY=1 ns rounds to 0 ticks of 10 ns (.tick): the cell switches in a delta cycle"},
    {"delay below half a tick at the fast corner",
     "XI a y LEVEL_2-ZEB_DL_BUFX2 DELAY=6n\n.tick 10n\n.corner 0\n.stim a timed 0 0 50n 1\n"
     ".tran 10n 100n\n",
     1, "XI DELAY=6 ns rounds to 0 ticks of 10 ns (.tick)"},
    {"two ports on one node",
     "VDD vdd 0 50\nVG g 0 5\nRL vdd 0 1k\nXM1 i g 0 0 LEVEL_0-NMOSI50Y_W100UL0U5\n.op\n", 4,
     "XM1: ports s and d both on node '0' (the ports of LEVEL_0-NMOSI50Y_W100UL0U5 in order: di "
     "g s d)"},
};

class WarningTest : public test::RunTest, public ::testing::WithParamInterface<OddNetlist> {};

TEST_P(WarningTest, WarnsWithFileAndLineAndRuns) {
  const OddNetlist& odd = GetParam();
  const std::filesystem::path netlist = write("odd.net", std::string("* odd netlist\n") + odd.text);
  const test::RunOutcome outcome = run(netlist, "csv");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string prefix =
      "warning: " + netlist.string() + ":" + std::to_string(odd.line + 1) + ": " + odd.warning;
  EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
  EXPECT_FALSE(outputs().empty());
}

INSTANTIATE_TEST_SUITE_P(Odd, WarningTest, ::testing::ValuesIn(odd_netlists), test::LabelName());

using QuietTest = test::RunTest;

// Delays of a tick and more, a delay of 0 as written, and ports on nodes of their own: no word.
TEST_F(QuietTest, NoWarningForOrdinaryInput) {
  const auto netlist = write("fine.net",
                             "* fine\nXI a y LEVEL_2-ZEB_DL_BUFX2 DELAY=6n\nXJ y z "
                             "LEVEL_2-ZEB_DL_BUFX2 DELAY=0\n.tick 10n\n.stim a timed 0 0 50n 1\n"
                             ".tran 10n 100n\n");
  const test::RunOutcome outcome = run(netlist, "csv");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
}

// A raw file holds analog values only: asking for it alone on a logic netlist writes nothing.
TEST_F(QuietTest, RawFormatOfALogicNetlistWarns) {
  const auto netlist =
      write("logic.net", "* logic\nXI a y LEVEL_0-ZEB_DL_INVX2\n.stim a const 1\n.tran 1n 10n\n");
  const test::RunOutcome outcome = run(netlist, "raw");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("warning: --format raw: " + netlist.string() +
                             " has no analog values and a raw file holds nothing else"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(run(netlist, "raw,vcd").err, "");
}

// A zero-delay loop ends in an error that gives the time in seconds.
TEST_F(QuietTest, DeltaCycleLimitGivesTheTimeInSeconds) {
  const auto netlist = write("loop.net",
                             "* a ring of zero delay, enabled at 5 ns\n"
                             "XN en c en a LEVEL_0-ZEB_DL_NAND3\n"
                             "XB a b LEVEL_0-ZEB_DL_INVX2\n"
                             "XC b c LEVEL_0-ZEB_DL_INVX2\n"
                             ".stim en timed 0 0 5n 1\n.tran 1n 10n\n");
  const test::RunOutcome outcome = run(netlist, "csv");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("no stable state at time 5 ns after 5000 delta cycles"),
            std::string::npos)
      << outcome.err;
}

// Result files of an earlier run go before a run writes; other files stay.
TEST_F(QuietTest, EarlierResultsAreRemoved) {
  std::filesystem::create_directories(output());
  for (const char* name : {"tran.png", "ac.csv", "dc2.corner1.mc3.incomplete.raw", "op.meas.csv",
                           "notes.txt", "tran.csv.bak", "mytran.csv"}) {
    std::ofstream(output() / name) << "earlier\n";
  }
  const auto netlist = write("rc.net", "* rc\nV1 a 0 1\nR1 a 0 1k\n.op\n");
  const test::RunOutcome outcome = run(netlist, "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outputs(),
            (std::vector<std::string>{"mytran.csv", "notes.txt", "op.csv", "tran.csv.bak"}));
}

TEST(ResultFileNames, OnlyTheNamesZebsimGives) {
  for (const char* name : {"op.csv", "tran2.raw", "ac.corner2.vcd", "dc.mc12.png",
                           "tran.corner0.mc1.incomplete.meas.csv"}) {
    EXPECT_TRUE(host::output::is_result_file_name(name)) << name;
  }
  for (const char* name : {"op.txt", "tran.csv~", "runs.net", "transient.csv", "tran.mc.csv",
                           ".csv", "op.incomplete"}) {
    EXPECT_FALSE(host::output::is_result_file_name(name)) << name;
  }
}

}  // namespace
