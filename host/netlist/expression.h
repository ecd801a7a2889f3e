// Expressions of a netlist, as in `.param gain={2*r1/r2}`, evaluated by muParser.
//
// Accepted: numbers with engineering suffixes and unit letters as the number reader takes them
// ("1k", "10n", "2meg", "5V"); names given by the caller; the constant pi; + - * / and powers
// ^ or **;
// comparisons < <= > >= == != and && || (true is 1); the ternary a ? b : c; parentheses; the
// functions sqrt exp log (natural) log10 pow abs min max sin cos tan atan atan2 floor ceil.
// Names, function names included, are case-insensitive. The value must be finite.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/netlist/source_text.h"

namespace host::netlist {

// The value of the expression with the names' values. Throws NetlistError "FILE:LINE: ..." for
// a malformed expression, an undefined name (with the closest known one) or a value that is
// not finite.
double evaluate_expression(const std::string& text, const std::map<std::string, double>& names,
                           const Location& where);

// The names the expression uses, in lower case, each once (pi is none). Throws NetlistError
// for a malformed expression.
std::vector<std::string> expression_names(const std::string& text, const Location& where);

}  // namespace host::netlist
