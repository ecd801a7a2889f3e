/*
 * Draws the plan's pictures from gnuplot scripts, which render_png turns into PNG files that are
 * written atomically. plot_plan first makes one histogram for each summarised measure that has at
 * least one value. Then, for each analysis, it overlays the CSV results of those complete runs
 * whose file exists on disk. The header of the first such file decides the x axis and which
 * columns are drawn, and an analysis whose header has no such column gets no picture. Histogram
 * scripts embed their data, overlay scripts name the CSV files, and every title or label goes
 * through gnuplot_literal.
 */
#include "host/cli/plan_plots.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "host/output/atomic_file.h"
#include "host/output/gnuplot.h"
#include "host/trace.h"

namespace host::cli {

namespace {

using output::gnuplot_literal;

// Only runs that have a value for the measure contribute, and a run that lists the name twice
// contributes both values.
std::vector<double> values_of(const std::vector<RunOutcome>& outcomes, const std::string& name) {
  std::vector<double> values;
  for (const RunOutcome& outcome : outcomes) {
    for (const MeasuredValue& measured : outcome.measurements) {
      if (measured.name == name && measured.value) values.push_back(*measured.value);
    }
  }
  return values;
}

// Bars of equal width over the values, about the square root of their count of them, and the
// limits drawn as dashed lines.
void write_histogram(std::ostream& script, const MeasureSummary& measure,
                     const std::vector<double>& values) {
  const double low = *std::min_element(values.begin(), values.end());
  const double high = *std::max_element(values.begin(), values.end());
  // The bin count is ceil(sqrt(n)) clamped to 1 through 60, so 10 values give 4 bins and 5000
  // values give 60.
  const auto bins = static_cast<std::size_t>(
      std::clamp(std::ceil(std::sqrt(static_cast<double>(values.size()))), 1.0, 60.0));
  // When every value is equal, the width is a thousandth of their size, with 1 as the smallest
  // size used, so values of 2.0 give a width of 0.002 and the division below stays finite.
  const double width =
      high > low ? (high - low) / static_cast<double>(bins) : std::max(std::abs(low), 1.0) * 1e-3;
  std::vector<std::int64_t> counts(bins, 0);
  for (double v : values) {
    const auto bin = static_cast<std::size_t>(std::floor((v - low) / width));
    // The maximum lands exactly on index bins and is folded into the last bin: over 0 to 4 with 4
    // bins, the value 4.0 goes in bin 3.
    ++counts[std::min(bin, bins - 1)];
  }
  // The x range leaves one bar width empty on each side, and the limit lines below can widen it.
  double from = low - width, to = low + static_cast<double>(bins) * width + width;
  script << "set terminal pngcairo size 900,550 noenhanced\nset grid\n"
         << "set title "
         << gnuplot_literal(measure.name + ": " + std::to_string(values.size()) + " values, " +
                            std::to_string(measure.failures) + " failures")
         << "\nset xlabel " << gnuplot_literal(measure.name) << "\nset ylabel 'runs'\n"
         << "set style fill solid 0.6 border\nset boxwidth " << format_double(width) << '\n';
  if (const netlist::LimitLine* limit = measure.limit) {
    // Each bound that is set gets a dashed red vertical line, and the x range is stretched to
    // include it with a bar width to spare.
    for (const std::optional<double>& bound : {limit->min, limit->max}) {
      if (!bound) continue;
      from = std::min(from, *bound - width);
      to = std::max(to, *bound + width);
      script << "set arrow from " << format_double(*bound) << ", graph 0 to "
             << format_double(*bound) << ", graph 1 nohead lc rgb 'red' lw 2 dt 2\n";
    }
    char yield[120];
    // The yield is passes over every run, as summarise counts it, so runs without a value lower
    // it.
    std::snprintf(yield, sizeof yield, "yield %.2f %% (Wilson 95 %%: %.2f to %.2f %%)",
                  100.0 * static_cast<double>(measure.yield.passes) /
                      static_cast<double>(measure.yield.total),
                  100.0 * measure.yield.interval.low, 100.0 * measure.yield.interval.high);
    script << "set label " << gnuplot_literal(yield) << " at graph 0.02, graph 0.95\n";
  }
  script << "set xrange [" << format_double(from) << ':' << format_double(to) << "]\n"
         << "set yrange [0:*]\n$data << EOD\n";
  for (std::size_t b = 0; b < bins; ++b) {
    // Each bar's x value is the centre of its bin, because gnuplot boxes are centred on their x
    // value.
    script << format_double(low + (static_cast<double>(b) + 0.5) * width) << ' ' << counts[b]
           << '\n';
  }
  script << "EOD\nplot $data using 1:2 with boxes lc rgb '#4060a0' notitle\n";
}

// Only the header line is read, and a file that cannot be opened gives an empty string.
std::string first_line(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

struct CsvColumn {
  std::size_t number;  // from 1, as gnuplot counts
  std::string name;
};

// The CSV columns of analog values worth overlaying: AC magnitudes, not phases.
std::vector<CsvColumn> analog_columns(const std::string& header) {
  std::vector<CsvColumn> columns;
  std::stringstream cells(header);
  std::string cell;
  for (std::size_t c = 1; std::getline(cells, cell, ','); ++c) {
    // The surrounding quotes of a quoted header cell are dropped.
    if (!cell.empty() && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
    // Column 1 is the scale and is skipped. A column is kept when its name holds a bracketed unit
    // and does not start with phase(: the header time [s],v(out) [V],phase(v(out)) [deg] gives
    // column 2 only.
    if (c > 1 && cell.find(" [") != std::string::npos && cell.rfind("phase(", 0) != 0) {
      columns.push_back({c, cell});
    }
  }
  return columns;
}

void write_overlay(std::ostream& script, const std::string& analysis,
                   const std::vector<std::filesystem::path>& files, const std::string& header) {
  // The scale is the first header cell, and a [Hz] in it makes the x axis logarithmic.
  const std::string scale = header.substr(0, header.find(','));
  const std::vector<CsvColumn> columns = analog_columns(header);
  script << "set terminal pngcairo size 1000,600 noenhanced\nset grid\nset key outside right\n"
         << "set autoscale xfix\n"
         << "set datafile separator ','\nset title "
         << gnuplot_literal(analysis + ": " + std::to_string(files.size()) +
                            " runs, the first strong")
         << "\nset xlabel " << gnuplot_literal(scale) << '\n';
  if (scale.find("[Hz]") != std::string::npos) script << "set logscale x\n";
  script << "plot ";
  bool first = true;
  // The light runs first, so that the strong one lies on top.
  for (std::size_t f = files.size(); f-- > 0;) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // every ::1 skips the header row. The first run draws a thick, titled line in a distinct
      // colour for each column, while each other run draws thin, untitled lines in one of two
      // light colours that alternate by column.
      script << (first ? "" : ", \\\n  ") << gnuplot_literal(files[f].string())
             << " every ::1 using 1:" << columns[c].number << " with lines "
             << (f == 0 ? "lw 2 lc " + std::to_string(c + 1) + " title " +
                              gnuplot_literal(columns[c].name)
                        : "lw 1 lc rgb '#C0" + std::string(c % 2 == 0 ? "4060a0" : "a04040") +
                              "' notitle");
      first = false;
    }
  }
  script << '\n';
}

}  // namespace

std::vector<std::filesystem::path> plot_plan(const std::filesystem::path& directory,
                                             const netlist::RunPlan& plan,
                                             const PlanSummary& summary,
                                             const std::vector<RunOutcome>& outcomes) {
  std::vector<std::filesystem::path> written;
  for (const MeasureSummary& measure : summary.measures) {
    const std::vector<double> values = values_of(outcomes, measure.name);
    // A measure with no values gets no histogram, since write_histogram needs a minimum and a
    // maximum.
    if (values.empty()) continue;
    const std::filesystem::path file = directory / ("hist." + measure.name + ".png");
    output::write_atomically(file, [&](std::ostream& png) {
      output::render_png(png,
                         [&](std::ostream& script) { write_histogram(script, measure, values); });
    });
    written.push_back(file);
  }
  for (std::size_t a = 0; a < plan.analyses().size(); ++a) {
    std::vector<std::filesystem::path> files;
    for (const RunOutcome& outcome : outcomes) {
      // result_name gives a run's CSV base name for analysis a, and runs that failed or wrote no
      // such file are left out of the overlay.
      const std::filesystem::path csv =
          directory / (plan.result_name(plan.run(outcome.number), a) + ".csv");
      if (outcome.complete && std::filesystem::exists(csv)) files.push_back(csv);
    }
    if (files.empty()) continue;
    const std::string header = first_line(files.front());
    // Every overlay file is assumed to share the first file's header and column numbers.
    if (analog_columns(header).empty()) continue;
    const std::filesystem::path file = directory / (plan.analyses()[a] + ".runs.png");
    output::write_atomically(file, [&](std::ostream& png) {
      output::render_png(png, [&](std::ostream& script) {
        write_overlay(script, plan.analyses()[a], files, header);
      });
    });
    written.push_back(file);
  }
  return written;
}

}  // namespace host::cli
