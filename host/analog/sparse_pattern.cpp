/*
 * Turns an unordered list of (row, column) entries, duplicates allowed, into the sorted,
 * duplicate-free compressed-column pattern that the sparse matrices are built on.
 */
#include <algorithm>

#include "host/analog/sparse_matrix.h"

namespace host::analog {

// In time linear in the entries: counted into their columns, then each column's few rows
// sorted on their own.
CompressedPattern compress(std::int32_t size,
                           std::span<const std::pair<std::int32_t, std::int32_t>> pattern) {
  const auto columns = static_cast<std::size_t>(size);
  std::vector<std::int32_t> starts(columns + 1, 0);
  for (auto [row, column] : pattern) ++starts[static_cast<std::size_t>(column) + 1];
  // Example: size 2 with (1,0), (0,0), (1,0), (0,1) counts to starts 0, 3, 4. Column 0's rows 1,
  // 0, 1 sort and dedupe to 0, 1, giving column_starts 0, 2, 3 and rows 0, 1, 0.
  for (std::size_t c = 0; c < columns; ++c) starts[c + 1] += starts[c];
  std::vector<std::int32_t> rows(pattern.size());
  std::vector<std::int32_t> next(starts.begin(), starts.end() - 1);
  for (auto [row, column] : pattern) rows[static_cast<std::size_t>(next[column]++)] = row;

  CompressedPattern compressed;
  compressed.column_starts.assign(columns + 1, 0);
  compressed.rows.reserve(rows.size());
  for (std::size_t c = 0; c < columns; ++c) {
    const auto first = rows.begin() + starts[c];
    const auto last = rows.begin() + starts[c + 1];
    std::sort(first, last);
    compressed.rows.insert(compressed.rows.end(), first, std::unique(first, last));
    compressed.column_starts[c + 1] = static_cast<std::int32_t>(compressed.rows.size());
  }
  return compressed;
}

}  // namespace host::analog
