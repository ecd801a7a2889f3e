// A PNG plot of a table's waveforms, drawn by gnuplot. Analog voltages and currents in panels
// of their own (AC: magnitude in dB and phase in degrees, each apart), digital signals in a
// panel of lanes drawn as waveform viewers draw them: 0 and 1 low and high, L and H dashed,
// Z at mid-level, U, X, W and '-' as bands of their own colour.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "host/netlist/results.h"

namespace host::output {

// The gnuplot script that draws the table, its data inline.
void write_plot_script(std::ostream& script, const netlist::ResultTable& table);

// Writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void plot_png(std::ostream& out, const netlist::ResultTable& table);

// Runs a gnuplot script that `write` writes (its terminal pngcairo, its output stdout) and
// writes the PNG to out; throws OutputError when gnuplot is missing or fails.
void render_png(std::ostream& out, const std::function<void(std::ostream&)>& write);

// A gnuplot string literal in single quotes.
std::string gnuplot_literal(const std::string& text);

}  // namespace host::output
