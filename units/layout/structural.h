// Layout of the structural units: ports only, and which of them the unit marks as carrying
// no current of its own. The package has no ports and no check phase.
#pragma once

#include "frame/layout.h"

namespace zeb::layout {

struct structural_sheet : sheet_defaults {
  static constexpr bool is_package = false;
};

// Pads, tristate pads and pad FETs: no pin is marked.
struct pad_sheet : structural_sheet {
  static constexpr std::array<PortInfo, 2> ports{
      {{"pad", PortMode::terminal}, {"core", PortMode::terminal}}};
};

// Analog pads: all six terminals carry no current of the unit.
struct analog_pad_sheet : structural_sheet {
  static constexpr std::array<PortInfo, 6> ports{{{"pad", PortMode::terminal, true},
                                                  {"core", PortMode::terminal, true},
                                                  {"vdd", PortMode::terminal, true},
                                                  {"vss", PortMode::terminal, true},
                                                  {"vddio", PortMode::terminal, true},
                                                  {"vssio", PortMode::terminal, true}}};
};

// Ideal MOS wrappers and basic FETs.
struct fet_sheet : structural_sheet {
  static constexpr std::array<PortInfo, 3> ports{{{"d", PortMode::terminal, true},
                                                  {"g", PortMode::terminal, true},
                                                  {"s", PortMode::terminal, true}}};
};

// Supply monitors.
struct monitor_sheet : structural_sheet {
  static constexpr std::array<PortInfo, 2> ports{
      {{"vdd", PortMode::terminal, true}, {"vss", PortMode::terminal, true}}};
};

// The package: a set-up phase only.
struct package_sheet : sheet_defaults {
  static constexpr bool is_package = true;
};

}  // namespace zeb::layout
