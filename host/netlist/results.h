// The results of one analysis as the fronts produce them: the columns once, then a point at a
// time, streamed into a sink (the result files, a measurement) that keeps what it needs.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/event/change_observer.h"

namespace host::netlist {

struct Column {
  std::string name;  // "v(out)", "i(V1)", "d(q)", "time"
  std::string unit;  // "V", "A", "s", "Hz", "dB", "deg"; empty for a digital signal
  // A real number derived from a complex value (vdb(out), ip(L1)): in an AC table, held as
  // the real part of its complex cells and written as one real column.
  bool real = false;
};

// The result of one .meas of an analysis: its value, or why it could not be taken.
struct Measured {
  std::string name;
  std::optional<double> value;
  std::string failure;  // without a value: "no 2nd rising crossing of v(out) = 0.5 (1 found)"
};

// What each point of an analysis holds.
struct ResultLayout {
  std::string name;   // file stem: "op", "tran", "ac2", "tran.corner1", "dc.mc3"
  std::string title;  // "Transient Analysis", as ngspice names its plots
  Column scale;       // time, frequency or swept source; empty name for an operating point
  std::vector<Column> columns;  // analog values
  bool complex = false;         // the analog values are complex (ac)
  std::vector<Column> digital;  // digital signals, a character each per point
};

// How an analysis ended.
struct ResultSummary {
  bool complete = true;
  std::string failure;       // why it stopped early
  double seconds = 0.0;      // wall time
  std::int64_t events = -1;  // events of the event kernel, where it ran
  // How an operating point was found: "gmin stepping, 37 steps, 212 Newton iterations".
  std::string solved_by;
  // The .meas results of the analysis, in netlist order.
  std::vector<Measured> measured;
};

// The digital signals' changes as the event kernel makes them, for a waveform file.
class WaveformSink : public event::ChangeObserver {
 public:
  // The kernel's last time step is closed; end_time is the last time simulated.
  virtual void finish(std::int64_t end_time) = 0;
};

// Receives one analysis: columns() once, then every point in order, then end(). A sink may
// throw from any call (a file that cannot be written); the analysis then stops and end()
// follows with the failure.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual void columns(const ResultLayout& layout) = 0;
  // A point: the scale value, one value per analog column and one character per digital one.
  virtual void point(double scale, std::span<const double> values, std::string_view digital) = 0;
  virtual void point(double scale, std::span<const std::complex<double>> values) = 0;
  // Where the event kernel's changes of every signal go (signal_names by signal index, tick
  // length in fs), or null when no waveform file is written. Asked before the kernel starts.
  virtual WaveformSink* waveforms(const std::vector<std::string>& signal_names,
                                  std::int64_t tick_fs) = 0;
  virtual void end(const ResultSummary& summary) = 0;
};

}  // namespace host::netlist
