#include "host/netlist/source_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "host/netlist/interrupted.h"

namespace host::netlist {

namespace {

bool is_separator(char c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '=' || c == ',';
}

bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The first non-blank character of a line, or '\0'.
char first_character(const std::string& line) {
  for (char c : line) {
    if (!is_space(c)) return c;
  }
  return '\0';
}

// A file read whole, or one section of a library file.
struct Part {
  std::filesystem::path path;
  std::string shown;
  const Location* from = nullptr;  // the line that reads it; none for the netlist itself
  const std::string* section = nullptr;
};

class Reader {
 public:
  explicit Reader(const std::atomic<bool>* stop) : stop_(stop) {}

  SourceText text;

  void read(const Part& part) {
    std::error_code error;
    std::string key = std::filesystem::weakly_canonical(part.path, error).string();
    if (part.section != nullptr) key += "#" + lower(*part.section);
    if (std::find(open_.begin(), open_.end(), key) != open_.end()) {
      throw NetlistError(*part.from, "'" + part.shown + "' includes itself");
    }
    std::ifstream in(part.path);
    if (!in || !std::filesystem::is_regular_file(part.path, error)) {
      if (part.from != nullptr) {
        throw NetlistError(*part.from, "cannot read included file '" + part.shown + "'");
      }
      throw NetlistError(part.shown + ": cannot read the netlist");
    }
    open_.push_back(key);
    // The statement a '+' line continues, by index; none at the start of a file.
    std::ptrdiff_t open_statement = -1;
    // Where the section being skipped, or the section asked for, began.
    std::optional<Location> skipped, wanted;
    bool section_read = false;
    std::string line;
    Location where{part.shown, 0};
    while (std::getline(in, line)) {
      check_stop(stop_);
      ++where.line;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A UTF-8 byte-order mark, as some editors write at the start of a file.
      if (where.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      if (part.from == nullptr && where.line == 1) {
        text.title = line;
        text.title_where = where;
        continue;
      }
      const bool reading = !skipped && (part.section == nullptr || wanted);
      const char first = first_character(line);
      if (first == '\0' || first == '*' || first == ';') continue;
      if (first == '+') {
        if (!reading) continue;
        if (open_statement < 0) {
          throw NetlistError(where, "continuation line '+' with no line before it to continue");
        }
        const std::size_t plus = line.find('+');
        tokenize(line.substr(plus + 1), where,
                 text.statements[static_cast<std::size_t>(open_statement)].tokens);
        continue;
      }
      Statement statement;
      statement.tokens.reserve(8);  // an element line's tokens, in one allocation
      tokenize(line, where, statement.tokens);
      if (statement.tokens.empty()) continue;
      const std::string keyword = lower(statement.tokens.front().text);
      const std::size_t fields = statement.tokens.size() - 1;
      if (keyword == ".endl") {
        if (skipped) {
          skipped.reset();
          continue;
        }
        if (wanted) {
          section_read = true;
          break;
        }
        throw NetlistError(where, ".endl without a '.lib SECTION' line before it");
      }
      if (!reading) {
        if (keyword == ".lib" && fields == 1) {
          if (!skipped && lower(statement.tokens[1].text) == lower(*part.section)) {
            wanted = where;
          } else if (!skipped) {
            skipped = where;
          }
        }
        open_statement = -1;
        continue;
      }
      if (keyword == ".end") break;
      if (keyword == ".lib" && fields == 1) {
        if (wanted) {
          throw NetlistError(where, "section '" + statement.tokens[1].text +
                                        "' begins inside section '" + *part.section +
                                        "': close that with .endl first");
        }
        skipped = where;  // a section, read only through .lib FILE SECTION
        open_statement = -1;
        continue;
      }
      if (keyword == ".include" || keyword == ".inc" || keyword == ".lib") {
        const bool library = keyword == ".lib";
        if (fields != (library ? 2u : 1u)) {
          throw NetlistError(where, library ? ".lib takes a file and a section: .lib FILE SECTION"
                                            : ".include takes one file name");
        }
        const std::string& name = statement.tokens[1].text;
        const std::filesystem::path shown = std::filesystem::path(part.shown).parent_path() / name;
        read({part.path.parent_path() / name, shown.string(), &where,
              library ? &statement.tokens[2].text : nullptr});
        open_statement = -1;
        continue;
      }
      text.statements.push_back(std::move(statement));
      open_statement = static_cast<std::ptrdiff_t>(text.statements.size()) - 1;
    }
    if (skipped) {
      throw NetlistError(*skipped, "section is not closed by .endl");
    }
    if (wanted && !section_read) {
      throw NetlistError(*wanted, "section '" + *part.section + "' is not closed by .endl");
    }
    if (part.section != nullptr && !wanted) {
      throw NetlistError(*part.from, "'" + part.shown + "' has no section '" + *part.section + "'");
    }
    open_.pop_back();
  }

 private:
  const std::atomic<bool>* stop_;
  std::vector<std::string> open_;  // the files (and sections) being read, outermost first
};

// Every ( and [ of a statement closed in order, within the statement.
void check_brackets(const Statement& statement) {
  std::vector<const Token*> open;
  for (const Token& token : statement.tokens) {
    if (token.quoted) continue;
    if (token.text == "(" || token.text == "[") {
      open.push_back(&token);
    } else if (token.text == ")" || token.text == "]") {
      const char opener = token.text == ")" ? '(' : '[';
      if (open.empty() || open.back()->text[0] != opener) {
        throw NetlistError(token.where, "'" + token.text + "' without a matching '" +
                                            std::string(1, opener) + "'");
      }
      open.pop_back();
    }
  }
  if (!open.empty()) {
    const char closer = open.back()->text == "(" ? ')' : ']';
    throw NetlistError(open.back()->where, "'" + open.back()->text + "' is not closed by '" +
                                               std::string(1, closer) +
                                               "' (does a continuation line lack its '+'?)");
  }
}

}  // namespace

namespace {

// The problem with every word longer than 80 characters cut short: a message echoes the
// netlist's tokens, and a runaway one (a missing line break, a binary file) must not flood it.
// A word ends at a blank or a quote.
std::string cut_long_words(const std::string& problem) {
  constexpr std::size_t longest = 80;
  const auto ends_word = [](char c) { return is_space(c) || c == '\'' || c == '"'; };
  std::string cut;
  std::size_t word = 0;  // characters of the current word so far
  for (std::size_t i = 0; i < problem.size(); ++i) {
    const char c = problem[i];
    word = ends_word(c) ? 0 : word + 1;
    if (word <= longest) {
      cut += c;
    } else if (word == longest + 1) {
      std::size_t end = i;
      while (end < problem.size() && !ends_word(problem[end])) ++end;
      cut += "... (" + std::to_string(end - i + longest) + " characters)";
    }
  }
  return cut;
}

}  // namespace

FileName::FileName() : FileName(std::string()) {}

FileName::FileName(const std::string& name) {
  // Few names, each kept to the end of the process: a set of them, its elements never moving.
  static std::mutex guard;
  static auto* const names = new std::unordered_set<std::string>;
  const std::lock_guard lock(guard);
  name_ = &*names->insert(name).first;
}

NetlistError::NetlistError(const Location& where, const std::string& problem)
    : std::runtime_error(where.file.str() + ":" + std::to_string(where.line) + ": " +
                         cut_long_words(problem)) {}

void tokenize(const std::string& line, const Location& where, std::vector<Token>& tokens) {
  std::size_t at = 0;
  bool glued = false;  // no blank since the last token
  while (at < line.size()) {
    const char c = line[at];
    Token token{"", where};
    token.glued = glued;
    glued = true;
    if (is_space(c)) {
      ++at;
      glued = false;
      continue;
    } else if (c == ';') {
      return;
    } else if (c == '"' || c == '\'' || c == '{') {
      const char closer = c == '{' ? '}' : c;
      const std::size_t end = line.find(closer, at + 1);
      if (end == std::string::npos) {
        throw NetlistError(where, c == '"' ? "unterminated string"
                                           : "'" + std::string(1, c) + "' is not closed by '" +
                                                 std::string(1, closer) + "' on its line");
      }
      token.text = line.substr(at + 1, end - at - 1);
      (c == '"' ? token.quoted : token.expression) = true;
      at = end + 1;
    } else if (is_separator(c)) {
      token.text = std::string(1, c);
      ++at;
    } else {
      const std::size_t start = at;
      while (at < line.size() && !is_space(line[at]) && !is_separator(line[at]) &&
             line[at] != ';' && line[at] != '"' && line[at] != '\'' && line[at] != '{') {
        ++at;
      }
      token.text = line.substr(start, at - start);
    }
    tokens.push_back(std::move(token));
  }
}

SourceText read_source(const std::filesystem::path& file, const std::atomic<bool>* stop) {
  Reader reader(stop);
  try {
    reader.read({file, file.string(), nullptr, nullptr});
  } catch (const Interrupted&) {
    abandon(reader.text);
    throw;
  }
  for (const Statement& statement : reader.text.statements) check_brackets(statement);
  return std::move(reader.text);
}

char Statement::kind() const {
  const std::string& name = tokens.front().text;
  return scope < name.size() ? lower(name.substr(scope, 1))[0] : '\0';
}

std::string lower(std::string text) {
  // ASCII, as std::tolower in the C locale, without its call per character.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace host::netlist
