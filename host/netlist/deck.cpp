/*
 * Expands a netlist into a flat deck. collect() takes .subckt definitions and the top level's
 * .param lines out of the statements, and then each remaining top-level statement is emitted. An X
 * line that names a subcircuit is replaced by that subcircuit's body, copied with names prefixed
 * by the instance path, nodes mapped through the ports, and expressions evaluated in a parameter
 * scope chained to the caller's. A Level carries the scope, prefix, port map and enclosing
 * definitions down the recursion. Nesting depth is capped, and a top-level instance whose
 * expansion would pass max_statements is refused before any of its lines are added.
 */
#include "host/netlist/deck.h"

#include <charconv>
#include <memory>

#include "host/catalog.h"
#include "host/netlist/cursor.h"
#include "host/netlist/interrupted.h"
#include "host/netlist/parameters.h"
#include "host/netlist/suggestion.h"

namespace host::netlist {

namespace {

// A bare token that is not quoted, not an expression and not a separator; only such tokens are
// renamed as nodes or read as names.
bool is_word(const Token& token) {
  return !token.quoted && !token.expression && token.text != "(" && token.text != ")" &&
         token.text != "[" && token.text != "]" && token.text != "=" && token.text != ",";
}

bool is_params_keyword(const Token& token) {
  return is_word(token) && lower(token.text) == "params:";
}

// The reference node keeps its name inside every instance, in either spelling and in any case.
bool is_reference(const std::string& node) {
  const std::string name = lower(node);
  return name == "0" || name == "gnd";
}

// The positions of the nodes of an element line (the X line's are before its name), and of
// the source an F or H line names.
struct Connections {
  // Nodes are the nodes tokens starting at index first_node; source is the index of the
  // controlling source's name.
  std::size_t first_node = 1, nodes = 0;
  std::size_t source = 0;  // 0: none
};

// For example, "E1 a b c d 2" has nodes at 1 to 4. For "X1 a b amp" instantiated_name gives 3, so
// the nodes are tokens 1 and 2. With the name at 1 or missing, the X line has no nodes.
Connections connections(const Statement& statement) {
  switch (statement.kind()) {
    case 'r':
    case 'c':
    case 'l':
    case 'v':
    case 'i':
      return {1, 2, 0};
    case 'e':
    case 'g':
      return {1, 4, 0};
    case 'f':
    case 'h':
      return {1, 2, 3};
    case 'x': {
      const std::size_t name = instantiated_name(statement.tokens);
      return {1, name > 1 ? name - 1 : 0, 0};
    }
    default:
      return {1, 0, 0};
  }
}

// A token holding a number where an expression was written.
Token number_token(const Token& expression, double value) {
  // std::to_chars without a precision writes the shortest text that reads back as the same double,
  // which fits within the 32 characters.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Token token{std::string(text, end), expression.where};
  token.glued = expression.glued;
  return token;
}

// Limits that stop a deck whose expansion would exhaust the stack or the memory (subcircuits
// that each place the next several times).
constexpr std::size_t max_depth = 256;
constexpr std::size_t max_statements = 5'000'000;

struct Subcircuit {
  Statement line;  // the .subckt line, which owns the tokens below point to
  // name and ports point into line.tokens. They stay valid because the Subcircuit is held by
  // unique_ptr and its line is not changed after define().
  const Token* name;
  std::vector<const Token*> ports;
  std::vector<Assignment> defaults;
  std::vector<Statement> body;
};

// Where an instance stands: its parameters, the prefix of its names, its ports' nodes in the
// deck, and the subcircuits it lies within (outermost first) to find one that calls itself.
struct Level {
  // Not owned; each instance's scope is created in instantiate() and kept in scopes_.
  const ParameterScope* scope;
  std::string prefix;                          // "X1.X2."
  std::map<std::string, std::string> ports;    // by lower-case port name
  std::vector<const Subcircuit*> definitions;  // enclosing, outermost first
};

class Expander {
 public:
  Expander(SourceText& source, const std::atomic<bool>* stop) : source_(source), stop_(stop) {}

  // The source's statements are moved out. If Interrupted is thrown, both the top-level statements
  // and the deck built so far are passed to abandon() before it is rethrown.
  Deck expand(const std::map<std::string, double>& overrides) {
    std::vector<Statement> top = collect(std::move(source_.statements));
    try {
      return expand(overrides, top);
    } catch (const Interrupted&) {
      abandon(top);
      abandon(deck_);
      throw;
    }
  }

 private:
  Deck expand(const std::map<std::string, double>& overrides, std::vector<Statement>& top) {
    // Overrides can only set parameters that top-level .param lines already defined, which is why
    // collect() runs before this.
    for (const auto& [name, value] : overrides) {
      if (!top_scope_.set(name, value)) {
        throw NetlistError(source_.title_where.file.str() + ": no parameter '" + name +
                           "' to set: no top-level .param line defines it");
      }
    }
    check_title();
    // The top level has an empty prefix, no ports and no enclosing definitions.
    const Level level{&top_scope_, "", {}, {}};
    // Reserves one output line per top-level statement; instances add more.
    deck_.statements.reserve(top.size());
    for (Statement& statement : top) emit(std::move(statement), level);
    deck_.parameters = top_scope_.values();
    return std::move(deck_);
  }

  // Takes the .subckt definitions and the top level's .param lines out of the statements.
  std::vector<Statement> collect(std::vector<Statement> statements) {
    std::vector<Statement> top;
    // At most one definition is open at a time, because a .subckt inside another is refused.
    Subcircuit* open = nullptr;
    for (Statement& statement : statements) {
      const Token& first = statement.tokens.front();
      const std::string keyword = lower(first.text);
      if (keyword == ".subckt") {
        if (open != nullptr) {
          throw NetlistError(first.where, ".subckt inside the definition of '" + open->name->text +
                                              "' (opened at " + describe(open->name->where) +
                                              "): define subcircuits at the top level");
        }
        open = &define(statement);
      } else if (keyword == ".ends") {
        if (open == nullptr) throw NetlistError(first.where, ".ends without a .subckt");
        // The name after .ends is optional and compared without regard to case.
        if (statement.tokens.size() > 1 &&
            lower(statement.tokens[1].text) != lower(open->name->text)) {
          throw NetlistError(first.where, ".ends " + statement.tokens[1].text + " closes .subckt " +
                                              open->name->text);
        }
        open = nullptr;
      } else if (open != nullptr) {
        // A definition keeps only elements, instances and .param lines. Its .param lines stay in
        // the body and are defined again for each instance.
        if (keyword[0] == '.' && keyword != ".param") {
          throw NetlistError(first.where, "'" + first.text + "' inside subcircuit '" +
                                              open->name->text + "' (opened at " +
                                              describe(open->name->where) +
                                              ", no .ends since): a definition holds only "
                                              "elements, instances and .param lines");
        }
        open->body.push_back(std::move(statement));
      } else if (keyword == ".param") {
        // Top-level parameters are defined here in source order, before anything is emitted, so a
        // statement can use a .param written below it.
        define_parameters(top_scope_, statement);
      } else {
        top.push_back(std::move(statement));
      }
    }
    if (open != nullptr) {
      throw NetlistError(open->name->where,
                         ".subckt " + open->name->text + " is not closed by .ends");
    }
    return top;
  }

  static void define_parameters(ParameterScope& scope, const Statement& statement) {
    if (statement.tokens.size() < 2) {
      throw NetlistError(statement.where(), ".param defines nothing: .param NAME=value ...");
    }
    for (const Assignment& assignment : read_assignments(statement.tokens, 1, ".param")) {
      scope.define(*assignment.name, assignment.expression);
    }
  }

  Subcircuit& define(Statement& statement) {
    auto subcircuit = std::make_unique<Subcircuit>();
    subcircuit->line = std::move(statement);
    const std::vector<Token>& tokens = subcircuit->line.tokens;
    if (tokens.size() < 2 || !is_word(tokens[1])) {
      throw NetlistError(tokens.front().where, ".subckt needs a name: .subckt NAME nodes ...");
    }
    subcircuit->name = &tokens[1];
    const std::string key = lower(tokens[1].text);
    // emit() looks up subcircuits before the library catalog, so a subcircuit with a deliverable's
    // name would hide that deliverable.
    if (find_entry(tokens[1].text) != nullptr) {
      throw NetlistError(tokens[1].where, "subcircuit '" + tokens[1].text +
                                              "' is named like a deliverable of the library; "
                                              "give it another name");
    }
    std::size_t at = 2;
    // Ports run until "params:" or a NAME= pair. For example, ".subckt amp in out gain=2" has
    // ports in and out, and the default gain=2.
    for (; at < tokens.size() && !is_params_keyword(tokens[at]) && !begins_assignment(tokens, at);
         ++at) {
      if (!is_word(tokens[at])) {
        throw NetlistError(tokens[at].where, "'" + tokens[at].text + "' is not a node name");
      }
      for (const Token* port : subcircuit->ports) {
        if (lower(port->text) == lower(tokens[at].text)) {
          throw NetlistError(tokens[at].where, ".subckt " + tokens[1].text + ": node '" +
                                                   tokens[at].text + "' given twice");
        }
      }
      subcircuit->ports.push_back(&tokens[at]);
    }
    // The "params:" keyword is optional before the defaults.
    if (at < tokens.size() && is_params_keyword(tokens[at])) ++at;
    subcircuit->defaults = read_assignments(tokens, at, ".subckt " + tokens[1].text);
    // Names are compared in lower case, so AMP and amp count as the same subcircuit.
    const auto found = subcircuits_.find(key);
    if (found != subcircuits_.end()) {
      throw NetlistError(tokens[1].where, "subcircuit '" + tokens[1].text +
                                              "' is defined twice (first at " +
                                              describe(found->second->name->where) + ")");
    }
    // The returned reference stays valid as the map grows, since the Subcircuit lives behind a
    // unique_ptr.
    return *subcircuits_.emplace(key, std::move(subcircuit)).first->second;
  }

  // Warns when line 1, taken as the title, reads like an element or a control line.
  void check_title() {
    std::vector<Token> tokens;
    try {
      tokenize(source_.title, source_.title_where, tokens);
    } catch (const NetlistError&) {
      return;  // not even a line of tokens
    }
    if (tokens.empty() || tokens.front().text.empty()) return;
    const std::string first = lower(tokens.front().text);
    const Token& last = tokens.back();
    bool element = false;
    if (std::string_view("vixrclegfh").find(first[0]) != std::string_view::npos &&
        tokens.size() >= 4) {
      const bool names_unit = first[0] == 'x' && (subcircuits_.count(lower(last.text)) != 0 ||
                                                  find_entry(last.text) != nullptr);
      element = names_unit || last.expression || last.text == ")" ||
                (is_word(last) && std::isdigit(static_cast<unsigned char>(last.text[0])) != 0) ||
                begins_assignment(tokens, tokens.size() - 3);
    }
    // A title starting with '.' warns as a control line.
    if (!element && first[0] != '.') return;
    deck_.warnings.push_back(describe(source_.title_where) +
                             ": line 1 is the title, as in SPICE: '" + source_.title +
                             "' is not read as " + (element ? "an element" : "a control line") +
                             " (begin the netlist with a title or a * comment line)");
  }

  // A statement of the top level is moved in; one of a definition is copied for each instance.
  void emit(Statement statement, const Level& level) {
    // Polled for every emitted line, including each copy inside an instance, so a large expansion
    // can still be stopped.
    check_stop(stop_);
    const char kind = statement.kind();
    if (kind == 'x') {
      const std::size_t at = instantiated_name(statement.tokens);
      // An X line whose name is at index 1 or missing is not resolved here and is emitted as a
      // plain statement.
      if (at > 1) {
        const Token& name = statement.tokens[at];
        const auto found = subcircuits_.find(lower(name.text));
        if (found != subcircuits_.end()) return instantiate(statement, *found->second, level);
        // A name that is neither a subcircuit nor a deliverable throws; a deliverable's X line
        // falls through and is emitted as it stands.
        if (find_entry(name.text) == nullptr) unknown_unit(statement, name, level);
      }
    }
    // Only a body's .param lines reach this point, since collect() removed the top level's;
    // instantiate() has already defined them.
    if (kind == '.' && lower(statement.tokens.front().text) == ".param") {
      return;  // defined before the body was expanded
    }
    deck_.statements.push_back(localised(std::move(statement), level));
  }

  // The lines an instance of the subcircuit expands to, at most max_statements + 1; a
  // subcircuit that instantiates itself, or lies deeper than max_depth, counts 0 there, and
  // instantiate() reports it.
  std::size_t expanded_size(const Subcircuit& subcircuit, std::size_t depth = 0) {
    if (depth > max_depth) return 0;
    // The entry is set to 0 before recursing. A subcircuit reached again while it is still being
    // sized, for example one that places itself, returns 0 and the recursion ends.
    const auto [known, added] = sizes_.emplace(&subcircuit, 0);
    if (!added) return known->second;
    std::size_t size = 0;
    for (const Statement& line : subcircuit.body) {
      const std::size_t at = line.kind() == 'x' ? instantiated_name(line.tokens) : 0;
      const auto inner =
          at > 1 ? subcircuits_.find(lower(line.tokens[at].text)) : subcircuits_.end();
      if (inner != subcircuits_.end()) {
        size += expanded_size(*inner->second, depth + 1);
      } else if (line.kind() != '.') {
        ++size;
      }
      // Clamping at max_statements + 1 keeps large sums from overflowing while still exceeding the
      // limit.
      size = std::min(size, max_statements + 1);
    }
    return sizes_[&subcircuit] = size;
  }

  [[noreturn]] void unknown_unit(const Statement& statement, const Token& name,
                                 const Level& level) const {
    std::vector<std::string> known;
    for (const CatalogEntry& entry : catalog()) known.emplace_back(entry.name);
    for (const auto& entry : subcircuits_) known.push_back(entry.second->name->text);
    throw NetlistError(name.where, level.prefix + statement.tokens.front().text +
                                       ": unknown deliverable '" + name.text +
                                       "' (zebsim list shows them), and no subcircuit of that "
                                       "name" +
                                       did_you_mean(name.text, known));
  }

  // The statement as it stands in the instance: its name prefixed, its nodes joined to the
  // instance's, every expression replaced by its value.
  Statement localised(Statement statement, const Level& level) const {
    for (std::size_t i = 0; i < statement.tokens.size(); ++i) {
      Token& token = statement.tokens[i];
      // Every expression is replaced by its value in the instance's scope, except a .meas line's
      // PARAM= expression, which stays text.
      if (token.expression && !is_measurement_expression(statement, i)) {
        token = number_token(token, level.scope->evaluate(token.text, token.where));
      }
    }
    // At the top level, and for control lines, only expressions change; names and nodes are left
    // as written.
    if (level.prefix.empty() || statement.kind() == '.') return statement;
    const Connections at = connections(statement);
    // Also bounded by the token count, for a line shorter than its kind expects.
    for (std::size_t i = at.first_node; i < at.first_node + at.nodes && i < statement.tokens.size();
         ++i) {
      Token& node = statement.tokens[i];
      // For example, inside X1 with port in joined to n5, "R1 in mid 1k" becomes "X1.R1 n5 X1.mid
      // 1k".
      if (is_word(node)) node.text = node_in(node.text, level);
    }
    if (at.source != 0 && at.source < statement.tokens.size() &&
        is_word(statement.tokens[at.source])) {
      // The F or H line's controlling source lies in the same instance, so it gets the same
      // prefix.
      statement.tokens[at.source].text = level.prefix + statement.tokens[at.source].text;
    }
    statement.tokens.front().text = level.prefix + statement.tokens.front().text;
    statement.scope += level.prefix.size();
    return statement;
  }

  // The expression of PARAM= in a .meas line: of other measurements, evaluated after the run.
  static bool is_measurement_expression(const Statement& statement, std::size_t at) {
    const std::vector<Token>& tokens = statement.tokens;
    const std::string keyword = lower(tokens.front().text);
    // For example, in ".meas tran r param = EXPR" the expression sits at index 5, after "=" and
    // "param".
    return (keyword == ".meas" || keyword == ".measure") && at >= 2 && tokens[at - 1].text == "=" &&
           lower(tokens[at - 2].text) == "param";
  }

  static std::string node_in(const std::string& node, const Level& level) {
    if (is_reference(node)) return node;
    const auto port = level.ports.find(lower(node));
    return port != level.ports.end() ? port->second : level.prefix + node;
  }

  void instantiate(const Statement& statement, const Subcircuit& subcircuit, const Level& level) {
    const std::vector<Token>& tokens = statement.tokens;
    const std::string instance = level.prefix + tokens.front().text;
    const std::size_t name_at = instantiated_name(tokens);
    // The chain of enclosing definitions catches a subcircuit that places itself, directly or
    // through other subcircuits.
    for (const Subcircuit* enclosing : level.definitions) {
      if (enclosing == &subcircuit) {
        throw NetlistError(
            tokens.front().where,
            instance + ": subcircuit '" + subcircuit.name->text + "' instantiates itself");
      }
    }
    if (level.definitions.size() >= max_depth) {
      throw NetlistError(tokens.front().where, instance + ": subcircuits nested more than " +
                                                   std::to_string(max_depth) + " deep");
    }
    // Only a top-level instance is checked: the sizes of nested instances are already included in
    // expanded_size of the outermost one.
    if (level.definitions.empty() &&
        deck_.statements.size() + expanded_size(subcircuit) > max_statements) {
      throw NetlistError(tokens.front().where, instance + ": subcircuit '" + subcircuit.name->text +
                                                   "' expands to more than " +
                                                   std::to_string(max_statements) + " lines");
    }
    // The nodes are the tokens between the instance name and the subcircuit name.
    const std::size_t given = name_at - 1;
    if (given != subcircuit.ports.size()) {
      std::string ports;
      for (const Token* port : subcircuit.ports) ports += " " + port->text;
      throw NetlistError(tokens.front().where,
                         instance + ": subcircuit '" + subcircuit.name->text + "' has " +
                             std::to_string(subcircuit.ports.size()) + " nodes (" +
                             (ports.empty() ? "none" : ports.substr(1)) + "), " +
                             std::to_string(given) + " given");
    }
    // The new scope is chained to the caller's. It takes the defaults first, then this line's
    // values, then the body's .param lines.
    auto scope = std::make_unique<ParameterScope>(level.scope);
    for (const Assignment& assignment : subcircuit.defaults) {
      scope->define(*assignment.name, assignment.expression);
    }
    std::size_t values_at = name_at + 1;
    if (values_at < tokens.size() && is_params_keyword(tokens[values_at])) ++values_at;
    for (const Assignment& assignment : read_assignments(tokens, values_at, instance)) {
      // An instance value must name a parameter the scope defines; the error suggests the
      // subcircuit's defaults.
      if (!scope->defines(assignment.name->text)) {
        std::vector<std::string> known;
        for (const Assignment& d : subcircuit.defaults) known.push_back(d.name->text);
        throw NetlistError(assignment.name->where,
                           instance + ": subcircuit '" + subcircuit.name->text +
                               "' has no parameter '" + assignment.name->text + "'" +
                               known_names(assignment.name->text, known));
      }
      // The value is evaluated in the caller's scope, so in "X1 a b amp gain={g}" g is read from
      // where X1 stands.
      scope->set(assignment.name->text,
                 level.scope->evaluate(assignment.expression, assignment.name->where));
    }
    for (const Statement& line : subcircuit.body) {
      if (lower(line.tokens.front().text) == ".param") define_parameters(*scope, line);
    }
    // The inner level copies the enclosing definitions and then adds this subcircuit, which keeps
    // them outermost first.
    Level inner{scope.get(), instance + ".", {}, level.definitions};
    inner.definitions.push_back(&subcircuit);
    for (std::size_t i = 0; i < subcircuit.ports.size(); ++i) {
      const Token& node = tokens[1 + i];
      if (!is_word(node)) {
        throw NetlistError(node.where, "'" + node.text + "' is not a node name");
      }
      // The outer node goes through node_in at the caller's level, so a port passed down several
      // instances resolves to the deck node.
      inner.ports[lower(subcircuit.ports[i]->text)] = node_in(node.text, level);
    }
    for (const Statement& line : subcircuit.body) emit(line, inner);
    scope->values();  // reports an error in a parameter the body does not use
    scopes_.push_back(std::move(scope));
  }

  SourceText& source_;
  const std::atomic<bool>* stop_;
  Deck deck_;
  ParameterScope top_scope_;
  std::map<std::string, std::unique_ptr<Subcircuit>> subcircuits_;  // by lower-case name
  std::vector<std::unique_ptr<ParameterScope>> scopes_;
  std::map<const Subcircuit*, std::size_t> sizes_;  // expanded_size, as computed
};

}  // namespace

// The subcircuit name is the token just before the first "params:" or NAME= pair, or the last
// token when there is neither. For example, "X1 a b amp gain=2" gives 3. The result is 0 only when
// such a token is at index 1.
std::size_t instantiated_name(const std::vector<Token>& tokens) {
  std::size_t end = tokens.size();
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (is_params_keyword(tokens[i]) ||
        (i + 1 < tokens.size() && tokens[i + 1].text == "=" && !tokens[i + 1].quoted)) {
      end = i;
      break;
    }
  }
  return end >= 2 ? end - 1 : 0;
}

Deck expand_deck(SourceText source, const std::map<std::string, double>& overrides,
                 const std::atomic<bool>* stop) {
  // The source is taken by value, so the Expander moves its statements out without touching the
  // caller's copy.
  return Expander(source, stop).expand(overrides);
}

}  // namespace host::netlist
