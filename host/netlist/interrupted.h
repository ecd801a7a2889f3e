// Stopping a run from outside: a signal handler sets a flag, and reading, building and the
// analyses look at it often enough to stop within a fraction of a second.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <utility>

namespace host::netlist {

// The run was interrupted (SIGINT, SIGTERM) through its stop flag.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

// Throws Interrupted once the flag, if there is one, is set.
inline void check_stop(const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw Interrupted();
}

// Empties a large table a batch at a time, throwing Interrupted between batches once `stop` is
// set: freeing a million entries at once takes a second.
template <class Table>
void release_stoppably(Table& table, const std::atomic<bool>* stop) {
  constexpr int batch = 4096;
  while (!table.empty()) {
    check_stop(stop);
    auto last = table.begin();
    for (int i = 0; i < batch && last != table.end(); ++i) ++last;
    table.erase(table.begin(), last);
  }
}

// Leaves what a stopped run built to the operating system: its process ends at once, where
// freeing a netlist or design of a million elements piece by piece takes seconds. The block
// stays reachable, so that leak checkers see it as kept on purpose.
void keep_until_exit(const void* block);
template <class T>
void abandon(std::unique_ptr<T>& owner) {
  keep_until_exit(owner.release());
}
template <class T>
void abandon(T& value) {
  keep_until_exit(new T(std::move(value)));
}

}  // namespace host::netlist
