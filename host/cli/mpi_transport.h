// The messages of `zebsim run --mpi`, as a table of C functions that the module zebsim_mpi.so
// fills over Open MPI. zebsim loads the module with dlopen only when --mpi is given, so that
// no other run loads Open MPI; the module links Open MPI and nothing of zebsim.
//
//   zebsim (mpi_ranks.cpp) --dlopen--> zebsim_mpi.so (mpi_module.cpp) --> libmpi
//
// Messages are bytes with a tag; ranks are numbered from 0.
#pragma once

namespace host::cli {

// The table's layout; a module of another layout is refused.
inline constexpr int mpi_transport_version = 1;
// Any rank, or any tag, where a function takes one.
inline constexpr int mpi_any = -1;
// The module's one exported symbol: a const MpiTransport.
inline constexpr const char* mpi_transport_symbol = "zebsim_mpi_transport";

struct MpiTransport {
  int version;
  // Starts MPI in this process: this rank's number and the number of ranks.
  void (*start)(int* rank, int* ranks);
  // Ends MPI in this process.
  void (*finish)();
  // Sends `size` bytes with `tag` to rank `to`.
  void (*send)(int to, int tag, const void* bytes, int size);
  // The next message from `from` with `tag` (either mpi_any), without taking it: returns 1 and
  // sets its source, tag and size; returns 0 when none is there and `wait` is 0, else waits.
  int (*probe)(int from, int tag, int wait, int* source, int* found_tag, int* size);
  // Takes the message of `size` bytes that probe found from `from` with `tag`.
  void (*receive)(int from, int tag, void* bytes, int size);
};

}  // namespace host::cli
