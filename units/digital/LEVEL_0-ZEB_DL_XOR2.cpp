// LEVEL_0-ZEB_DL_XOR2: exclusive OR, zero delay.
#include "frame/logic_cell.h"
#include "units/layout/logic_cells.h"

namespace {

using namespace zeb::logic;

// Inputs a and b are ports 0 and 1 and y is port 2; one process, woken by both inputs.
struct cell : zeb::cell_defaults, zeb::layout::gate_sheet<2> {
  static constexpr std::int32_t dblines[] = {704};

  static std::int32_t value([[maybe_unused]] std::int32_t process, const process_record* p) {
    // The process argument goes unused because the sheet declares a single process.
    return xor_(port(p, 0), port(p, 1));
  }
};

}  // namespace

ZEB_ELAB_FUNCS(zeb::logic_cell<cell>::exports);
