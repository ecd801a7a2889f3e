// A PNG plot of an analysis's waveforms, drawn by gnuplot from a data file written a point at a
// time: analog signals over time or the swept value, AC magnitudes in dB over a logarithmic
// frequency axis, digital signals as stacked traces.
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

// A line of the data file: the scale, then each analog value or, where the layout has none,
// each digital signal as a level of its trace.
void write_plot_point(std::ostream& data, const netlist::ResultLayout& layout, double scale,
                      std::span<const double> values, std::string_view digital);
// AC: each value's magnitude in dB, or a real column's value.
void write_plot_point(std::ostream& data, const netlist::ResultLayout& layout, double scale,
                      std::span<const std::complex<double>> values);

// Writes the PNG of the data file to out; throws OutputError when gnuplot is missing or fails.
void plot_png(std::ostream& out, const netlist::ResultLayout& layout,
              const std::filesystem::path& data);

// Runs a gnuplot script that `write` writes (its terminal pngcairo, its output stdout) and
// writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void render_png(std::ostream& out, const std::function<void(std::ostream&)>& write);

// A gnuplot string literal in single quotes.
std::string gnuplot_literal(const std::string& text);

}  // namespace host::output
