// Plans of runs through the zebsim binary: the same runs.csv and summary.csv whoever carries
// out the runs (in process, local worker processes, MPI ranks), a failed run counted with its
// message while the rest completes, and a worker killed mid-run whose run is retried.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/netlist/run_fixture.h"

namespace {

std::string zebsim_run(const std::filesystem::path& netlist, const std::filesystem::path& out,
                       const std::string& options = "") {
  return std::string(ZEB_ZEBSIM) + " run " + netlist.string() + " -o " + out.string() + " -q " +
         options;
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PlanRun : public test::RunTest {};

// The example of the manual: the 20HS inverter at three corners of 200 draws each.
TEST_F(PlanRun, TheExamplesSummaryIsTheSameWhoeverCarriesOutTheRuns) {
  const std::filesystem::path netlist =
      std::filesystem::path(ZEB_EXAMPLES_DIR) / "inverter_yield.net";
  std::vector<std::pair<std::string, std::string>> ways = {
      {"j1", zebsim_run(netlist, dir() / "j1", "--format csv -j 1")},
      {"j2", zebsim_run(netlist, dir() / "j2", "--format csv -j 2")}};
#ifdef ZEB_MPI
  // CI runs as root: Open MPI's consent for this mpirun alone. Open MPI leaves blocks of its
  // own at exit, which the sanitizer build's leak check would count against the ranks.
  ways.emplace_back("mpi",
                    "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 "
                    "ASAN_OPTIONS=detect_leaks=0 mpirun -x ASAN_OPTIONS -n 3 --oversubscribe " +
                        zebsim_run(netlist, dir() / "mpi", "--format csv --mpi"));
#endif
  for (const auto& [label, command] : ways) {
    const test::ShellOutcome outcome = test::shell(command);
    ASSERT_EQ(outcome.status, 0) << label << ":\n" << outcome.out;
  }
  const std::string runs = contents(dir() / "j1" / "runs.csv");
  const std::string summary = contents(dir() / "j1" / "summary.csv");
  for (const auto& [label, command] : ways) {
    EXPECT_EQ(contents(dir() / label / "runs.csv"), runs) << label;
    EXPECT_EQ(contents(dir() / label / "summary.csv"), summary) << label;
  }
  EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 601);
  // The matched pair switches at half the supply at every corner; the slow corner misses the
  // delay's limit.
  const test::Csv table = test::read_csv(dir() / "j1" / "summary.csv");
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[0].at(0), "vth");
  EXPECT_NEAR(std::stod(table.rows[0].at(table.column("mean"))), 10.0, 1e-6);
  EXPECT_EQ(table.rows[1].at(0), "tpd");
  EXPECT_EQ(table.rows[1].at(table.column("pass")), "400");
  EXPECT_EQ(table.rows[2].at(0), "all limits");
  EXPECT_EQ(table.rows[2].at(table.column("pass")), "400");
}

// A NAND ring whose buffer loses its delay at corner 2: the event kernel finds no stable state
// there; the other corners complete.
constexpr const char* ring_failing_at_corner_2 = R"(* no stable state at corner 2
.tick 1p
.stim en timed 0 0 1n 1
XN en b b a LEVEL_0-ZEB_DL_NAND3
XB a b LEVEL_2-ZEB_DL_BUFX2 DELAY=1n DELAY_FACTORS=[1 1 0]
.corner 0 1 2
.tran 1n 20n
)";

TEST_F(PlanRun, AFailedRunIsCountedWithItsMessageAndTheRestCompletes) {
  const auto netlist = write("ring.net", ring_failing_at_corner_2);
  for (const std::string way : {"", "-j 2"}) {
    const auto out = dir() / ("out" + std::to_string(way.size()));
    const test::ShellOutcome outcome = test::shell(zebsim_run(netlist, out, way));
    EXPECT_EQ(outcome.status, 3) << outcome.out;
    EXPECT_NE(outcome.out.find("run 3 (corner2) failed: tran.corner2: no stable state"),
              std::string::npos)
        << outcome.out;
    const test::Csv runs = test::read_csv(out / "runs.csv");
    ASSERT_EQ(runs.rows.size(), 3u);
    const std::size_t status = runs.column("status");
    const std::size_t message = runs.column("message");
    EXPECT_EQ(runs.rows[0].at(status), "ok");
    EXPECT_EQ(runs.rows[1].at(status), "ok");
    EXPECT_EQ(runs.rows[2].at(status), "failed");
    EXPECT_EQ(runs.rows[2].at(message).rfind("tran.corner2: no stable state at time 1 ns", 0), 0u)
        << runs.rows[2][message];
    EXPECT_TRUE(std::filesystem::exists(out / "tran.corner1.csv"));
    EXPECT_TRUE(std::filesystem::exists(out / "tran.corner2.incomplete.csv"));
    EXPECT_NE(contents(out / "summary.csv").find("measure,count,failures"), std::string::npos);
  }
}

// An inverter whose operating point gets two Newton iterations per attempt in the second run:
// no attempt converges there.
constexpr const char* inverter_starved_in_step_2 = R"(* too few Newton iterations in step 2
.param it=100
VDD vdd 0 DC 20
VIN in 0 DC 10
XMP out in vdd LEVEL_2-ZEB_PMOS20HS_W5UL1P8U
XMN out in 0 LEVEL_2-ZEB_NMOS20HS_W5UL1P8U
.options itl1={it}
.step param it list 100 2 100
.op
)";

TEST_F(PlanRun, ARunWhoseNewtonDoesNotConvergeFailsAndTheRestComplete) {
  const auto netlist = write("starved.net", inverter_starved_in_step_2);
  const test::ShellOutcome outcome = test::shell(zebsim_run(netlist, output(), ""));
  EXPECT_EQ(outcome.status, 3) << outcome.out;
  const test::Csv runs = test::read_csv(output() / "runs.csv");
  ASSERT_EQ(runs.rows.size(), 3u);
  const std::size_t status = runs.column("status");
  EXPECT_EQ(runs.rows[0].at(status), "ok");
  EXPECT_EQ(runs.rows[1].at(status), "failed");
  EXPECT_EQ(runs.rows[2].at(status), "ok");
  EXPECT_EQ(runs.rows[1]
                .at(runs.column("message"))
                .rfind("op.step2: DC operating point: Newton did not converge in 2 iterations", 0),
            0u)
      << runs.rows[1].at(runs.column("message"));
  EXPECT_TRUE(std::filesystem::exists(output() / "op.step3.csv"));
}

TEST_F(PlanRun, EachStepReadsTheNetlistWithItsValue) {
  const auto netlist =
      write("divider.net",
            "* divider\n.param r=1k top=1\nV1 in 0 {top}\nR1 in out {r}\n"
            "R2 out 0 {1k}\n.step param r list 1k 3k\n.step param top 1 2 1\n.op\n");
  const test::RunOutcome outcome = run(netlist);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv runs = test::read_csv(output() / "runs.csv");
  EXPECT_EQ(runs.header, (std::vector<std::string>{"run", "name", "r", "top", "temperature",
                                                   "corner", "seed", "status", "message"}));
  const std::pair<const char*, double> divided[] = {
      {"op.step1.csv", 0.5}, {"op.step2.csv", 1.0}, {"op.step3.csv", 0.25}, {"op.step4.csv", 0.5}};
  for (const auto& [file, vout] : divided) {
    EXPECT_NEAR(test::read_csv(output() / file).values("v(out) [V]").at(0), vout, 1e-9) << file;
  }
}

// The 20HS inverter of the examples, three corners of four draws each.
constexpr const char* monte_carlo_inverter = R"(* Monte Carlo of an inverter
VDD vdd 0 DC 20
VIN in 0 DC 0 PULSE(0 20 2n 1n 1n 20n 40n)
XMP out in vdd LEVEL_2-ZEB_PMOS20HS_W5UL1P8U KLIN=1m
XMN out in 0 LEVEL_2-ZEB_NMOS20HS_W5UL1P8U KLIN=1m
XCL out 0 LEVEL_0-ZEB_CAP_2P C=100f
.corner 0 1 2
.mc 4 3
.tran 0.1n 30n
)";

TEST_F(PlanRun, AWorkerKilledMidRunHasItsRunRetried) {
  // Runs of about a second each; the first worker process is killed half a second in.
  std::string text = monte_carlo_inverter;
  text.replace(text.find(".mc 4 3\n.tran 0.1n 30n"), 22, ".mc 1\n.tran 0.1n 5u");
  const auto netlist = write("long.net", text);
  const std::string command = zebsim_run(netlist, dir() / "out", "-j 2") +
                              " & z=$!; sleep 0.5; "
                              "kill -9 $(cut -d\" \" -f1 /proc/$z/task/$z/children); wait $z";
  const test::ShellOutcome outcome = test::shell(command);
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_NE(outcome.out.find("killed by signal 9 (Killed); the run is retried"), std::string::npos)
      << outcome.out;
  const test::Csv runs = test::read_csv(dir() / "out" / "runs.csv");
  ASSERT_EQ(runs.rows.size(), 3u);
  int retried = 0;
  for (const auto& row : runs.rows) {
    EXPECT_EQ(row.at(runs.column("status")), "ok");
    // An empty message is the row's missing last cell.
    const std::size_t message = runs.column("message");
    retried += message < row.size() && row[message].rfind("retried: worker process", 0) == 0;
  }
  EXPECT_EQ(retried, 1);
}

}  // namespace
