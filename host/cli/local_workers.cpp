/*
 * Carries the pipe protocol between the coordinator and its forked workers. Each message is an
 * 8-byte length in host byte order followed by that many bytes. A request holds one run number and
 * a reply an encoded RunOutcome. The coordinator spawns a child per slot; start writes a number
 * and marks the child busy; wait polls the busy children's reply pipes and either returns an
 * outcome or reaps and re-forks a child whose pipe ended or whose reply did not decode; stop ends
 * them all.
 */
#include "host/cli/local_workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "host/output/atomic_file.h"

namespace host::cli {

namespace {

// Loops over short writes and retries on EINTR. A zero-byte write or any other error gives false.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Same loop for reads; a read of 0 bytes is the end of the pipe, so a partial message gives false.
bool read_all(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool write_message(int fd, const std::string& bytes) {
  const std::uint64_t size = bytes.size();
  return write_all(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
         write_all(fd, bytes.data(), bytes.size());
}

bool read_message(int fd, std::string& bytes) {
  std::uint64_t size = 0;
  if (!read_all(fd, reinterpret_cast<char*>(&size), sizeof size)) return false;
  // A length above 2^31 is treated as a broken stream rather than allocated.
  if (size > (std::uint64_t{1} << 31)) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return read_all(fd, bytes.data(), bytes.size());
}

void serve_runs(RunExecutor& executor, int requests, int replies) {
  std::string request;
  // A request of any size other than one run number ends the serving loop.
  while (read_message(requests, request) && request.size() == sizeof(std::int64_t)) {
    std::int64_t number = 0;
    std::memcpy(&number, request.data(), sizeof number);
    if (number == 0) break;
    RunOutcome outcome;
    try {
      outcome = executor.carry_out(number);
    } catch (const netlist::Interrupted&) {
      // _exit skips destructors and stream flushing, so temporary files are removed first. The
      // status is 128 + SIGINT.
      output::remove_temporary_files();
      ::_exit(128 + SIGINT);
    } catch (const std::exception& error) {
      outcome.number = number;
      outcome.complete = false;
      outcome.failure = error.what();
    }
    if (!write_message(replies, encode(outcome))) break;
  }
  ::_exit(0);
}

LocalWorkers::LocalWorkers(RunExecutor& executor, int count)
    : executor_(executor), children_(static_cast<std::size_t>(count)) {
  // A worker that died leaves a pipe without reader; its end is seen on the reply pipe.
  previous_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
  // Children are forked in order, so child w closes the pipe ends the coordinator holds for
  // workers 0 to w-1.
  for (int w = 0; w < count; ++w) spawn(w);
}

LocalWorkers::~LocalWorkers() {
  stop();
  std::signal(SIGPIPE, previous_sigpipe_);
}

void LocalWorkers::spawn(int worker) {
  int requests[2];
  int replies[2];
  if (::pipe(requests) != 0) throw std::runtime_error("cannot make a pipe for a worker process");
  if (::pipe(replies) != 0) {
    ::close(requests[0]);
    ::close(requests[1]);
    throw std::runtime_error("cannot make a pipe for a worker process");
  }
  // Flushing before the fork keeps buffered output from being written twice, once by each process.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("cannot start a worker process: " + std::string(std::strerror(errno)));
  // serve_runs never returns, so the child never reaches the parent's code below.
  if (pid == 0) {
    // The child keeps its own ends alone: a sibling's pipe held open here would hide that
    // sibling's death from the coordinator.
    for (Child& other : children_) {
      close_fd(other.requests);
      close_fd(other.replies);
    }
    ::close(requests[1]);
    ::close(replies[0]);
    serve_runs(executor_, requests[0], replies[1]);
  }
  ::close(requests[0]);
  ::close(replies[1]);
  // The parent keeps the write end of the request pipe and the read end of the reply pipe.
  children_[static_cast<std::size_t>(worker)] = {pid, requests[1], replies[0], false};
}

void LocalWorkers::start(int worker, std::int64_t number) {
  Child& child = children_.at(static_cast<std::size_t>(worker));
  const std::string request(reinterpret_cast<const char*>(&number), sizeof number);
  // With SIGPIPE ignored, writing to a dead child fails here instead of killing the coordinator.
  if (!write_message(child.requests, request)) {
    // It died while idle: a fresh one takes the run.
    reap(worker);
    spawn(worker);
    if (!write_message(children_[static_cast<std::size_t>(worker)].requests, request)) {
      throw std::runtime_error("a new worker process does not take runs");
    }
  }
  children_[static_cast<std::size_t>(worker)].busy = true;
}

std::string LocalWorkers::reap(int worker) {
  Child& child = children_.at(static_cast<std::size_t>(worker));
  close_fd(child.requests);
  close_fd(child.replies);
  int status = 0;
  pid_t reaped;
  do {
    // Blocks until the child ends and is retried when a signal interrupts it.
    reaped = ::waitpid(child.pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  std::string how = "worker process " + std::to_string(child.pid);
  child.pid = -1;
  child.busy = false;
  // Gives text such as "worker process 4242 exited with status 0".
  if (reaped < 0) return how + " vanished";
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return how + " killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
  }
  return how + " exited with status " + std::to_string(WEXITSTATUS(status));
}

std::optional<WorkerEvent> LocalWorkers::wait(std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  std::vector<int> workers;
  for (std::size_t w = 0; w < children_.size(); ++w) {
    if (!children_[w].busy) continue;
    fds.push_back({children_[w].replies, POLLIN, 0});
    workers.push_back(static_cast<int>(w));
  }
  if (fds.empty()) return std::nullopt;
  const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  if (ready <= 0) return std::nullopt;  // the timeout, or a signal to look at
  // Only the first ready child is handled per call; any others are still ready on the next poll.
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    WorkerEvent event;
    event.worker = workers[i];
    Child& child = children_[static_cast<std::size_t>(event.worker)];
    std::string bytes;
    // A failed read means the child's reply pipe ended, so it is reaped and replaced below.
    if (read_message(child.replies, bytes)) {
      try {
        event.outcome = decode_outcome(bytes);
        child.busy = false;
        return event;
      } catch (const std::exception& error) {
        ::kill(child.pid, SIGKILL);
      }
    }
    event.death = reap(event.worker);
    spawn(event.worker);
    return event;
  }
  return std::nullopt;
}

void LocalWorkers::stop() {
  for (std::size_t w = 0; w < children_.size(); ++w) {
    Child& child = children_[w];
    if (child.pid < 0) continue;
    // An idle worker ends at the end of its pipe; one under way is told to stop its run.
    if (child.busy) ::kill(child.pid, SIGTERM);
    reap(static_cast<int>(w));
  }
}

std::string LocalWorkers::describe() const {
  // Gives "1 worker process" or, for example, "4 worker processes".
  return std::to_string(children_.size()) + " worker process" + (children_.size() == 1 ? "" : "es");
}

}  // namespace host::cli
