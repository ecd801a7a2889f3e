#include "host/cli/analysis_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "host/engineering.h"

namespace host::cli {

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
