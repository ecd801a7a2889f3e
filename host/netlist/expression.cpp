#include "host/netlist/expression.h"

#include <muParser.h>

#include <cctype>
#include <cmath>
#include <numbers>

#include "host/netlist/number.h"
#include "host/netlist/suggestion.h"

namespace host::netlist {

namespace {

// A number the value reader found malformed; evaluate_expression names its place.
struct MalformedNumber {
  std::string problem;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// muParser's hook for values: a number as the netlist writes it, "1k", "2.5e-3", "10pF".
int read_number(const char* text, int* position, double* value) {
  std::size_t end = 0;
  if (!is_digit(text[0]) && !(text[0] == '.' && is_digit(text[1]))) return 0;
  while (is_digit(text[end]) || text[end] == '.') ++end;
  if (text[end] == 'e' || text[end] == 'E') {
    std::size_t exponent = end + 1;
    if (text[exponent] == '+' || text[exponent] == '-') ++exponent;
    if (is_digit(text[exponent])) {
      end = exponent;
      while (is_digit(text[end])) ++end;
    }
  }
  // Suffix and unit letters, and whatever else is glued on, which makes it no number ("1k2").
  while (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '.' ||
         text[end] == '_') {
    ++end;
  }
  std::string problem;
  const std::optional<double> number = parse_number(std::string_view(text, end), &problem);
  if (!number) throw MalformedNumber{problem};
  *value = *number;
  *position += static_cast<int>(end);
  return 1;
}

double power(double base, double exponent) {
  return std::pow(base, exponent);
}
double arc_tangent2(double y, double x) {
  return std::atan2(y, x);
}
double floor_of(double x) {
  return std::floor(x);
}
double ceiling_of(double x) {
  return std::ceil(x);
}
double natural_log(double x) {
  return std::log(x);
}

// One parser per thread, set up once: building one costs more than most evaluations.
mu::Parser& parser() {
  thread_local mu::Parser parser;
  thread_local bool ready = false;
  if (!ready) {
    parser.AddValIdent(read_number);
    parser.DefineFun("pow", power);
    parser.DefineFun("atan2", arc_tangent2);
    parser.DefineFun("floor", floor_of);
    parser.DefineFun("ceil", ceiling_of);
    parser.DefineFun("log", natural_log);
    parser.DefineConst("pi", std::numbers::pi);
    ready = true;
  }
  return parser;
}

// The text as the parser reads it: lower case, ** as ^ (the same length, so that positions in
// messages stay those of the text).
std::string prepared(const std::string& text) {
  std::string result = lower(text);
  for (std::size_t at = result.find("**"); at != std::string::npos; at = result.find("**", at)) {
    result.replace(at, 2, "^ ");
  }
  return result;
}

// muParser's message as a part of ours: "unexpected ... at position 3".
std::string parser_problem(const mu::ParserError& error) {
  std::string message = error.GetMsg();
  if (!message.empty() && message.back() == '.') message.pop_back();
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
  return message;
}

[[noreturn]] void malformed(const std::string& text, const std::string& problem,
                            const Location& where) {
  throw NetlistError(where, "malformed expression '" + text + "': " + problem);
}

bool is_name_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A name called like a function that is none; muParser would only say that a parenthesis is
// unexpected.
void check_functions(const mu::Parser& p, const std::string& text, const std::string& prepared,
                     const Location& where) {
  for (std::size_t at = 0; at < prepared.size(); ++at) {
    const bool starts =
        std::isalpha(static_cast<unsigned char>(prepared[at])) != 0 &&
        (at == 0 || (!is_name_character(prepared[at - 1]) && prepared[at - 1] != '.'));
    if (!starts) continue;
    std::size_t end = at;
    while (end < prepared.size() && is_name_character(prepared[end])) ++end;
    std::size_t next = end;
    while (next < prepared.size() && prepared[next] == ' ') ++next;
    const std::string name = prepared.substr(at, end - at);
    if (next < prepared.size() && prepared[next] == '(' && p.GetFunDef().count(name) == 0) {
      std::vector<std::string> functions;
      for (const auto& entry : p.GetFunDef()) functions.push_back(entry.first);
      malformed(text, "unknown function '" + name + "'" + did_you_mean(name, functions), where);
    }
    at = end;
  }
}

// Sets the expression and returns the names it uses.
const mu::varmap_type& parse(mu::Parser& p, const std::string& text, const Location& where) {
  try {
    p.ClearVar();
    const std::string expression = prepared(text);
    check_functions(p, text, expression, where);
    p.SetExpr(expression);
    return p.GetUsedVar();
  } catch (const mu::ParserError& error) {
    malformed(text, parser_problem(error), where);
  } catch (const MalformedNumber& error) {
    malformed(text, error.problem, where);
  }
}

}  // namespace

std::vector<std::string> expression_names(const std::string& text, const Location& where) {
  std::vector<std::string> names;
  for (const auto& [name, unused] : parse(parser(), text, where)) names.push_back(name);
  return names;
}

double evaluate_expression(const std::string& text, const std::map<std::string, double>& names,
                           const Location& where) {
  mu::Parser& p = parser();
  const mu::varmap_type used = parse(p, text, where);
  std::map<std::string, double> values;  // by lower-case name; the parser points into it
  for (const auto& [name, unused] : used) {
    bool found = false;
    for (const auto& [known, value] : names) {
      if (lower(known) == name) {
        values[name] = value;
        found = true;
        break;
      }
    }
    if (!found) {
      std::vector<std::string> known;
      for (const auto& entry : names) known.push_back(entry.first);
      throw NetlistError(where, "undefined parameter '" + name + "' in '" + text + "'" +
                                    did_you_mean(name, known));
    }
  }
  double result = 0.0;
  try {
    p.ClearVar();
    for (auto& [name, value] : values) p.DefineVar(name, &value);
    result = p.Eval();
  } catch (const mu::ParserError& error) {
    malformed(text, parser_problem(error), where);
  } catch (const MalformedNumber& error) {
    malformed(text, error.problem, where);
  }
  if (!std::isfinite(result)) {
    throw NetlistError(where, "expression '" + text + "' gives " + std::to_string(result) +
                                  " (a division by zero or a function outside its domain?)");
  }
  return result;
}

}  // namespace host::netlist
