/*
 * Turns an analysis's results into a PNG through gnuplot. PlotData writes a whitespace-separated
 * data file while the analysis runs and records which digital values occur. At the end,
 * write_plot_script builds a multiplot script of stacked analog panels and then a panel of digital
 * lanes, and render_png runs gnuplot on it and takes the PNG from its standard output. The
 * script's column numbers depend on each data row holding the scale first, then one number per
 * analog column (two for AC), then one code per digital signal.
 */
#include "host/output/gnuplot.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/output/atomic_file.h"
#include "host/trace.h"

namespace host::output {

namespace {

// The std_ulogic values in the order of their codes in the data.
constexpr std::string_view logic_values = "UX01ZWLH-";

// What a panel shows: a group of analog columns by one of their parts.
enum class Part { real, magnitude, phase };

// columns holds indices into layout.columns. The data-file column is derived from them in
// write_analog_panel.
struct Panel {
  std::string label;                 // of the y axis
  std::vector<std::size_t> columns;  // of the layout
  Part part = Part::real;
};

// The analog panels: voltages apart from currents; for AC each as magnitude and as phase.
std::vector<Panel> analog_panels(const netlist::ResultLayout& layout) {
  std::vector<std::size_t> volts, amperes;
  // AC columns of a real form (vdb(out), ip(L1)): a panel per unit, after the others.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> real_forms;
  // In a complex layout, columns marked real go to per-unit groups in first-seen order. Every
  // other column goes to currents if its unit is "A", otherwise to voltages.
  for (std::size_t c = 0; c < layout.columns.size(); ++c) {
    const netlist::Column& column = layout.columns[c];
    if (layout.complex && column.real) {
      auto group = std::find_if(real_forms.begin(), real_forms.end(),
                                [&](const auto& form) { return form.first == column.unit; });
      if (group == real_forms.end()) group = real_forms.insert(real_forms.end(), {column.unit, {}});
      group->second.push_back(c);
    } else {
      (column.unit == "A" ? amperes : volts).push_back(c);
    }
  }
  std::vector<Panel> panels;
  // Voltages come before currents, and a group with no columns gets no panel. For AC, a group of 3
  // voltage columns yields two panels over the same 3 columns, one for magnitude and one for
  // phase.
  for (const auto& [columns, name, unit] :
       {std::tuple{volts, "voltage", "V"}, std::tuple{amperes, "current", "A"}}) {
    if (columns.empty()) continue;
    if (layout.complex) {
      panels.push_back({std::string(name) + " magnitude [dB]", columns, Part::magnitude});
      panels.push_back({std::string(name) + " phase [deg]", columns, Part::phase});
    } else {
      panels.push_back({std::string(name) + " [" + unit + "]", columns, Part::real});
    }
  }
  // Real-form panels keep Part::real and are labelled by their unit alone.
  for (const auto& [unit, columns] : real_forms) panels.push_back({"[" + unit + "]", columns});
  return panels;
}

std::string number(double v) {
  // Infinite and NaN values, such as the log10 of a zero magnitude, are all written as NaN.
  return std::isfinite(v) ? format_double(v) : "NaN";
}

// The x axis every panel shares, with the margins that keep traces off the frame.
// The left margin makes room for the longest lane label.
void write_axes(std::ostream& script, const netlist::ResultLayout& layout) {
  std::size_t longest = 0;
  for (const netlist::Column& signal : layout.digital)
    longest = std::max(longest, signal.name.size());
  // Example: a longest label of 10 characters gives (90 + 70) / 1000 = 0.16 of the screen. Labels
  // of 3 characters or fewer give 0.097 or less, so they keep the 0.10 floor.
  const double left = std::max(0.10, (9.0 * static_cast<double>(longest) + 70.0) / 1000.0);
  script << "set grid\nset key outside right top\nset autoscale xfix\n"
            "set offsets 0, 0, graph 0.06, graph 0.06\n"
            "set lmargin at screen "
         << format_double(left) << "\nset rmargin at screen 0.80\n";
  if (layout.complex) script << "set logscale x\n";
}

void write_analog_panel(std::ostream& script, const netlist::ResultLayout& layout,
                        const std::string& data, const Panel& panel) {
  script << "set ylabel " << gnuplot_literal(panel.label)
         << "\nset autoscale y\nset ytics auto\nplot ";
  // Data column 1 is the scale, so layout column c is data column 2 + c in real data and 2 + 2c in
  // complex data, with its phase in the column after. Example: complex, c = 3, phase gives 2 + 6 +
  // 1 = 9.
  const std::size_t per_column = layout.complex ? 2 : 1;
  const std::size_t offset = panel.part == Part::phase ? 1 : 0;
  for (std::size_t i = 0; i < panel.columns.size(); ++i) {
    const std::size_t c = panel.columns[i];
    // Each trace thinner than the one before, so that one lying over another still shows.
    const double width = std::max(1.0, 3.0 - static_cast<double>(i));
    script << (i > 0 ? ", " : "") << data << " using 1:" << 2 + c * per_column + offset
           << " with lines lw " << format_double(width) << " title "
           << gnuplot_literal(layout.columns[c].name);
  }
  script << '\n';
}

// One lane per signal, the first on top: low at its base, high one above it.
void write_digital_panel(std::ostream& script, const netlist::ResultLayout& layout,
                         const std::string& data, std::string_view occurring) {
  const std::size_t lanes = layout.digital.size();
  // Lanes sit 1.5 apart with the first signal highest. With 3 lanes, signal 0 sits at 3.0 and
  // signal 2 at 0.0, and the y range runs from -0.4 to 4.4.
  const auto base = [&](std::size_t d) { return 1.5 * static_cast<double>(lanes - 1 - d); };
  script << "set ylabel 'digital signals'\nset yrange [-0.4:" << base(0) + 1.4 << "]\nset ytics (";
  for (std::size_t d = 0; d < lanes; ++d) {
    // Each lane's tic label sits at mid-lane, halfway between its low and high levels.
    script << (d > 0 ? ", " : "") << gnuplot_literal(layout.digital[d].name) << ' '
           << base(d) + 0.5;
  }
  script << ")\nset style fill transparent solid 0.45 noborder\nplot ";
  struct Style {
    std::string_view values;  // drawn so
    bool band;
    std::string_view look;  // gnuplot's line or fill style
    std::string_view title;
  };
  // Across the rows, each of the nine logic values appears exactly once. A row draws its values as
  // a line, or as a filled band when band is true.
  static constexpr Style styles[] = {
      {"01", false, "lc rgb '#1f4e9e' lw 2", "0 1"},
      {"LH", false, "lc rgb '#1f4e9e' lw 2 dt 2", "L H (weak)"},
      {"Z", false, "lc rgb '#e08a00' lw 2", "Z"},
      {"X", true, "lc rgb '#d62728'", "X"},
      {"U", true, "lc rgb '#7f7f7f'", "U"},
      {"W", true, "lc rgb '#9467bd'", "W"},
      {"-", true, "lc rgb '#2ca02c'", "-"},
  };
  // Only the styles of values that occur, so that the key lists what the lanes show.
  const auto occurs = [&](const Style& style) {
    return occurring.find_first_of(style.values) != std::string::npos;
  };
  bool first = true;
  for (std::size_t d = 0; d < lanes; ++d) {
    const std::string b = format_double(base(d));
    // Signal d's code is data column layout.columns.size() + d + 2. This holds only when each
    // analog column takes one number, which is why write_plot_script draws lanes for non-complex
    // layouts only.
    const std::string code = "column(" + std::to_string(layout.columns.size() + d + 2) + ")";
    for (const Style& style : styles) {
      if (!occurs(style)) continue;
      // Lines: the level of each value of the style, undefined elsewhere. Bands: the lane's
      // height for the style's values, no height elsewhere.
      std::string level;
      // Builds a chain of gnuplot conditionals. Example: for the "01" style, with '0' and '1' at
      // codes 2 and 3, it is "column(N)==2 ? b+0 : column(N)==3 ? b+1 : " followed by the ending
      // appended below.
      for (char value : style.values) {
        const std::size_t k = logic_values.find(value);
        const double at = style.band                     ? 1.0
                          : value == 'Z'                 ? 0.5
                          : value == '1' || value == 'H' ? 1.0
                                                         : 0.0;
        level += code + "==" + std::to_string(k) + " ? " + b + "+" + format_double(at) + " : ";
      }
      // Lines end the chain in NaN, so gnuplot breaks the line where the value is not the style's.
      // Bands fill from the base to a chain ending in the base itself, so they have zero height
      // there. Only lane 0 titles its styles, so each shows once in the key.
      script << (first ? "" : ", \\\n  ") << data << " using 1:"
             << (style.band ? "(" + b + "):(" + level + b + ")" : "(" + level + "NaN)")
             << (style.band ? " with filledcurves " : " with lines ") << style.look
             << (d == 0 ? " title " + gnuplot_literal(std::string(style.title)) : " notitle");
      first = false;
    }
  }
  script << '\n';
}

}  // namespace

PlotData::PlotData(std::ostream& data, const netlist::ResultLayout& layout)
    : data_(data), layout_(layout) {}

void PlotData::row(double scale, std::span<const double> values, std::string_view digital) {
  data_ << format_double(scale);
  for (double v : values) data_ << ' ' << number(v);
  // Each digital value is written as its index in logic_values.
  for (char value : digital) data_ << ' ' << logic_values.find(value);
  data_ << '\n';
}

void PlotData::point(double scale, std::span<const double> values, std::string_view digital) {
  // When the digital values change, a row at the new scale with the old values goes first.
  // Example: a signal at 0 at t=1 and 1 at t=2 gives rows (1,0), (2,0), (2,1), a flat line with a
  // vertical step.
  if (!digital.empty() && !last_digital_.empty() && digital != last_digital_) {
    row(scale, values, last_digital_);
  }
  row(scale, values, digital);
  last_digital_.assign(digital);
  for (char value : digital) {
    // Collects each distinct value once, in first-seen order.
    if (occurring_.find(value) == std::string::npos) occurring_ += value;
  }
}

void PlotData::point(double scale, std::span<const std::complex<double>> values) {
  data_ << format_double(scale);
  for (std::size_t c = 0; c < values.size(); ++c) {
    const std::complex<double> v = values[c];
    // Real-form columns fill both slots with the real value, keeping every complex column two
    // numbers wide for the script's column arithmetic.
    if (layout_.columns[c].real) {
      data_ << ' ' << number(v.real()) << ' ' << number(v.real());
    } else {
      // Example: v = 0 + 1i gives 20·log10(1) = 0 dB and arg = pi/2, which is 90 degrees. The
      // phase stays within -180 to 180.
      data_ << ' ' << number(20.0 * std::log10(std::abs(v))) << ' '
            << number(std::arg(v) * 180.0 / std::numbers::pi);
    }
  }
  data_ << '\n';
}

void write_plot_script(std::ostream& script, const netlist::ResultLayout& layout,
                       const std::filesystem::path& data_file, std::string_view occurring) {
  const std::string data = gnuplot_literal(data_file.string());
  const std::vector<Panel> panels = analog_panels(layout);
  // AC layouts never get a digital panel.
  const bool digital = !layout.digital.empty() && !layout.complex;
  // Heights in pixels: 280 per analog panel (440 for one alone), the lanes 40 each above a
  // frame of 120.
  const double panel_height = panels.size() == 1 && !digital ? 440.0 : 280.0;
  const double lanes_height =
      digital ? 120.0 + 40.0 * static_cast<double>(layout.digital.size()) : 0;
  const double height = panel_height * static_cast<double>(panels.size()) + lanes_height + 40.0;
  script << "set terminal pngcairo size 1000," << static_cast<int>(height) << " noenhanced\n";
  write_axes(script, layout);
  script << "set multiplot title " << gnuplot_literal(layout.title + " (" + layout.name + ")")
         << '\n';
  const double title = 40.0 / height;
  double top = 1.0 - title;
  // Lays panels top down from just below the title, each taking its share of the height. Only the
  // last panel gets the x label, tick numbers and a wider bottom margin, so the stacked panels
  // share one labelled axis.
  const auto place = [&](double pixels, bool last) {
    const double size = pixels / height;
    script << "set origin 0," << format_double(top - size) << "\nset size 1," << format_double(size)
           << '\n'
           << "set tmargin 1\nset bmargin " << (last ? 3 : 1) << '\n'
           << "set xlabel "
           << (last ? gnuplot_literal(layout.scale.name + " [" + layout.scale.unit + "]") : "''")
           << "\nset format x " << (last ? "'% g'" : "''") << '\n';
    top -= size;
  };
  for (std::size_t p = 0; p < panels.size(); ++p) {
    place(panel_height, !digital && p + 1 == panels.size());
    write_analog_panel(script, layout, data, panels[p]);
  }
  if (digital) {
    place(lanes_height, true);
    write_digital_panel(script, layout, data, occurring);
  }
  script << "unset multiplot\n";
}

std::string gnuplot_literal(const std::string& text) {
  std::string quoted = "'";
  // Doubling a single quote is how a gnuplot single-quoted string holds one, so "it's" becomes
  // 'it''s'.
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

void plot_png(std::ostream& out, const netlist::ResultLayout& layout,
              const std::filesystem::path& data, std::string_view occurring) {
  render_png(out,
             [&](std::ostream& script) { write_plot_script(script, layout, data, occurring); });
}

void render_png(std::ostream& out, const std::function<void(std::ostream&)>& write) {
  // mkstemp replaces the XXXXXX in place and creates the file, reserving a unique name. The
  // descriptor is closed because the script is reopened by name.
  char script_name[] = "/tmp/zebsim-plot-XXXXXX";
  const int fd = ::mkstemp(script_name);
  if (fd < 0) throw OutputError("cannot make a temporary file for gnuplot");
  ::close(fd);
  const std::string errors = std::string(script_name) + ".err";
  // The destructor deletes both the script and the error file on every way out of this function,
  // whether it returns or throws.
  struct Remove {
    std::string script, errors;
    ~Remove() {
      ::unlink(script.c_str());
      ::unlink(errors.c_str());
    }
  } remove{script_name, errors};
  {
    // The inner block closes the stream, so the script is complete on disk before gnuplot reads
    // it.
    std::ofstream script(script_name);
    write(script);
    if (!script) throw OutputError("cannot write the gnuplot script " + std::string(script_name));
  }
  // The command runs through the shell. gnuplot's standard error goes to the error file, and its
  // standard output, the PNG, comes back through the pipe.
  const std::string command = "gnuplot " + std::string(script_name) + " 2>" + errors;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw OutputError("cannot start gnuplot");
  std::string output;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  static constexpr char png_signature[] = "\x89PNG";
  // Success needs both a zero exit status and output starting with the PNG signature.
  if (status != 0 || output.compare(0, 4, png_signature) != 0) {
    // The shell exits with 127 when it cannot find the command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      throw OutputError("--plot needs gnuplot, which is not installed");
    }
    std::ifstream in(errors);
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the first 300 characters of gnuplot's error text go into the message.
    throw OutputError("gnuplot failed: " + message.substr(0, 300));
  }
  out.write(output.data(), static_cast<std::streamsize>(output.size()));
}

}  // namespace host::output
