// zebsim_mpi.so: the messages of `zebsim run --mpi` over Open MPI (mpi_transport.h). Built
// with hidden visibility; the table is its one exported symbol.
#include <mpi.h>

#include "host/cli/mpi_transport.h"

namespace {

using host::cli::mpi_any;

// mpi_any (-1) is the table's wildcard for a rank or a tag, and it is mapped to MPI's own constant
// here so callers never handle MPI constants.
int source_or_any(int rank) {
  return rank == mpi_any ? MPI_ANY_SOURCE : rank;
}
int tag_or_any(int tag) {
  return tag == mpi_any ? MPI_ANY_TAG : tag;
}

// MPI_Init is given no argc and argv, and both numbers come from MPI_COMM_WORLD, the one
// communicator every function in this module uses.
void start(int* rank, int* ranks) {
  MPI_Init(nullptr, nullptr);
  MPI_Comm_rank(MPI_COMM_WORLD, rank);
  MPI_Comm_size(MPI_COMM_WORLD, ranks);
}

void finish() {
  MPI_Finalize();
}

void send(int to, int tag, const void* bytes, int size) {
  MPI_Send(bytes, size, MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

// found starts at 1 because only MPI_Iprobe sets it, while a blocking MPI_Probe returns only once
// a message is there. When found stays 0, the out-parameters are left untouched.
int probe(int from, int tag, int wait, int* source, int* found_tag, int* size) {
  MPI_Status status;
  int found = 1;
  if (wait != 0) {
    MPI_Probe(source_or_any(from), tag_or_any(tag), MPI_COMM_WORLD, &status);
  } else {
    MPI_Iprobe(source_or_any(from), tag_or_any(tag), MPI_COMM_WORLD, &found, &status);
  }
  if (found == 0) return 0;
  *source = status.MPI_SOURCE;
  *found_tag = status.MPI_TAG;
  // The size is counted in MPI_BYTE units, matching send, so the caller can size its buffer before
  // calling receive.
  MPI_Get_count(&status, MPI_BYTE, size);
  return 1;
}

void receive(int from, int tag, void* bytes, int size) {
  MPI_Recv(bytes, size, MPI_BYTE, from, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

}  // namespace

// This symbol has C linkage and default visibility so that dlsym finds it by
// mpi_transport_symbol's name, and its initialiser must follow MpiTransport's field order.
extern "C" __attribute__((visibility("default")))
const host::cli::MpiTransport zebsim_mpi_transport = {
    host::cli::mpi_transport_version, start, finish, send, probe, receive};
