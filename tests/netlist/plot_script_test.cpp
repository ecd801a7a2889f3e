// The gnuplot script of a plot: panels apart for voltages, currents and digital signals (AC:
// magnitude and phase), margins that keep traces off the frame, a lane per digital signal.
#include <gtest/gtest.h>

#include <sstream>

#include "host/output/gnuplot.h"

namespace {

using host::netlist::ResultTable;

std::string script_of(const ResultTable& table) {
  std::ostringstream script;
  host::output::write_plot_script(script, table);
  return script.str();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PlotScript, MixedRunHasVoltagesCurrentsAndLanes) {
  ResultTable table;
  table.name = "tran";
  table.title = "Transient Analysis";
  table.scale = {"time", "s"};
  table.scale_values = {0, 1e-9, 2e-9};
  table.columns = {{"v(out)", "V"}, {"i(V1)", "A"}};
  table.real = {{0, 5, 5}, {0, -1e-3, -1e-3}};
  table.digital = {{"d(q)", ""}, {"d(en)", ""}};
  table.digital_values = {"U1X", "0ZH"};
  const std::string script = script_of(table);
  EXPECT_EQ(count(script, "\nplot "), 3u) << script;
  EXPECT_NE(script.find("set ylabel 'voltage [V]'"), std::string::npos);
  EXPECT_NE(script.find("set ylabel 'current [A]'"), std::string::npos);
  EXPECT_EQ(script.find("y2"), std::string::npos) << "currents on an axis of their own";
  EXPECT_NE(script.find("set offsets 0, 0, graph 0.06, graph 0.06"), std::string::npos);
  // The first signal's lane on top, each labelled at its middle.
  EXPECT_NE(script.find("set ytics ('d(q)' 2, 'd(en)' 0.5)"), std::string::npos) << script;
  // Every change written before and after it: the values' codes in "UX01ZWLH-".
  EXPECT_NE(script.find("$digital << EOD\n0 0 2\n1e-09 0 2\n1e-09 3 4\n2e-09 3 4\n2e-09 1 7\nEOD"),
            std::string::npos)
      << script;
  // A style in the key for each kind of value that occurs: W and '-' do not.
  for (const char* title : {"'0 1'", "'L H (weak)'", "'Z'", "'X'", "'U'"}) {
    EXPECT_EQ(count(script, std::string("title ") + title), 1u) << title;
  }
  EXPECT_EQ(script.find("title 'W'"), std::string::npos);
  EXPECT_EQ(script.find("title '-'"), std::string::npos);
}

TEST(PlotScript, AcHasMagnitudeAndPhaseOfVoltagesAndCurrentsApart) {
  ResultTable table;
  table.name = "ac";
  table.title = "AC Analysis";
  table.scale = {"frequency", "Hz"};
  table.scale_values = {1, 10};
  table.columns = {{"v(out)", "V"}, {"i(V1)", "A"}};
  table.complex = {{{1, 0}, {0, 1}}, {{0, -1e-3}, {1e-3, 0}}};
  const std::string script = script_of(table);
  for (const char* label : {"voltage magnitude [dB]", "voltage phase [deg]",
                            "current magnitude [dB]", "current phase [deg]"}) {
    EXPECT_NE(script.find(std::string("set ylabel '") + label + "'"), std::string::npos) << label;
  }
  EXPECT_NE(script.find("$analog << EOD\n1 0 0 -60 -90\n10 0 90 -60 0\nEOD"), std::string::npos)
      << script;
  EXPECT_NE(script.find("set logscale x"), std::string::npos);
}

}  // namespace
