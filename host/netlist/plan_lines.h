// The lines that make a netlist a plan of many runs: `.step param`, `.limit`, and their
// reading. The values of a step are computed from its definition, never stored, so that a
// plan too large to run is refused before anything is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/netlist/source_text.h"

namespace host::netlist {

class Cursor;

// .step param NAME start stop step | dec N start stop | list v1 v2 ...
struct StepLine {
  enum class Kind { linear, decade, list };
  Location where;
  std::string parameter;
  Kind kind = Kind::linear;
  double start = 0.0, stop = 0.0, step = 0.0;  // linear; decade: start, stop
  std::int64_t per_decade = 0;                 // decade
  std::int64_t count = 0;                      // values of the step
  std::vector<double> list;                    // list

  // The value with index i, 0 <= i < count.
  double value(std::int64_t i) const;
};

// .limit MEAS min max: either bound may be "-".
struct LimitLine {
  Location where;
  std::string measure;
  std::optional<double> min, max;

  bool passes(double value) const { return (!min || value >= *min) && (!max || value <= *max); }
};

// Reads what follows ".step" (the cursor after the keyword); throws NetlistError.
StepLine read_step(Cursor& cursor, const Location& where);
// Reads what follows ".limit"; throws NetlistError.
LimitLine read_limit(Cursor& cursor, const Location& where);

}  // namespace host::netlist
