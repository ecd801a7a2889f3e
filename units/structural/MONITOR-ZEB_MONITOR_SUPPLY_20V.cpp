// MONITOR-ZEB_MONITOR_SUPPLY_20V: structural unit.
#include "frame/structural_unit.h"
#include "units/layout/structural.h"

// Passes ZEB_ELAB_FUNCS the structural unit built on monitor_sheet, with pins vdd and vss, both
// marked current-free.
ZEB_ELAB_FUNCS(zeb::structural_unit<zeb::layout::monitor_sheet>::exports);
