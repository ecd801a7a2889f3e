// Reading .meas lines in SPICE's syntax:
//
//   .meas tran|ac|dc NAME TRIG (AT=x | SIGNAL VAL=x [TD=x] [RISE|FALL|CROSS=n|LAST])
//                         TARG (AT=x | SIGNAL VAL=x ...)
//   .meas ... NAME WHEN SIGNAL=(x | SIGNAL) [TD= FROM= TO= RISE|FALL|CROSS=]
//   .meas ... NAME FIND|DERIV SIGNAL (AT=x | WHEN ...)
//   .meas ... NAME AVG|RMS|MIN|MAX|PP|INTEG|MIN_AT|MAX_AT SIGNAL [FROM=x] [TO=x] [TD=x]
//   .meas ... NAME PARAM='expression'
//
// Numbers may be {expressions} of the .param values.
#include <array>
#include <cctype>
#include <map>
#include <string_view>

#include "host/netlist/cursor.h"
#include "host/netlist/expression.h"
#include "host/netlist/measure.h"

namespace host::netlist {

namespace {

using Kind = MeasureLine::Kind;
using Part = MeasureSignal::Part;

// Pairs a keyword of the line with the measurement it selects.
struct KindName {
  std::string_view keyword;
  Kind kind;
};

// Looked up by lower-cased keyword, so "Avg" and "AVG" both match; "derivative" and "integral" are
// spellings of deriv and integ.
constexpr KindName kind_names[] = {
    {"trig", Kind::trig_targ}, {"when", Kind::when},        {"find", Kind::find},
    {"deriv", Kind::deriv},    {"derivative", Kind::deriv}, {"avg", Kind::avg},
    {"rms", Kind::rms},        {"min", Kind::min},          {"max", Kind::max},
    {"pp", Kind::pp},          {"integ", Kind::integ},      {"integral", Kind::integ},
    {"min_at", Kind::min_at},  {"max_at", Kind::max_at},    {"param", Kind::param},
};

// Pairs a signal's prefix with what it reads and how a complex value is reduced.
struct SignalForm {
  std::string_view name;
  MeasureSignal::Kind kind;
  Part part;
};

// The v forms read node voltages and the i forms read a source's current; the suffixes r, i, m, db
// and p pick the part, and a bare v or i means the real part.
constexpr SignalForm signal_forms[] = {
    {"v", MeasureSignal::Kind::voltage, Part::real},
    {"vr", MeasureSignal::Kind::voltage, Part::real},
    {"vi", MeasureSignal::Kind::voltage, Part::imaginary},
    {"vm", MeasureSignal::Kind::voltage, Part::magnitude},
    {"vdb", MeasureSignal::Kind::voltage, Part::decibels},
    {"vp", MeasureSignal::Kind::voltage, Part::phase},
    {"i", MeasureSignal::Kind::current, Part::real},
    {"ir", MeasureSignal::Kind::current, Part::real},
    {"ii", MeasureSignal::Kind::current, Part::imaginary},
    {"im", MeasureSignal::Kind::current, Part::magnitude},
    {"idb", MeasureSignal::Kind::current, Part::decibels},
    {"ip", MeasureSignal::Kind::current, Part::phase},
};

// The KEY= options a part of a line takes.
enum Option : unsigned {
  // Each option is its own bit, so a set of options fits in one unsigned mask, as read_options'
  // allowed and seen use them.
  val = 1,
  td = 2,
  rise = 4,
  fall = 8,
  cross = 16,
  from = 32,
  to = 64,
};

// Kept in the order messages list the options, and used both to name options in messages and to
// recognize option keywords.
constexpr std::array<std::pair<std::string_view, Option>, 7> option_names{{
    {"val", val},
    {"td", td},
    {"rise", rise},
    {"fall", fall},
    {"cross", cross},
    {"from", from},
    {"to", to},
}};

// "VAL=, TD=, RISE=", as messages list the options a place takes.
std::string option_list(unsigned options) {
  // For val | td | rise the loop builds "VAL=, TD=, RISE=", upper-cased and in table order
  // whatever order the bits were given in.
  std::string list;
  for (const auto& [name, option] : option_names) {
    if ((options & option) == 0) continue;
    if (!list.empty()) list += ", ";
    for (const char c : name)
      list += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    list += "=";
  }
  return list;
}

// Reads one .meas line token by token into line_, from the analysis through to the end of the
// line. what_ names the line in messages once the name has been read, and read() moves line_ out,
// so each reader serves one line only.
class MeasureReader {
 public:
  MeasureReader(Cursor& cursor, const Location& where,
                const std::map<std::string, double>& parameters)
      : cursor_(cursor), parameters_(parameters) {
    line_.where = where;
  }

  // The order is fixed: analysis, name, measurement keyword, then the part of the line that
  // keyword selects, then finish with "after .meas NAME" for any words left over.
  MeasureLine read() {
    read_analysis();
    const Token& name = cursor_.take(".meas name");
    // A quoted or {expression} token, or a bare bracket, '=' or ',', is refused as a name.
    if (name.quoted || name.expression || !word_like(name.text)) {
      throw NetlistError(name.where, ".meas: '" + name.text + "' is not a measurement name");
    }
    line_.name = name.text;
    // Set here because every later message starts with ".meas NAME"; messages before this point
    // say only ".meas".
    what_ = ".meas " + line_.name;
    const Token& kind = cursor_.take(what_ + ": the measurement (TRIG, WHEN, FIND, ...)");
    line_.kind = measurement_kind(kind);
    switch (line_.kind) {
      case Kind::trig_targ:
        read_trigger_and_target();
        break;
      case Kind::when:
        read_when(line_.target);
        break;
      case Kind::find:
      case Kind::deriv:
        line_.signal = signal();
        read_place(line_.target);
        break;
      case Kind::param:
        read_expression();
        break;
      default:
        read_statistic();
    }
    cursor_.finish("after " + what_);
    // Moved out because the reader is not used again after read().
    return std::move(line_);
  }

 private:
  static bool word_like(const std::string& text) {
    return !text.empty() && text != "(" && text != ")" && text != "[" && text != "]" &&
           text != "=" && text != ",";
  }

  void read_analysis() {
    const Token& token = cursor_.take(".meas analysis (tran, ac or dc)");
    // Compared in lower case, so "TRAN" and "Ac" are accepted.
    const std::string analysis = lower(token.text);
    if (analysis == "tran") {
      line_.analysis = MeasureLine::Analysis::tran;
    } else if (analysis == "ac") {
      line_.analysis = MeasureLine::Analysis::ac;
    } else if (analysis == "dc") {
      line_.analysis = MeasureLine::Analysis::dc;
    } else {
      throw NetlistError(token.where,
                         ".meas: unknown analysis '" + token.text + "' (tran, ac or dc)");
    }
  }

  // A quoted token never matches, so 'avg' in quotes is reported as an unknown measurement.
  Kind measurement_kind(const Token& token) const {
    const std::string keyword = lower(token.text);
    for (const KindName& name : kind_names) {
      if (name.keyword == keyword && !token.quoted) return name.kind;
    }
    throw NetlistError(token.where, what_ + ": unknown measurement '" + token.text +
                                        "' (TRIG, WHEN, FIND, DERIV, AVG, RMS, MIN, MAX, PP, "
                                        "INTEG, MIN_AT, MAX_AT or PARAM)");
  }

  // Takes a form token, then "(", a name and ")". A second node after a comma is taken only for
  // voltages, so for i(a,b) the expect of ")" meets the comma and fails.
  MeasureSignal signal() {
    const Token& form = cursor_.take(what_ + ": signal");
    const std::string name = lower(form.text);
    for (const SignalForm& candidate : signal_forms) {
      if (candidate.name != name || form.quoted) continue;
      // minus starts as "0", the reference, and stays so for v(out) and for every current.
      MeasureSignal signal{form.where, candidate.kind, candidate.part, "", "0", ""};
      cursor_.expect("(", "after " + form.text + " in " + what_);
      const Token& first = cursor_.take(what_ + ": the name in " + form.text + "()");
      signal.plus = node_name(first);  // of a current, the source's
      if (signal.kind == MeasureSignal::Kind::voltage && cursor_.take_if(",")) {
        signal.minus = node_name(cursor_.take(what_ + ": second node"));
      }
      cursor_.expect(")", "after " + form.text + "(" + signal.plus + " in " + what_);
      // The text leaves out a minus of "0": v(a,0) is written back as "v(a)", the same text as
      // v(a).
      signal.text =
          form.text + "(" + signal.plus + (signal.minus == "0" ? "" : "," + signal.minus) + ")";
      return signal;
    }
    throw NetlistError(form.where, what_ + ": '" + form.text +
                                       "' is not a signal (v(node), v(a,b), i(source), or "
                                       "vm, vdb, vp, vr, vi, im, idb, ip, ir, ii of them)");
  }

  // A number, or a {expression} or 'expression' of the .param values.
  double number(const std::string& what) {
    // A plain token goes to the cursor's number reader; only a token marked as an expression is
    // evaluated with the .param values.
    if (!next_is_expression()) return cursor_.number(what);
    const Token& token = cursor_.take(what);
    return evaluate_expression(token.text, parameters_, token.where);
  }

  // Checks done() first so that peek is never called at the end of the line.
  bool next_is_expression() const { return !cursor_.done() && cursor_.peek().expression; }

  // KEY=value options in any order, each once, until a word that is none of them.
  void read_options(ScalePoint& point, unsigned allowed) {
    // seen records the options already given, so that a repeat can be refused.
    unsigned seen = 0;
    bool value_given = false;
    while (!cursor_.done()) {
      const Token& key = cursor_.peek();
      const std::string k = lower(key.text);
      // Option{} is zero, which is no option's bit, so it stays zero when the word is none of the
      // names.
      Option option{};
      for (const auto& [name, candidate] : option_names) {
        if (name == k) option = candidate;
      }
      // An unknown or quoted word ends the options without an error; whatever reads next, or
      // finish, deals with it.
      if (option == Option{} || key.quoted) break;
      if ((allowed & option) == 0) {
        throw NetlistError(key.where, what_ + ": " + key.text + "= does not apply here (" +
                                          option_list(allowed) + ")");
      }
      // RISE=, FALL= and CROSS= all set the same direction and count, so at most one of them is
      // allowed: CROSS=2 after RISE=1 is refused.
      const unsigned directions = rise | fall | cross;
      if ((seen & option) != 0 || ((option & directions) != 0 && (seen & directions) != 0)) {
        throw NetlistError(
            key.where,
            what_ + ": " + key.text + "= given twice" +
                ((option & directions) != 0 ? " (or with another of RISE=, FALL=, CROSS=)" : ""));
      }
      seen |= option;
      // The key was only peeked at, so it is taken here before the "=".
      cursor_.take("");
      cursor_.expect("=", "after " + key.text + " in " + what_);
      const std::string field = what_ + " " + key.text;
      switch (option) {
        case val:
          point.value = number(field);
          value_given = true;
          break;
        case td:
          point.delay = number(field);
          break;
        case from:
          point.from = number(field);
          break;
        case to:
          point.to = number(field);
          break;
        default:
          // Only rise, fall and cross reach this branch; the other options all have their own
          // cases.
          point.direction = option == rise   ? Direction::rise
                            : option == fall ? Direction::fall
                                             : Direction::cross;
          point.count = count(field);
      }
    }
    // VAL= is required only where it is allowed, which is at trigger and target points. WHEN takes
    // its value after the "=" and never comes here with val allowed.
    if ((allowed & val) != 0 && !value_given) {
      throw NetlistError(cursor_.where(), what_ + ": VAL= missing after " + point.signal.text);
    }
    // FROM and TO may come in either order, so the window is checked only after all options have
    // been read.
    check_window(point.from, point.to);
  }

  // RISE=, FALL=, CROSS=: a whole number from 1, or LAST (0).
  std::int64_t count(const std::string& field) {
    // LAST is stored as count 0, which ScalePoint takes as the last crossing.
    if (cursor_.take_if("last")) return 0;
    // The place is saved before the number is read, so that the message points at the number
    // itself.
    const Location place = cursor_.where();
    const std::int64_t n = cursor_.whole(field);
    if (n < 1) throw NetlistError(place, field + " must be 1 or more, or LAST");
    return n;
  }

  void check_window(const std::optional<double>& from_value,
                    const std::optional<double>& to_value) {
    // Written as !(from < to), so that FROM equal to TO is refused, as is any pair that does not
    // compare, such as a NaN.
    if (from_value && to_value && !(*from_value < *to_value)) {
      throw NetlistError(line_.where, what_ + ": FROM= must be below TO=");
    }
  }

  // AT=x, or a signal and its options.
  void read_trigger_point(ScalePoint& point, const std::string& keyword) {
    // An AT= point reads no signal, so each_signal skips it and the measurements register nothing
    // for it.
    if (cursor_.take_if("at")) {
      cursor_.expect("=", "after AT in " + what_);
      point.at = number(what_ + " " + keyword + " AT");
      return;
    }
    point.signal = signal();
    read_options(point, val | td | rise | fall | cross);
  }

  void read_trigger_and_target() {
    read_trigger_point(line_.trigger, "TRIG");
    // Without TARG the message quotes the word that was found, or nothing when the line has ended.
    if (!cursor_.take_if("targ")) {
      throw NetlistError(cursor_.where(),
                         what_ + ": expected TARG after the trigger" +
                             (cursor_.done() ? "" : ", found '" + cursor_.peek().text + "'"));
    }
    read_trigger_point(line_.target, "TARG");
  }

  // SIGNAL=value or SIGNAL=SIGNAL, then its options.
  void read_when(ScalePoint& point) {
    point.signal = signal();
    cursor_.expect("=", "after " + point.signal.text + " in " + what_);
    // A number or {expression} after the "=" is a level; any other word is read as a second
    // signal, as in WHEN v(a)=v(b).
    if (cursor_.next_is_number() || next_is_expression()) {
      point.value = number(what_ + " WHEN value");
    } else {
      point.other = signal();
    }
    // WHEN does not take VAL=, since its level comes before the options; it is the only point that
    // takes FROM= and TO=.
    read_options(point, td | rise | fall | cross | from | to);
  }

  // FIND and DERIV: AT=x or WHEN ...
  void read_place(ScalePoint& point) {
    if (cursor_.take_if("at")) {
      cursor_.expect("=", "after AT in " + what_);
      point.at = number(what_ + " AT");
    } else if (cursor_.take_if("when")) {
      read_when(point);
    } else {
      throw NetlistError(cursor_.where(),
                         what_ + ": expected AT=value or WHEN after " + line_.signal.text);
    }
  }

  // A ScalePoint only collects the FROM=, TO= and TD= options here, and they are then copied into
  // the line's own fields.
  void read_statistic() {
    line_.signal = signal();
    ScalePoint window;
    read_options(window, from | to | td);
    line_.from = window.from;
    line_.to = window.to;
    line_.delay = window.delay;
  }

  // PARAM='expression' (or {expression}, or the words of the rest of the line), of the .param
  // values and the measurements before it; checked here, evaluated after the analysis.
  void read_expression() {
    // Every remaining token is joined with single spaces, so an expression written as several
    // words becomes one text.
    cursor_.expect("=", "after PARAM in " + what_);
    std::string text;
    while (!cursor_.done()) text += (text.empty() ? "" : " ") + cursor_.take("").text;
    // Catches an empty text as well, since find_first_not_of finds nothing in it either.
    if (text.find_first_not_of(' ') == std::string::npos) {
      throw NetlistError(line_.where, what_ + ": PARAM= without an expression");
    }
    // Called only so that a malformed expression throws now; the names it returns are not used.
    // They are checked against the earlier results when the expression is evaluated.
    expression_names(text, line_.where);
    line_.expression = text;
  }

  Cursor& cursor_;
  const std::map<std::string, double>& parameters_;
  MeasureLine line_;
  // Empty until read() has taken the name.
  std::string what_;  // ".meas NAME", as messages name the line
};

}  // namespace

// Reads the whole line in one call, and the reader is discarded afterwards.
MeasureLine read_measure(Cursor& cursor, const Location& where,
                         const std::map<std::string, double>& parameters) {
  return MeasureReader(cursor, where, parameters).read();
}

}  // namespace host::netlist
