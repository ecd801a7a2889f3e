// Analysis fronts: each turns one analysis line into calls of the numerical cores (the analog
// engine, the event kernel, their mixed-signal coupling) on a built design, and hands each point
// to a result sink as the cores report it. They know nothing of runs, corners or files.
//
//   .op    analysis_op.cpp     operating point: analog or mixed, and the logic at time 0
//   .dc    analysis_dc.cpp     DC sweep of a source (mixed: the above signals settle)
//   .tran  analysis_tran.cpp   transient of the analog engine alone
//          analysis_mixed.cpp  transient of the analog engine and the event kernel coupled
//          analysis_logic.cpp  transient of the event kernel alone
//   .ac    analysis_ac.cpp     small-signal sweep at the operating point
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/analog/operating_point.h"
#include "host/analog/options.h"
#include "host/analog/transient.h"
#include "host/netlist/design_builder.h"
#include "host/netlist/measurements.h"
#include "host/netlist/netlist.h"
#include "host/netlist/results.h"

namespace host::netlist {

// The analog engine's settings (.options).
struct EngineOptions {
  analog::Tolerances tolerances;
  double trtol = 1.0;
  analog::Method method = analog::Method::trapezoidal;
  analog::SolverSettings solver;
};

// Reports the fraction of an analysis done; throws Interrupted when the run is to stop.
using Progress = std::function<void(double fraction)>;

// Tells of each attempt of the solvers (zebsim run -v), or warns (both may be empty).
using SolverLog = std::function<void(const std::string& line)>;

// What a front works on besides its analysis line.
struct AnalysisInputs {
  BuiltDesign& design;
  const std::vector<SaveItem>& saves;  // what to save; empty: everything
  const EngineOptions& options;
  const Progress& progress;
  const SolverLog& log;
  const SolverLog& warn;
  const std::vector<NodeSetting>& nodesets;            // of every DC solution
  const std::vector<NodeSetting>& initial_conditions;  // of a transient's start
  ResultSink& sink;                                    // the columns and every point
  ResultSummary& summary;                              // how an operating point was solved
  std::string name;                                    // of the results
  Measurements* measurements = nullptr;                // told of every point, where given
};

// Runs the analysis with the front for it and the design's engines, handing the sink its
// columns and then each point as it is computed. On failure the points so far are in the sink
// and the exception passes on.
void run_analysis(const Analysis& analysis, const AnalysisInputs& inputs);

void run_op(const AnalysisInputs& inputs);
void run_dc(const Analysis& analysis, const AnalysisInputs& inputs);
void run_tran(const Analysis& analysis, const AnalysisInputs& inputs);
void run_mixed_tran(const Analysis& analysis, const AnalysisInputs& inputs);
void run_logic_tran(const Analysis& analysis, const AnalysisInputs& inputs);
void run_ac(const Analysis& analysis, const AnalysisInputs& inputs);

// What the fronts share: the DC solver's settings for an operating point (itl1, .nodeset).
analog::DcOptions dc_options(const AnalysisInputs& inputs);
// The nodes' unknowns in the design's analog system, with their values.
std::vector<analog::NodeValue> node_values(BuiltDesign& design,
                                           const std::vector<NodeSetting>& settings);
// Runs the event kernel to `end` ticks in slices, reporting progress after each.
void run_logic_until(BuiltDesign& design, std::int64_t end, const Progress& progress);
// A transient of the analog engine, alone or coupled: `core` integrates with the options of the
// analysis line, and every time point it accepts becomes a point of the sink, or, with
// `digital`, goes there to have the saved signals' values added.
using TransientCore = std::function<void(const analog::TransientOptions& options)>;
class DigitalProbes;
class SampledPoints;
void analog_transient(const Analysis& analysis, const AnalysisInputs& inputs,
                      const TransientCore& core, const DigitalProbes* digital,
                      SampledPoints* sampled);
// A transient that implies more than this many points says so before it starts.
inline constexpr double many_points = 1e7;

}  // namespace host::netlist
