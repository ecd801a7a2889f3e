// Runs carried out on local worker processes (zebsim run -j N): each a fork of zebsim that
// has read the netlist, taking run numbers on a pipe and answering with their outcomes on
// another. Processes, not threads: the plug-ins' statics and the services' current object
// are per process. A worker that dies is reaped and replaced by a fresh fork.
#pragma once

#include <sys/types.h>

#include <vector>

#include "host/cli/run_executor.h"
#include "host/cli/workers.h"

namespace host::cli {

class LocalWorkers : public Workers {
 public:
  LocalWorkers(RunExecutor& executor, int count);
  ~LocalWorkers() override;
  LocalWorkers(const LocalWorkers&) = delete;
  LocalWorkers& operator=(const LocalWorkers&) = delete;

  int count() const override { return static_cast<int>(children_.size()); }
  void start(int worker, std::int64_t number) override;
  std::optional<WorkerEvent> wait(std::chrono::milliseconds timeout) override;
  void stop() override;
  std::string describe() const override;

 private:
  struct Child {
    pid_t pid = -1;
    int requests = -1;  // run numbers to the child
    int replies = -1;   // outcomes from it
    bool busy = false;
  };
  void spawn(int worker);
  // Reaps a child that closed its pipe; returns how it ended.
  std::string reap(int worker);

  RunExecutor& executor_;
  std::vector<Child> children_;
  void (*previous_sigpipe_)(int);
};

// The messages of the pipes: a length, then that many bytes. False at the end of the pipe
// or on an error.
bool write_message(int fd, const std::string& bytes);
bool read_message(int fd, std::string& bytes);

// Serves runs from `requests` until a run number 0 or the pipe's end, answering each on
// `replies`; never returns. A worker interrupted by a signal removes its temporary files and
// exits with 128 + the signal.
[[noreturn]] void serve_runs(RunExecutor& executor, int requests, int replies);

}  // namespace host::cli
