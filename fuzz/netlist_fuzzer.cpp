// The netlist reader and the runs it leads to, on arbitrary bytes and on mutations of the
// bundled examples: every input gives a clear error (NetlistError, AnalysisFailed, or another
// exception with a message) or a valid run; never a crash, a sanitizer report or a hang.
// Runs are held to a time budget through the interrupt flag, as a user's Ctrl-C would, and
// event-kernel runs too long to finish in a fuzzer's time are only read and not run.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/netlist/netlist.h"
#include "host/netlist/runner.h"
#include "host/output/result_files.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own, so that relative includes of the input resolve beside it.
const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zeb-netlist-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Event-kernel work the run would do, in ticks of the slowest clock: beyond this it is a
// legitimately long simulation, not a fault.
constexpr double max_logic_steps = 2e5;
constexpr auto budget = std::chrono::milliseconds(300);

bool too_long_for_a_fuzzer(const host::netlist::Netlist& netlist) {
  if (!netlist.has_logic_cells()) return false;
  for (const auto& analysis : netlist.analyses) {
    if (analysis.kind != host::netlist::Analysis::Kind::tran) continue;
    for (const auto& stimulus : netlist.stimuli) {
      if (stimulus.kind == host::netlist::StimulusLine::Kind::clock &&
          !(analysis.stop / stimulus.period < max_logic_steps)) {
        return true;
      }
      if (stimulus.kind == host::netlist::StimulusLine::Kind::timed &&
          static_cast<double>(stimulus.timed.size()) > max_logic_steps) {
        return true;
      }
    }
    // Cells feeding back on themselves (a ring oscillator) step once per cell delay; the
    // tick count bounds that.
    if (!(analysis.stop / netlist.tick < 1e9)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = work_dir() / "input.net";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  host::netlist::Netlist netlist;
  try {
    netlist = host::netlist::parse_netlist(file);
  } catch (const host::netlist::NetlistError& error) {
    // A clear error names its place: "FILE:LINE: problem" or at least some text.
    if (error.what()[0] == '\0') std::abort();
    return 0;
  }
  if (too_long_for_a_fuzzer(netlist)) return 0;

  std::atomic<bool> stop{false};
  const auto start = std::chrono::steady_clock::now();
  host::netlist::RunSettings settings;
  settings.plugin_dir = ZEB_PLUGIN_DIR;
  settings.stop = &stop;
  settings.progress = [&](const std::string&, double, double) {
    if (std::chrono::steady_clock::now() - start > budget) stop = true;
  };
  // Every format's writer over the points, in a scratch directory.
  host::output::ResultFiles files(
      {work_dir() / "out",
       {host::output::Format::csv, host::output::Format::raw, host::output::Format::vcd},
       false,
       "fuzz"});
  const auto sinks = [&](const std::string& name) { return files.open(name); };
  try {
    host::netlist::run_netlist(netlist, settings, sinks);
  } catch (const host::netlist::Interrupted&) {
  } catch (const std::exception& error) {
    if (error.what()[0] == '\0') std::abort();
  }
  return 0;
}
