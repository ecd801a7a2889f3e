// Once its queues have grown to the design's needs, the kernel allocates nothing per event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "host/generics.h"
#include "tests/digital/support/logic_fixture.h"

namespace {

// counting is set only around the measured run, so allocations made by the fixture and the warm-up
// are not counted.
bool counting = false;
long allocations = 0;

}  // namespace

// Replaces the global operator new for the whole test binary. A size of 0 asks malloc for 1 byte
// so that success never returns null, and a failed malloc throws std::bad_alloc, like the standard
// operator.
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Blocks come from malloc, so both deletes hand them back to free.
[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

using NoAllocation = test::LogicTest;

// A ring of delayed and zero-delay cells and a clocked shift register, with a timed input.
TEST_F(NoAllocation, WarmSimulationAllocatesNothing) {
  auto& s = sim();
  s.set_tick_length(1000);
  const auto en = s.add_signal("en"), zero = s.add_signal("zero");
  const auto n1 = s.add_signal("n1"), n2 = s.add_signal("n2"), n3 = s.add_signal("n3");
  const auto clk = s.add_signal("clk"), rn = s.add_signal("rn"), fb = s.add_signal("fb");
  const auto q0 = s.add_signal("q0"), q1 = s.add_signal("q1");
  s.add_cell("G1", "LEVEL_2-ZEB_DL_AOI21", {n3, en, zero, n1});
  s.add_cell("G2", "LEVEL_0-ZEB_DL_INVX2", {n1, n2});
  host::set_generic(s.add_cell("G3", "LEVEL_2-ZEB_DL_XNOR2", {n2, zero, n3}), "DELAY", 0.5e-9);
  s.add_cell("F0", "LEVEL_0-ZEB_DL_DFFR", {fb, clk, rn, q0});
  s.add_cell("F1", "LEVEL_0-ZEB_DL_DFFR", {q0, clk, rn, q1});
  s.add_cell("X", "LEVEL_0-ZEB_DL_XNOR2", {q1, n1, fb});
  s.drive_constant(zero, '0');
  s.drive_timed(en, {{0, '0'}, {3000, '1'}});
  s.drive_timed(rn, {{0, '0'}, {2500, '1'}, {400000, '0'}, {400700, '1'}});
  s.drive_clock(clk, {700, 300, 100});
  // The warm-up run lets the kernel's queues grow to what this design needs before anything is
  // counted.
  s.run_until(100000);

  // The kernel's block count before the measured run must be the same afterwards.
  const std::size_t blocks = state().memory.block_count();
  const std::string before{s.value(q1), s.value(n1)};
  counting = true;
  // The measured span includes the reset pulse from 400000 to 400700, so reset as well as clocking
  // must run without allocating.
  s.run_until(2000000);
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(state().memory.block_count(), blocks);
  // Values other than 'U' show the network produced values, so the measured span did real work.
  EXPECT_NE(s.value(n1), 'U');
  EXPECT_NE(s.value(q1), 'U');
}

}  // namespace
