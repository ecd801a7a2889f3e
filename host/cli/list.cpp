/*
 * Lists deliverables by loading each plug-in and elaborating an instance "U1" of it in a fresh
 * Simulation with nominal settings. elaborate_one turns a catalog entry into a table Row and
 * records any exception as a FAILED result. list_deliverables prints a row per catalog entry, then
 * every entry's ports and generics. describe_deliverable covers one named entry at length and
 * elaborates a second instance to read the generics usr_eval computes. Both return a count or flag
 * suitable as an exit status.
 */
#include "host/cli/list.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "host/catalog.h"
#include "host/design.h"
#include "host/elaborate.h"
#include "host/netlist/suggestion.h"
#include "host/simulation.h"
#include "host/trace.h"

namespace host::cli {

namespace {

// A deliverable is shown as a netlist that names no corner runs it.
Settings nominal_settings() {
  Settings settings;
  settings.corner = nominal_corner;
  return settings;
}

struct Row {
  std::string deliverable, kind, slots, states, flagged, result;
};

Row elaborate_one(Loader& loader, const CatalogEntry& entry) {
  // Columns that a failed or package elaboration never fills stay "-", and the result starts as
  // "ok".
  Row row{std::string(entry.name), std::string(kind_name(entry.kind)), "-", "-", "-", "ok"};
  try {
    Simulation simulation(loader, nominal_settings());
    Instance& instance = simulation.design().add("U1", entry.name);
    // Slots are read from the plug-in's table before elaborating, so they still show when
    // elaboration throws.
    row.slots = describe_slots(filled_slots(*instance.plugin->table));
    elaborate(instance);
    // Packages get neither a state count nor a flagged-pin count; both stay "-".
    if (entry.kind != UnitKind::package) {
      row.states = std::to_string(instance.record->state_count);
      int flagged = 0;
      // Pins are numbered from 1 to pin_count, and each pin whose flags carry pin_no_contribution
      // is counted.
      for (std::int32_t n = 1; n <= entry.pin_count(); ++n) {
        if ((instance.pin(n)->flags & pin_no_contribution) != 0) ++flagged;
      }
      row.flagged = std::to_string(flagged);
    }
    for (const Report& report : simulation.state().reports) {
      // The first report replaces "ok" with "reported: " and later ones follow after "; ". Reports
      // A then B give "reported: A; B". Any report makes the row count as not ok.
      row.result = (row.result == "ok" ? "reported: " : row.result + "; ") + report.text;
    }
  } catch (const std::exception& error) {
    row.result = std::string("FAILED: ") + error.what();
  }
  return row;
}

// Terminal ports show no mode; only in and out are marked.
std::string port_mode(PortMode mode) {
  switch (mode) {
    case PortMode::in:
      return " (in)";
    case PortMode::out:
      return " (out)";
    case PortMode::terminal:
      break;
  }
  return "";
}

std::string generic_default(const GenericInfo& generic) {
  // A nonzero request means usr_eval supplies the default, so no fixed value is shown.
  if (generic.request != 0) return "computed";
  const std::string unit = generic.unit.empty() ? "" : " " + std::string(generic.unit);
  const auto value = [](double v) { return format_double(v); };
  switch (generic.type) {
    case GenericType::corner_table:
      // The three defaults are shown in corner order, with the unit after the bracket.
      return "[" + value(generic.default_value[0]) + " " + value(generic.default_value[1]) + " " +
             value(generic.default_value[2]) + "]" + unit;
    case GenericType::integer:
      // Integer defaults are truncated through long long and shown without a unit.
      return std::to_string(static_cast<long long>(generic.default_value[0]));
    case GenericType::real:
      break;
  }
  return value(generic.default_value[0]) + unit;
}

void describe_ports(const CatalogEntry& entry, std::ostream& out) {
  out << "\n" << entry.name << "  (" << kind_name(entry.kind) << ": " << entry.summary << ")\n";
  out << "  ports:";
  for (const PortInfo& port : entry.ports) out << ' ' << port.name << port_mode(port.mode);
  if (entry.ports.empty()) out << " none";
  out << "\n  generics:";
  const char* separator = " ";
  for (const GenericInfo& generic : entry.generics) {
    out << separator << generic.name << '=' << generic_default(generic);
    separator = ", ";
  }
  if (entry.generics.empty()) out << " none";
  out << '\n';
}

std::string type_name(GenericType type) {
  switch (type) {
    case GenericType::integer:
      return "integer";
    case GenericType::corner_table:
      return "corner table";
    case GenericType::real:
      break;
  }
  return "real";
}

// The value a generic holds after the instance's elaboration, as its type reads.
std::string elaborated_value(const Instance& instance, const GenericInfo& generic) {
  // The record's value is read through the member that matches the generic's declared type.
  const generic_record* record = instance.generic(generic.position);
  switch (generic.type) {
    case GenericType::integer:
      return std::to_string(static_cast<long long>(record->value.integer));
    case GenericType::corner_table:
      return "[" + format_double(record->value.array[0]) + " " +
             format_double(record->value.array[1]) + " " + format_double(record->value.array[2]) +
             "]";
    case GenericType::real:
      break;
  }
  return format_double(record->value.real);
}

}  // namespace

int describe_deliverable(const std::filesystem::path& plugin_dir, std::string_view name,
                         std::ostream& out, std::ostream& err) {
  const CatalogEntry* entry = find_entry(name);
  // For an unknown name, a close catalog name is suggested if did_you_mean finds one; otherwise
  // the user is pointed to zebsim list.
  if (entry == nullptr) {
    std::vector<std::string> names;
    for (const CatalogEntry& known : catalog()) names.emplace_back(known.name);
    const std::string suggestion = netlist::did_you_mean(std::string(name), names);
    err << "zebsim: unknown deliverable '" << name << "'"
        << (suggestion.empty() ? "; zebsim list names them all" : suggestion) << '\n';
    return 1;
  }
  Loader loader(plugin_dir);
  const Row row = elaborate_one(loader, *entry);
  out << entry->name << "  (" << kind_name(entry->kind) << ": " << entry->summary << ")\n";
  out << "  elab_funcs slots " << row.slots << "; implicit states " << row.states
      << "; pins without current " << row.flagged << "; elaboration " << row.result << '\n';
  out << "  ports, in order:\n";
  for (std::size_t p = 0; p < entry->ports.size(); ++p) {
    out << "    " << p + 1 << "  " << entry->ports[p].name << port_mode(entry->ports[p].mode)
        << '\n';
  }
  if (entry->ports.empty()) out << "    none\n";
  out << "  generics (position, type, default, unit; corner tables by corner 0, 1 (nominal), 2):\n";
  // The defaults usr_eval computes, as an instance elaborated with no generic given has them.
  Simulation simulation(loader, nominal_settings());
  // Stays null if adding or elaborating throws. Computed generics then print their request without
  // a value.
  Instance* instance = nullptr;
  try {
    instance = &simulation.design().add("U1", entry->name);
    elaborate(*instance);
  } catch (const std::exception&) {
    instance = nullptr;
  }
  for (const GenericInfo& generic : entry->generics) {
    char line[160];
    // The name, position and type get fixed widths of 16, 3 and 12; a longer name pushes the later
    // columns right.
    std::snprintf(line, sizeof line, "    %-16s %3d  %-12s ", std::string(generic.name).c_str(),
                  generic.position, type_name(generic.type).c_str());
    out << line;
    if (generic.request != 0) {
      out << "computed by usr_eval request " << generic.request;
      if (instance != nullptr) out << ": " << elaborated_value(*instance, generic);
    } else {
      out << generic_default(generic);
    }
    // Fixed defaults already carry their unit from generic_default, so only computed ones append
    // it here.
    if (generic.request != 0 && !generic.unit.empty()) out << ' ' << generic.unit;
    out << '\n';
  }
  if (entry->generics.empty()) out << "    none\n";
  // Returns 1 only when elaboration threw; a row with reports still returns 0.
  return row.result.rfind("FAILED", 0) == 0 ? 1 : 0;
}

int list_deliverables(const std::filesystem::path& plugin_dir, std::ostream& out) {
  Loader loader(plugin_dir);
  int failed = 0;
  char line[256];
  std::snprintf(line, sizeof line, "%-32s %-10s %-12s %-6s %-7s %s\n", "deliverable", "kind",
                "slots", "states", "flagged", "result");
  out << line;
  for (const CatalogEntry& entry : catalog()) {
    const Row row = elaborate_one(loader, entry);
    // Any result but "ok", reports included, counts as a failure.
    if (row.result != "ok") ++failed;
    std::snprintf(line, sizeof line, "%-32s %-10s %-12s %-6s %-7s ", row.deliverable.c_str(),
                  row.kind.c_str(), row.slots.c_str(), row.states.c_str(), row.flagged.c_str());
    out << line << row.result << '\n';
  }
  // For example, "41 of 42 deliverables elaborated from" followed by the plug-in directory.
  out << catalog().size() - static_cast<std::size_t>(failed) << " of " << catalog().size()
      << " deliverables elaborated from " << plugin_dir.string() << '\n';
  out << "\nPorts and generics (a netlist line: Xname PORTS... DELIVERABLE GENERIC=value ...):\n";
  for (const CatalogEntry& entry : catalog()) describe_ports(entry, out);
  return failed;
}

}  // namespace host::cli
