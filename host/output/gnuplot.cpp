#include "host/output/gnuplot.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "host/output/atomic_file.h"
#include "host/trace.h"

namespace host::output {

namespace {

// A digital value as a level of its trace: 1 high, 0 low, 0.5 anything else.
double level(char value) {
  if (value == '1' || value == 'H') return 1.0;
  if (value == '0' || value == 'L') return 0.0;
  return 0.5;
}

void write_script(std::ostream& script, const netlist::ResultLayout& layout,
                  const std::filesystem::path& data) {
  const bool digital_only = layout.columns.empty();
  const bool volts = std::any_of(layout.columns.begin(), layout.columns.end(),
                                 [](const netlist::Column& c) { return c.unit != "A"; });
  const bool amperes = std::any_of(layout.columns.begin(), layout.columns.end(),
                                   [](const netlist::Column& c) { return c.unit == "A"; });
  // Currents on a second axis of their own where voltages share a real plot.
  const bool split = volts && amperes && !layout.complex;
  script << "set terminal pngcairo size 1000,600 noenhanced\n"
            "set grid\nset key outside right\nset autoscale xfix\n"
         << "set title " << gnuplot_literal(layout.title + " (" + layout.name + ")") << '\n'
         << "set xlabel " << gnuplot_literal(layout.scale.name + " [" + layout.scale.unit + "]")
         << '\n';
  if (layout.complex) {
    script << "set logscale x\nset ylabel 'magnitude [dB]'\n";
  } else if (digital_only) {
    script << "set ylabel 'digital signals'\nset yrange [-0.5:"
           << 1.5 * static_cast<double>(layout.digital.size()) << "]\nset ytics ()\n";
  } else {
    script << "set ylabel " << (volts ? "'voltage [V]'" : "'current [A]'") << '\n';
    if (split) script << "set y2label 'current [A]'\nset y2tics\nset ytics nomirror\n";
  }
  script << "plot ";
  const auto& names = digital_only ? layout.digital : layout.columns;
  for (std::size_t c = 0; c < names.size(); ++c) {
    script << (c > 0 ? ", " : "") << gnuplot_literal(data.string()) << " using 1:" << c + 2
           << (digital_only ? " with steps" : " with lines")
           << (split && names[c].unit == "A" ? " axes x1y2" : "") << " lw 2 title "
           << gnuplot_literal(names[c].name);
  }
  script << '\n';
}

std::string plot_number(double v) {
  return std::isfinite(v) ? format_double(v) : "NaN";
}

}  // namespace

std::string gnuplot_literal(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

void write_plot_point(std::ostream& data, const netlist::ResultLayout& layout, double scale,
                      std::span<const double> values, std::string_view digital) {
  data << format_double(scale);
  for (double v : values) data << ' ' << plot_number(v);
  if (layout.columns.empty()) {
    for (std::size_t d = 0; d < digital.size(); ++d) {
      data << ' ' << format_double(1.5 * static_cast<double>(d) + level(digital[d]));
    }
  }
  data << '\n';
}

void write_plot_point(std::ostream& data, const netlist::ResultLayout& layout, double scale,
                      std::span<const std::complex<double>> values) {
  data << format_double(scale);
  for (std::size_t c = 0; c < values.size(); ++c) {
    const std::complex<double> v = values[c];
    data << ' ' << plot_number(layout.columns[c].real ? v.real() : 20.0 * std::log10(std::abs(v)));
  }
  data << '\n';
}

void plot_png(std::ostream& out, const netlist::ResultLayout& layout,
              const std::filesystem::path& data) {
  render_png(out, [&](std::ostream& script) { write_script(script, layout, data); });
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
