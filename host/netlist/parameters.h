// Parameters of a deck: `.param name=expr ...` lines, the `params:` of a subcircuit and the
// values an instance gives them. Each level of the deck has a scope: the top level's, and
// one per subcircuit instance whose parent is the scope it was instantiated from. A
// definition is evaluated when first used, in the scope that holds it, so definitions may
// come in any order; one that depends on itself is an error.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/netlist/source_text.h"

namespace host::netlist {

// NAME=value read from a line: the value's text as an expression.
struct Assignment {
  const Token* name;
  std::string expression;
};

// The NAME=value pairs of tokens[from...]: a value is a number, a {expression} or
// 'expression', or the tokens up to the next NAME= (".param gain = 2*r1/r2"). Throws
// NetlistError for anything that is no such pair.
std::vector<Assignment> read_assignments(const std::vector<Token>& tokens, std::size_t from,
                                         const std::string& context);

// Whether tokens[at] begins a NAME=value pair.
bool begins_assignment(const std::vector<Token>& tokens, std::size_t at);

class ParameterScope {
 public:
  explicit ParameterScope(const ParameterScope* parent = nullptr) : parent_(parent) {}
  ParameterScope(const ParameterScope&) = delete;
  ParameterScope& operator=(const ParameterScope&) = delete;

  // Defines the name with an expression evaluated when first used; "defined twice" when the
  // scope holds it already.
  void define(const Token& name, const std::string& expression);
  // Gives a name this scope defines a value in place of its expression; false when the
  // scope does not define it.
  bool set(const std::string& name, double value);
  bool defines(const std::string& name) const;
  // The expression's value with the names this scope sees.
  double evaluate(const std::string& expression, const Location& where) const;
  // Every definition of this scope with its value, by the name as written; evaluates each, so
  // that an error in an unused one is reported too.
  std::map<std::string, double> values() const;

 private:
  struct Definition {
    std::string name;  // as written
    std::string expression;
    Location where;
    mutable std::optional<double> value;
    mutable bool evaluating = false;
  };

  double value(const Definition& definition) const;
  const Definition* find(const std::string& lower_name, const ParameterScope** owner) const;
  std::vector<std::string> visible_names() const;

  const ParameterScope* parent_;
  std::map<std::string, Definition> definitions_;  // by lower-case name
};

}  // namespace host::netlist
