#include "host/netlist/netlist_checks.h"

#include <algorithm>
#include <set>
#include <string>

#include "host/engineering.h"
#include "host/netlist/cursor.h"

namespace host::netlist {

namespace {

// The instances with above signals, in lower case.
std::set<std::string> instances_with_above_signals(const Netlist& netlist) {
  std::set<std::string> names;
  for (const UnitLine& unit : netlist.units) {
    if (!unit.entry->watched.empty()) names.insert(lower(unit.name));
  }
  return names;
}

// "XM1.above1" where XM1 has above signals: a signal the unit drives, never an analog node.
bool is_above_signal(const std::string& node, const std::set<std::string>& instances) {
  const std::string name = lower(node);
  const std::size_t dot = name.rfind(".above");
  return dot != std::string::npos && name.size() == dot + 7 && name.back() >= '0' &&
         name.back() <= '3' && instances.count(name.substr(0, dot)) != 0;
}

void check_above_signals(const Netlist& netlist) {
  const std::set<std::string> instances = instances_with_above_signals(netlist);
  if (instances.empty()) return;
  const auto refuse = [&](const Location& where, const std::string& element,
                          const std::string& node) {
    if (is_above_signal(node, instances)) {
      throw NetlistError(where, element + ": '" + node +
                                    "' is an above signal of its MOS base unit, a digital "
                                    "signal that no analog element can connect to");
    }
  };
  for (const SourceLine& source : netlist.sources) {
    refuse(source.where, source.name, source.plus);
    refuse(source.where, source.name, source.minus);
  }
  for (const UnitLine& unit : netlist.units) {
    if (unit.entry->kind == UnitKind::digital) continue;
    for (const std::string& node : unit.nodes) refuse(unit.where, unit.name, node);
  }
}

// A resistance of 0 set on a line: its conductance is infinite, which the solver would
// report as a singular matrix at the unit's state.
void check_zero_resistances(const Netlist& netlist) {
  for (const UnitLine& unit : netlist.units) {
    for (const GenericSetting& setting : unit.generics) {
      // A generic that usr_eval computes may take 0 as "computed".
      if (setting.generic->unit == "Ohm" && setting.generic->request == 0 &&
          setting.values[0] == 0.0) {
        throw NetlistError(setting.where, unit.name + ": " + std::string(setting.generic->name) +
                                              " = 0 Ohm cannot be simulated (an infinite "
                                              "conductance): join the two nodes, or use a "
                                              "voltage source of 0 V to measure the current");
      }
    }
  }
}

// Two ports of an analog instance on one node short what lies between them: most often ports
// written in another order than the deliverable's.
void warn_shorted_ports(Netlist& netlist) {
  for (const UnitLine& unit : netlist.units) {
    if (unit.entry->kind == UnitKind::digital) continue;
    for (std::size_t a = 0; a < unit.nodes.size(); ++a) {
      for (std::size_t b = a + 1; b < unit.nodes.size(); ++b) {
        if (lower(unit.nodes[a]) != lower(unit.nodes[b])) continue;
        std::string order;
        for (const PortInfo& port : unit.entry->ports) order += " " + std::string(port.name);
        netlist.warnings.push_back(describe(unit.where) + ": " + unit.name + ": ports " +
                                   std::string(unit.entry->ports[a].name) + " and " +
                                   std::string(unit.entry->ports[b].name) + " both on node '" +
                                   unit.nodes[a] + "' (the ports of " +
                                   std::string(unit.entry->name) + " in order:" + order + ")");
      }
    }
  }
}

// The value a unit's generic takes: the one set on its line, else the default.
std::vector<double> generic_values(const UnitLine& unit, const GenericInfo& generic) {
  for (const GenericSetting& setting : unit.generics) {
    if (setting.generic == &generic) return setting.values;
  }
  return {generic.default_value.begin(), generic.default_value.end()};
}

// A logic cell's delays (its generics in seconds): a negative one is taken as 0, one shorter
// than half a tick rounds to 0 ticks. Either makes the cell switch in a delta cycle, which
// can end in an endless loop of delta cycles.
void warn_short_delays(Netlist& netlist) {
  for (const UnitLine& unit : netlist.units) {
    if (unit.entry->kind != UnitKind::digital) continue;
    for (const GenericInfo& generic : unit.entry->generics) {
      if (generic.unit != "s" || generic.type != GenericType::real) continue;
      const double delay = generic_values(unit, generic)[0];
      const std::string name =
          unit.name + " " + std::string(generic.name) + "=" + engineering(delay, "s");
      // The corner factors that scale the delay, where the cell has them.
      std::vector<double> factors{1.0};
      if (const GenericInfo* table = unit.entry->generic(std::string(generic.name) + "_FACTORS")) {
        const std::vector<double> all = generic_values(unit, *table);
        factors.clear();
        for (std::int32_t corner : netlist.corners) {
          factors.push_back(all[static_cast<std::size_t>(corner)]);
        }
      }
      const double shortest = delay * *std::min_element(factors.begin(), factors.end());
      if (delay < 0) {
        netlist.warnings.push_back(describe(unit.where) + ": " + name +
                                   " is negative: the cell takes it as 0 and switches in a "
                                   "delta cycle");
      } else if (delay > 0 && shortest < netlist.tick / 2) {
        netlist.warnings.push_back(describe(unit.where) + ": " + name + " rounds to 0 ticks of " +
                                   engineering(netlist.tick, "s") +
                                   " (.tick): the cell switches in a delta cycle");
      }
    }
  }
}

void warn_ac_without_source(Netlist& netlist) {
  const bool excited =
      std::any_of(netlist.sources.begin(), netlist.sources.end(),
                  [](const SourceLine& source) { return source.waveform.phasor() != 0.0; });
  if (excited) return;
  for (const Analysis& analysis : netlist.analyses) {
    if (analysis.kind != Analysis::Kind::ac) continue;
    netlist.warnings.push_back(describe(analysis.where) + ": " +
                               ".ac: no source has an AC magnitude (V1 in 0 AC 1), so every "
                               "value is 0 (-inf dB)");
  }
}

}  // namespace

void check_netlist(Netlist& netlist) {
  check_above_signals(netlist);
  check_zero_resistances(netlist);
  warn_shorted_ports(netlist);
  warn_short_delays(netlist);
  warn_ac_without_source(netlist);
}

}  // namespace host::netlist
