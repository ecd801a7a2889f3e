// The zebsim binary's command line: help without arguments, the version, one deliverable
// described whole, and one line with exit status 2 for every usage error, naming what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "tests/netlist/run_fixture.h"

namespace {

// ZEB_ZEBSIM is a macro holding the binary's path; the arguments are appended after one space and
// run through the shell.
test::ShellOutcome run_zebsim(const std::string& arguments) {
  return test::shell(std::string(ZEB_ZEBSIM) + " " + arguments);
}

// One table row: the instance name, the argument text, the expected exit status, and a piece of
// text the output must contain.
struct Case {
  const char* name;
  const char* arguments;
  int status;
  const char* says;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersAsTheManualSays) {
  const test::ShellOutcome outcome = run_zebsim(GetParam().arguments);
  EXPECT_EQ(outcome.status, GetParam().status) << outcome.out;
  // Only a substring is required, so the output may say more around it; the whole output is
  // printed on failure.
  EXPECT_NE(outcome.out.find(GetParam().says), std::string::npos) << outcome.out;
}

// Usage errors expect 2, unknown or misspelt deliverables 1, and success 0. The lambda names each
// instance after Case::name, so the names must be distinct identifiers as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        Case{"NoArgumentsPrintsTheHelp", "", 0, "Usage: zebsim [OPTIONS] SUBCOMMAND"},
        Case{"Version", "--version", 0, "zebsim " ZEB_VERSION},
        Case{"UnknownCommand", "simulate x.net", 2,
             "zebsim: unknown command 'simulate'; the commands are list and run"},
        Case{"MissingNetlist", "run", 2, "zebsim: NETLIST is required"},
        Case{"UnknownDeliverable", "list extra", 1,
             "zebsim: unknown deliverable 'extra'; zebsim list names them all"},
        Case{"MisspeltDeliverable", "list level_0-zeb_res_2", 1,
             "zebsim: unknown deliverable 'level_0-zeb_res_2' (did you mean "
             "'LEVEL_0-ZEB_RES_2P'?)"},
        Case{"DeliverableInAnyCase", "list level_0-zeb_cap_2p", 0, "LEVEL_0-ZEB_CAP_2P  (analog: "},
        Case{"OneDeliverableWhole", "list LEVEL_2-ZEB_RES_2P", 0,
             "    R                 22  real         computed by usr_eval "
             "request 4: 1000 Ohm\n"},
        Case{"MpiOutsideALauncher", "run --mpi x.net", 2, "zebsim: --mpi: "},
        Case{"NoWorkers", "run -j 0 x.net", 2, "zebsim: --jobs: Value 0 not in range 1 to 1024"},
        Case{"UnexpectedArgument", "list a b", 2,
             "zebsim: The following argument was not expected: b"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
