// LEVEL_0-ZEB_DL_DBUFX1: buffer with a true and an inverted output, zero delay.
#include "frame/logic_cell.h"
#include "units/layout/logic_cells.h"

namespace {

using namespace zeb::logic;

struct cell : zeb::cell_defaults, zeb::layout::buffer_pair_sheet {
  static constexpr std::int32_t dblines[] = {293, 294};

  static std::int32_t value([[maybe_unused]] std::int32_t process, const process_record* p) {
    return process == 0 ? port(p, 0) : not_(port(p, 0));
  }
};

}  // namespace

ZEB_ELAB_FUNCS(zeb::logic_cell<cell>::exports);
