// A PNG plot of an analysis's waveforms, drawn by gnuplot from a data file written a point at a
// time. Analog voltages and currents in panels of their own (AC: magnitude in dB and phase in
// degrees, each apart), digital signals in a panel of lanes drawn as waveform viewers draw
// them: 0 and 1 low and high, L and H dashed, Z at mid-level, U, X, W and '-' as bands of their
// own colour.
#pragma once

#include <complex>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "host/netlist/results.h"

namespace host::output {

// Writes the plot's data file: a line per point of the scale, each analog value (AC: its
// magnitude in dB and phase in degrees, or a real form's value twice), then each digital
// signal's value as its code in "UX01ZWLH-". A change of the digital values is written twice,
// with the values before and after it, so that lines and bands step as the values do.
class PlotData {
 public:
  PlotData(std::ostream& data, const netlist::ResultLayout& layout);
  void point(double scale, std::span<const double> values, std::string_view digital);
  void point(double scale, std::span<const std::complex<double>> values);
  // Every digital value written so far, each once.
  const std::string& occurring() const { return occurring_; }

 private:
  void row(double scale, std::span<const double> values, std::string_view digital);

  std::ostream& data_;
  const netlist::ResultLayout& layout_;
  std::string last_digital_;
  std::string occurring_;
};

// The gnuplot script that draws the layout's plot from its data file; `occurring` is the
// digital values it holds.
void write_plot_script(std::ostream& script, const netlist::ResultLayout& layout,
                       const std::filesystem::path& data, std::string_view occurring);

// Writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void plot_png(std::ostream& out, const netlist::ResultLayout& layout,
              const std::filesystem::path& data, std::string_view occurring);

// Runs a gnuplot script that `write` writes (its terminal pngcairo, its output stdout) and
// writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void render_png(std::ostream& out, const std::function<void(std::ostream&)>& write);

// A gnuplot string literal in single quotes.
std::string gnuplot_literal(const std::string& text);

}  // namespace host::output
