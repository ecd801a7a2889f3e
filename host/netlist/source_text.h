// The text of a netlist as statements: the title line apart, comments dropped, continuation
// lines joined, includes and library sections read in place, nothing after .end. Each token
// keeps the file and line it came from, so that every error can name them.
#pragma once

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::netlist {

// The name of a netlist file as messages show it: as the user named it, or relative to the
// including file. Each name is kept once per process, so that the many places pointing at one
// file (every token, every element) cost a pointer each.
class FileName {
 public:
  FileName();
  FileName(const std::string& name);  // implicit: a name converts
  FileName(const char* name) : FileName(std::string(name)) {}
  const std::string& str() const { return *name_; }
  operator const std::string&() const { return *name_; }
  friend bool operator==(const FileName& a, const FileName& b) { return a.name_ == b.name_; }
  friend bool operator==(const FileName& a, const std::string& b) { return *a.name_ == b; }

 private:
  const std::string* name_;
};

struct Location {
  FileName file;
  int line = 0;
};

// A netlist that cannot be read or built: one message "FILE:LINE: problem".
class NetlistError : public std::runtime_error {
 public:
  NetlistError(const Location& where, const std::string& problem);
  // A message that names no place in a netlist.
  explicit NetlistError(const std::string& message) : std::runtime_error(message) {}
};

struct Token {
  std::string text;
  Location where;
  bool quoted = false;      // a "string"; its text without the quotes
  bool expression = false;  // a {expression} or 'expression'; its text without the braces
  bool glued = false;       // written right after the token before it, with no blank between
};

// One line with its continuation lines; never empty.
struct Statement {
  std::vector<Token> tokens;
  // The length of the hierarchical prefix ("X1.X2.") of the first token in a statement that a
  // subcircuit instance produced; the element's letter follows it.
  std::size_t scope = 0;
  const Location& where() const { return tokens.front().where; }
  // The element letter (lower case) or '.' of a control line.
  char kind() const;
};

struct SourceText {
  std::string title;  // line 1 of the netlist file, as in SPICE
  Location title_where;
  std::vector<Statement> statements;
};

// Splits one line into tokens: words, and each of ( ) [ ] = , as a token of its own; "..."
// is one quoted token, {...} and '...' one expression token. Throws NetlistError for an
// unterminated string or expression.
void tokenize(const std::string& line, const Location& where, std::vector<Token>& tokens);

// The text in lower case: keywords are case-insensitive.
std::string lower(std::string text);

// Reads the netlist file and what it includes: `.include FILE`, and `.lib FILE SECTION`, the
// lines between `.lib SECTION` and `.endl` in FILE (a section is read only so). Throws
// NetlistError for a file that cannot be read, an include cycle, a missing or unclosed
// section, a continuation line with nothing to continue, or a bracket left open at the end of
// a statement; Interrupted once `stop` is set.
SourceText read_source(const std::filesystem::path& file, const std::atomic<bool>* stop = nullptr);

}  // namespace host::netlist
