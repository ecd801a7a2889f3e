// Result files: written atomically, incomplete results under a name that says so, an
// interrupted run leaving no file, and raw files that ngspice reads.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/output/atomic_file.h"
#include "tests/netlist/run_fixture.h"

extern char** environ;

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

TEST_F(ResultFileTest, InterruptedRunLeavesNoResultFile) {
  // About ten million steps: it is still running when the signal comes.
  const std::filesystem::path netlist =
      write("long.net", "* long\nV1 in 0 SIN(0 1 1k)\nR1 in out 1k\nC1 out 0 1u\n.tran 1n 10m\n");
  const std::string output_dir = output().string();
  const std::string netlist_path = netlist.string();
  std::array<const char*, 8> argv{ZEB_ZEBSIM,           "--plugins", ZEB_PLUGIN_DIR,     "run",
                                  netlist_path.c_str(), "-o",        output_dir.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(
      posix_spawn(&pid, ZEB_ZEBSIM, nullptr, nullptr, const_cast<char**>(argv.data()), environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_EQ(outputs(), std::vector<std::string>{});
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
