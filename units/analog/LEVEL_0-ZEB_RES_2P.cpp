// LEVEL_0-ZEB_RES_2P: linear resistor.
#include "units/analog/resistor.h"

// Same linear_resistor template as the pad unit, on the plain resistor_sheet.
ZEB_ELAB_FUNCS(zeb::analog_unit<zeb::units::linear_resistor<zeb::layout::resistor_sheet>>::exports);
