/*
 * Prints what an analysis produced while passing every call on to the result-file sink it wraps.
 * ReportedResults keeps the layout, a count of points, the first real-valued point's values and
 * the latest digital string. At end it calls the Ended callback before the files end, and that
 * callback can then use print_operating_point and print_analysis, which read only the kept state.
 * print_measurements stands apart and writes one line per measurement.
 */
#include "host/cli/analysis_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "host/engineering.h"

namespace host::cli {

void print_measurements(std::ostream& out, const std::vector<netlist::Measured>& measured) {
  for (const netlist::Measured& m : measured) {
    out << m.name << " = ";
    if (m.value) {
      char value[32];
      // %.6e gives seven significant digits in exponent form; for example, 0.0021972 prints as
      // 2.197200e-03.
      std::snprintf(value, sizeof value, "%.6e", *m.value);
      out << value << '\n';
    } else {
      out << "failed: " << m.failure << '\n';
    }
  }
}

ReportedResults::ReportedResults(std::string name, std::unique_ptr<netlist::ResultSink> files,
                                 Ended ended)
    : name_(std::move(name)), files_(std::move(files)), ended_(std::move(ended)) {}

void ReportedResults::columns(const netlist::ResultLayout& layout) {
  layout_ = layout;
  files_->columns(layout);
}

void ReportedResults::point(double scale, std::span<const double> values,
                            std::string_view digital) {
  ++points_;
  // Only the first point's values are kept, because the operating-point print needs exactly one
  // point. Complex points raise the count but keep no values.
  if (points_ == 1) first_values_.assign(values.begin(), values.end());
  // Overwritten on each point, so it holds the final values. It is indexed by digital column, one
  // character per column.
  last_digital_.assign(digital);
  files_->point(scale, values, digital);
}

void ReportedResults::point(double scale, std::span<const std::complex<double>> values) {
  ++points_;
  files_->point(scale, values);
}

netlist::WaveformSink* ReportedResults::waveforms(const std::vector<std::string>& signal_names,
                                                  std::int64_t tick_fs) {
  return files_->waveforms(signal_names, tick_fs);
}

void ReportedResults::end(const netlist::ResultSummary& summary) {
  ended_(*this, summary);
  files_->end(summary);
}

void ReportedResults::print_operating_point(std::ostream& out,
                                            const netlist::ResultSummary& summary) const {
  // Prints nothing unless the analysis completed, is titled "Operating Point" and got exactly one
  // point. first_values_ is read by column index, so it must have come from a real-valued point.
  if (!summary.complete || layout_.title != "Operating Point" || points_ != 1) return;
  out << "operating point (" << name_ << "):\n";
  std::size_t width = 0;
  // The width is the longest name across analog and digital columns, so every value lines up. With
  // names "v(out)" and "i(r1)" the width is 6, and "i(r1)" is padded by one space.
  for (const auto& column : layout_.columns) width = std::max(width, column.name.size());
  for (const auto& column : layout_.digital) width = std::max(width, column.name.size());
  for (std::size_t c = 0; c < layout_.columns.size(); ++c) {
    const netlist::Column& column = layout_.columns[c];
    out << "  " << column.name << std::string(width - column.name.size(), ' ') << "  "
        << engineering(first_values_[c], column.unit) << '\n';
  }
  for (std::size_t d = 0; d < layout_.digital.size(); ++d) {
    const netlist::Column& column = layout_.digital[d];
    out << "  " << column.name << std::string(width - column.name.size(), ' ') << "  "
        << last_digital_[d] << '\n';
  }
}

void ReportedResults::print_analysis(std::ostream& out,
                                     const netlist::ResultSummary& summary) const {
  char line[160];
  std::snprintf(line, sizeof line, "analysis %s: %zu points, %.3f s", name_.c_str(), points_,
                summary.seconds);
  out << line;
  // A negative event count is left out of the line.
  if (summary.events >= 0) out << ", " << summary.events << " events";
  if (!summary.solved_by.empty()) out << ", operating point by " << summary.solved_by;
  if (!summary.complete) out << " (INCOMPLETE)";
  out << '\n';
  // An operating point already listed its digital values. Other analyses show them here once at
  // least one point has set last_digital_.
  if (layout_.title != "Operating Point" && !layout_.digital.empty() && points_ > 0) {
    out << "  final values:";
    for (std::size_t d = 0; d < layout_.digital.size(); ++d) {
      out << ' ' << layout_.digital[d].name << '=' << last_digital_[d];
    }
    out << '\n';
  }
}

}  // namespace host::cli
