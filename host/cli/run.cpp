#include "host/cli/run.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "host/cli/progress.h"
#include "host/netlist/netlist.h"
#include "host/netlist/runner.h"
#include "host/output/atomic_file.h"
#include "host/output/result_files.h"
#include "host/trace.h"

namespace host::cli {

namespace {

std::atomic<bool> stop_requested{false};
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) {
  stop_signal = signal;
  stop_requested = true;
  std::signal(signal, SIG_DFL);  // a second one ends the process at once
}

// Catches SIGINT and SIGTERM while it lives.
class StopSignals {
 public:
  StopSignals() {
    stop_requested = false;
    stop_signal = 0;
    previous_int_ = std::signal(SIGINT, on_stop_signal);
    previous_term_ = std::signal(SIGTERM, on_stop_signal);
  }
  ~StopSignals() {
    std::signal(SIGINT, previous_int_);
    std::signal(SIGTERM, previous_term_);
  }

 private:
  void (*previous_int_)(int);
  void (*previous_term_)(int);
};

std::set<output::Format> parse_formats(const std::string& text) {
  std::set<output::Format> formats;
  std::stringstream in(text);
  std::string name;
  while (std::getline(in, name, ',')) {
    if (name == "csv") {
      formats.insert(output::Format::csv);
    } else if (name == "raw") {
      formats.insert(output::Format::raw);
    } else if (name == "vcd") {
      formats.insert(output::Format::vcd);
    } else {
      throw std::invalid_argument("unknown output format '" + name + "' (csv, raw, vcd)");
    }
  }
  return formats;
}

// A value with an SI prefix: "1.5 mA", "-3.3 V".
std::string engineering(double value, const std::string& unit) {
  static constexpr const char* prefixes[] = {"f", "p", "n", "u", "m", "", "k", "M", "G"};
  const double magnitude = std::abs(value);
  int p = 5;
  if (magnitude != 0.0 && std::isfinite(magnitude)) {
    p = static_cast<int>(std::floor(std::log10(magnitude) / 3.0)) + 5;
    p = std::clamp(p, 0, 8);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6g %s%s", value / std::pow(1000.0, p - 5), prefixes[p],
                unit.c_str());
  return text;
}

// What the terminal shows of an analysis: its operating point where it is one, a line on how it
// ran, and the final values of its digital signals; the points go on to the files.
class ShownResults final : public netlist::ResultSink {
 public:
  ShownResults(std::unique_ptr<netlist::ResultSink> files, std::ostream& out)
      : files_(std::move(files)), out_(out) {}

  void columns(const netlist::ResultLayout& layout) override {
    layout_ = layout;
    files_->columns(layout);
  }
  void point(double scale, std::span<const double> values, std::string_view digital) override {
    ++points_;
    if (points_ == 1) first_values_.assign(values.begin(), values.end());
    last_digital_.assign(digital);
    files_->point(scale, values, digital);
  }
  void point(double scale, std::span<const std::complex<double>> values) override {
    ++points_;
    files_->point(scale, values);
  }
  netlist::WaveformSink* waveforms(const std::vector<std::string>& signal_names,
                                   std::int64_t tick_fs) override {
    return files_->waveforms(signal_names, tick_fs);
  }
  void end(const netlist::ResultSummary& summary) override {
    if (summary.complete && layout_.title == "Operating Point" && points_ == 1) {
      print_operating_point();
    }
    print_analysis(summary);
    files_->end(summary);
  }

 private:
  void print_operating_point() {
    out_ << "operating point (" << layout_.name << "):\n";
    std::size_t width = 0;
    for (const auto& column : layout_.columns) width = std::max(width, column.name.size());
    for (const auto& column : layout_.digital) width = std::max(width, column.name.size());
    for (std::size_t c = 0; c < layout_.columns.size(); ++c) {
      const netlist::Column& column = layout_.columns[c];
      out_ << "  " << column.name << std::string(width - column.name.size(), ' ') << "  "
           << engineering(first_values_[c], column.unit) << '\n';
    }
    for (std::size_t d = 0; d < layout_.digital.size(); ++d) {
      const netlist::Column& column = layout_.digital[d];
      out_ << "  " << column.name << std::string(width - column.name.size(), ' ') << "  "
           << last_digital_[d] << '\n';
    }
  }

  void print_analysis(const netlist::ResultSummary& summary) {
    char line[160];
    std::snprintf(line, sizeof line, "analysis %s: %zu points, %.3f s", layout_.name.c_str(),
                  points_, summary.seconds);
    out_ << line;
    if (summary.events >= 0) out_ << ", " << summary.events << " events";
    if (!summary.solved_by.empty()) out_ << ", operating point by " << summary.solved_by;
    if (!summary.complete) out_ << " (INCOMPLETE)";
    out_ << '\n';
    if (layout_.title != "Operating Point" && !layout_.digital.empty() && points_ > 0) {
      out_ << "  final values:";
      for (std::size_t d = 0; d < layout_.digital.size(); ++d) {
        out_ << ' ' << layout_.digital[d].name << '=' << last_digital_[d];
      }
      out_ << '\n';
    }
  }

  std::unique_ptr<netlist::ResultSink> files_;
  std::ostream& out_;
  netlist::ResultLayout layout_;
  std::size_t points_ = 0;
  std::vector<double> first_values_;
  std::string last_digital_;
};

// Ignores SIGXFSZ while it lives: a file size limit then fails the write, which the result
// files report, instead of killing the process.
class FileSizeLimit {
 public:
  FileSizeLimit() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {}
  ~FileSizeLimit() { std::signal(SIGXFSZ, previous_); }

 private:
  void (*previous_)(int);
};

}  // namespace

std::filesystem::path default_output_dir(const std::filesystem::path& netlist) {
  return std::filesystem::path("zebsim-out") / netlist.stem();
}

int run_command(const RunOptions& options, std::ostream& out, std::ostream& err) {
  const StopSignals signals;
  const FileSizeLimit file_size_limit;
  std::set<output::Format> formats;
  netlist::Netlist netlist;
  try {
    formats = parse_formats(options.formats);
    netlist = netlist::parse_netlist(options.netlist);
  } catch (const std::exception& error) {
    err << error.what() << '\n';
    return 1;
  }
  const std::filesystem::path directory =
      options.output_dir ? *options.output_dir : default_output_dir(options.netlist);
  ProgressBar bar(options.progress && ::isatty(STDERR_FILENO) != 0);
  std::optional<output::ResultFiles> files;
  std::size_t finished = 0;  // files of the analyses that ended complete
  // The files of the analysis that stopped early.
  const auto so_far = [&] {
    std::string names;
    for (std::size_t f = finished; files && f < files->written().size(); ++f) {
      names += " " + files->written()[f].string();
    }
    return names;
  };
  try {
    files.emplace(
        output::OutputOptions{directory, formats, options.plot, options.netlist.string()});
    netlist::RunSettings settings;
    settings.plugin_dir = options.plugin_dir;
    settings.trace.insert(options.trace.begin(), options.trace.end());
    settings.trace_out = &out;
    if (options.verbose) settings.log = [&err](const std::string& line) { err << line << '\n'; };
    settings.warn = [&](const std::string& line) {
      bar.finish();
      err << "zebsim: warning: " << line << '\n';
    };
    settings.stop = &stop_requested;
    settings.progress = [&bar](const std::string& analysis, double fraction) {
      bar.update(analysis, fraction);
    };
    out << "netlist " << options.netlist.string() << '\n';
    const auto sinks = [&](const std::string& name) -> std::unique_ptr<netlist::ResultSink> {
      finished = files->written().size();
      return std::make_unique<ShownResults>(files->open(name), out);
    };
    try {
      netlist::run_netlist(netlist, settings, sinks);
    } catch (const netlist::AnalysisFailed& error) {
      bar.finish();
      err << options.netlist.string() << ": analysis " << error.what() << '\n';
      if (const std::string names = so_far(); !names.empty()) {
        err << "results so far, incomplete:" << names << '\n';
      }
      return 1;
    }
    bar.finish();
    out << "results in " << directory.string() << "/:";
    for (const auto& file : files->written()) out << ' ' << file.filename().string();
    out << '\n';
  } catch (const netlist::Interrupted&) {
    bar.finish();
    output::remove_temporary_files();
    err << "zebsim: interrupted";
    if (const std::string names = so_far(); !names.empty()) err << "; results so far:" << names;
    err << '\n';
    return 128 + (stop_signal != 0 ? static_cast<int>(stop_signal) : SIGINT);
  } catch (const std::exception& error) {
    bar.finish();
    output::remove_temporary_files();
    err << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace host::cli
