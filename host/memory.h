// Blocks allocated for a design: the plug-ins' vams_* blocks and the host's own records.
//
// The host's own records are placed one after another, without headers, in large zeroed
// chunks of their own, so that the records of an instance lie together in memory, in the
// order they are built, and the engine's pass over thousands of instances stays in cache.
// The plug-ins' small blocks are carved the same way from other chunks, each after its size,
// which a resize needs; large blocks are allocated on their own. Under AddressSanitizer every
// block is allocated on its own, so that an overrun of one is caught.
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

  // The host's records: zeroed, placed right after the record placed before, never resized.
  template <class T>
  T* make() {
    return static_cast<T*>(place(sizeof(T)));
  }
  template <class T>
  T* make_array(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) out_of_memory(count);
    return static_cast<T*>(place((count == 0 ? 1 : count) * sizeof(T)));
  }

  // An array a plug-in may resize with vams_realloc (an instance's generic table).
  template <class T>
  T* make_resizable_array(std::size_t count) {
    return static_cast<T*>(allocate_zeroed(count == 0 ? 1 : count, sizeof(T)));
  }

  // Blocks handed out and not yet released (a resized block counts once).
  std::size_t block_count() const { return block_count_; }
  void release_all();

 private:
  [[noreturn]] static void out_of_memory(std::size_t size);
  void* place(std::size_t size);
  void* carve(std::size_t size);
  void* allocate_large(std::size_t size);
  // The size of a block carved from a chunk, or 0 when the block is not one.
  std::size_t carved_size(const void* block) const;

  struct Chunk {
    unsigned char* base;
    std::size_t used;
  };
  std::vector<Chunk> chunks_;
  std::vector<Chunk> record_chunks_;
  std::unordered_set<void*> large_;
  std::size_t block_count_ = 0;
};

}  // namespace host
