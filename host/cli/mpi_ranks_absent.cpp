// zebsim built without MPI (the 32-bit build: Debian has no i386 Open MPI): --mpi says so.
#include <ostream>

#include "host/cli/mpi_ranks.h"

namespace host::cli {

int run_on_mpi_ranks(const std::filesystem::path&, RunOptions, std::ostream&, std::ostream& err) {
  err << "zebsim: --mpi: this zebsim is built without MPI (the 32-bit build has no Open MPI); "
         "use -j N for local worker processes\n";
  return 2;
}

}  // namespace host::cli
