// Blocks allocated for a design: the plug-ins' vams_* blocks and the host's own records.
//
// Small blocks are carved one after another out of large zeroed chunks, so that the records
// of an instance lie together in memory and the engine's pass over thousands of instances
// stays in cache; large blocks are allocated on their own. Under AddressSanitizer every block
// is allocated on its own, so that an overrun of one is caught.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace host {

class Memory {
 public:
  Memory() = default;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory() { release_all(); }

  // Each either succeeds or stops the run with a message; none returns null.
  void* allocate_zeroed(std::size_t count, std::size_t size);
  void* allocate(std::size_t size);
  void* reallocate(void* block, std::size_t size);

  template <class T>
  T* make() {
    return static_cast<T*>(allocate_zeroed(1, sizeof(T)));
  }
  template <class T>
  T* make_array(std::size_t count) {
    return static_cast<T*>(allocate_zeroed(count == 0 ? 1 : count, sizeof(T)));
  }

  // Blocks handed out and not yet released (a resized block counts once).
  std::size_t block_count() const { return block_count_; }
  void release_all();

 private:
  void* carve(std::size_t size);
  void* allocate_large(std::size_t size);
  // The size of a block carved from a chunk, or 0 when the block is not one.
  std::size_t carved_size(const void* block) const;

  struct Chunk {
    unsigned char* base;
    std::size_t used;
  };
  std::vector<Chunk> chunks_;
  std::unordered_set<void*> large_;
  std::size_t block_count_ = 0;
};

}  // namespace host
