#include "host/cli/analysis_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace host::cli {

std::string engineering(double value, const std::string& unit) {
  static constexpr const char* prefixes[] = {"f", "p", "n", "u", "m", "", "k", "M", "G"};
  const double magnitude = std::abs(value);
  int p = 5;
  if (magnitude != 0.0 && std::isfinite(magnitude)) {
    p = static_cast<int>(std::floor(std::log10(magnitude) / 3.0)) + 5;
    p = std::clamp(p, 0, 8);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6g %s%s", value / std::pow(1000.0, p - 5), prefixes[p],
                unit.c_str());
  return text;
}

void print_operating_point(std::ostream& out, const netlist::ResultTable& table) {
  out << "operating point (" << table.name << "):\n";
  std::size_t width = 0;
  for (const auto& column : table.columns) width = std::max(width, column.name.size());
  for (const auto& column : table.digital) width = std::max(width, column.name.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    out << "  " << table.columns[c].name << std::string(width - table.columns[c].name.size(), ' ')
        << "  " << engineering(table.real[c][0], table.columns[c].unit) << '\n';
  }
  for (std::size_t d = 0; d < table.digital.size(); ++d) {
    out << "  " << table.digital[d].name << std::string(width - table.digital[d].name.size(), ' ')
        << "  " << table.digital_values[d][0] << '\n';
  }
}

void print_analysis(std::ostream& out, const netlist::ResultTable& table) {
  char line[160];
  std::snprintf(line, sizeof line, "analysis %s: %zu points, %.3f s", table.name.c_str(),
                table.points(), table.seconds);
  out << line;
  if (table.events >= 0) out << ", " << table.events << " events";
  if (!table.solved_by.empty()) out << ", operating point by " << table.solved_by;
  if (!table.complete) out << " (INCOMPLETE)";
  out << '\n';
  if (table.title != "Operating Point" && !table.digital.empty() && table.points() > 0) {
    out << "  final values:";
    for (std::size_t d = 0; d < table.digital.size(); ++d) {
      out << ' ' << table.digital[d].name << '=' << table.digital_values[d].back();
    }
    out << '\n';
  }
}

}  // namespace host::cli
