// LEVEL_2-ZEB_DL_OR2: OR with corner-dependent delay.
#include "frame/logic_cell.h"
#include "units/layout/logic_cells.h"

namespace {

using namespace zeb::logic;

// delayed_sheet adds DELAY, PROCESS_CORNER and DELAY_FACTORS over the two-input gate ports; DELAY
// defaults to 1e-9 s with factors 0.8, 1.0 and 1.25.
struct cell : zeb::cell_defaults, zeb::layout::delayed_sheet<zeb::layout::gate_sheet<2>> {
  static constexpr std::int32_t dblines[] = {665};
  static std::int32_t value([[maybe_unused]] std::int32_t process, const process_record* p) {
    // Only the logic level is computed here; the delay comes from the sheet's generics.
    return or_(port(p, 0), port(p, 1));
  }
};

}  // namespace

ZEB_ELAB_FUNCS(zeb::logic_cell<cell>::exports);
