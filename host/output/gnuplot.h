// A PNG plot of a table's waveforms, drawn by gnuplot: analog signals over time or the swept
// value, AC magnitudes in dB over a logarithmic frequency axis, digital signals as stacked
// traces.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "host/netlist/results.h"

namespace host::output {

// Writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void plot_png(std::ostream& out, const netlist::ResultTable& table);

// Runs a gnuplot script that `write` writes (its terminal pngcairo, its output stdout) and
// writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void render_png(std::ostream& out, const std::function<void(std::ostream&)>& write);

// A gnuplot string literal in single quotes.
std::string gnuplot_literal(const std::string& text);

}  // namespace host::output
