/*
 * Finds a near-miss name for an error message. did_you_mean scores every candidate by a
 * case-insensitive optimal-string-alignment distance and keeps the closest one within a budget
 * that grows with the name's length. known_names falls back to listing every known name when none
 * is close. Both return text to append to a message, starting with a space, or an empty string.
 */
#include "host/netlist/suggestion.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace host::netlist {

namespace {

// Casting to unsigned char first keeps tolower defined for bytes above 127 where char is signed.
char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Edits from one name to the other, case-insensitive: insertions, deletions, substitutions
// and swaps of neighbours (optimal string alignment).
std::size_t edit_distance(const std::string& a, const std::string& b) {
  // at(i, j) holds the distance between the first i characters of a and the first j of b, in a
  // row-major table of a.size() + 1 rows.
  const std::size_t columns = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * columns);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same ? 0 : 1)});
      // A swap of two neighbours counts as one edit, so "ab" to "ba" costs 1 rather than 2
      // substitutions.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

}  // namespace

std::string did_you_mean(const std::string& name, const std::vector<std::string>& candidates) {
  // Example: a 7-letter name allows 7 / 3 = 2 edits. Names of 0 to 5 letters allow 1 edit, and
  // names of 9 or more allow 3.
  const std::size_t allowed = std::clamp<std::size_t>(name.size() / 3, 1, 3);
  const std::string* best = nullptr;
  // Starting one above the budget means only a distance within it is taken. The strict comparison
  // keeps the first of equally close candidates.
  std::size_t best_distance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = edit_distance(name, candidate);
    if (distance < best_distance) {
      best = &candidate;
      best_distance = distance;
    }
  }
  return best == nullptr ? "" : " (did you mean '" + *best + "'?)";
}

std::string known_names(const std::string& name, const std::vector<std::string>& known) {
  const std::string suggestion = did_you_mean(name, known);
  if (!suggestion.empty()) return suggestion;
  std::string list;
  // The entries are joined by single spaces, in the order given.
  for (const std::string& entry : known) list += (list.empty() ? "" : " ") + entry;
  return list.empty() ? " (it has none)" : " (it has " + list + ")";
}

}  // namespace host::netlist
