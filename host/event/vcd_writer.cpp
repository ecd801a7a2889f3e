/*
 * Turns the kernel's changes into VCD text. The constructor writes the header, start takes the
 * initial values, change gathers each changed signal once per step, and step_end writes those that
 * differ from what was last written. write_vcd replays a recorder's history through the same
 * calls.
 */
#include "host/event/vcd_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "host/event/logic_value.h"

namespace host::event {

namespace {

std::int64_t scaled(std::int64_t ticks, std::int64_t multiplier) {
  // Compares with max / multiplier before multiplying, so a time past the int64 range throws
  // instead of wrapping.
  if (ticks > std::numeric_limits<std::int64_t>::max() / multiplier) {
    throw std::overflow_error("time " + std::to_string(ticks) +
                              " ticks does not fit the VCD timescale");
  }
  return ticks * multiplier;
}

}  // namespace

VcdTimescale vcd_timescale(std::int64_t tick_fs) {
  static constexpr const char* units[] = {"fs", "ps", "ns", "us", "ms", "s"};
  std::size_t unit = 0;
  std::int64_t rest = tick_fs;
  // Climbs one unit per factor of 1000, up to seconds: 10000000 fs ends as 10 ns, and 250000 fs as
  // 250 ps.
  while (unit + 1 < std::size(units) && rest % 1000 == 0) {
    rest /= 1000;
    ++unit;
  }
  if (rest == 1 || rest == 10 || rest == 100) {
    return {std::to_string(rest) + " " + units[unit], 1};
  }
  // Any other remainder becomes the multiplier: 250 ps gives "1 ps" with 250 units per tick.
  return {std::string("1 ") + units[unit], rest};
}

std::string vcd_identifier(std::size_t n) {
  constexpr std::size_t first = 33, count = 94;  // '!' to '~'
  std::string id;
  // Bijective base 94, least significant digit first. The n-- gives each length its own range, so
  // 0 to 93 take one character and 94 is "!!".
  do {
    id += static_cast<char>(first + n % count);
    n /= count;
  } while (n-- > 0);
  return id;
}

VcdWriter::VcdWriter(std::ostream& out, const std::vector<std::string>& signal_names,
                     std::int64_t tick_fs)
    : out_(out) {
  const VcdTimescale timescale = vcd_timescale(tick_fs);
  multiplier_ = timescale.multiplier;
  out_ << "$version zebsim $end\n$timescale " << timescale.unit << " $end\n"
       << "$scope module top $end\n";
  for (std::size_t s = 0; s < signal_names.size(); ++s) {
    out_ << "$var wire 1 " << vcd_identifier(s) << ' ' << signal_names[s] << " $end\n";
  }
  out_ << "$upscope $end\n$enddefinitions $end\n";
}

void VcdWriter::start(std::span<const std::int32_t> initial_values) {
  current_.assign(initial_values.begin(), initial_values.end());
  dumped_ = current_;
  in_changed_.assign(current_.size(), false);
}

void VcdWriter::change(std::int32_t signal, std::int64_t, std::int32_t, std::int32_t value) {
  const auto s = static_cast<std::size_t>(signal);
  current_[s] = value;
  if (!in_changed_[s]) {
    in_changed_[s] = true;
    changed_.push_back(signal);
  }
}

// Time 0 shows the values at the end of its delta cycles.
void VcdWriter::dump_initial() {
  out_ << "#0\n$dumpvars\n";
  for (std::size_t s = 0; s < dumped_.size(); ++s) {
    out_ << logic_char(dumped_[s]) << vcd_identifier(s) << '\n';
  }
  out_ << "$end\n";
  initial_dumped_ = true;
}

void VcdWriter::step_end(std::int64_t time) {
  // Sorting writes each step's changes in signal order.
  std::sort(changed_.begin(), changed_.end());
  // At time 0 the initial dump takes the end-of-step values, so the loop below finds every signal
  // already written.
  if (time == 0) dumped_ = current_;
  if (!initial_dumped_) dump_initial();
  for (std::int32_t signal : changed_) {
    const auto s = static_cast<std::size_t>(signal);
    in_changed_[s] = false;
    // A value back where it was last written, as after a glitch within the deltas, writes nothing.
    if (current_[s] == dumped_[s]) continue;
    // The time stamp is written once per step, and only if some value follows.
    if (time != last_) {
      last_ = time;
      out_ << '#' << scaled(time, multiplier_) << '\n';
    }
    out_ << logic_char(current_[s]) << vcd_identifier(s) << '\n';
    dumped_[s] = current_[s];
  }
  changed_.clear();
}

void VcdWriter::finish(std::int64_t end_time) {
  if (!initial_dumped_) dump_initial();
  // Ends the dump at end_time so a viewer shows the last values up to it.
  if (end_time > last_) out_ << '#' << scaled(end_time, multiplier_) << '\n';
}

void write_vcd(std::ostream& out, const WaveformRecorder& waveforms,
               const std::vector<std::string>& signal_names, std::int64_t tick_fs,
               std::int64_t end_time) {
  struct Replayed {
    std::int64_t time;
    std::int32_t delta, signal, value;
  };
  std::vector<Replayed> changes;
  std::vector<std::int32_t> initial;
  for (std::size_t s = 0; s < waveforms.signal_count(); ++s) {
    const auto signal = static_cast<std::int32_t>(s);
    initial.push_back(waveforms.initial_value(signal));
    for (const Change& c : waveforms.changes(signal)) {
      changes.push_back({c.time, c.delta, signal, c.value});
    }
  }
  // The sort is stable: changes with equal time and delta keep signal order, and each signal's
  // changes keep their own order.
  std::stable_sort(changes.begin(), changes.end(), [](const Replayed& a, const Replayed& b) {
    return a.time < b.time || (a.time == b.time && a.delta < b.delta);
  });
  VcdWriter writer(out, signal_names, tick_fs);
  writer.start(initial);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Replayed& c = changes[i];
    writer.change(c.signal, c.time, c.delta, c.value);
    if (i + 1 == changes.size() || changes[i + 1].time != c.time) writer.step_end(c.time);
  }
  writer.finish(end_time);
}

}  // namespace host::event
