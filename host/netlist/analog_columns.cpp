#include "host/netlist/analog_columns.h"

#include "host/analog/system.h"

namespace host::netlist {

std::vector<Probe> analog_probes(const std::vector<SaveItem>& saves, analog::Circuit& circuit) {
  analog::System& system = circuit.system();
  std::vector<Probe> probes;
  const auto voltage = [&](const std::string& node) {
    probes.push_back({{"v(" + node + ")", "V"}, node == "0" ? -1 : system.node_unknown(node)});
  };
  const auto current = [&](const std::string& source) {
    probes.push_back({{"i(" + source + ")", "A"}, system.branch_unknown(source)});
  };
  if (saves.empty()) {
    for (std::int32_t n = 1; n <= circuit.node_count(); ++n) voltage(circuit.node_name(n));
    for (const analog::Source& source : circuit.sources()) {
      if (source.kind == analog::SourceKind::voltage) current(source.name);
    }
  }
  for (const SaveItem& item : saves) {
    if (item.kind == SaveItem::Kind::voltage) voltage(item.name);
    if (item.kind == SaveItem::Kind::current) current(item.name);
  }
  return probes;
}

void add_columns(ResultLayout& layout, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) layout.columns.push_back(probe.column);
}

}  // namespace host::netlist
