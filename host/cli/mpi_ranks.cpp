#include "host/cli/mpi_ranks.h"

#include <mpi.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>

#include "host/cli/local_workers.h"
#include "host/cli/run_executor.h"
#include "host/cli/workers.h"

namespace host::cli {

namespace {

enum Tag : int { run_tag = 1, stop_tag = 2, result_tag = 3 };

// Open MPI's mpirun, and PMI or PMIx as Slurm's srun and other launchers set them.
bool started_by_a_launcher() {
  for (const char* variable : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
    if (std::getenv(variable) != nullptr) return true;
  }
  return false;
}

// A worker's event as bytes: 0 and the outcome, or 1 and how the worker died.
std::string encode(const WorkerEvent& event) {
  return event.outcome ? '\0' + cli::encode(*event.outcome) : '\1' + event.death;
}

WorkerEvent decode_event(int worker, const std::string& bytes) {
  WorkerEvent event;
  event.worker = worker;
  if (!bytes.empty() && bytes[0] == '\0') {
    event.outcome = decode_outcome(bytes.substr(1));
  } else {
    event.death = bytes.empty() ? std::string("MPI rank sent nothing") : bytes.substr(1);
  }
  return event;
}

// Rank 0's view: each other rank is one worker.
class MpiRanks : public Workers {
 public:
  explicit MpiRanks(int ranks) : ranks_(ranks) {}

  int count() const override { return ranks_ - 1; }
  void start(int worker, std::int64_t number) override {
    MPI_Send(&number, 1, MPI_INT64_T, worker + 1, run_tag, MPI_COMM_WORLD);
  }
  std::optional<WorkerEvent> wait(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int ready = 0;
      MPI_Status status;
      MPI_Iprobe(MPI_ANY_SOURCE, result_tag, MPI_COMM_WORLD, &ready, &status);
      if (ready != 0) {
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        MPI_Recv(bytes.data(), size, MPI_BYTE, status.MPI_SOURCE, result_tag, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        return decode_event(status.MPI_SOURCE - 1, bytes);
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      ::usleep(1000);  // an idle coordinator leaves the processor to the workers
    }
  }
  void stop() override {}
  std::string describe() const override {
    return std::to_string(ranks_ - 1) + " MPI rank" + (ranks_ == 2 ? "" : "s") +
           " carrying out runs";
  }

 private:
  int ranks_;
};

void send_event(const WorkerEvent& event) {
  const std::string bytes = encode(event);
  MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, 0, result_tag, MPI_COMM_WORLD);
}

// A rank above 0: the runs it is given, each in its worker process, until told to stop. A
// rank that could not read the netlist (executor null) answers each run with that failure.
int serve_rank(RunExecutor* executor, const std::string& problem) {
  std::optional<LocalWorkers> local;
  if (executor != nullptr) local.emplace(*executor, 1);
  for (;;) {
    std::int64_t number = 0;
    MPI_Status status;
    MPI_Recv(&number, 1, MPI_INT64_T, 0, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
    if (status.MPI_TAG == stop_tag) return 0;
    std::optional<WorkerEvent> event;
    if (local) {
      local->start(0, number);
      while (!(event = local->wait(std::chrono::milliseconds(1000)))) {
      }
    } else {
      event.emplace();
      event->outcome.emplace();
      event->outcome->number = number;
      event->outcome->complete = false;
      event->outcome->failure = problem;
    }
    send_event(*event);
  }
}

}  // namespace

int run_on_mpi_ranks(RunOptions options, std::ostream& out, std::ostream& err) {
  if (!started_by_a_launcher()) {
    err << "zebsim: --mpi: not started by an MPI launcher; run mpirun -n K zebsim run --mpi "
           "NETLIST (K - 1 ranks carry out the runs), or srun under Slurm\n";
    return 2;
  }
  MPI_Init(nullptr, nullptr);
  int rank = 0;
  int ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  int status = 0;
  if (ranks == 1) {
    err << "zebsim: --mpi with one rank: the plan runs on this rank alone\n";
    status = run_command(options, out, err);
  } else if (rank == 0) {
    options.workers = [ranks](RunExecutor&) { return std::make_unique<MpiRanks>(ranks); };
    status = run_command(options, out, err);
    const std::int64_t none = 0;
    for (int r = 1; r < ranks; ++r) MPI_Send(&none, 1, MPI_INT64_T, r, stop_tag, MPI_COMM_WORLD);
  } else {
    // Rank 0 reports what the netlist and the runs come to; this rank is silent.
    std::ostream silent(nullptr);
    std::ostringstream problem;
    bool served = false;
    options.progress = false;
    options.serve = [&served](RunExecutor& executor) {
      served = true;
      return serve_rank(&executor, "");
    };
    run_command(options, silent, problem);
    if (!served) serve_rank(nullptr, "rank " + std::to_string(rank) + ": " + problem.str());
  }
  MPI_Finalize();
  return status;
}

}  // namespace host::cli
