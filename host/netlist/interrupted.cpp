#include "host/netlist/interrupted.h"

#include <mutex>
#include <vector>

namespace host::netlist {

void keep_until_exit(const void* block) {
  // Never destroyed, so that nothing frees the blocks at exit either.
  static std::mutex guard;
  static auto* const kept = new std::vector<const void*>;
  const std::lock_guard lock(guard);
  kept->push_back(block);
}

}  // namespace host::netlist
