/*
 * Splits NAME=value token runs into assignments and evaluates parameter definitions lazily through
 * a chain of scopes. read_assignments uses begins_assignment to find where each pair starts and
 * where its value ends. ParameterScope::define stores an expression without evaluating it.
 * evaluate looks up every name the expression uses with find, walking from this scope out through
 * its parents, and asks the owning scope for that definition's value. value caches each result in
 * the mutable Definition and keeps a thread-local stack of the names being evaluated, so that a
 * cycle or an over-long chain throws NetlistError instead of recursing without end.
 */
#include "host/netlist/parameters.h"

#include <cctype>

#include "host/netlist/cursor.h"
#include "host/netlist/expression.h"
#include "host/netlist/suggestion.h"

namespace host::netlist {

namespace {

// A name starts with a letter or underscore and goes on with letters, digits or underscores. A
// quoted or braced token never counts as a name, even when its text would.
bool is_name(const Token& token) {
  const std::string& text = token.text;
  if (token.quoted || token.expression || text.empty()) return false;
  if (std::isalpha(static_cast<unsigned char>(text[0])) == 0 && text[0] != '_') return false;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
  }
  return true;
}

bool is_equals(const Token& token) {
  return !token.quoted && !token.expression && token.text == "=";
}

// Definitions that depend on one another this deep are refused before the stack runs out.
constexpr std::size_t max_depth = 256;

// The names being evaluated, outermost first: the path of a definition that uses itself.
thread_local std::vector<std::string> evaluating;

// Keeps a name on `evaluating` while its definition is evaluated.
class Evaluating {
 public:
  explicit Evaluating(const std::string& name) { evaluating.push_back(name); }
  ~Evaluating() { evaluating.pop_back(); }
  Evaluating(const Evaluating&) = delete;
  Evaluating& operator=(const Evaluating&) = delete;
};

}  // namespace

// At the last token the bound check fails, so a lone trailing name never starts a pair. The third
// token only blocks the pair when it is glued to the '=', so "a = = b" still starts one.
bool begins_assignment(const std::vector<Token>& tokens, std::size_t at) {
  // "a == b" inside a value is a comparison, not a new pair.
  return at + 1 < tokens.size() && is_name(tokens[at]) && is_equals(tokens[at + 1]) &&
         !(at + 2 < tokens.size() && is_equals(tokens[at + 2]) && tokens[at + 2].glued);
}

std::vector<Assignment> read_assignments(const std::vector<Token>& tokens, std::size_t from,
                                         const std::string& context) {
  std::vector<Assignment> assignments;
  std::size_t at = from;
  while (at < tokens.size()) {
    const Token& name = tokens[at];
    if (!begins_assignment(tokens, at)) {
      throw NetlistError(name.where, context + ": '" + name.text + "' is not NAME=value");
    }
    Assignment assignment{&name, ""};
    const std::size_t first = at + 2;
    // The value is every token from just after the '=' up to the next token that starts a pair, or
    // up to the end of the line.
    for (at = first; at < tokens.size() && !begins_assignment(tokens, at); ++at) {
      const Token& token = tokens[at];
      // A space is put back only where the source had one, so a glued "2*r1" stays "2*r1" and "2 *
      // r1" stays "2 * r1".
      if (!assignment.expression.empty() && !token.glued) assignment.expression += ' ';
      // A {expression} among other tokens keeps its braces' grouping.
      const bool alone = at + 1 == tokens.size() || begins_assignment(tokens, at + 1);
      // In "x={a+b}*2" the braced token gets parentheses and gives "(a+b)*2". In "x={a+b}" it is
      // the whole value and stays "a+b".
      assignment.expression +=
          token.expression && !(at == first && alone) ? "(" + token.text + ")" : token.text;
    }
    // "x=" followed at once by another pair, or by the end of the line, leaves the value empty.
    if (assignment.expression.empty()) {
      throw NetlistError(name.where, context + ": " + name.text + " has no value");
    }
    assignments.push_back(std::move(assignment));
  }
  return assignments;
}

void ParameterScope::define(const Token& name, const std::string& expression) {
  const std::string key = lower(name.text);
  if (key == "pi") throw NetlistError(name.where, "'pi' is a constant, not a parameter name");
  // The value starts unset, and emplace keeps the first definition. A repeated name, in any case,
  // is reported with the place of that first definition.
  const auto [at, added] =
      definitions_.emplace(key, Definition{name.text, expression, name.where, {}, false});
  if (!added) {
    throw NetlistError(name.where, "parameter '" + name.text + "' is defined twice (first at " +
                                       describe(at->second.where) + ")");
  }
}

bool ParameterScope::set(const std::string& name, double value) {
  const auto found = definitions_.find(lower(name));
  if (found == definitions_.end()) return false;
  // The value goes straight into the cache, so value() returns it without evaluating the
  // expression; errors in that expression are then never raised.
  found->second.value = value;
  return true;
}

bool ParameterScope::defines(const std::string& name) const {
  return definitions_.count(lower(name)) != 0;
}

const ParameterScope::Definition* ParameterScope::find(const std::string& lower_name,
                                                       const ParameterScope** owner) const {
  // The nearest scope holding the name wins, so an inner definition shadows an outer one. owner is
  // returned because a definition must be evaluated in its own scope, where its names resolve.
  for (const ParameterScope* scope = this; scope != nullptr; scope = scope->parent_) {
    const auto found = scope->definitions_.find(lower_name);
    if (found != scope->definitions_.end()) {
      *owner = scope;
      return &found->second;
    }
  }
  return nullptr;
}

std::vector<std::string> ParameterScope::visible_names() const {
  std::vector<std::string> names;
  // Names from every scope are listed, shadowed ones included; they are used only to suggest a
  // spelling.
  for (const ParameterScope* scope = this; scope != nullptr; scope = scope->parent_) {
    for (const auto& entry : scope->definitions_) names.push_back(entry.second.name);
  }
  return names;
}

double ParameterScope::evaluate(const std::string& expression, const Location& where) const {
  std::map<std::string, double> values;
  for (const std::string& name : expression_names(expression, where)) {
    const ParameterScope* owner = nullptr;
    const Definition* definition = find(name, &owner);
    if (definition == nullptr) {
      throw NetlistError(where, "undefined parameter '" + name + "' in '" + expression + "'" +
                                    did_you_mean(name, visible_names()));
    }
    // The value comes from the owning scope, not this one, so the definition's own names resolve
    // where it was written.
    values[name] = owner->value(*definition);
  }
  return evaluate_expression(expression, values, where);
}

double ParameterScope::value(const Definition& definition) const {
  if (definition.value) return *definition.value;
  // The flag is set only while this definition is on the stack, so seeing it again is a cycle.
  // With evaluating [a, b, c] and definition b, the path starts at b's first entry and the message
  // reads "b -> c -> b".
  if (definition.evaluating) {
    std::string path;
    bool in_cycle = false;
    for (const std::string& name : evaluating) {
      in_cycle = in_cycle || lower(name) == lower(definition.name);
      if (in_cycle) path += name + " -> ";
    }
    throw NetlistError(definition.where, "parameter '" + definition.name +
                                             "' is defined through itself (" + path +
                                             definition.name + ")");
  }
  // Each nested evaluation adds one name to the stack, so its size is the depth of the chain.
  if (evaluating.size() >= max_depth) {
    throw NetlistError(definition.where, "parameter '" + definition.name +
                                             "' depends on more than " + std::to_string(max_depth) +
                                             " others in a row");
  }
  // The flag detects the cycle, and the guard records the name for the message. The cache means
  // each definition is evaluated at most once per scope.
  definition.evaluating = true;
  const Evaluating guard(definition.name);
  const double value = evaluate(definition.expression, definition.where);
  definition.evaluating = false;
  definition.value = value;
  return value;
}

std::map<std::string, double> ParameterScope::values() const {
  std::map<std::string, double> values;
  // Every definition is evaluated, used or not, and keyed by the name as first written rather than
  // by its lower-case key.
  for (const auto& entry : definitions_) values[entry.second.name] = value(entry.second);
  return values;
}

}  // namespace host::netlist
