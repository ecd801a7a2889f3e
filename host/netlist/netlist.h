// A netlist as read: its elements, stimuli, analyses and settings, each with the place it
// was written, checked against the catalog but not yet built.
// runner.h sketches the path from here to the result files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/analog/ac_analysis.h"
#include "host/analog/circuit.h"
#include "host/analog/linear_elements.h"
#include "host/analog/options.h"
#include "host/analog/waveform.h"
#include "host/catalog.h"
#include "host/netlist/measure.h"
#include "host/netlist/plan_lines.h"
#include "host/netlist/source_text.h"
#include "host/settings.h"

namespace host::netlist {

struct SourceLine {
  Location where;
  std::string name;
  analog::SourceKind kind;
  std::string plus, minus;
  analog::Waveform waveform;
};

// An inductor or a controlled source (L, E, G, F, H), built into the analog engine.
struct ElementLine {
  Location where;
  std::string name;
  analog::LinearKind kind;
  std::string plus, minus;
  std::string control_plus, control_minus;  // E, G
  std::string control;                      // F, H: the voltage source whose current controls
  double value = 0.0;
  std::optional<double> initial_current;  // L: IC=
};

struct GenericSetting {
  Location where;
  const GenericInfo* generic;
  std::vector<double> values;  // one, or three for a corner table
};

// An instance of a deliverable: an analog unit on nodes, or a logic cell on signals.
struct UnitLine {
  Location where;
  std::string name;
  const CatalogEntry* entry;
  std::vector<std::string> nodes;
  std::vector<GenericSetting> generics;
};

struct StimulusLine {
  enum class Kind { constant, clock, timed };
  Location where;
  std::string signal;
  Kind kind;
  char value = 'U';                                   // constant
  double period = 0.0, high_time = 0.0, delay = 0.0;  // clock, seconds
  std::vector<std::pair<double, char>> timed;         // (seconds, value)
};

struct Analysis {
  enum class Kind { op, dc, tran, ac };
  Location where;
  Kind kind = Kind::op;
  std::string source;                    // dc
  double start = 0, stop = 0, step = 0;  // dc values; tran step, stop and start of the output
  // dc: a second source, swept in the outer loop as in SPICE; empty when there is none
  std::string outer_source;
  double outer_start = 0, outer_stop = 0, outer_step = 0;
  double max_step = 0;  // tran
  bool uic = false;     // tran: start from .ic without an operating point
  analog::AcSweep sweep = analog::AcSweep::decade;
  std::int32_t points = 0;  // ac
};

// V(node)=value of .nodeset and .ic.
struct NodeSetting {
  Location where;
  std::string node;
  double value;
};

// v(a), v(a,b), i(V1), i(R1), i(X1.d), d(q), and the forms of AC values: vdb(out), ip(L1), ...
struct SaveItem {
  enum class Kind { voltage, current, digital };
  // The value itself, or a real number of it: decibels, phase in degrees, magnitude, real
  // or imaginary part.
  enum class Form { value, db, phase, magnitude, real, imaginary };
  Location where;
  Kind kind;
  std::string name;  // node, element, instance or signal
  Form form = Form::value;
  std::string reference;  // v(a,b): the second node
  std::string port;       // i(X1.d): the port, whose pin is `pin` (from 1)
  std::int32_t pin = 0;
};

struct Netlist {
  std::filesystem::path file;
  std::string title;                         // line 1
  std::map<std::string, double> parameters;  // the top-level .param values, by name as written
  std::vector<std::string> warnings;         // "FILE:LINE: ..." for stderr; the run goes on
  std::vector<SourceLine> sources;
  std::vector<ElementLine> elements;  // L, E, G, F, H
  std::vector<UnitLine> units;        // in netlist order
  std::vector<StimulusLine> stimuli;
  std::vector<Analysis> analyses;
  std::vector<std::int32_t> corners{nominal_corner};  // one run per corner
  std::vector<double> temperatures{27.0};             // one run per temperature
  double tick = 1e-15;                                // seconds
  std::int32_t mc_runs = 0;
  std::uint64_t mc_seed = 1;
  std::vector<StepLine> steps;      // the grid of parameter values, first line outermost
  std::vector<LimitLine> limits;    // on measurements, for the yield
  std::int64_t max_runs = 1000000;  // the largest plan carried out
  // Where the lines that multiply the runs were given, for messages about the plan.
  Location corners_where, temperatures_where, mc_where;
  std::optional<std::filesystem::path> plugins;  // resolved against the netlist's directory
  Location plugins_where;
  analog::Tolerances tolerances;
  double trtol = 1.0;  // the transient's allowance of truncation error
  analog::Method method = analog::Method::trapezoidal;
  analog::SolverSettings solver;                // iteration limits, gmin, pivrel
  std::int32_t delta_limit = 5000;              // delta cycles of the event kernel at one time
  std::vector<SaveItem> saves;                  // empty: everything
  std::vector<NodeSetting> nodesets;            // starting guesses of every DC solution
  std::vector<NodeSetting> initial_conditions;  // node voltages at a transient's start
  std::vector<MeasureLine> measures;            // .meas, in netlist order

  bool has_analog_units() const;
  // Sources, linear elements or analog units: the analog engine runs.
  bool has_analog_parts() const;
  bool has_logic_cells() const;
};

// Reads and checks a netlist, its top-level parameters given the values of `overrides` in
// place of their .param expressions (naming one that no .param line defines is an error);
// throws NetlistError "FILE:LINE: problem", or Interrupted once `stop` is set.
Netlist parse_netlist(const std::filesystem::path& file,
                      const std::map<std::string, double>& overrides = {},
                      const std::atomic<bool>* stop = nullptr);

}  // namespace host::netlist
