// IDEAL-ZEB_PMOS_MOD: structural unit.
#include "frame/structural_unit.h"
#include "units/layout/structural.h"

// Passes ZEB_ELAB_FUNCS the structural unit built on fet_sheet, with pins d, g and s all marked
// current-free.
ZEB_ELAB_FUNCS(zeb::structural_unit<zeb::layout::fet_sheet>::exports);
