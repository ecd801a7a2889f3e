// Open MPI is loaded for `zebsim run --mpi` alone: zebsim's binary does not need libmpi, its
// MPI module does, and a module that cannot be used stops --mpi with a message naming the file
// and the reason. (The runs on MPI ranks themselves: plan_run_test.cpp.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "host/cli/mpi_ranks.h"
#include "tests/netlist/run_fixture.h"

namespace {

// The shared libraries an ELF file names as NEEDED, one a line as readelf prints them.
std::string needed_libraries(const std::string& file) {
  const test::ShellOutcome outcome = test::shell("readelf -d " + file + " | grep NEEDED");
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  return outcome.out;
}

TEST(MpiModule, ZebsimDoesNotNeedLibmpi) {
  const std::string zebsim = needed_libraries(ZEB_ZEBSIM);
  EXPECT_NE(zebsim.find("[libzeb_services.so]"), std::string::npos) << zebsim;
  EXPECT_EQ(zebsim.find("libmpi"), std::string::npos) << zebsim;
#ifdef ZEB_MPI
  const std::string module = needed_libraries(ZEB_MPI_MODULE);
  EXPECT_NE(module.find("[libmpi.so"), std::string::npos) << module;
  EXPECT_EQ(module.find("libzeb_services"), std::string::npos) << module;
#endif
}

#ifdef ZEB_MPI
struct Unusable {
  const char* label;
  const char* module;
  const char* reason;
};

class UnusableMpiModule : public ::testing::TestWithParam<Unusable> {};

// Under a launcher (its variable set here; MPI is not started), before any message is sent.
TEST_P(UnusableMpiModule, StopsWithTheFileAndTheReason) {
  ::setenv("OMPI_COMM_WORLD_SIZE", "2", 1);
  host::cli::RunOptions options;
  options.netlist = std::string(ZEB_EXAMPLES_DIR) + "/rc_lowpass.net";
  std::ostringstream out, err;
  const int status = host::cli::run_on_mpi_ranks(GetParam().module, options, out, err);
  ::unsetenv("OMPI_COMM_WORLD_SIZE");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err.str(), "zebsim: --mpi: " + std::string(GetParam().module) +
                           ": cannot load the MPI module: " + GetParam().reason + "\n");
  EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableMpiModule,
    ::testing::Values(Unusable{"Missing", "/nonexistent/zebsim_mpi.so",
                               "cannot open shared object file: No such file or directory"},
                      Unusable{"WithoutTheTable", ZEB_SERVICES_LIBRARY, "no zebsim_mpi_transport"}),
    test::LabelName{});
#endif

}  // namespace
