/*
 * Implements the statement cursor. Each reader moves one index over the statement's tokens, and on
 * failure throws NetlistError at the offending token's place, or at the last token once the
 * statement is used up. number() and whole() take the token before checking it. next_is and
 * take_if compare unquoted text in lower case, so callers must pass their keywords in lower case
 * or they never match.
 */
#include "host/netlist/cursor.h"

#include <cmath>
#include <optional>

#include "host/netlist/number.h"

namespace host::netlist {

std::string describe(const Location& where) {
  return where.file.str() + ":" + std::to_string(where.line);
}

std::string node_name(const Token& token) {
  if (token.quoted || token.text == "(" || token.text == ")" || token.text == "[" ||
      token.text == "]" || token.text == "=" || token.text == ",") {
    throw NetlistError(token.where, "'" + token.text + "' is not a node name");
  }
  return lower(token.text) == "gnd" ? "0" : token.text;
}

bool Cursor::next_is(std::string_view text) const {
  return !done() && !tokens_[at_].quoted && lower(tokens_[at_].text) == text;
}

bool Cursor::take_if(std::string_view text) {
  if (!next_is(text)) return false;
  ++at_;
  return true;
}

const Token& Cursor::take(const std::string& what) {
  if (done()) throw NetlistError(tokens_.back().where, "missing " + what);
  return tokens_[at_++];
}

void Cursor::expect(std::string_view text, const std::string& context) {
  if (!take_if(text)) {
    throw NetlistError(where(), "expected '" + std::string(text) + "' " + context +
                                    (done() ? "" : ", found '" + peek().text + "'"));
  }
}

double Cursor::number(const std::string& what) {
  const Token& token = take(what);
  std::string problem;
  const std::optional<double> value = parse_number(token.text, &problem);
  // The quoted test comes after parsing so that a quoted number gets its own message saying it is
  // a string.
  if (!value || token.quoted) {
    throw NetlistError(token.where,
                       "malformed number for " + what + ": " +
                           (token.quoted ? "'" + token.text + "' is a string" : problem));
  }
  return *value;
}

bool Cursor::next_is_number() const {
  return !done() && !tokens_[at_].quoted && parse_number(tokens_[at_].text).has_value();
}

std::int64_t Cursor::whole(const std::string& what) {
  // The place is saved before number() moves past the token, so an error points at the number
  // itself rather than at whatever follows it.
  const Location place = where();
  const double value = number(what);
  // Past 9.0e15 a double no longer holds every whole number exactly, so the bound keeps the cast
  // exact. For example, 2.5 fails, while 1e3 gives 1000.
  if (value != std::floor(value) || std::abs(value) > 9.0e15) {
    throw NetlistError(place, what + " must be a whole number");
  }
  return static_cast<std::int64_t>(value);
}

void Cursor::finish(const std::string& context) const {
  if (!done()) throw NetlistError(where(), "unexpected '" + peek().text + "' " + context);
}

}  // namespace host::netlist
