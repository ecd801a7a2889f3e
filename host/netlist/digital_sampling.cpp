#include "host/netlist/digital_sampling.h"

#include <algorithm>
#include <cstdint>

#include "host/mixed/above_signals.h"

namespace host::netlist {

std::vector<std::string> digital_probes(const std::vector<SaveItem>& saves,
                                        const BuiltDesign& design) {
  std::vector<std::string> names;
  if (saves.empty()) {
    for (const auto& [name, id] : design.signals()) names.push_back(name);
  }
  for (const SaveItem& item : saves) {
    if (item.kind == SaveItem::Kind::digital) names.push_back(item.name);
  }
  return names;
}

void sample_at_points(BuiltDesign& design, const std::vector<SaveItem>& saves, ResultTable& table) {
  event::LogicSimulation& logic = design.logic();
  for (const std::string& name : digital_probes(saves, design)) {
    const event::SignalId id = design.signals().at(name);
    table.digital.push_back({"d(" + name + ")", ""});
    std::string values;
    for (double t : table.scale_values) {
      values += logic.value_at(
          id, std::min(mixed::tick_at_or_before(t, logic.tick_length()), logic.now()));
    }
    table.digital_values.push_back(std::move(values));
  }
}

void sample_at_changes(BuiltDesign& design, const std::vector<SaveItem>& saves, std::int64_t from,
                       ResultTable& table) {
  const event::WaveformRecorder* recorded = design.simulation().events().waveforms();
  if (recorded == nullptr) return;
  const std::vector<std::string> names = digital_probes(saves, design);
  std::vector<std::int64_t> times{from};
  for (const std::string& name : names) {
    for (const event::Change& change : recorded->changes(design.signals().at(name).index)) {
      if (change.time >= from) times.push_back(change.time);
    }
  }
  times.push_back(design.logic().now());
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  for (std::int64_t t : times) table.scale_values.push_back(design.seconds(t));
  for (const std::string& name : names) {
    const event::SignalId id = design.signals().at(name);
    table.digital.push_back({"d(" + name + ")", ""});
    std::string values;
    for (std::int64_t t : times) values += design.logic().value_at(id, t);
    table.digital_values.push_back(std::move(values));
  }
}

}  // namespace host::netlist
