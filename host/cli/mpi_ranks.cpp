#include "host/cli/mpi_ranks.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "host/cli/local_workers.h"
#include "host/cli/mpi_transport_loader.h"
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

void send_number(const MpiTransport& mpi, int to, Tag tag, std::int64_t number) {
  mpi.send(to, tag, &number, sizeof number);
}

// Rank 0's view: each other rank is one worker.
class MpiRanks : public Workers {
 public:
  MpiRanks(const MpiTransport& mpi, int ranks) : mpi_(mpi), ranks_(ranks) {}

  int count() const override { return ranks_ - 1; }
  int depth() const override { return 2; }
  void start(int worker, std::int64_t number) override {
    send_number(mpi_, worker + 1, run_tag, number);
  }
  std::optional<WorkerEvent> wait(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int source = 0;
      int tag = 0;
      int size = 0;
      if (mpi_.probe(mpi_any, result_tag, 0, &source, &tag, &size) != 0) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        mpi_.receive(source, result_tag, bytes.data(), size);
        return decode_event(source - 1, bytes);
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
  const MpiTransport& mpi_;
  int ranks_;
};

void send_event(const MpiTransport& mpi, const WorkerEvent& event) {
  const std::string bytes = encode(event);
  mpi.send(0, result_tag, bytes.data(), static_cast<int>(bytes.size()));
}

// A rank above 0: the runs it is given, each in its worker process, until told to stop. A
// rank that could not read the netlist (executor null) answers each run with that failure.
int serve_rank(const MpiTransport& mpi, RunExecutor* executor, const std::string& problem) {
  std::optional<LocalWorkers> local;
  if (executor != nullptr) local.emplace(*executor, 1);
  for (;;) {
    int source = 0;
    int tag = 0;
    int size = 0;
    mpi.probe(0, mpi_any, 1, &source, &tag, &size);
    std::int64_t number = 0;
    mpi.receive(0, tag, &number, sizeof number);
    if (tag == stop_tag) return 0;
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
    send_event(mpi, *event);
  }
}

}  // namespace

int run_on_mpi_ranks(const std::filesystem::path& module, RunOptions options, std::ostream& out,
                     std::ostream& err) {
  if (!started_by_a_launcher()) {
    err << "zebsim: --mpi: not started by an MPI launcher; run mpirun -n K zebsim run --mpi "
           "NETLIST (K - 1 ranks carry out the runs), or srun under Slurm\n";
    return 2;
  }
  const MpiTransport* mpi = nullptr;
  try {
    mpi = &load_mpi_transport(module);
  } catch (const std::runtime_error& error) {
    err << "zebsim: --mpi: " << error.what() << '\n';
    return 2;
  }
  int rank = 0;
  int ranks = 1;
  mpi->start(&rank, &ranks);
  int status = 0;
  if (ranks == 1) {
    err << "zebsim: --mpi with one rank: the plan runs on this rank alone\n";
    status = run_command(options, out, err);
  } else if (rank == 0) {
    options.workers = [mpi, ranks](RunExecutor&) {
      return std::make_unique<MpiRanks>(*mpi, ranks);
    };
    status = run_command(options, out, err);
    for (int r = 1; r < ranks; ++r) send_number(*mpi, r, stop_tag, 0);
  } else {
    // Rank 0 reports what the netlist and the runs come to; this rank is silent.
    std::ostream silent(nullptr);
    std::ostringstream problem;
    bool served = false;
    options.progress = false;
    options.serve = [mpi, &served](RunExecutor& executor) {
      served = true;
      return serve_rank(*mpi, &executor, "");
    };
    run_command(options, silent, problem);
    if (!served) serve_rank(*mpi, nullptr, "rank " + std::to_string(rank) + ": " + problem.str());
  }
  mpi->finish();
  return status;
}

}  // namespace host::cli
