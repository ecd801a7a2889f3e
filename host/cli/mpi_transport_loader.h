// Loads the MPI module of `zebsim run --mpi` (mpi_transport.h) when --mpi is given.
#pragma once

#include <filesystem>

#include "host/cli/mpi_transport.h"

namespace host::cli {

// The module's table. Throws std::runtime_error naming the file and what is wrong: missing,
// unloadable (dlerror's reason, such as a missing libmpi), no table, or a table of another
// layout. The module stays loaded for the rest of the process.
const MpiTransport& load_mpi_transport(const std::filesystem::path& module);

}  // namespace host::cli
