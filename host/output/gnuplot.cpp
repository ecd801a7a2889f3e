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

struct Panel {
  std::string label;                 // of the y axis
  std::vector<std::size_t> columns;  // of the table
  Part part = Part::real;
};

// The analog panels: voltages apart from currents; for AC each as magnitude and as phase.
std::vector<Panel> analog_panels(const netlist::ResultTable& table) {
  std::vector<std::size_t> volts, amperes;
  // AC columns of a real form (vdb(out), ip(L1)): a panel per unit, after the others.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> real_forms;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const netlist::Column& column = table.columns[c];
    if (table.is_complex() && column.real) {
      auto group = std::find_if(real_forms.begin(), real_forms.end(),
                                [&](const auto& form) { return form.first == column.unit; });
      if (group == real_forms.end()) group = real_forms.insert(real_forms.end(), {column.unit, {}});
      group->second.push_back(c);
    } else {
      (column.unit == "A" ? amperes : volts).push_back(c);
    }
  }
  std::vector<Panel> panels;
  for (const auto& [columns, name, unit] :
       {std::tuple{volts, "voltage", "V"}, std::tuple{amperes, "current", "A"}}) {
    if (columns.empty()) continue;
    if (table.is_complex()) {
      panels.push_back({std::string(name) + " magnitude [dB]", columns, Part::magnitude});
      panels.push_back({std::string(name) + " phase [deg]", columns, Part::phase});
    } else {
      panels.push_back({std::string(name) + " [" + unit + "]", columns, Part::real});
    }
  }
  for (const auto& [unit, columns] : real_forms) panels.push_back({"[" + unit + "]", columns});
  return panels;
}

std::string number(double v) {
  return std::isfinite(v) ? format_double(v) : "NaN";
}

// $analog: the scale, then each column's value; for AC its magnitude in dB and its phase in
// degrees, or a real form's value twice.
void write_analog_data(std::ostream& script, const netlist::ResultTable& table) {
  script << "$analog << EOD\n";
  for (std::size_t p = 0; p < table.points(); ++p) {
    script << format_double(table.scale_values[p]);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (table.is_complex() && table.columns[c].real) {
        const double v = table.complex[c][p].real();
        script << ' ' << number(v) << ' ' << number(v);
      } else if (table.is_complex()) {
        const std::complex<double> v = table.complex[c][p];
        script << ' ' << number(20.0 * std::log10(std::abs(v))) << ' '
               << number(std::arg(v) * 180.0 / std::numbers::pi);
      } else {
        script << ' ' << number(table.real[c][p]);
      }
    }
    script << '\n';
  }
  script << "EOD\n";
}

// $digital: the scale, then each signal's value as its code; every change written twice, with
// the values before and after it, so that lines and bands step as the values do.
void write_digital_data(std::ostream& script, const netlist::ResultTable& table) {
  script << "$digital << EOD\n";
  const auto row = [&](std::size_t time, std::size_t values) {
    script << format_double(table.scale_values[time]);
    for (const std::string& signal : table.digital_values) {
      script << ' ' << logic_values.find(signal[values]);
    }
    script << '\n';
  };
  for (std::size_t p = 0; p < table.points(); ++p) {
    if (p > 0) row(p, p - 1);
    row(p, p);
  }
  script << "EOD\n";
}

// The x axis every panel shares, with the margins that keep traces off the frame.
// The left margin makes room for the longest lane label.
void write_axes(std::ostream& script, const netlist::ResultTable& table) {
  std::size_t longest = 0;
  for (const netlist::Column& signal : table.digital)
    longest = std::max(longest, signal.name.size());
  const double left = std::max(0.10, (9.0 * static_cast<double>(longest) + 70.0) / 1000.0);
  script << "set grid\nset key outside right top\nset autoscale xfix\n"
            "set offsets 0, 0, graph 0.06, graph 0.06\n"
            "set lmargin at screen "
         << format_double(left) << "\nset rmargin at screen 0.80\n";
  if (table.is_complex()) script << "set logscale x\n";
}

void write_analog_panel(std::ostream& script, const netlist::ResultTable& table,
                        const Panel& panel) {
  script << "set ylabel " << gnuplot_literal(panel.label)
         << "\nset autoscale y\nset ytics auto\nplot ";
  const std::size_t per_column = table.is_complex() ? 2 : 1;
  const std::size_t offset = panel.part == Part::phase ? 1 : 0;
  for (std::size_t i = 0; i < panel.columns.size(); ++i) {
    const std::size_t c = panel.columns[i];
    // Each trace thinner than the one before, so that one lying over another still shows.
    const double width = std::max(1.0, 3.0 - static_cast<double>(i));
    script << (i > 0 ? ", " : "") << "$analog using 1:" << 2 + c * per_column + offset
           << " with lines lw " << format_double(width) << " title "
           << gnuplot_literal(table.columns[c].name);
  }
  script << '\n';
}

// One lane per signal, the first on top: low at its base, high one above it.
void write_digital_panel(std::ostream& script, const netlist::ResultTable& table) {
  const std::size_t lanes = table.digital.size();
  const auto base = [&](std::size_t d) { return 1.5 * static_cast<double>(lanes - 1 - d); };
  script << "set ylabel 'digital signals'\nset yrange [-0.4:" << base(0) + 1.4 << "]\nset ytics (";
  for (std::size_t d = 0; d < lanes; ++d) {
    script << (d > 0 ? ", " : "") << gnuplot_literal(table.digital[d].name) << ' ' << base(d) + 0.5;
  }
  script << ")\nset style fill transparent solid 0.45 noborder\nplot ";
  struct Style {
    std::string_view values;  // drawn so
    bool band;
    std::string_view look;  // gnuplot's line or fill style
    std::string_view title;
  };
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
  std::string occurring;
  for (const std::string& signal : table.digital_values) occurring += signal;
  const auto occurs = [&](const Style& style) {
    return occurring.find_first_of(style.values) != std::string::npos;
  };
  bool first = true;
  for (std::size_t d = 0; d < lanes; ++d) {
    const std::string b = format_double(base(d));
    const std::string code = "column(" + std::to_string(d + 2) + ")";
    for (const Style& style : styles) {
      if (!occurs(style)) continue;
      // Lines: the level of each value of the style, undefined elsewhere. Bands: the lane's
      // height for the style's values, no height elsewhere.
      std::string level;
      for (char value : style.values) {
        const std::size_t k = logic_values.find(value);
        const double at = style.band                     ? 1.0
                          : value == 'Z'                 ? 0.5
                          : value == '1' || value == 'H' ? 1.0
                                                         : 0.0;
        level += code + "==" + std::to_string(k) + " ? " + b + "+" + format_double(at) + " : ";
      }
      script << (first ? "" : ", \\\n  ") << "$digital using 1:"
             << (style.band ? "(" + b + "):(" + level + b + ")" : "(" + level + "NaN)")
             << (style.band ? " with filledcurves " : " with lines ") << style.look
             << (d == 0 ? " title " + gnuplot_literal(std::string(style.title)) : " notitle");
      first = false;
    }
  }
  script << '\n';
}

}  // namespace

void write_plot_script(std::ostream& script, const netlist::ResultTable& table) {
  const std::vector<Panel> panels = analog_panels(table);
  const bool digital = !table.digital.empty() && !table.is_complex();
  // Heights in pixels: 280 per analog panel (440 for one alone), the lanes 40 each above a
  // frame of 120.
  const double panel_height = panels.size() == 1 && !digital ? 440.0 : 280.0;
  const double lanes_height =
      digital ? 120.0 + 40.0 * static_cast<double>(table.digital.size()) : 0;
  const double height = panel_height * static_cast<double>(panels.size()) + lanes_height + 40.0;
  script << "set terminal pngcairo size 1000," << static_cast<int>(height) << " noenhanced\n";
  write_analog_data(script, table);
  if (digital) write_digital_data(script, table);
  write_axes(script, table);
  script << "set multiplot title " << gnuplot_literal(table.title + " (" + table.name + ")")
         << '\n';
  const double title = 40.0 / height;
  double top = 1.0 - title;
  const auto place = [&](double pixels, bool last) {
    const double size = pixels / height;
    script << "set origin 0," << format_double(top - size) << "\nset size 1," << format_double(size)
           << '\n'
           << "set tmargin 1\nset bmargin " << (last ? 3 : 1) << '\n'
           << "set xlabel "
           << (last ? gnuplot_literal(table.scale.name + " [" + table.scale.unit + "]") : "''")
           << "\nset format x " << (last ? "'% g'" : "''") << '\n';
    top -= size;
  };
  for (std::size_t p = 0; p < panels.size(); ++p) {
    place(panel_height, !digital && p + 1 == panels.size());
    write_analog_panel(script, table, panels[p]);
  }
  if (digital) {
    place(lanes_height, true);
    write_digital_panel(script, table);
  }
  script << "unset multiplot\n";
}

std::string gnuplot_literal(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

void plot_png(std::ostream& out, const netlist::ResultTable& table) {
  render_png(out, [&table](std::ostream& script) { write_plot_script(script, table); });
}

void render_png(std::ostream& out, const std::function<void(std::ostream&)>& write) {
  char script_name[] = "/tmp/zebsim-plot-XXXXXX";
  const int fd = ::mkstemp(script_name);
  if (fd < 0) throw OutputError("cannot make a temporary file for gnuplot");
  ::close(fd);
  const std::string errors = std::string(script_name) + ".err";
  struct Remove {
    std::string script, errors;
    ~Remove() {
      ::unlink(script.c_str());
      ::unlink(errors.c_str());
    }
  } remove{script_name, errors};
  {
    std::ofstream script(script_name);
    write(script);
    if (!script) throw OutputError("cannot write the gnuplot script " + std::string(script_name));
  }
  const std::string command = "gnuplot " + std::string(script_name) + " 2>" + errors;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw OutputError("cannot start gnuplot");
  std::string output;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  static constexpr char png_signature[] = "\x89PNG";
  if (status != 0 || output.compare(0, 4, png_signature) != 0) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      throw OutputError("--plot needs gnuplot, which is not installed");
    }
    std::ifstream in(errors);
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    throw OutputError("gnuplot failed: " + message.substr(0, 300));
  }
  out.write(output.data(), static_cast<std::streamsize>(output.size()));
}

}  // namespace host::output
