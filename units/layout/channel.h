// The channel type that selects between the P and the N unit of a MOS family.
#pragma once

namespace zeb::layout {

enum class channel { p, n };

}  // namespace zeb::layout
