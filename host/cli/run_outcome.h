// What one run of a plan gave, as the worker that carried it out sends it back: its status,
// its measurements and what it has to say. Encoded as bytes for the pipes of local worker
// processes and the messages of MPI ranks; numbers travel bit for bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/netlist/results.h"

namespace host::cli {

// A .meas result: its value, or why it could not be taken.
using MeasuredValue = netlist::Measured;

struct RunOutcome {
  std::int64_t number = 0;
  bool complete = true;                     // every analysis finished
  std::string failure;                      // "tran: transient analysis at t = ...: ..." when not
  std::vector<MeasuredValue> measurements;  // in .meas order
  std::string report;                       // a line per analysis, as zebsim run prints them
  double seconds = 0.0;                     // wall time of the run
};

std::string encode(const RunOutcome& outcome);
// Throws std::runtime_error for bytes that are no encoded outcome.
RunOutcome decode_outcome(const std::string& bytes);

}  // namespace host::cli
