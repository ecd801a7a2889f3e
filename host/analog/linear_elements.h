// The linear elements built into the engine besides the independent sources: inductors and the
// four controlled sources (SPICE's L, E, G, F, H).
//
//   L  p n  L          branch i:  V(p) - V(n) - L di/dt = 0             (a short at DC)
//   E  p n  cp cn  k   branch i:  V(p) - V(n) - k (V(cp) - V(cn)) = 0
//   G  p n  cp cn  g   the current g (V(cp) - V(cn)) from p through the element to n
//   F  p n  Vc  k      the current k I(Vc) from p through the element to n
//   H  p n  Vc  r      branch i:  V(p) - V(n) - r I(Vc) = 0
//
// The branch current i of L, E and H flows from p through the element to n, as a voltage
// source's does. Each element is a few matrix entries with constant coefficients; only the
// inductor's own entry is scaled, by the integration's alpha in a transient (its flux history
// entering the branch equation) and by j omega in AC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::analog {

enum class LinearKind { inductor, vcvs, vccs, cccs, ccvs };

struct LinearElement {
  std::string name;
  LinearKind kind = LinearKind::inductor;
  std::int32_t plus = 0, minus = 0;                  // nodes
  std::int32_t control_plus = 0, control_minus = 0;  // nodes, of E and G
  std::string control;                    // F and H: the voltage source whose current controls them
  double value = 0.0;                     // inductance, gain, transconductance or transresistance
  std::optional<double> initial_current;  // an inductor's IC=
};

// Whether the element has a branch current among the unknowns (L, E, H).
bool has_branch(LinearKind kind);
// "inductor", "voltage-controlled voltage source", ...
const char* kind_name(LinearKind kind);

// One matrix entry: coefficient * x[column] in the equation `row` (unknowns, never the
// reference). A dynamic entry is L di/dt: its coefficient is multiplied by alpha (and the
// history term added) in the real path, by j omega in the small-signal path.
struct LinearEntry {
  std::int32_t row;
  std::int32_t column;
  double coefficient;
  bool dynamic = false;
  std::int32_t slot = -1;  // in the matrices, once they exist
};

// The unknowns an element's entries refer to; `reference` (-1) for the reference node.
struct LinearUnknowns {
  std::int32_t plus, minus, control_plus, control_minus;
  std::int32_t branch;          // L, E, H
  std::int32_t control_branch;  // F, H: the controlling source's branch current
};

// Appends the element's entries, those on the reference node left out.
void linear_entries(const LinearElement& element, const LinearUnknowns& unknowns,
                    std::vector<LinearEntry>& entries);

}  // namespace host::analog
