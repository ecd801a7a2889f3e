// LEVEL_0-ZEB_DL_NAND3: three-input NAND, zero delay.
#include "frame/logic_cell.h"
#include "units/layout/logic_cells.h"

namespace {

using namespace zeb::logic;

// Inputs a, b and c are ports 0 to 2 and y is port 3; the one process is woken by every input.
struct cell : zeb::cell_defaults, zeb::layout::gate_sheet<3> {
  static constexpr std::int32_t dblines[] = {534};

  static std::int32_t value([[maybe_unused]] std::int32_t process, const process_record* p) {
    // The inputs are combined pairwise with and_, and not_ inverts the result on y.
    return not_(and_(and_(port(p, 0), port(p, 1)), port(p, 2)));
  }
};

}  // namespace

ZEB_ELAB_FUNCS(zeb::logic_cell<cell>::exports);
