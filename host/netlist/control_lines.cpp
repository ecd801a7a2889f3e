/*
 * Parses one control-line statement per parse call into the Netlist. A constant table gives each
 * keyword how often it may appear, up to four typed fields read before its handler, what may
 * follow those fields, and the handler. parse looks the keyword up, records keywords allowed only
 * once in given_ so a repeat is refused, reads the fields through a single Cursor into a Line, and
 * calls the handler. The handler may read more of the statement through the same cursor, after
 * which parse requires the cursor to be at its end. Every rejection is a NetlistError placed at
 * the offending token or at the line's keyword.
 */
#include "host/netlist/control_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "host/analog/transient.h"
#include "host/netlist/cursor.h"
#include "host/netlist/suggestion.h"
#include "host/trace.h"

namespace host::netlist {

namespace {

// word keeps the token for its text, number reads a real value, and whole reads an integer through
// the cursor's own check and stores it as a double in FieldValue.
enum class FieldKind { word, number, whole };

struct Field {
  FieldKind kind = FieldKind::word;
  std::string_view name;  // as messages name it: ".tran stop time"
  // parse stops at an optional field when the statement has run out, so the field is absent from
  // Line::fields rather than defaulted; a handler tells it is there by the count of fields.
  bool optional = false;  // only after the required fields
};

constexpr Field word(std::string_view name) {
  return {FieldKind::word, name};
}
constexpr Field number(std::string_view name) {
  return {FieldKind::number, name};
}
constexpr Field whole(std::string_view name) {
  return {FieldKind::whole, name};
}
constexpr Field optional(Field field) {
  field.optional = true;
  return field;
}

// token points at the token the field read, which keeps its location for messages; number stays 0
// for a word field.
struct FieldValue {
  const Token* token;
  double number;  // of a number or whole field
};

// A control line as its handler sees it: the keyword's place, the fields read, the rest of
// the statement, and what the line fills.
struct Line {
  Location where;
  std::vector<FieldValue> fields;
  // This is the cursor parse read the fields with, so a handler whose tail is own continues right
  // after them, and whatever it leaves unread is reported by parse's finish.
  Cursor& rest;
  Netlist& netlist;
  // Refers to the parser's own flag, set by a .save all item instead of adding a SaveItem.
  bool& save_all;
};

// A once keyword is recorded in given_ at its first appearance, and a second appearance throws
// with the first one's place.
enum class Given { any_number, once };

// What may follow a line's fields.
enum class Tail {
  none,     // nothing
  repeats,  // the last field, any number of times more
  own,      // the handler reads the rest
};

struct ControlLine {
  std::string_view keyword;
  Given given;
  // field_count counts fields up to the first one with an empty name, so the table's entries fill
  // from the front, and an entry with no fields has a count of 0.
  std::array<Field, 4> fields;  // in order; unused ones have no name
  Tail tail;
  void (*apply)(Line& line);
};

// The most points a sweep makes: a bound that catches a step or count given in the wrong unit.
constexpr double max_points = 1e7;
// The text form of max_points, used in messages so they print the bound as a plain whole number.
const std::string max_points_text = "10000000";

// Only the location and kind are set; the handlers fill the fields their line gives, and the
// others keep Analysis's defaults.
Analysis analysis(const Line& line, Analysis::Kind kind) {
  Analysis analysis;
  analysis.where = line.where;
  analysis.kind = kind;
  return analysis;
}

void op(Line& line) {
  line.netlist.analyses.push_back(analysis(line, Analysis::Kind::op));
}

// steps is the number of intervals: start 0, stop 1 and step 0.1 give 10, which is 11 points.
// Start 1, stop 0 and step 0.1 give -10, and a step of 0 is refused before its quotient matters.
void check_sweep(const Location& where, double start, double stop, double step) {
  const double steps = (stop - start) / step;
  if (step == 0 || steps < 0) {
    throw NetlistError(where, ".dc: the step must lead from start to stop");
  }
  // Written as a negation so that a NaN count fails too. Start 0, stop 1e7 and step 1 give 1e7
  // steps, above 9999999, so the message reports 10000001 points.
  if (!(steps <= max_points - 1)) {
    throw NetlistError(where, ".dc: " + format_double(std::floor(steps) + 1) + " points from " +
                                  format_double(start) + " to " + format_double(stop) +
                                  " in steps of " + format_double(step) + ", more than " +
                                  max_points_text + ": take a larger step");
  }
}

// .dc SOURCE start stop step [SOURCE2 start2 stop2 step2]: the second source is the outer loop.
void dc(Line& line) {
  // The table guarantees four fields here: a word and then three numbers.
  Analysis sweep = analysis(line, Analysis::Kind::dc);
  sweep.source = line.fields[0].token->text;
  sweep.start = line.fields[1].number;
  sweep.stop = line.fields[2].number;
  sweep.step = line.fields[3].number;
  check_sweep(line.where, sweep.start, sweep.stop, sweep.step);
  Cursor& rest = line.rest;
  // The second source with its own start, stop and step is optional; whatever follows those four
  // values is left for parse's finish to reject.
  if (!rest.done()) {
    const Token& outer = rest.take("second source to sweep");
    sweep.outer_source = outer.text;
    sweep.outer_start = rest.number(".dc start of " + outer.text);
    sweep.outer_stop = rest.number(".dc stop of " + outer.text);
    sweep.outer_step = rest.number(".dc step of " + outer.text);
    check_sweep(outer.where, sweep.outer_start, sweep.outer_stop, sweep.outer_step);
    // Source names compare without regard to case, so V1 and v1 count as the same source.
    if (lower(outer.text) == lower(sweep.source)) {
      throw NetlistError(
          outer.where, ".dc: " + outer.text + " is swept twice; a nested sweep takes two sources");
    }
  }
  line.netlist.analyses.push_back(sweep);
}

// .tran tstep tstop [tstart [tmax]] [uic], as SPICE reads it.
void tran(Line& line) {
  // The step and the stop time come from the table's two number fields; the loop below reads the
  // optional parts itself.
  Analysis transient = analysis(line, Analysis::Kind::tran);
  transient.step = line.fields[0].number;
  transient.stop = line.fields[1].number;
  Cursor& rest = line.rest;
  int optional = 0;
  // uic may stand at any place among the optional numbers and ends the line's reading. For
  // example, .tran 1n 1u uic sets only uic, while .tran 1n 1u 0 10n uic sets the start time 0, the
  // largest step 10n and uic.
  while (!rest.done()) {
    if (lower(rest.peek().text) == "uic") {
      rest.take("uic");
      transient.uic = true;
      break;
    }
    // After two optional numbers, any third token is left unread, so cursor.finish in parse names
    // it as extra.
    if (optional == 2) break;  // the cursor names what is left over
    // The first optional number is the start time and the second is the largest step; the
    // conditional picks which member the reference names.
    const bool start = optional++ == 0;
    (start ? transient.start : transient.max_step) =
        rest.number(start ? ".tran start time" : ".tran largest step");
  }
  // The negations make a NaN step or stop time fail as well.
  if (!(transient.stop > 0) || !(transient.step > 0) || transient.max_step < 0) {
    throw NetlistError(line.where, ".tran needs a step > 0 and a stop time > 0");
  }
  // SPICE's largest step, as the transient takes it: tmax, else the step, at most stop / 50.
  const double largest =
      transient.max_step > 0 ? transient.max_step : std::min(transient.step, transient.stop / 50);
  // A stop of 1e-6 and a step of 1e-9 with no tmax give largest = min(1e-9, 2e-8) = 1e-9, which
  // must lie above smallest_step_of_stop times the stop.
  if (!(largest > analog::smallest_step_of_stop * transient.stop)) {
    throw NetlistError(
        line.where, std::string(".tran: the ") +
                        (transient.max_step > 0 ? "largest step " : "step ") +
                        format_double(largest) + " s is not above the smallest step of a run to " +
                        format_double(transient.stop) + " s, " +
                        format_double(analog::smallest_step_of_stop * transient.stop) +
                        " s (the stop time / 1e12): give a larger step");
  }
  // The start time only holds back output, since the transient still integrates from 0, so it must
  // lie in [0, stop).
  if (transient.start < 0 || transient.start >= transient.stop) {
    throw NetlistError(line.where, ".tran start time must be at least 0 and below the stop time");
  }
  line.netlist.analyses.push_back(transient);
}

// V(node)=value pairs, one at least.
void node_settings(Line& line, const std::string& keyword, std::vector<NodeSetting>& into) {
  Cursor& cursor = line.rest;
  if (cursor.done()) throw NetlistError(cursor.where(), keyword + " names no node");
  while (!cursor.done()) {
    const Token& kind = cursor.take("V(node)=value");
    if (lower(kind.text) != "v") {
      throw NetlistError(kind.where, keyword + ": '" + kind.text + "' is not V(node)=value");
    }
    cursor.expect("(", "after V");
    // The value is a placeholder here and is read once the parentheses and = have been checked.
    NodeSetting setting{kind.where, node_name(cursor.take("node")), 0.0};
    cursor.expect(")", "after V(" + setting.node);
    cursor.expect("=", "after V(" + setting.node + ")");
    setting.value = cursor.number(keyword + " value of V(" + setting.node + ")");
    for (const NodeSetting& earlier : into) {
      if (lower(earlier.node) == lower(setting.node)) {
        throw NetlistError(setting.where, keyword + ": V(" + setting.node +
                                              ") given twice (first at " + describe(earlier.where) +
                                              ")");
      }
    }
    into.push_back(std::move(setting));
  }
}

void nodeset(Line& line) {
  node_settings(line, ".nodeset", line.netlist.nodesets);
}

void ic(Line& line) {
  node_settings(line, ".ic", line.netlist.initial_conditions);
}

// The sweep keyword is matched in lowercase, so DEC, Dec and dec are all accepted.
void ac(Line& line) {
  Analysis sweep = analysis(line, Analysis::Kind::ac);
  const Token& kind = *line.fields[0].token;
  const std::string name = lower(kind.text);
  if (name == "dec") {
    sweep.sweep = analog::AcSweep::decade;
  } else if (name == "oct") {
    sweep.sweep = analog::AcSweep::octave;
  } else if (name == "lin") {
    sweep.sweep = analog::AcSweep::linear;
  } else {
    throw NetlistError(kind.where, ".ac: unknown sweep '" + kind.text + "' (dec, oct or lin)");
  }
  const double points = line.fields[1].number;
  sweep.start = line.fields[2].number;
  sweep.stop = line.fields[3].number;
  // points is a whole field already; the range keeps the per-decade, per-octave or total count
  // below 1000000.
  if (points < 1 || points > 1000000) {
    const char* per = name == "dec" ? "per decade" : name == "oct" ? "per octave" : "in all";
    throw NetlistError(line.fields[1].token->where, ".ac " + name + ": the points " + per +
                                                        " must be 1 to 1000000, " +
                                                        line.fields[1].token->text + " given");
  }
  if (!(sweep.start > 0) || !(sweep.stop >= sweep.start)) {
    throw NetlistError(line.where, ".ac needs 0 < start <= stop");
  }
  // The frequencies the sweep makes: per decade or octave over the span, or the count itself.
  const double base = sweep.sweep == analog::AcSweep::decade ? 10.0 : 2.0;
  // dec 10 from 1 to 1000 gives floor(10 * 3 + 1e-9) + 1 = 31 frequencies; the 1e-9 keeps a
  // logarithm ratio such as 2.9999999999 from losing a point. A linear sweep's total is the count
  // given.
  const double total =
      sweep.sweep == analog::AcSweep::linear
          ? points
          : std::floor(points * std::log(sweep.stop / sweep.start) / std::log(base) + 1e-9) + 1;
  if (!(total <= max_points)) {
    throw NetlistError(line.fields[1].token->where, ".ac: " + format_double(total) +
                                                        " frequencies, more than " +
                                                        max_points_text + ": give fewer points");
  }
  // points is whole and at most 1000000 here, so it fits an int32.
  sweep.points = static_cast<std::int32_t>(points);
  line.netlist.analyses.push_back(sweep);
}

// With a repeats tail, every value on the line is a whole field, so .corner 0 2 yields two
// corners.
void corner(Line& line) {
  line.netlist.corners_where = line.where;
  line.netlist.corners.clear();
  for (const FieldValue& field : line.fields) {
    // Each corner index must be 0, 1 or 2.
    if (field.number < 0 || field.number > 2) {
      throw NetlistError(field.token->where, ".corner must be 0, 1 or 2");
    }
    line.netlist.corners.push_back(static_cast<std::int32_t>(field.number));
  }
}

// Any number of temperatures follow with a repeats tail, each read as a number field.
void temp(Line& line) {
  line.netlist.temperatures_where = line.where;
  line.netlist.temperatures.clear();
  for (const FieldValue& field : line.fields) {
    line.netlist.temperatures.push_back(field.number);
  }
}

void tick(Line& line) {
  line.netlist.tick = line.fields[0].number;
  // The tick in femtoseconds: 1e-12 s is 1000 fs, which is accepted, while 1.5e-15 s is 1.5 fs,
  // 0.5 away from a whole number and so refused.
  const double fs = line.netlist.tick * 1e15;
  // fs >= 0.5 admits values that round to 1 fs, and fs > 1e15 refuses anything past 1 s; the
  // negated comparison refuses NaN as well.
  if (!(fs >= 0.5) || std::abs(fs - std::round(fs)) > 1e-6 * fs || fs > 1e15) {
    throw NetlistError(line.where, ".tick must be a whole number of femtoseconds, 1f to 1");
  }
}

void mc(Line& line) {
  const double runs = line.fields[0].number;
  if (runs < 1 || runs > 100000) throw NetlistError(line.where, ".mc runs must be 1 to 100000");
  line.netlist.mc_runs = static_cast<std::int32_t>(runs);
  line.netlist.mc_where = line.where;
  // A second field exists only when a seed was given, since parse stops at the optional field when
  // the line has ended.
  if (line.fields.size() > 1) {
    const double seed = line.fields[1].number;
    if (seed < 0) throw NetlistError(line.where, ".mc seed must not be negative");
    line.netlist.mc_seed = static_cast<std::uint64_t>(seed);
  }
}

void plugins(Line& line) {
  const Token& dir = *line.fields[0].token;
  std::filesystem::path path = dir.text;
  // A relative directory is taken from the directory holding the netlist file, not from the
  // working directory.
  if (path.is_relative()) path = line.netlist.file.parent_path() / path;
  std::error_code error;
  // The error_code overload turns a failing status check into false, so it is reported as a
  // missing directory instead of throwing a filesystem error.
  if (!std::filesystem::is_directory(path, error)) {
    throw NetlistError(dir.where, "plug-in directory '" + dir.text + "' does not exist");
  }
  line.netlist.plugins = path;
  line.netlist.plugins_where = line.where;
}

void options(Line& line) {
  Cursor& cursor = line.rest;
  Netlist& netlist = line.netlist;
  // Each option is name=value; names compare in lowercase, and method takes a word while all the
  // others take a positive number.
  while (!cursor.done()) {
    const Token& name = cursor.take("option");
    cursor.expect("=", "after option " + name.text);
    const std::string option = lower(name.text);
    if (option == "method") {
      const Token& method = cursor.take("option method");
      const std::string text = lower(method.text);
      if (text == "trap" || text == "trapezoidal") {
        netlist.method = analog::Method::trapezoidal;
      } else if (text == "gear") {
        netlist.method = analog::Method::gear;
      } else {
        throw NetlistError(method.where, "unknown method '" + method.text + "' (trap, gear)");
      }
      continue;
    }
    // pivtol is refused with its reason rather than being treated as an unknown option.
    if (option == "pivtol") {
      throw NetlistError(name.where,
                         "option pivtol does not apply: the matrix solver pivots by relative "
                         "magnitude (pivrel) and finds a matrix singular only at a zero pivot");
    }
    // The value's place is taken before it is read, so range errors point at the value while the >
    // 0 error points at the name.
    const Location where = cursor.where();
    const double value = cursor.number("option " + name.text);
    if (!(value > 0)) throw NetlistError(name.where, "option " + name.text + " must be > 0");
    if (option == "itl1" || option == "itl2" || option == "itl4") {
      if (value != std::floor(value) || value > 1e6) {
        throw NetlistError(where, "option " + name.text + " must be a whole number up to 1000000");
      }
      // The nested conditional selects which limit member to assign, so itl2=50 sets solver.itl2
      // to 50.
      const int limit = static_cast<int>(value);
      (option == "itl1"   ? netlist.solver.itl1
       : option == "itl2" ? netlist.solver.itl2
                          : netlist.solver.itl4) = limit;
    } else if (option == "deltalimit") {
      if (value != std::floor(value) || value > 1e9) {
        throw NetlistError(where, "option deltalimit must be a whole number up to 1000000000");
      }
      netlist.delta_limit = static_cast<std::int32_t>(value);
    } else if (option == "maxruns") {
      if (value != std::floor(value) || value > 1e12) {
        throw NetlistError(where, "option maxruns must be a whole number up to 10^12");
      }
      netlist.max_runs = static_cast<std::int64_t>(value);
    } else if (option == "gmin") {
      netlist.solver.gmin = value;
    } else if (option == "pivrel") {
      // pivrel is a relative pivot threshold in (0, 1]; run_analysis passes it to the Jacobian.
      if (value > 1) throw NetlistError(where, "option pivrel must be at most 1");
      netlist.solver.pivrel = value;
    } else if (option == "reltol") {
      netlist.tolerances.reltol = value;
    } else if (option == "vntol") {
      netlist.tolerances.vntol = value;
    } else if (option == "abstol") {
      netlist.tolerances.abstol = value;
    } else if (option == "trtol") {
      netlist.trtol = value;
    } else {
      throw NetlistError(name.where, "unknown option '" + name.text +
                                         "' (reltol, vntol, abstol, trtol, method, itl1, itl2, "
                                         "itl4, gmin, pivrel, deltalimit, maxruns)");
    }
  }
}

void step(Line& line) {
  line.netlist.steps.push_back(read_step(line.rest, line.where));
  // The new step is appended first, so the loop compares it only with the steps before it, with
  // parameter names compared regardless of case.
  for (std::size_t s = 0; s + 1 < line.netlist.steps.size(); ++s) {
    if (lower(line.netlist.steps[s].parameter) == lower(line.netlist.steps.back().parameter)) {
      throw NetlistError(line.where, ".step " + line.netlist.steps.back().parameter +
                                         " given twice (first at " +
                                         describe(line.netlist.steps[s].where) + ")");
    }
  }
}

void limit(Line& line) {
  line.netlist.limits.push_back(read_limit(line.rest, line.where));
}

void save(Line& line) {
  Cursor& cursor = line.rest;
  if (cursor.done()) throw NetlistError(cursor.where(), ".save names nothing");
  while (!cursor.done()) {
    const Token& kind = cursor.take("what to save");
    const std::string k = lower(kind.text);
    if (k == "all") {
      line.save_all = true;
      continue;
    }
    SaveItem item;
    item.where = kind.where;
    item.kind = SaveItem::Kind::voltage;
    // A save kind is a letter followed by a form suffix: vdb is v with db and gives decibels; a
    // bare v or i has the empty suffix, which is the value itself.
    static constexpr std::pair<std::string_view, SaveItem::Form> forms[] = {
        {"", SaveItem::Form::value},  {"db", SaveItem::Form::db},
        {"p", SaveItem::Form::phase}, {"m", SaveItem::Form::magnitude},
        {"r", SaveItem::Form::real},  {"i", SaveItem::Form::imaginary}};
    const auto form = std::find_if(std::begin(forms), std::end(forms), [&](const auto& f) {
      return k.size() > 0 && k.substr(1) == f.first;
    });
    // d is tested first and takes no form; any other letter, or any suffix not found in the table,
    // such as vx, falls to the error.
    if (k == "d") {
      item.kind = SaveItem::Kind::digital;
    } else if ((k[0] == 'v' || k[0] == 'i') && form != std::end(forms)) {
      item.kind = k[0] == 'v' ? SaveItem::Kind::voltage : SaveItem::Kind::current;
      item.form = form->second;
    } else {
      throw NetlistError(kind.where, ".save: '" + kind.text +
                                         "' is none of v(node), v(node,node), i(element), "
                                         "i(instance.port), d(signal), vdb() vp() vm() vr() "
                                         "vi(), idb() ip() im() ir() ii(), all");
    }
    cursor.expect("(", "after " + kind.text);
    item.name = node_name(cursor.take("name"));
    // Only a voltage takes a second node, which goes to reference; i(a,b) stops at the comma, and
    // the expect for ")" then fails.
    if (item.kind == SaveItem::Kind::voltage && cursor.take_if(",")) {
      item.reference = node_name(cursor.take("second node"));
    }
    cursor.expect(")", "after " + kind.text + "(" + item.name);
    line.netlist.saves.push_back(std::move(item));
  }
}

void meas(Line& line) {
  // read_measure receives the parameters read so far, and names compare regardless of case, so a
  // repeated name is refused.
  MeasureLine measure = read_measure(line.rest, line.where, line.netlist.parameters);
  for (const MeasureLine& earlier : line.netlist.measures) {
    if (lower(earlier.name) == lower(measure.name)) {
      throw NetlistError(line.where, ".meas: '" + measure.name + "' is measured twice (first at " +
                                         describe(earlier.where) + ")");
    }
  }
  line.netlist.measures.push_back(std::move(measure));
}

char logic_value(const Token& token) {
  const std::string& text = token.text;
  static constexpr std::string_view values = "UX01ZWLH-";
  // Only the first character is uppercased, so x is read as X; empty text becomes '\0' and is then
  // refused by the length check.
  const char value =
      text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (text.size() != 1 || values.find(value) == std::string_view::npos) {
    throw NetlistError(token.where, "'" + text + "' is not a std_ulogic value (U X 0 1 Z W L H -)");
  }
  return value;
}

void stim(Line& line) {
  Cursor& cursor = line.rest;
  StimulusLine stimulus;
  stimulus.where = line.where;
  stimulus.signal = cursor.take("signal name").text;
  const Token& kind = cursor.take("stimulus kind (const, clock or timed)");
  const std::string k = lower(kind.text);
  const std::string what = ".stim " + stimulus.signal;
  if (k == "const") {
    stimulus.kind = StimulusLine::Kind::constant;
    stimulus.value = logic_value(cursor.take("value"));
  } else if (k == "clock") {
    stimulus.kind = StimulusLine::Kind::clock;
    stimulus.period = cursor.number(what + " period");
    // The high time defaults to half the period and the delay to 0: a period of 10n with nothing
    // else gives a high time of 5n.
    stimulus.high_time = cursor.done() ? stimulus.period / 2 : cursor.number(what + " high time");
    stimulus.delay = cursor.done() ? 0.0 : cursor.number(what + " delay");
    if (!(stimulus.period > 0) || !(stimulus.high_time > 0) ||
        !(stimulus.high_time < stimulus.period) || stimulus.delay < 0) {
      throw NetlistError(line.where, what +
                                         ": a clock needs a period > 0, a high time between 0 "
                                         "and the period and a delay >= 0");
    }
  } else if (k == "timed") {
    stimulus.kind = StimulusLine::Kind::timed;
    while (!cursor.done()) {
      const Location place = cursor.where();
      const double time = cursor.number(what + " time");
      const char value = logic_value(cursor.take("value after time"));
      // Times must rise strictly, so 0 1 5n 0 5n 1 is refused at the second 5n.
      if (time < 0 || (!stimulus.timed.empty() && time <= stimulus.timed.back().first)) {
        throw NetlistError(place, what + ": times must be >= 0 and increasing");
      }
      stimulus.timed.emplace_back(time, value);
    }
    if (stimulus.timed.empty()) throw NetlistError(line.where, what + ": no values");
  } else {
    throw NetlistError(kind.where,
                       what + ": unknown stimulus '" + kind.text + "' (const, clock or timed)");
  }
  // Leftovers are reported before the duplicate check; parse calls finish again afterwards, which
  // finds nothing left.
  cursor.finish("after " + what);
  // A signal may have only one stimulus, with names compared regardless of case.
  for (const StimulusLine& earlier : line.netlist.stimuli) {
    if (lower(earlier.signal) == lower(stimulus.signal)) {
      throw NetlistError(line.where, "signal '" + stimulus.signal + "' is driven twice (first at " +
                                         describe(earlier.where) + ")");
    }
  }
  line.netlist.stimuli.push_back(std::move(stimulus));
}

using enum Given;
using enum Tail;

// clang-format off
constexpr ControlLine control_lines[] = {
    // keyword   how often   fields                                            follows   handler
    {".op",      any_number, {},                                               none,     op},
    {".dc",      any_number, {word("source to sweep"), number(".dc start"),
                              number(".dc stop"), number(".dc step")},         own,      dc},
    {".tran",    any_number, {number(".tran step"), number(".tran stop time")}, own,     tran},
    {".ac",      any_number, {word(".ac sweep (dec, oct or lin)"), whole(".ac points"),
                              number(".ac start frequency"),
                              number(".ac stop frequency")},                   none,     ac},
    {".corner",  once,       {whole(".corner")},                               repeats,  corner},
    {".temp",    once,       {number(".temp")},                                repeats,  temp},
    {".tick",    once,       {number(".tick")},                                none,     tick},
    {".mc",      once,       {whole(".mc runs"), optional(whole(".mc seed"))}, none,     mc},
    {".plugins", once,       {word("plug-in directory")},                      none,     plugins},
    {".options", any_number, {},                                               own,      options},
    {".option",  any_number, {},                                               own,      options},
    {".save",    any_number, {},                                               own,      save},
    {".nodeset", any_number, {},                                               own,      nodeset},
    {".ic",      any_number, {},                                               own,      ic},
    {".stim",    any_number, {},                                               own,      stim},
    {".step",    any_number, {},                                               own,      step},
    {".limit",   any_number, {},                                               own,      limit},
    {".meas",    any_number, {},                                               own,      meas},
    {".measure", any_number, {},                                               own,      meas},
};
// clang-format on

const ControlLine* find_control_line(std::string_view keyword) {
  // Exact match: parse passes the keyword lowered, and the table's keywords are all lowercase.
  for (const ControlLine& line : control_lines) {
    if (line.keyword == keyword) return &line;
  }
  return nullptr;
}

// .op gives 0, .mc gives 2 (its optional seed included), .dc gives 4.
std::size_t field_count(const ControlLine& line) {
  std::size_t count = 0;
  while (count < line.fields.size() && !line.fields[count].name.empty()) ++count;
  return count;
}

FieldValue read_field(Cursor& cursor, const Field& field) {
  const std::string name(field.name);
  // The token the field reads, unless it is missing and the read throws.
  const Token& token = cursor.peek();
  switch (field.kind) {
    case FieldKind::word:
      return {&cursor.take(name), 0.0};
    case FieldKind::number:
      return {&token, cursor.number(name)};
    case FieldKind::whole:
      return {&token, static_cast<double>(cursor.whole(name))};
  }
  return {&token, 0.0};
}

}  // namespace

// The keyword is matched in lowercase, repeats of once keywords are refused, the table's fields
// are read, and then the handler runs, all on one cursor.
void ControlLines::parse(const Statement& statement) {
  Cursor cursor(statement);
  const Token& first = cursor.take("control");
  const std::string keyword = lower(first.text);
  const ControlLine* control = find_control_line(keyword);
  // Suggestions also cover the keywords the deck's reader handles before this table, so a misspelt
  // .subckt still gets a hint.
  if (control == nullptr) {
    // The lines the deck's reader takes before this table, as candidates too.
    std::vector<std::string> known{".param", ".subckt", ".ends", ".include", ".lib", ".endl"};
    for (const ControlLine& line : control_lines) known.emplace_back(line.keyword);
    throw NetlistError(first.where,
                       "unknown control line '" + first.text + "'" + did_you_mean(keyword, known));
  }
  if (control->given == once) {
    // given_ keeps the first place of each once keyword so the repeat's message can name it.
    const auto [at, added] = given_.emplace(keyword, first.where);
    if (!added) {
      throw NetlistError(first.where,
                         keyword + " given twice (first at " + describe(at->second) + ")");
    }
  }
  Line line{first.where, {}, cursor, netlist_, save_all_};
  const std::size_t count = field_count(*control);
  // The fields in order, then more of the last one while the line takes it repeated.
  for (std::size_t i = 0; i < count || (control->tail == repeats && !cursor.done()); ++i) {
    const Field& field = control->fields[std::min(i, count - 1)];
    if (field.optional && cursor.done()) break;
    line.fields.push_back(read_field(cursor, field));
  }
  control->apply(line);
  // Anything the fields and the handler left unread is an error: with .tran 1n 1u 0 1n 5, the 5 is
  // reported.
  cursor.finish("after " + keyword);
}

}  // namespace host::netlist
