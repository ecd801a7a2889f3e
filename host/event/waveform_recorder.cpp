/*
 * Keeps each signal's initial value and its changes in reported order, which is time order, so
 * value_at can binary-search them.
 */
#include "host/event/waveform_recorder.h"

#include <algorithm>

namespace host::event {

void WaveformRecorder::start(std::span<const std::int32_t> initial_values) {
  initial_.assign(initial_values.begin(), initial_values.end());
  history_.assign(initial_.size(), {});
}

std::int32_t WaveformRecorder::value_at(std::int32_t signal, std::int64_t time) const {
  const std::vector<Change>& changes = history_[static_cast<std::size_t>(signal)];
  // The last change at or before time, last delta included, gives the value; if there is none, the
  // initial value is returned.
  const auto after = std::upper_bound(changes.begin(), changes.end(), time,
                                      [](std::int64_t t, const Change& c) { return t < c.time; });
  return after == changes.begin() ? initial_value(signal) : std::prev(after)->value;
}

}  // namespace host::event
