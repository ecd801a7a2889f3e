// Result files: written atomically, incomplete results under a name that says so (a failed
// analysis, an interrupted run, a file size limit), and raw files that ngspice reads.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/output/atomic_file.h"
#include "tests/netlist/run_fixture.h"

namespace {

using ResultFileTest = test::RunTest;

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ResultFileTest, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
  const std::filesystem::path file = dir() / "tran.csv";
  std::ofstream(file) << "previous\n";
  EXPECT_THROW(host::output::write_atomically(file,
                                              [](std::ostream& out) {
                                                out << "half a result";
                                                throw std::runtime_error("stopped");
                                              }),
               std::runtime_error);
  EXPECT_EQ(contents(file), "previous\n");
  EXPECT_FALSE(std::filesystem::exists(host::output::temporary_name(file)));
  host::output::write_atomically(file, [](std::ostream& out) { out << "new\n"; });
  EXPECT_EQ(contents(file), "new\n");
  EXPECT_FALSE(std::filesystem::exists(host::output::temporary_name(file)));
}

// A DC sweep of the supply of a CMOS inverter whose transistors' saturation currents overflow
// from 2e154 V on.
const char* failing_sweep =
    "* inverter\nVDD vdd 0 DC 20\nVIN in 0 DC 0\n"
    "XMP out in vdd LEVEL_0-ZEB_PMOS20HS_W5UL1P8U\n"
    "XMN out in 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n"
    "XCL out 0 LEVEL_0-ZEB_CAP_2P C=100f\n"
    ".dc VDD 0 3e154 5e153\n.tran 1n 10n\n";

TEST_F(ResultFileTest, FailedAnalysisKeepsItsResultsSoFarAsIncomplete) {
  std::filesystem::create_directories(output());
  std::ofstream(output() / "dc.csv") << "from an earlier run\n";
  const test::RunOutcome outcome = run(write("sweep.net", failing_sweep));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("analysis dc: DC sweep at VDD = "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("incomplete: " + (output() / "dc.incomplete.csv").string()),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.out.find("(INCOMPLETE)"), std::string::npos);
  // The transient after it never ran; the earlier run's dc.csv is gone.
  EXPECT_EQ(outputs(), (std::vector<std::string>{"dc.incomplete.csv", "dc.incomplete.raw"}));
  const test::Csv partial = test::read_csv(output() / "dc.incomplete.csv");
  ASSERT_GT(partial.rows.size(), 2u);
  const std::vector<double> supply = partial.values("VDD [V]");
  for (std::size_t i = 0; i < supply.size(); ++i)
    EXPECT_DOUBLE_EQ(supply[i], 5e153 * static_cast<double>(i));
  EXPECT_LT(supply.back(), 3e154);
}

// Runs zebsim on the netlist in a child process whose file size limit is `file_limit` bytes
// (0: none), interrupting it with SIGINT after `interrupt_after` (0: never). Returns the wait
// status and the seconds from the signal to the exit.
struct ChildOutcome {
  int status = 0;
  double exit_seconds = 0.0;
  std::string err;
};

ChildOutcome run_child(const std::filesystem::path& netlist, const std::filesystem::path& output,
                       std::chrono::milliseconds interrupt_after, rlim_t file_limit = 0) {
  const std::string output_dir = output.string();
  const std::string netlist_path = netlist.string();
  const std::string errors = (output.parent_path() / "stderr.txt").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (file_limit > 0) {
      const rlimit limit{file_limit, file_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::freopen(errors.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::execl(ZEB_ZEBSIM, ZEB_ZEBSIM, "--plugins", ZEB_PLUGIN_DIR, "run", netlist_path.c_str(), "-o",
            output_dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ChildOutcome outcome;
  using Clock = std::chrono::steady_clock;
  if (interrupt_after.count() > 0) {
    std::this_thread::sleep_for(interrupt_after);
    ::kill(pid, SIGINT);
  }
  const auto signalled = Clock::now();
  ::waitpid(pid, &outcome.status, 0);
  outcome.exit_seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
  std::ifstream in(errors);
  outcome.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return outcome;
}

// Every row of the CSV file has its every cell: the file ends with a whole point.
void expect_whole_rows(const std::filesystem::path& csv) {
  const test::Csv table = test::read_csv(csv);
  ASSERT_GT(table.rows.size(), 1u) << csv;
  for (const auto& row : table.rows) ASSERT_EQ(row.size(), table.header.size()) << csv;
}

// The raw file's point count is that of the points it holds.
void expect_counted_points(const std::filesystem::path& raw, std::size_t rows_per_point) {
  std::ifstream in(raw);
  std::string line;
  long count = -1;
  std::size_t values = 0;
  bool in_values = false;
  while (std::getline(in, line)) {
    if (line.rfind("No. Points:", 0) == 0) count = std::stol(line.substr(11));
    if (in_values && !line.empty()) ++values;
    if (line == "Values:") in_values = true;
  }
  EXPECT_GT(count, 0) << raw;
  EXPECT_EQ(values, static_cast<std::size_t>(count) * rows_per_point) << raw;
}

struct InterruptCase {
  std::string label;
  std::string netlist;  // runs far longer than the test waits
  std::vector<std::string> kept;
};

class InterruptTest : public test::RunTest, public ::testing::WithParamInterface<InterruptCase> {};

// An interrupted run keeps what it wrote as incomplete results, whole points only, and exits
// promptly from the analog engine and from the event kernel alike.
TEST_P(InterruptTest, KeepsItsPointsAsIncompleteAndExitsPromptly) {
  const ChildOutcome outcome =
      run_child(write("long.net", GetParam().netlist), output(), std::chrono::milliseconds(700));
  ASSERT_TRUE(WIFEXITED(outcome.status)) << "killed by signal " << WTERMSIG(outcome.status);
  EXPECT_EQ(WEXITSTATUS(outcome.status), 128 + SIGINT);
  EXPECT_NE(outcome.err.find("interrupted; results so far: "), std::string::npos) << outcome.err;
  EXPECT_EQ(outputs(), GetParam().kept);
  expect_whole_rows(output() / "tran.incomplete.csv");
  if (std::filesystem::exists(output() / "tran.incomplete.raw")) {
    expect_counted_points(output() / "tran.incomplete.raw", 4);
  }
  // Within 0.1 s on an idle machine; the bound leaves room for a loaded one.
  EXPECT_LT(outcome.exit_seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, InterruptTest,
    ::testing::Values(
        // About ten million steps.
        InterruptCase{"analog",
                      "* long\nV1 in 0 SIN(0 1 1k)\nR1 in out 1k\nC1 out 0 1u\n.tran 1n 10m\n",
                      {"tran.incomplete.csv", "tran.incomplete.raw"}},
        // A clock of 2 fs for a second: some 1e15 events.
        InterruptCase{"event",
                      "* clock\n.tick 1f\n.stim clk clock 2f 1f 1f\nXI clk y LEVEL_0-ZEB_DL_INVX2\n"
                      ".tran 10p 1\n",
                      {"tran.incomplete.csv", "tran.incomplete.vcd"}}),
    test::LabelName());

// A million resistors from subcircuits nested six deep, each level ten of the one below in
// series: reading, expanding and building them take seconds.
std::string million_resistors() {
  std::string text = "* a million resistors\nV1 a 0 1\n.subckt s0 a b\nR1 a b 1\n.ends\n";
  for (int level = 1; level <= 6; ++level) {
    text += ".subckt s" + std::to_string(level) + " a b\n";
    for (int k = 1; k <= 10; ++k) {
      text += "X" + std::to_string(k) + " " + (k == 1 ? "a" : "m" + std::to_string(k)) + " " +
              (k == 10 ? "b" : "m" + std::to_string(k + 1)) + " s" + std::to_string(level - 1) +
              "\n";
    }
    text += ".ends\n";
  }
  return text + "X1 a 0 s6\n.op\n";
}

struct BuildInterruptCase {
  std::string label;
  std::chrono::milliseconds after;  // from the start of the run
};

class BuildInterruptTest : public test::RunTest,
                           public ::testing::WithParamInterface<BuildInterruptCase> {};

// A signal while the netlist is read or the design built stops the run as promptly as one
// during an analysis; there are no results to keep.
TEST_P(BuildInterruptTest, ExitsPromptlyWithNoResults) {
  const ChildOutcome outcome =
      run_child(write("large.net", million_resistors()), output(), GetParam().after);
  ASSERT_TRUE(WIFEXITED(outcome.status)) << "killed by signal " << WTERMSIG(outcome.status);
  EXPECT_EQ(WEXITSTATUS(outcome.status), 128 + SIGINT) << outcome.err;
  EXPECT_NE(outcome.err.find("zebsim: interrupted"), std::string::npos) << outcome.err;
  EXPECT_EQ(outputs(), std::vector<std::string>{});
  // Within 0.1 s on an idle machine; the bound leaves room for a loaded one.
  EXPECT_LT(outcome.exit_seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, BuildInterruptTest,
    // While the deck is read, and seconds later while it is parsed or the design built.
    ::testing::Values(BuildInterruptCase{"early", std::chrono::milliseconds(300)},
                      BuildInterruptCase{"late", std::chrono::milliseconds(2500)}),
    test::LabelName());

// A file size limit stops the run with a message naming the file; the results it could write
// stay, whole points only, and no temporary file is left.
TEST_F(ResultFileTest, FileSizeLimitKeepsTheWholePointsItWrote) {
  const ChildOutcome outcome = run_child(
      write("long.net", "* long\nV1 in 0 SIN(0 1 1k)\nR1 in out 1k\nC1 out 0 1u\n.tran 10n 10m\n"),
      output(), std::chrono::milliseconds(0), 200000);
  ASSERT_TRUE(WIFEXITED(outcome.status)) << "killed by signal " << WTERMSIG(outcome.status);
  EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
  EXPECT_NE(
      outcome.err.find("cannot write " + (output() / "tran.raw").string() + ": File too large"),
      std::string::npos)
      << outcome.err;
  EXPECT_EQ(outputs(), (std::vector<std::string>{"tran.incomplete.csv", "tran.incomplete.raw"}));
  expect_whole_rows(output() / "tran.incomplete.csv");
  expect_counted_points(output() / "tran.incomplete.raw", 4);
}

TEST_F(ResultFileTest, WarnsOfAVeryLongTransient) {
  const ChildOutcome outcome = run_child(
      write("long.net", "* long\nV1 in 0 SIN(0 1 1k)\nR1 in out 1k\nC1 out 0 1u\n.tran 1n 20m\n"),
      output(), std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.err.find("zebsim: warning: tran: at least 2e+07 time points (stop time / "
                             "largest step)"),
            0u)
      << outcome.err;
}

TEST_F(ResultFileTest, NgspiceReadsTheRawFiles) {
  const test::RunOutcome outcome =
      run(write("rc.net",
                "* rc\nV1 in 0 DC 0 AC 1 PULSE(0 1 0 1u 1u 1 2)\nR1 in out 1k\n"
                "C1 out 0 1u\n.tran 10u 2m\n.ac dec 5 10 10k\n"),
          "raw");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outputs(), (std::vector<std::string>{"ac.raw", "tran.raw"}));
  const std::filesystem::path script = write(
      "load.cir", "* load\n.control\nload " + (output() / "tran.raw").string() +
                      "\nprint length(time) v(out)[length(time)-1]\nload " +
                      (output() / "ac.raw").string() + "\nprint length(frequency)\n.endc\n.end\n");
  const std::string command = "ngspice -b " + script.string() + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  if (::pclose(pipe) != 0 && text.empty()) GTEST_SKIP() << "ngspice is not installed";
  // 1 - exp(-2) at 2 ms, and 16 frequencies from 10 Hz to 10 kHz at 5 per decade.
  EXPECT_NE(text.find("v(out)[length(time)-1] = 8.6"), std::string::npos) << text;
  EXPECT_NE(text.find("length(frequency) = 1.600000e+01"), std::string::npos) << text;
}

}  // namespace
