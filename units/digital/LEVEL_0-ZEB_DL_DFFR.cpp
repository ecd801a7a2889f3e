// LEVEL_0-ZEB_DL_DFFR: D flip-flop, rising clock, asynchronous reset active on '0'.
#include "frame/logic_cell.h"
#include "units/layout/logic_cells.h"

namespace {

using namespace zeb::logic;

struct cell : zeb::cell_defaults, zeb::layout::flip_flop_sheet {
  static constexpr std::int32_t dblines[] = {68, 69, 71};
  static constexpr bool custom_run = true;

  // The clock edge is any event that leaves the clock at '1'; reset wins over it.
  static void run(process_record* p) {
    sqs_desactivate_process(p);
    if (port(p, io::rn) == zero) {
      zeb::schedule(p, zero, 0, false);
    } else if (port(p, io::clk) == one && (p->ports[io::clk]->signal->flags & signal_event) != 0) {
      zeb::schedule(p, port(p, io::d), 0, false);
    }
  }
};

}  // namespace

ZEB_ELAB_FUNCS(zeb::logic_cell<cell>::exports);
