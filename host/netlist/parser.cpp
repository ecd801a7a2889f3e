// Reading a netlist: the deck expanded (deck.h), each statement checked on its own (element
// lines here, control lines through their table in control_lines.cpp), then the references
// between them (saved nodes, swept sources, stimulated signals). Names compare without regard
// to case and keep the spelling first written.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "host/netlist/control_lines.h"
#include "host/netlist/cursor.h"
#include "host/netlist/deck.h"
#include "host/netlist/expression.h"
#include "host/netlist/interrupted.h"
#include "host/netlist/measurements.h"
#include "host/netlist/netlist.h"
#include "host/netlist/netlist_checks.h"
#include "host/netlist/number.h"
#include "host/netlist/spellings.h"
#include "host/netlist/suggestion.h"

namespace host::netlist {

namespace {

// The reference node is "0", or "gnd" in any case: "GND" counts, "00" does not.
bool is_reference(const std::string& node) {
  return node == "0" || lower(node) == "gnd";
}

// The arguments of a waveform "NAME(a b c)", commas allowed between them.
std::vector<double> waveform_arguments(Cursor& cursor, const std::string& name) {
  cursor.expect("(", "after " + name);
  std::vector<double> values;
  // Commas are skipped wherever they appear, so "PULSE(0,1 0)" gives three values. The index in
  // the message counts the values read so far, from 1.
  while (!cursor.take_if(")")) {
    if (cursor.take_if(",")) continue;
    values.push_back(cursor.number(name + " argument " + std::to_string(values.size() + 1)));
  }
  return values;
}

void check_count(const Location& where, const std::string& name, std::size_t count,
                 std::size_t least, std::size_t most) {
  // With least 2 and most 7, eight values give "takes 2 to 7 values, 8 given". When least equals
  // most the range collapses to a single count.
  if (count < least || count > most) {
    throw NetlistError(where, name + " takes " + std::to_string(least) +
                                  (least == most ? "" : " to " + std::to_string(most)) +
                                  " values, " + std::to_string(count) + " given");
  }
}

class Parser {
 public:
  Parser(const std::filesystem::path& file, const std::atomic<bool>* stop) : stop_(stop) {
    netlist_.file = file;
  }

  // The order matters here. Statements are parsed one by one, which fills names_, nodes_ and
  // signals_. spell_references then rewrites references into their first spelling and rebuilds
  // signals_, and only then can check_references compare names. check_netlist runs last, on a
  // netlist whose references are all resolved.
  Netlist parse(const std::map<std::string, double>& overrides) {
    SourceText source = read_source(netlist_.file, stop_);
    netlist_.title = source.title;
    deck_ = expand_deck(std::move(source), overrides, stop_);
    netlist_.parameters = std::move(deck_.parameters);
    netlist_.warnings = std::move(deck_.warnings);
    std::vector<Statement>& statements = deck_.statements;
    const Location end =
        statements.empty() ? Location{netlist_.file.string(), 1} : statements.back().where();
    // About one name and one new node per statement (a chain of elements).
    names_.reserve(statements.size());
    node_spellings_.reserve(statements.size());
    nodes_.reserve(statements.size());
    // Checking the stop flag before each statement lets an interruption end a long read between
    // statements.
    for (Statement& statement : statements) {
      check_stop(stop_);
      parse_statement(statement);
      // Its tokens go once read: the deck and the netlist are never whole side by side, and the
      // freeing is spread over a loop that looks at the stop flag.
      statement.tokens = {};
    }
    spell_references();
    check_references(end);
    check_netlist(netlist_);
    // The tables of a million names take a second to free: a batch at a time, stoppable.
    release_stoppably(names_, stop_);
    release_stoppably(nodes_, stop_);
    node_spellings_.release(stop_);
    return std::move(netlist_);
  }

 private:
  void parse_statement(const Statement& statement) {
    // The first token is read without a check, so a statement is taken to have at least one token.
    const Token& first = statement.tokens.front();
    const std::string keyword = lower(first.text);
    if (first.quoted) throw NetlistError(first.where, "a line cannot begin with a string");
    // Control lines go to controls_, which was built on netlist_ and writes its analyses, saves
    // and settings there.
    if (keyword[0] == '.') return controls_.parse(statement);
    // The dispatch is on the lower-case kind letter the statement reports.
    switch (statement.kind()) {
      case 'v':
        return parse_source(statement, analog::SourceKind::voltage);
      case 'i':
        return parse_source(statement, analog::SourceKind::current);
      case 'l':
        return parse_inductor(statement);
      case 'e':
        return parse_controlled(statement, analog::LinearKind::vcvs);
      case 'g':
        return parse_controlled(statement, analog::LinearKind::vccs);
      case 'f':
        return parse_controlled(statement, analog::LinearKind::cccs);
      case 'h':
        return parse_controlled(statement, analog::LinearKind::ccvs);
      case 'x':
        return parse_instance(statement);
      case 'r':
        // R and C lines become instances of fixed library deliverables, each with its value set as
        // the single generic "R" or "C".
        return parse_shorthand(statement, "LEVEL_0-ZEB_RES_2P", "R");
      case 'c':
        return parse_shorthand(statement, "LEVEL_0-ZEB_CAP_2P", "C");
      default:
        throw NetlistError(first.where, "'" + first.text +
                                            "' is no element: element names begin with V, I, L, "
                                            "E, G, F, H, X, R or C, control lines with '.'");
    }
  }

  void claim_name(const Token& name) {
    // The key is the lower-case name, so "v1" and "V1" collide. Sources, linear elements and
    // instances share this one table, and the first token is kept for the message.
    const auto [at, added] = names_.try_emplace(lower(name.text), name);
    if (!added) {
      throw NetlistError(name.where, "'" + name.text + "' is defined twice (first at " +
                                         describe(at->second.where) + ")");
    }
  }

  // A node or signal in the spelling first written.
  std::string node(const Token& token) { return node_spellings_.of(node_name(token)); }

  void parse_source(const Statement& statement, analog::SourceKind kind) {
    Cursor cursor(statement);
    const Token& name = cursor.take("name");
    claim_name(name);
    // The DC 0 waveform is only a placeholder; it is replaced once the line has been read.
    SourceLine source{name.where, name.text, kind, "", "", analog::Waveform::dc(0.0)};
    source.plus = node(cursor.take("node '+' of " + name.text));
    source.minus = node(cursor.take("node '-' of " + name.text));
    std::optional<double> dc;
    std::optional<std::pair<double, double>> ac;
    std::optional<analog::Waveform> shape;
    // Keywords and values may come in any order, but each may come only once.
    while (!cursor.done()) {
      const Location place = cursor.where();
      if (cursor.take_if("dc")) {
        if (dc) throw NetlistError(place, name.text + ": DC value given twice");
        dc = cursor.number("the DC value of " + name.text);
      } else if (cursor.take_if("ac")) {
        if (ac) throw NetlistError(place, name.text + ": AC given twice");
        // Magnitude and phase are both optional. "AC" alone gives 1 and 0, and "AC 2" gives 2 and
        // 0.
        const double magnitude =
            cursor.next_is_number() ? cursor.number("the AC magnitude of " + name.text) : 1.0;
        const double phase =
            cursor.next_is_number() ? cursor.number("the AC phase of " + name.text) : 0.0;
        ac = {magnitude, phase};
      } else if (cursor.next_is("pulse") || cursor.next_is("sin") || cursor.next_is("pwl")) {
        if (shape) throw NetlistError(place, name.text + ": a second waveform");
        shape = waveform(cursor, name.text);
      } else if (cursor.next_is_number() && !dc) {
        dc = cursor.number("the value of " + name.text);
      } else {
        const Token& token = cursor.take("");
        std::string problem;
        // A token that starts with a digit but does not parse reports the number parser's own
        // problem. Any other token is reported as unexpected.
        if (!parse_number(token.text, &problem) &&
            std::isdigit(static_cast<unsigned char>(token.text[0])) != 0) {
          throw NetlistError(token.where, "malformed number for " + name.text + ": " + problem);
        }
        throw NetlistError(token.where, name.text + ": unexpected '" + token.text +
                                            "' (expected DC, AC, PULSE, SIN, PWL or a value)");
      }
    }
    // An AC excitation alone is a source of DC 0, as in SPICE.
    if (!dc && !shape && !ac) throw NetlistError(name.where, name.text + " has no value");
    // A waveform keeps its shape and takes a DC value when one was given. AC attaches to either
    // form, so "V1 a 0 AC 1" is DC 0 with an AC magnitude of 1.
    source.waveform = shape ? *shape : analog::Waveform::dc(dc.value_or(0.0));
    if (shape && dc) source.waveform.with_dc(*dc);
    if (ac) source.waveform.with_ac(ac->first, ac->second);
    const std::string problem = source.waveform.problem();
    if (!problem.empty()) throw NetlistError(name.where, name.text + ": " + problem);
    // Both ends already carry their first-written spelling, so the same node written in two cases
    // is caught here too.
    if (source.plus == source.minus) {
      throw NetlistError(name.where, name.text + " has both ends on node '" + source.plus + "'");
    }
    // The nodes are recorded as analog only after the source has passed every check.
    analog_nodes(source.where, {source.plus, source.minus});
    netlist_.sources.push_back(std::move(source));
  }

  // Lname p n value [IC=current]
  void parse_inductor(const Statement& statement) {
    Cursor cursor(statement);
    ElementLine element = element_nodes(cursor, analog::LinearKind::inductor);
    element.value = cursor.number("the inductance of " + element.name);
    // Written as !(value > 0), the test rejects zero, negative values and NaN alike.
    if (!(element.value > 0)) {
      throw NetlistError(element.where, element.name + ": the inductance must be positive");
    }
    if (!cursor.done()) {
      const Token& ic = cursor.take("IC=");
      // IC=current arrives as an "IC" token followed by a separate "=" token.
      if (lower(ic.text) != "ic") {
        throw NetlistError(ic.where, element.name + ": unexpected '" + ic.text +
                                         "' (an inductor takes a value and IC=current)");
      }
      cursor.expect("=", "after IC");
      element.initial_current = cursor.number("IC of " + element.name);
    }
    cursor.finish("after the inductor " + element.name);
    add_element(std::move(element));
  }

  // Ename p n cp cn gain, Gname p n cp cn gm; Fname p n Vname gain, Hname p n Vname r.
  void parse_controlled(const Statement& statement, analog::LinearKind kind) {
    Cursor cursor(statement);
    ElementLine element = element_nodes(cursor, kind);
    const bool by_voltage = kind == analog::LinearKind::vcvs || kind == analog::LinearKind::vccs;
    const std::string form = element.name + (by_voltage ? " p n cp cn gain" : " p n Vname gain");
    static constexpr std::string_view nonlinear[] = {"value", "poly", "table", "laplace",
                                                     "freq",  "vol",  "cur"};
    // Only the token right after the two nodes is tested, so a nonlinear keyword stops the line
    // before it can be read as a control node.
    if (!cursor.done() && std::find(std::begin(nonlinear), std::end(nonlinear),
                                    lower(cursor.peek().text)) != std::end(nonlinear)) {
      throw NetlistError(cursor.where(), element.name + ": only the linear form '" + form +
                                             "' is supported, not " + cursor.peek().text);
    }
    if (by_voltage) {
      element.control_plus = node(cursor.take("controlling node '+' of " + element.name));
      element.control_minus = node(cursor.take("controlling node '-' of " + element.name));
      analog_nodes(element.where, {element.control_plus, element.control_minus});
    } else {
      // The controlling source is kept as written. check_references resolves it once every source
      // is known, so it may be defined later in the deck.
      element.control = cursor.take("controlling voltage source of " + element.name).text;
    }
    element.value = cursor.number("the gain of " + element.name);
    cursor.finish("after the gain of " + element.name + " (the form is '" + form + "')");
    add_element(std::move(element));
  }

  // The name and the two nodes every linear element begins with.
  ElementLine element_nodes(Cursor& cursor, analog::LinearKind kind) {
    const Token& name = cursor.take("name");
    claim_name(name);
    ElementLine element{name.where, name.text, kind, "", "", "", "", "", 0.0, std::nullopt};
    element.plus = node(cursor.take("node '+' of " + name.text));
    element.minus = node(cursor.take("node '-' of " + name.text));
    // A short across the element's own ends is refused before its nodes are recorded.
    if (element.plus == element.minus) {
      throw NetlistError(name.where, name.text + " has both ends on node '" + element.plus + "'");
    }
    analog_nodes(element.where, {element.plus, element.minus});
    return element;
  }

  void add_element(ElementLine element) { netlist_.elements.push_back(std::move(element)); }

  analog::Waveform waveform(Cursor& cursor, const std::string& source) {
    const Token& kind = cursor.take("waveform");
    const std::string name = lower(kind.text);
    const std::vector<double> v = waveform_arguments(cursor, kind.text);
    // Missing trailing arguments count as 0, so "PULSE(0 1)" passes its other five values as 0.
    const auto at = [&](std::size_t i) { return i < v.size() ? v[i] : 0.0; };
    if (name == "pulse") {
      check_count(kind.where, source + ": PULSE", v.size(), 2, 7);
      return analog::Waveform::pulse({at(0), at(1), at(2), at(3), at(4), at(5), at(6)});
    }
    if (name == "sin") {
      check_count(kind.where, source + ": SIN", v.size(), 2, 6);
      return analog::Waveform::sine({at(0), at(1), at(2), at(3), at(4), at(5)});
    }
    // Only PULSE, SIN and PWL reach here from parse_source, so this branch is PWL.
    if (v.size() < 2 || v.size() % 2 != 0) {
      throw NetlistError(kind.where, source + ": PWL takes pairs of time and value, " +
                                         std::to_string(v.size()) + " values given");
    }
    analog::Pwl pwl;
    // Values are taken in consecutive pairs: (v0, v1) is the first (time, value), (v2, v3) the
    // second, and so on.
    for (std::size_t i = 0; i < v.size(); i += 2) pwl.points.emplace_back(v[i], v[i + 1]);
    return analog::Waveform::pwl(std::move(pwl));
  }

  // Records the nodes as analog; a digital signal of the same name is an error.
  void analog_nodes(const Location& where, const std::vector<std::string>& nodes) {
    for (const std::string& node : nodes) {
      // Together with digital_signals, this refuses a name used both ways, whichever line comes
      // first.
      if (signals_.count(node) != 0) {
        throw NetlistError(
            where, "'" + node + "' is a digital signal of a logic cell, not an analog node");
      }
      nodes_.insert(node);
    }
  }

  void digital_signals(const Location& where, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // The reference node can never be a digital signal, even before any analog line has used it.
      if (nodes_.count(name) != 0 || is_reference(name)) {
        throw NetlistError(
            where, "'" + name + "' is an analog node; a logic cell connects digital signals");
      }
      signals_.insert(name);
    }
  }

  const CatalogEntry& deliverable(const Token& token, const std::string& instance) {
    const CatalogEntry* entry = find_entry(token.text);
    if (entry == nullptr) {
      std::vector<std::string> known;
      for (const CatalogEntry& e : catalog()) known.emplace_back(e.name);
      throw NetlistError(token.where, instance + ": unknown deliverable '" + token.text +
                                          "' (zebsim list shows them)" +
                                          did_you_mean(token.text, known));
    }
    // Such entries are refused here, so every UnitLine refers to a deliverable the simulator can
    // run.
    if (entry->kind == UnitKind::structural || entry->kind == UnitKind::package) {
      throw NetlistError(token.where, instance + ": " + token.text + " is a " +
                                          std::string(kind_name(entry->kind)) +
                                          " unit without equations or processes; zebsim cannot "
                                          "simulate it");
    }
    return *entry;
  }

  GenericSetting generic_value(Cursor& cursor, const UnitLine& unit) {
    const Token& name = cursor.take("generic");
    cursor.expect("=", "after generic " + name.text);
    const GenericInfo* generic = unit.entry->generic(name.text);
    if (generic == nullptr) {
      std::vector<std::string> names;
      for (const GenericInfo& g : unit.entry->generics) names.emplace_back(g.name);
      throw NetlistError(name.where, unit.name + ": " + std::string(unit.entry->name) +
                                         " has no generic '" + name.text + "'" +
                                         known_names(name.text, names));
    }
    GenericSetting setting{name.where, generic, {}};
    const std::string what = unit.name + " " + name.text;
    // The bracketed form accepts commas between values or leaves them out: "[1, 2 3]" gives three
    // values.
    if (cursor.take_if("[")) {
      while (!cursor.take_if("]")) {
        if (cursor.take_if(",")) continue;
        setting.values.push_back(cursor.number(what));
      }
    } else {
      setting.values.push_back(cursor.number(what));
    }
    if (generic->type == GenericType::corner_table && setting.values.size() != 3) {
      throw NetlistError(name.where, what + " is a corner table: give three values, [a b c]");
    }
    if (generic->type != GenericType::corner_table && setting.values.size() != 1) {
      throw NetlistError(name.where, what + " takes one value");
    }
    // The 9e15 bound stays below 2^53, so every whole number allowed here is exact in a double.
    if (generic->type == GenericType::integer &&
        (setting.values[0] != std::floor(setting.values[0]) ||
         std::abs(setting.values[0]) > 9e15)) {
      throw NetlistError(name.where, what + " must be a whole number");
    }
    // Duplicates are found by the GenericInfo pointer, so two spellings of one generic still count
    // as twice.
    for (const GenericSetting& earlier : unit.generics) {
      if (earlier.generic == generic) throw NetlistError(name.where, what + " given twice");
    }
    return setting;
  }

  void parse_instance(const Statement& statement) {
    Cursor cursor(statement);
    const Token& name = cursor.take("name");
    claim_name(name);
    // The deliverable is the last word before the first GENERIC=value.
    const std::vector<Token>& tokens = statement.tokens;
    // A return of 0 means no deliverable was found. In "X1 a b INV W=2", at is 3: tokens 1 and 2
    // are nodes and generics start at 4.
    const std::size_t at = instantiated_name(tokens);
    if (at == 0) throw NetlistError(name.where, name.text + ": missing deliverable");
    UnitLine unit{name.where, name.text, &deliverable(tokens[at], name.text), {}, {}};
    for (std::size_t i = 1; i < at; ++i) unit.nodes.push_back(node(tokens[i]));
    add_unit(std::move(unit), cursor, at + 1);
  }

  // Rname a b value and Cname a b value: a linear resistor or capacitor of the library.
  void parse_shorthand(const Statement& statement, std::string_view deliverable_name,
                       const std::string& generic_name) {
    Cursor cursor(statement);
    const Token& name = cursor.take("name");
    claim_name(name);
    // The deliverable is found by a fixed name, and the catalog is expected to hold it.
    UnitLine unit{name.where, name.text, find_entry(deliverable_name), {}, {}};
    unit.nodes.push_back(node(cursor.take("first node of " + name.text)));
    unit.nodes.push_back(node(cursor.take("second node of " + name.text)));
    const double value = cursor.number("the value of " + name.text);
    cursor.finish("after the value of " + name.text);
    unit.generics.push_back({name.where, unit.entry->generic(generic_name), {value}});
    // generics_from is the token count, so add_unit reads no further generics for R and C.
    add_unit(std::move(unit), cursor, statement.tokens.size());
  }

  void add_unit(UnitLine unit, Cursor& cursor, std::size_t generics_from) {
    const std::size_t ports = unit.entry->ports.size();
    if (unit.nodes.size() != ports) {
      std::string names;
      for (const PortInfo& port : unit.entry->ports) names += " " + std::string(port.name);
      throw NetlistError(unit.where, unit.name + ": " + std::string(unit.entry->name) + " has " +
                                         std::to_string(ports) + " ports (" + names.substr(1) +
                                         "), " + std::to_string(unit.nodes.size()) + " connected");
    }
    // The cursor is moved to the first generic. For a shorthand line it is already at the end and
    // moves by zero.
    cursor.skip(generics_from - cursor.position());
    while (!cursor.done()) unit.generics.push_back(generic_value(cursor, unit));
    // Ports of a logic cell are recorded as digital signals and ports of any other unit as analog
    // nodes. An analog unit with watched signals is recorded so its above signals are recognised
    // later.
    if (unit.entry->kind == UnitKind::digital) {
      digital_signals(unit.where, unit.nodes);
    } else {
      analog_nodes(unit.where, unit.nodes);
      if (unit.entry->watched.size() > 0) mos_base_.insert(lower(unit.name));
    }
    netlist_.units.push_back(std::move(unit));
  }

  const SourceLine* find_source(const std::string& name) const {
    for (const SourceLine& source : netlist_.sources) {
      if (lower(source.name) == lower(name)) return &source;
    }
    return nullptr;
  }

  std::vector<std::string> source_names() const {
    std::vector<std::string> names;
    for (const SourceLine& source : netlist_.sources) names.push_back(source.name);
    return names;
  }

  // An above signal is "<instance>.above<k>" with k from 0 to 3. The 7 is ".above" plus one digit:
  // for "xm1.above2" the dot is at 3 and the length is 10.
  bool is_above_signal(const std::string& signal) const {
    const std::string name = lower(signal);
    const std::size_t dot = name.rfind(".above");
    if (dot == std::string::npos || name.size() != dot + 7) return false;
    const char k = name.back();
    return k >= '0' && k <= '3' && mos_base_.count(name.substr(0, dot)) != 0;
  }

  // A signal in its netlist spelling; an above signal as its instance is spelled, which is
  // how the design names it.
  std::string signal_spelling(const std::string& signal) const {
    if (!is_above_signal(signal)) return node_spellings_.known(signal);
    // Dropping the last 7 characters leaves the instance. names_.at cannot miss, because mos_base_
    // holds only instances whose names were claimed in names_.
    const std::string instance = signal.substr(0, signal.size() - 7);
    return names_.at(lower(instance)).text + ".above" + signal.back();
  }

  // The names that control lines and logic cells gave, as first written elsewhere.
  void spell_references() {
    // signals_ is rebuilt from the respelled cell ports, so check_references compares spelled
    // stimuli and saves against spelled signals.
    signals_.clear();
    for (UnitLine& unit : netlist_.units) {
      if (unit.entry->kind != UnitKind::digital) continue;
      for (std::string& signal : unit.nodes) {
        signal = signal_spelling(signal);
        signals_.insert(signal);
      }
    }
    // A name that matches no source is left as written. check_references reports it where it
    // matters.
    const auto source_name = [this](std::string& name) {
      const SourceLine* source = find_source(name);
      if (source != nullptr) name = source->name;
    };
    for (Analysis& analysis : netlist_.analyses) {
      source_name(analysis.source);
      source_name(analysis.outer_source);
    }
    for (ElementLine& element : netlist_.elements) source_name(element.control);
    for (StimulusLine& stimulus : netlist_.stimuli)
      stimulus.signal = signal_spelling(stimulus.signal);
    for (auto* settings : {&netlist_.nodesets, &netlist_.initial_conditions}) {
      for (NodeSetting& setting : *settings) setting.node = node_spellings_.known(setting.node);
    }
    for (SaveItem& item : netlist_.saves) {
      if (item.kind == SaveItem::Kind::current) {
        // A current save may name an instance or INSTANCE.PORT rather than a source. A miss keeps
        // the text, and resolve_current deals with it.
        const auto element = names_.find(lower(item.name));
        if (element != names_.end()) item.name = element->second.text;
      } else {
        item.name = signal_spelling(item.name);
        if (!item.reference.empty()) item.reference = node_spellings_.known(item.reference);
      }
    }
    for (MeasureLine& measure : netlist_.measures) {
      each_signal(measure, [&](MeasureSignal& signal) {
        if (signal.kind == MeasureSignal::Kind::current) {
          source_name(signal.plus);
        } else {
          signal.plus = node_spellings_.known(signal.plus);
          signal.minus = node_spellings_.known(signal.minus);
        }
      });
    }
  }

  void check_references(const Location& end) {
    if (netlist_.analyses.empty()) {
      throw NetlistError(end, "no analysis: add .op, .dc, .tran or .ac");
    }
    // This catches a name that looks like an above signal but whose instance is not an analog unit
    // with above signals, such as "XM9.above1" when XM9 has none.
    for (const std::string& signal : signals_) {
      if (signal.find(".above") != std::string::npos && !is_above_signal(signal) &&
          signal.find('.') != std::string::npos) {
        throw NetlistError(first_use(signal), "undefined signal '" + signal +
                                                  "': no MOS base unit instance of that name has "
                                                  "this above signal (above0 to above3)");
      }
    }
    for (const StimulusLine& stimulus : netlist_.stimuli) {
      if (signals_.count(stimulus.signal) == 0) {
        throw NetlistError(stimulus.where,
                           "undefined signal '" + stimulus.signal +
                               "': no logic cell is connected to it" +
                               did_you_mean(stimulus.signal, {signals_.begin(), signals_.end()}));
      }
      // An above signal is driven by its unit, so a stimulus on it would give the signal a second
      // driver.
      if (is_above_signal(stimulus.signal)) {
        throw NetlistError(stimulus.where,
                           "signal '" + stimulus.signal + "' is driven by its MOS base unit");
      }
    }
    const bool analog = netlist_.has_analog_parts();
    for (const ElementLine& element : netlist_.elements) {
      if (element.control.empty()) continue;
      const SourceLine* source = find_source(element.control);
      // F and H need the current through a voltage source's branch, and a current source has no
      // such branch.
      if (source == nullptr || source->kind != analog::SourceKind::voltage) {
        throw NetlistError(element.where,
                           element.name + ": '" + element.control + "' is " +
                               (source != nullptr ? "a current source" : "no source") +
                               "; F and H are controlled by the current of a voltage source");
      }
    }
    for (const Analysis& analysis : netlist_.analyses) {
      if (analysis.kind == Analysis::Kind::dc) {
        // The outer source is empty when the sweep has one level, and is then skipped.
        for (const std::string* swept : {&analysis.source, &analysis.outer_source}) {
          if (!swept->empty() && find_source(*swept) == nullptr) {
            throw NetlistError(analysis.where, ".dc: undefined source '" + *swept + "'" +
                                                   did_you_mean(*swept, source_names()));
          }
        }
      }
      // Only .op and .tran may run a netlist of logic cells alone.
      if ((analysis.kind == Analysis::Kind::dc || analysis.kind == Analysis::Kind::ac) && !analog) {
        throw NetlistError(analysis.where, "a DC sweep or AC analysis needs analog elements");
      }
    }
    for (const auto& [keyword, settings] : {std::pair{".nodeset", &netlist_.nodesets},
                                            std::pair{".ic", &netlist_.initial_conditions}}) {
      for (const NodeSetting& setting : *settings) {
        if (is_reference(setting.node)) {
          throw NetlistError(setting.where,
                             std::string(keyword) + ": the reference node is always at 0 V");
        }
        if (nodes_.count(setting.node) == 0) {
          throw NetlistError(setting.where, std::string(keyword) + ": undefined node '" +
                                                setting.node + "'" +
                                                did_you_mean(setting.node, analog_node_names()));
        }
      }
    }
    // Items are checked even when save_all is set, because the list is cleared only after every
    // check has run.
    for (SaveItem& item : netlist_.saves) {
      if (item.kind == SaveItem::Kind::voltage) {
        for (const std::string& node : {item.name, item.reference}) {
          // Node "0" is accepted without ever being recorded in nodes_.
          if (!node.empty() && nodes_.count(node) == 0 && node != "0") {
            throw NetlistError(item.where, ".save: undefined node '" + node + "'" +
                                               did_you_mean(node, analog_node_names()));
          }
        }
      }
      // resolve_current may rewrite the item's name, port and pin, which is why saves are iterated
      // by reference.
      if (item.kind == SaveItem::Kind::current) resolve_current(item);
      if (item.kind == SaveItem::Kind::digital && signals_.count(item.name) == 0 &&
          !is_above_signal(item.name)) {
        throw NetlistError(item.where,
                           ".save: undefined signal '" + item.name + "'" +
                               did_you_mean(item.name, {signals_.begin(), signals_.end()}));
      }
    }
    for (std::size_t m = 0; m < netlist_.measures.size(); ++m) check_measure(m);
    // An empty list means everything is saved.
    if (controls_.save_all()) netlist_.saves.clear();
    check_plan();
  }

  // Each stepped parameter defined by .param, each limit on a measurement of a .meas line.
  void check_plan() const {
    for (const StepLine& step : netlist_.steps) {
      if (!defines_parameter(step.parameter)) {
        throw NetlistError(step.where, ".step: undefined parameter '" + step.parameter +
                                           "' (a .param line defines it)");
      }
    }
    for (const LimitLine& limit : netlist_.limits) {
      if (!defines_measurement(limit.measure)) {
        throw NetlistError(limit.where, ".limit: unknown measurement '" + limit.measure +
                                            "' (a .meas line defines it)");
      }
    }
  }

  // Both searches are linear, and names compare in lower case.
  bool defines_parameter(const std::string& name) const {
    return std::any_of(
        netlist_.parameters.begin(), netlist_.parameters.end(),
        [&](const auto& parameter) { return lower(parameter.first) == lower(name); });
  }
  bool defines_measurement(const std::string& name) const {
    return std::any_of(netlist_.measures.begin(), netlist_.measures.end(),
                       [&](const MeasureLine& line) { return lower(line.name) == lower(name); });
  }

  const UnitLine* find_unit(const std::string& name) const {
    for (const UnitLine& unit : netlist_.units) {
      if (lower(unit.name) == lower(name)) return &unit;
    }
    return nullptr;
  }

  // i(NAME): a voltage source, an inductor or a controlled source, an analog unit (its first
  // pin) or INSTANCE.PORT (the pin of that port).
  void resolve_current(SaveItem& item) const {
    const std::string what = ".save: i(" + item.name + "): ";
    // The lookup goes in this order: a source, then a linear element, then a unit of the whole
    // name, then INSTANCE.PORT.
    if (const SourceLine* source = find_source(item.name)) {
      if (source->kind == analog::SourceKind::voltage) return;
      throw NetlistError(item.where,
                         what + item.name + " is a current source, whose current is its value");
    }
    for (const ElementLine& element : netlist_.elements) {
      // An exact comparison is enough here, because spell_references has already given item.name
      // the spelling held in names_.
      if (element.name == item.name) return;
    }
    const UnitLine* unit = find_unit(item.name);
    const std::size_t dot = item.name.rfind('.');
    // The name is split at its last dot only when no unit has the whole name, so "X1.d" looks up
    // unit "X1" with port "d".
    if (unit == nullptr && dot != std::string::npos) {
      unit = find_unit(item.name.substr(0, dot));
      if (unit != nullptr) item.port = item.name.substr(dot + 1);
    }
    if (unit == nullptr) {
      throw NetlistError(item.where, what +
                                         "no voltage source, inductor, controlled source or "
                                         "instance of that name (a unit's pin is INSTANCE.PORT)" +
                                         did_you_mean(item.name, element_names()));
    }
    if (unit->entry->kind != UnitKind::analog) {
      throw NetlistError(item.where, what + unit->name + " is a logic cell, which has no currents");
    }
    item.name = unit->name;
    std::int32_t pin = 0;
    std::string ports;
    // Pins count terminal ports only, from 1, and any other port is skipped. With no port given,
    // the first terminal port is taken. Among ports (clk, a, b), with only a and b terminal, port
    // "b" gets pin 2.
    for (const PortInfo& port : unit->entry->ports) {
      if (port.mode != PortMode::terminal) continue;
      ++pin;
      ports += " " + std::string(port.name);
      if (item.port.empty() || lower(std::string(port.name)) == lower(item.port)) {
        if (!item.port.empty()) item.port = port.name;
        item.pin = pin;
        return;
      }
    }
    throw NetlistError(item.where, what + std::string(unit->entry->name) + " has no port '" +
                                       item.port + "' (it has" + ports + ")");
  }

  // The names in the order of their lower-case keys, so that a suggestion does not depend on
  // the order of a hash table.
  std::vector<std::string> analog_node_names() const {
    std::vector<std::string> names(nodes_.begin(), nodes_.end());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> element_names() const {
    // Entries are sorted by their lower-case key before the written spellings are taken, so
    // suggestions come out in a fixed order.
    std::vector<const std::pair<const std::string, Token>*> entries;
    for (const auto& entry : names_) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<std::string> names;
    for (const auto* entry : entries) names.push_back(entry->second.text);
    return names;
  }
  // A measurement of an analysis the netlist runs, on its nodes and voltage sources, or of
  // .param values and the measurements of the analysis before it.
  void check_measure(std::size_t index) const {
    const MeasureLine& measure = netlist_.measures[index];
    const bool runs =
        std::any_of(netlist_.analyses.begin(), netlist_.analyses.end(),
                    [&](const Analysis& analysis) { return measures(measure, analysis.kind); });
    const std::string what = ".meas " + measure.name;
    if (!runs) {
      throw NetlistError(measure.where, what + ": the netlist has no ." +
                                            std::string(analysis_name(measure.analysis)) +
                                            " analysis to measure");
    }
    std::vector<std::string> names;  // what a PARAM may use
    // A PARAM may use the .param values and the measurements of the same analysis written before
    // it, never the later ones.
    for (const auto& [name, value] : netlist_.parameters) {
      if (lower(name) == lower(measure.name)) {
        throw NetlistError(measure.where, what +
                                              ": a .param has the same name; measure it by "
                                              "another");
      }
      names.push_back(name);
    }
    for (std::size_t m = 0; m < index; ++m) {
      if (netlist_.measures[m].analysis == measure.analysis) {
        names.push_back(netlist_.measures[m].name);
      }
    }
    if (measure.kind == MeasureLine::Kind::param) {
      for (const std::string& name : expression_names(measure.expression, measure.where)) {
        // Each name from the expression is compared with the lower-cased known names.
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& known) { return lower(known) == name; })) {
          throw NetlistError(measure.where, what + ": PARAM uses '" + name +
                                                "', neither a .param nor a measurement of the "
                                                "analysis before it" +
                                                did_you_mean(name, names));
        }
      }
    }
    each_signal(measure, [&](const MeasureSignal& signal) {
      if (signal.kind == MeasureSignal::Kind::current) {
        const SourceLine* source = find_source(signal.plus);
        // A current is measured through a voltage source or any linear element with a branch of
        // its own.
        const bool branch = std::any_of(
            netlist_.elements.begin(), netlist_.elements.end(), [&](const ElementLine& element) {
              return analog::has_branch(element.kind) && lower(element.name) == lower(signal.plus);
            });
        if (!branch && (source == nullptr || source->kind != analog::SourceKind::voltage)) {
          throw NetlistError(signal.where, what + ": undefined voltage source '" + signal.plus +
                                               "' for " + signal.text +
                                               did_you_mean(signal.plus, source_names()));
        }
        return;
      }
      for (const std::string& node : {signal.plus, signal.minus}) {
        // Node "0" is accepted here without being recorded among the analog nodes.
        if (node != "0" && nodes_.count(node) == 0) {
          throw NetlistError(signal.where, what + ": undefined node '" + node + "' in " +
                                               signal.text +
                                               did_you_mean(node, analog_node_names()));
        }
      }
    });
  }

  Location first_use(const std::string& signal) const {
    for (const UnitLine& unit : netlist_.units) {
      if (std::find(unit.nodes.begin(), unit.nodes.end(), signal) != unit.nodes.end()) {
        return unit.where;
      }
    }
    return {netlist_.file.string(), 1};
  }

  const std::atomic<bool>* stop_;
  Deck deck_;  // the statements the netlist is read from
  Netlist netlist_;
  std::unordered_map<std::string, Token> names_;  // instances and sources by lower-case name
  Spellings node_spellings_;                      // nodes and signals
  // controls_ is declared after netlist_, so it is built on a netlist that already exists; the
  // member order must stay.
  ControlLines controls_{netlist_};
  std::unordered_set<std::string> nodes_;  // analog
  // Ordered sets give suggestions and checks a fixed order, which a hash table would not.
  std::set<std::string> signals_;          // digital
  std::set<std::string> mos_base_;         // instances with above signals, in lower case
};

}  // namespace

bool Netlist::has_analog_units() const {
  return std::any_of(units.begin(), units.end(),
                     [](const UnitLine& unit) { return unit.entry->kind == UnitKind::analog; });
}

bool Netlist::has_logic_cells() const {
  return std::any_of(units.begin(), units.end(),
                     [](const UnitLine& unit) { return unit.entry->kind == UnitKind::digital; });
}

// Any source, linear element or analog unit is enough to run the analog engine.
bool Netlist::has_analog_parts() const {
  return !sources.empty() || !elements.empty() || has_analog_units();
}

Netlist parse_netlist(const std::filesystem::path& file,
                      const std::map<std::string, double>& overrides,
                      const std::atomic<bool>* stop) {
  // The parser lives on the heap so that, on an interruption, abandon() can take it instead of
  // freeing its tables. The exception is then rethrown.
  auto parser = std::make_unique<Parser>(file, stop);
  try {
    return parser->parse(overrides);
  } catch (const Interrupted&) {
    abandon(parser);  // the process ends at once: see abandon()
    throw;
  }
}

}  // namespace host::netlist
