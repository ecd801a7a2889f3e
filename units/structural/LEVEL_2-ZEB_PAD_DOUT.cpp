// LEVEL_2-ZEB_PAD_DOUT: structural unit.
#include "frame/structural_unit.h"
#include "units/layout/structural.h"

// Passes ZEB_ELAB_FUNCS the structural unit built on pad_sheet, with pins pad and core, neither
// marked.
ZEB_ELAB_FUNCS(zeb::structural_unit<zeb::layout::pad_sheet>::exports);
