/*
 * Hands out zeroed blocks from three sources: header-less record chunks for place, size-prefixed
 * chunks for carve, and separate calloc blocks kept in large_ for anything bigger than
 * largest_carved. Blocks are never freed one by one; release_all frees every chunk and large block
 * at once, and the destructor calls it. reallocate tells a large block from a carved one by
 * looking it up in large_ first, then by scanning chunks_ for the address. Under AddressSanitizer
 * use_chunks is false, so every request goes to allocate_large.
 */
#include "host/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool use_chunks = false;
#else
constexpr bool use_chunks = true;
#endif

// 2^18 = 262144 bytes, far above largest_carved plus header, so any carved request fits in a fresh
// chunk.
constexpr std::size_t chunk_size = std::size_t{1} << 18;
constexpr std::size_t largest_carved = 4096;
// Each carved block is preceded by its size; blocks stay aligned for any type.
constexpr std::size_t alignment = alignof(std::max_align_t);
// The header is as wide as the alignment, so the block after it keeps the chunk's alignment.
constexpr std::size_t header = alignment;

// With an alignment of 16, a size of 20 rounds to 32 and a size of 32 stays 32.
std::size_t round_up(std::size_t size) {
  return (size + alignment - 1) / alignment * alignment;
}

// Records are placed at multiples of 8 bytes, the alignment of their doubles and pointers
// in both word sizes.
constexpr std::size_t record_alignment = 8;

}  // namespace

void Memory::out_of_memory(std::size_t size) {
  std::fprintf(stderr, "zebsim: out of memory allocating %zu bytes; stopping\n", size);
  std::exit(3);
}

void* Memory::place(std::size_t size) {
  if (!use_chunks || size > largest_carved) return allocate_large(size);
  // Rounds up to a multiple of 8: a 12-byte record takes 16 bytes, so the next record starts
  // aligned.
  const std::size_t needed = (size + record_alignment - 1) / record_alignment * record_alignment;
  // The unused tail of a full chunk is abandoned; chunks come from calloc and are never reused, so
  // every placed record starts zeroed.
  if (record_chunks_.empty() || record_chunks_.back().used + needed > chunk_size) {
    auto* base = static_cast<unsigned char*>(std::calloc(1, chunk_size));
    if (base == nullptr) out_of_memory(chunk_size);
    record_chunks_.push_back({base, 0});
  }
  Chunk& chunk = record_chunks_.back();
  unsigned char* block = chunk.base + chunk.used;
  chunk.used += needed;
  ++block_count_;
  return block;
}

void* Memory::allocate_large(std::size_t size) {
  // A zero size is raised to 1 byte, so a successful calloc is never mistaken for a failure.
  void* block = std::calloc(1, size == 0 ? 1 : size);
  if (block == nullptr) out_of_memory(size);
  large_.insert(block);
  ++block_count_;
  return block;
}

void* Memory::carve(std::size_t size) {
  if (!use_chunks || size > largest_carved) return allocate_large(size);
  // With an alignment of 16, a 20-byte request uses 16 + 32 = 48 bytes of the chunk.
  const std::size_t needed = header + round_up(size == 0 ? 1 : size);
  if (chunks_.empty() || chunks_.back().used + needed > chunk_size) {
    auto* base = static_cast<unsigned char*>(std::calloc(1, chunk_size));
    if (base == nullptr) out_of_memory(chunk_size);
    chunks_.push_back({base, 0});
  }
  Chunk& chunk = chunks_.back();
  unsigned char* block = chunk.base + chunk.used + header;
  // Stores the requested size, not the rounded one, so a resize copies only the bytes that were
  // asked for.
  std::memcpy(block - header, &size, sizeof size);
  chunk.used += needed;
  ++block_count_;
  return block;
}

std::size_t Memory::carved_size(const void* block) const {
  const auto* at = static_cast<const unsigned char*>(block);
  for (const Chunk& chunk : chunks_) {
    // The bounds are strict because a carved block always begins at least one header past its
    // chunk's base.
    if (at > chunk.base && at < chunk.base + chunk.used) {
      std::size_t size = 0;
      std::memcpy(&size, at - header, sizeof size);
      return size == 0 ? 1 : size;
    }
  }
  return 0;
}

void* Memory::allocate_zeroed(std::size_t count, std::size_t size) {
  // Rejects a count whose product with size would overflow; a zero count or size still yields a
  // 1-byte block.
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) out_of_memory(count);
  return carve((count == 0 ? 1 : count) * (size == 0 ? 1 : size));
}

void* Memory::allocate(std::size_t size) {
  return carve(size);
}

void* Memory::reallocate(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size);
  // A successful erase proves the block is large; the moved block's new address is recorded again
  // under the same key set.
  if (large_.erase(block) != 0) {
    void* grown = std::realloc(block, size == 0 ? 1 : size);
    if (grown == nullptr) out_of_memory(size);
    large_.insert(grown);
    return grown;
  }
  const std::size_t old_size = carved_size(block);
  if (old_size == 0) {
    std::fprintf(stderr, "zebsim: a plug-in resized a block the host does not own; stopping\n");
    std::exit(3);
  }
  // A carved block is not returned: the new one takes its place in the count.
  void* grown = carve(size);
  // carve counted the new block; this undoes that, so a resized block still counts once.
  --block_count_;
  // Copies the smaller of the old requested size and the new size; any extra bytes of the new
  // block stay zero.
  std::memcpy(grown, block, std::min(old_size, size));
  return grown;
}

// Every pointer handed out becomes invalid after this call.
void Memory::release_all() {
  for (void* block : large_) std::free(block);
  large_.clear();
  for (const Chunk& chunk : chunks_) std::free(chunk.base);
  chunks_.clear();
  for (const Chunk& chunk : record_chunks_) std::free(chunk.base);
  record_chunks_.clear();
  block_count_ = 0;
}

}  // namespace host
