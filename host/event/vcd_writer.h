// Writes waveforms as a value change dump (VCD), the format digital waveform viewers read, as
// the kernel makes the changes. Values are the IEEE 1164 characters, as VHDL simulators dump
// std_ulogic; each time stamp carries the values at the end of its time step, delta cycles
// folded.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/event/change_observer.h"
#include "host/event/waveform_recorder.h"

namespace host::event {

struct VcdTimescale {
  std::string unit;         // "1 fs", "10 ps", ...
  std::int64_t multiplier;  // VCD time units per tick
};

// The coarsest VCD timescale in which a tick of tick_fs femtoseconds is a whole number.
VcdTimescale vcd_timescale(std::int64_t tick_fs);

// The identifier of the n-th variable: printable characters, shortest first.
std::string vcd_identifier(std::size_t n);

// Follows the kernel's changes and writes each time step as it ends; memory by signal count.
// Throws std::overflow_error when a time does not fit the timescale.
class VcdWriter final : public ChangeObserver {
 public:
  // signal_names[i] names signal i; the header is written here.
  VcdWriter(std::ostream& out, const std::vector<std::string>& signal_names, std::int64_t tick_fs);

  void start(std::span<const std::int32_t> initial_values) override;
  void change(std::int32_t signal, std::int64_t time, std::int32_t delta,
              std::int32_t value) override;
  void step_end(std::int64_t time) override;
  // After the last step: end_time is the last time simulated.
  void finish(std::int64_t end_time);

 private:
  void dump_initial();

  std::ostream& out_;
  std::int64_t multiplier_;
  std::vector<std::int32_t> current_;
  std::vector<std::int32_t> dumped_;
  std::vector<std::int32_t> changed_;  // signals changed in the step, each once
  std::vector<bool> in_changed_;
  bool initial_dumped_ = false;
  std::int64_t last_ = 0;  // the last time stamp written
};

// The recorded waveforms, up to end_time, as the writer would have written them.
void write_vcd(std::ostream& out, const WaveformRecorder& waveforms,
               const std::vector<std::string>& signal_names, std::int64_t tick_fs,
               std::int64_t end_time);

}  // namespace host::event
