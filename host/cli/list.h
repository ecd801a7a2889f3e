// `zebsim list`: every deliverable, loaded and elaborated through its set-up and check phases.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace host::cli {

// Prints the table; returns the number of deliverables that failed.
int list_deliverables(const std::filesystem::path& plugin_dir, std::ostream& out);

// `zebsim list NAME`: one deliverable whole: its elaboration, its ports in order, and its
// generics with positions, types, defaults and units, each corner table's three values, and
// the defaults usr_eval computes with the values an instance elaborated with no generic given
// gets. Returns 1 for an unknown deliverable (named on err) or one that does not elaborate.
int describe_deliverable(const std::filesystem::path& plugin_dir, std::string_view name,
                         std::ostream& out, std::ostream& err);

}  // namespace host::cli
