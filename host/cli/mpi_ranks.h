// `zebsim run --mpi`: a plan's runs on the ranks of an MPI job. Rank 0 reads the netlist,
// hands out runs as ranks become free and writes the summary; every other rank carries out
// the runs it is given, each in a worker process of its own, so that a run that crashes is
// reported and retried rather than ending the job. Started outside an MPI launcher it says
// so; with one rank the plan runs on that rank alone.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "host/cli/run.h"

namespace host::cli {

// The exit status as run_command's; 2 outside an MPI launcher, where the MPI module (loaded
// from `module` only here) cannot be loaded, or in a zebsim built without MPI.
int run_on_mpi_ranks(const std::filesystem::path& module, RunOptions options, std::ostream& out,
                     std::ostream& err);

}  // namespace host::cli
