// One block for the small arrays that every iteration reads of every unit (unknown numbers,
// matrix slots, outputs), handed out in circuit order: a pass over the units then streams
// through memory instead of visiting a separate allocation per array and unit.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "frame/records.h"

namespace host::analog {

template <class T>
class Arena {
 public:
  // Room for `capacity` elements in all; what is handed out stays put.
  void reserve(std::size_t capacity) { block_.assign(capacity, T{}); }
  // The next `count` elements, value-initialised.
  std::span<T> take(std::size_t count) {
    if (count > block_.size() - used_) throw std::logic_error("unit arena exhausted");
    const std::span<T> part(block_.data() + used_, count);
    used_ += count;
    return part;
  }

 private:
  std::vector<T> block_;
  std::size_t used_ = 0;
};

struct UnitArena {
  // What the units need in all.
  struct Sizes {
    std::size_t ints = 0, reals = 0, quantities = 0, targets = 0, complexes = 0;
  };
  void reserve(const Sizes& sizes) {
    ints.reserve(sizes.ints);
    reals.reserve(sizes.reals);
    quantities.reserve(sizes.quantities);
    targets.reserve(sizes.targets);
  }

  Arena<std::int32_t> ints;
  Arena<double> reals;
  Arena<quantity_record*> quantities;
  Arena<double*> targets;  // where each reserved location's entries go
  // The small-signal path's values, reserved by the first small-signal solution: a run
  // without one holds none.
  Arena<std::complex<double>> complexes;
  // Takes the entries of locations on the reference node, which no equation has.
  double sink = 0.0;
};

}  // namespace host::analog
