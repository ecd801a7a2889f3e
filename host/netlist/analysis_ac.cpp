// .ac: the small-signal sweep at the operating point, complex values per frequency.
#include "host/analog/ac_analysis.h"
#include "host/analog/system.h"
#include "host/netlist/analog_columns.h"
#include "host/netlist/analysis_front.h"

namespace host::netlist {

void run_ac(const Analysis& analysis, const AnalysisInputs& inputs, ResultTable& table) {
  BuiltDesign& design = inputs.design;
  table.title = "AC Analysis";
  table.scale = {"frequency", "Hz"};
  analog::AcOptions options;
  options.sweep = analysis.sweep;
  options.points = analysis.points;
  options.start = analysis.start;
  options.stop = analysis.stop;
  options.dc = dc_options(inputs);
  const std::size_t count = analog::ac_frequencies(options).size();
  const std::vector<Probe> probes = analog_probes(inputs.saves, design.circuit());
  add_complex_columns(table, probes);
  const auto add_point = [&](double f, std::span<const std::complex<double>> x) {
    add_row(table, table.complex, probes, f, x);
    if (inputs.measurements != nullptr) inputs.measurements->add(f, x);
    inputs.progress(static_cast<double>(table.points()) / static_cast<double>(count));
  };
  design.circuit().system().observe({nullptr, add_point});
  analog::ac_analysis(design.circuit(), options);
}

}  // namespace host::netlist
