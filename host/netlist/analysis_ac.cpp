// .ac: the small-signal sweep at the operating point, complex values per frequency.
#include "host/analog/ac_analysis.h"
#include "host/analog/system.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"

namespace host::netlist {

void run_ac(const Analysis& analysis, const AnalysisInputs& inputs) {
  BuiltDesign& design = inputs.design;
  ResultLayout layout{inputs.name, "AC Analysis", {"frequency", "Hz"}, {}, true, {}};
  analog::AcOptions options;
  options.sweep = analysis.sweep;
  options.points = analysis.points;
  options.start = analysis.start;
  options.stop = analysis.stop;
  options.dc = dc_options(inputs);
  options.keep_points = false;
  // The frequency count is taken before the sweep only to turn the points seen into a progress
  // fraction: the 5th of 20 frequencies reports 0.25.
  const std::size_t count = analog::ac_frequencies(options).size();
  const std::vector<Probe> probes = analog_probes(inputs.saves, design.circuit());
  add_columns(layout, probes);
  inputs.sink.columns(layout);
  std::vector<std::complex<double>> values;
  std::size_t points = 0;
  // values is reused across frequencies; the sink gets the probes' complex values, while
  // measurements get the full unknown vector x.
  const auto add_point = [&](double f, std::span<const std::complex<double>> x) {
    gather(probes, x, values);
    inputs.sink.point(f, values);
    if (inputs.measurements != nullptr) inputs.measurements->add(f, x);
    ++points;
    inputs.progress(static_cast<double>(points) / static_cast<double>(count));
  };
  // The first slot takes real points and stays null here; the AC sweep reports its complex points
  // through the second slot, so add_point runs once per frequency.
  design.circuit().system().observe({nullptr, add_point});
  analog::ac_analysis(design.circuit(), options);
}

}  // namespace host::netlist
