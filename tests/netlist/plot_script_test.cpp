// The gnuplot script of a plot: panels apart for voltages, currents and digital signals (AC:
// magnitude and phase), margins that keep traces off the frame, a lane per digital signal.
#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "host/output/gnuplot.h"

namespace {

using host::netlist::ResultLayout;

// A plot's data file and script, from its points.
struct Plot {
  std::string data;
  std::string script;
};

Plot plot_of(const ResultLayout& layout, const std::vector<double>& scale,
             const std::vector<std::vector<double>>& values,
             const std::vector<std::string>& digital) {
  std::ostringstream data;
  host::output::PlotData plot(data, layout);
  for (std::size_t p = 0; p < scale.size(); ++p) plot.point(scale[p], values[p], digital[p]);
  std::ostringstream script;
  host::output::write_plot_script(script, layout, "plot.dat", plot.occurring());
  return {data.str(), script.str()};
}

Plot plot_of(const ResultLayout& layout, const std::vector<double>& scale,
             const std::vector<std::vector<std::complex<double>>>& values) {
  std::ostringstream data;
  host::output::PlotData plot(data, layout);
  for (std::size_t p = 0; p < scale.size(); ++p) plot.point(scale[p], values[p]);
  std::ostringstream script;
  host::output::write_plot_script(script, layout, "plot.dat", plot.occurring());
  return {data.str(), script.str()};
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PlotScript, MixedRunHasVoltagesCurrentsAndLanes) {
  const ResultLayout layout{"tran",        "Transient Analysis",
                            {"time", "s"}, {{"v(out)", "V"}, {"i(V1)", "A"}},
                            false,         {{"d(q)", ""}, {"d(en)", ""}}};
  const Plot plot =
      plot_of(layout, {0, 1e-9, 2e-9}, {{0, 0}, {5, -1e-3}, {5, -1e-3}}, {"U0", "1Z", "XH"});
  const std::string& script = plot.script;
  EXPECT_EQ(count(script, "\nplot "), 3u) << script;
  EXPECT_NE(script.find("set ylabel 'voltage [V]'"), std::string::npos);
  EXPECT_NE(script.find("set ylabel 'current [A]'"), std::string::npos);
  EXPECT_EQ(script.find("y2"), std::string::npos) << "currents on an axis of their own";
  EXPECT_NE(script.find("set offsets 0, 0, graph 0.06, graph 0.06"), std::string::npos);
  // The first signal's lane on top, each labelled at its middle.
  EXPECT_NE(script.find("set ytics ('d(q)' 2, 'd(en)' 0.5)"), std::string::npos) << script;
  // The digital codes follow the analog columns.
  EXPECT_NE(script.find("'plot.dat' using 1:(column(4)=="), std::string::npos) << script;
  // Every change written before and after it: the values' codes in "UX01ZWLH-".
  EXPECT_EQ(plot.data,
            "0 0 0 0 2\n1e-09 5 -0.001 0 2\n1e-09 5 -0.001 3 4\n2e-09 5 -0.001 3 4\n"
            "2e-09 5 -0.001 1 7\n");
  // A style in the key for each kind of value that occurs: W and '-' do not.
  for (const char* title : {"'0 1'", "'L H (weak)'", "'Z'", "'X'", "'U'"}) {
    EXPECT_EQ(count(script, std::string("title ") + title), 1u) << title;
  }
  EXPECT_EQ(script.find("title 'W'"), std::string::npos);
  EXPECT_EQ(script.find("title '-'"), std::string::npos);
}

TEST(PlotScript, AcHasMagnitudeAndPhaseOfVoltagesAndCurrentsApart) {
  const ResultLayout layout{
      "ac", "AC Analysis", {"frequency", "Hz"}, {{"v(out)", "V"}, {"i(V1)", "A"}}, true, {}};
  const Plot plot = plot_of(layout, {1, 10}, {{{1, 0}, {0, -1e-3}}, {{0, 1}, {1e-3, 0}}});
  const std::string& script = plot.script;
  for (const char* label : {"voltage magnitude [dB]", "voltage phase [deg]",
                            "current magnitude [dB]", "current phase [deg]"}) {
    EXPECT_NE(script.find(std::string("set ylabel '") + label + "'"), std::string::npos) << label;
  }
  EXPECT_EQ(plot.data, "1 0 0 -60 -90\n10 0 90 -60 0\n");
  EXPECT_NE(script.find("set logscale x"), std::string::npos);
}

}  // namespace
