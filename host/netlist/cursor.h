// Reading the tokens of one statement left to right, with the checks every line shares:
// something present, a number, a whole number, a node name, nothing left over. Each failure
// is a NetlistError at the token's file and line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/netlist/source_text.h"

namespace host::netlist {

// "FILE:LINE", for messages that point at an earlier place.
std::string describe(const Location& where);

// The node a token names ("gnd" in any case is node "0"); a string or a separator is none.
std::string node_name(const Token& token);

class Cursor {
 public:
  explicit Cursor(const Statement& statement) : tokens_(statement.tokens) {}

  bool done() const { return at_ >= tokens_.size(); }
  const Token& peek() const { return done() ? tokens_.back() : tokens_[at_]; }
  // The place of the next token, or of the last one at the end.
  const Location& where() const { return peek().where; }
  bool next_is(std::string_view text) const;
  bool take_if(std::string_view text);
  // The next token; "missing WHAT" at the end.
  const Token& take(const std::string& what);
  // "expected 'TEXT' CONTEXT" unless the next token is TEXT.
  void expect(std::string_view text, const std::string& context);
  double number(const std::string& what);
  bool next_is_number() const;
  // A number that must be a whole count.
  std::int64_t whole(const std::string& what);
  // "unexpected 'TOKEN' CONTEXT" unless every token was read.
  void finish(const std::string& context) const;
  std::size_t position() const { return at_; }
  void skip(std::size_t n) { at_ += n; }

 private:
  const std::vector<Token>& tokens_;
  std::size_t at_ = 0;
};

}  // namespace host::netlist
