// What zebsim run tells of an analysis: its operating point, if it is one, a summary line of
// points, time, events and how the operating point was found, the final values of its digital
// signals and its measurements. The points stream on to the result files; the report keeps
// only what it prints.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/netlist/results.h"

namespace host::cli {

// One line per measurement, as SPICE prints them: "rise = 2.197225e-03", or why it failed.
void print_measurements(std::ostream& out, const std::vector<netlist::Measured>& measured);

// Passes an analysis on to the sink of its files and, when it ends, hands itself and the
// summary to `ended` (before the files end) to be reported.
class ReportedResults final : public netlist::ResultSink {
 public:
  using Ended = std::function<void(const ReportedResults&, const netlist::ResultSummary&)>;
  ReportedResults(std::string name, std::unique_ptr<netlist::ResultSink> files, Ended ended);

  const std::string& name() const { return name_; }

  void columns(const netlist::ResultLayout& layout) override;
  void point(double scale, std::span<const double> values, std::string_view digital) override;
  void point(double scale, std::span<const std::complex<double>> values) override;
  netlist::WaveformSink* waveforms(const std::vector<std::string>& signal_names,
                                   std::int64_t tick_fs) override;
  void end(const netlist::ResultSummary& summary) override;

  // The operating point's values, where the analysis is a complete one.
  void print_operating_point(std::ostream& out, const netlist::ResultSummary& summary) const;
  // "analysis tran: 1234 points, 0.120 s, ..." and the digital signals' final values.
  void print_analysis(std::ostream& out, const netlist::ResultSummary& summary) const;

 private:
  std::string name_;
  std::unique_ptr<netlist::ResultSink> files_;
  Ended ended_;
  netlist::ResultLayout layout_;
  std::size_t points_ = 0;
  std::vector<double> first_values_;
  std::string last_digital_;
};

}  // namespace host::cli
