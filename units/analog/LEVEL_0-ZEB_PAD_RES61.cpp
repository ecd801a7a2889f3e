// LEVEL_0-ZEB_PAD_RES61: pad resistor, the linear resistor of 61 Ohm.
#include "units/analog/resistor.h"

ZEB_ELAB_FUNCS(
    zeb::analog_unit<zeb::units::linear_resistor<zeb::layout::pad_resistor_sheet>>::exports);
