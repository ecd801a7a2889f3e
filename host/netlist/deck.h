// A deck expanded into plain statements, the stage between reading the source (source_text.h)
// and the parser:
//
//   SourceText --expand_deck--> Deck: .param lines evaluated (parameters.h), every {expr} and
//   'expr' replaced by its number, each subcircuit instance flattened into the statements of
//   its definition with hierarchical names (X1.R2, nodes X1.n3), its ports joined to the
//   instance's nodes.
//
// Tokens keep the FILE:LINE where they were written, inside a definition too.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "host/netlist/source_text.h"

namespace host::netlist {

struct Deck {
  std::vector<Statement> statements;
  std::map<std::string, double> parameters;  // the top level's, by name as written
  std::vector<std::string> warnings;         // "FILE:LINE: ...", the run goes on
};

// Expands the deck; `overrides` replace the values of top-level parameters (a name that no
// .param line defines is an error). Throws NetlistError "FILE:LINE: problem", or Interrupted
// once `stop` is set.
Deck expand_deck(SourceText source, const std::map<std::string, double>& overrides,
                 const std::atomic<bool>* stop = nullptr);

// The index of the token that names what an X line instantiates: the last word before its
// first NAME=value pair (or before `params:`), or 0 when there is none.
std::size_t instantiated_name(const std::vector<Token>& tokens);

}  // namespace host::netlist
