/*
 * Turns each inductor or controlled source into constant-coefficient matrix entries, with one
 * branch row and column for the kinds that have a branch current.
 */
#include "host/analog/linear_elements.h"

#include "host/analog/unit_runtime.h"

namespace host::analog {

bool has_branch(LinearKind kind) {
  return kind == LinearKind::inductor || kind == LinearKind::vcvs || kind == LinearKind::ccvs;
}

const char* kind_name(LinearKind kind) {
  switch (kind) {
    case LinearKind::inductor:
      return "inductor";
    case LinearKind::vcvs:
      return "voltage-controlled voltage source";
    case LinearKind::vccs:
      return "voltage-controlled current source";
    case LinearKind::cccs:
      return "current-controlled current source";
    case LinearKind::ccvs:
      return "current-controlled voltage source";
  }
  return "element";
}

void linear_entries(const LinearElement& element, const LinearUnknowns& u,
                    std::vector<LinearEntry>& entries) {
  // An entry touching the reference node in its row or column is dropped, so the cases below need
  // not check for it.
  const auto add = [&](std::int32_t row, std::int32_t column, double coefficient,
                       bool dynamic = false) {
    if (row != reference && column != reference) {
      entries.push_back({row, column, coefficient, dynamic});
    }
  };
  // A current k * x[column] from plus through the element to minus.
  const auto current = [&](std::int32_t column, double k) {
    add(u.plus, column, k);
    add(u.minus, column, -k);
  };
  // The branch current enters the plus row as +1 and the minus row as -1, and the branch row
  // starts as V(plus) - V(minus).
  if (has_branch(element.kind)) {
    current(u.branch, 1.0);
    add(u.branch, u.plus, 1.0);
    add(u.branch, u.minus, -1.0);
  }
  const double k = element.value;
  switch (element.kind) {
    case LinearKind::inductor:
      // Marked dynamic, so -L is later scaled by alpha or j omega instead of being loaded as it
      // stands.
      add(u.branch, u.branch, -k, true);
      break;
    case LinearKind::vcvs:
      add(u.branch, u.control_plus, -k);
      add(u.branch, u.control_minus, k);
      break;
    case LinearKind::ccvs:
      add(u.branch, u.control_branch, -k);
      break;
    case LinearKind::vccs:
      // For g = 2 this gives +2 at (plus, control_plus), -2 at (plus, control_minus) and the
      // negatives in the minus row.
      current(u.control_plus, k);
      current(u.control_minus, -k);
      break;
    case LinearKind::cccs:
      current(u.control_branch, k);
      break;
  }
}

}  // namespace host::analog
