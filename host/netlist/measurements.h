// The .meas lines of one analysis, taken on its points. The front hands over each point as the
// engine reports it (the scale value and all unknowns); the measurements keep the scale and the
// series of the signals they read, nothing else, and give their results when the analysis
// ends. Values between points lie on the straight line between them.
#pragma once

#include <complex>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/analog/system.h"
#include "host/netlist/measure.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"
#include "host/netlist/scale_series.h"

namespace host::netlist {

// Whether the line measures analyses of this kind.
bool measures(const MeasureLine& line, Analysis::Kind kind);

class Measurements {
 public:
  // The lines of the netlist that measure analyses of this kind, their signals found among the
  // system's unknowns.
  Measurements(const Netlist& netlist, Analysis::Kind kind, const analog::System& system);

  bool empty() const { return lines_.empty(); }

  // A point; one at the same scale value as the last replaces it (a point solved again).
  void add(double scale, std::span<const double> x);
  void add(double scale, std::span<const std::complex<double>> x);

  // Every measurement's value or the reason it could not be taken, in netlist order.
  std::vector<Measured> results() const;

 private:
  struct Signal {
    MeasureSignal::Part part;
    std::int32_t plus, minus;  // unknowns; -1 the reference
    std::vector<double> values;
  };

  template <class Value>
  void add_point(double scale, std::span<const Value> x);
  void add_signal(const MeasureSignal& signal, const analog::System& system);
  Series series(const MeasureSignal& signal) const;
  double measure(const MeasureLine& line) const;
  double evaluate(const MeasureLine& line, const std::vector<Measured>& earlier) const;
  double place(const ScalePoint& point) const;

  const std::map<std::string, double>& parameters_;  // .param values, for PARAM=
  std::vector<const MeasureLine*> lines_;
  std::vector<double> scale_;
  std::vector<Signal> signals_;
  std::vector<std::string> signal_keys_;  // "vdb(out)", "v(a,b)", by signal
};

}  // namespace host::netlist
