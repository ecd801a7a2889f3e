/*
 * Connects an analysis's results to its output files. ResultFiles creates the output directory and
 * opens an AnalysisFiles sink per analysis. When the layout arrives, that sink opens a ResultFile
 * for each chosen format and then passes every point to each open file, marking it done. It also
 * hands out a VcdFile for the kernel's waveforms. At the end it finishes each file under its whole
 * or ".incomplete" name, writes measurements and the PNG whole, and records every file written in
 * ResultFiles.
 */
#include "host/output/result_files.h"

#include <functional>
#include <optional>

#include "host/event/vcd_writer.h"
#include "host/output/atomic_file.h"
#include "host/output/gnuplot.h"
#include "host/output/result_file.h"
#include "host/output/table_writers.h"

namespace host::output {

namespace {

// The VCD file as a sink of the kernel's changes, a whole time step at a time.
class VcdFile final : public netlist::WaveformSink {
 public:
  VcdFile(const std::filesystem::path& path, const std::vector<std::string>& names,
          std::int64_t tick_fs)
      : file(path), writer_(file.out(), names, tick_fs) {
    // The VCD header is marked, so it is kept even when no time step reaches the file.
    file.header_done();
  }
  void start(std::span<const std::int32_t> initial_values) override {
    writer_.start(initial_values);
  }
  void change(std::int32_t signal, std::int64_t time, std::int32_t delta,
              std::int32_t value) override {
    writer_.change(signal, time, delta, value);
  }
  void step_end(std::int64_t time) override {
    writer_.step_end(time);
    // Each time step's changes count as one point, so a VCD cut short ends on a whole step.
    file.point_done();
  }
  void finish(std::int64_t end_time) override {
    writer_.finish(end_time);
    file.point_done();
  }

  ResultFile file;

 private:
  event::VcdWriter writer_;
};

}  // namespace

class AnalysisFiles final : public netlist::ResultSink {
 public:
  AnalysisFiles(ResultFiles& files, std::string name) : files_(files), name_(std::move(name)) {}

  void columns(const netlist::ResultLayout& layout) override {
    // A copy is kept because end reads it and PlotData holds a reference to it, which must outlive
    // this call.
    layout_ = layout;
    const std::set<Format>& formats = files_.options_.formats;
    if (formats.count(Format::csv) != 0) {
      csv_file_.emplace(path(".csv"));
      csv_.emplace(csv_file_->out(), layout);
      csv_file_->header_done();
    }
    // A raw file is made only when there are analog columns.
    if (formats.count(Format::raw) != 0 && !layout.columns.empty()) {
      raw_file_.emplace(path(".raw"));
      raw_.emplace(raw_file_->out(), layout, files_.options_.title);
      raw_file_->header_done();
    }
    if (files_.options_.plot) {
      // The plot's data file is never finished, so its temporary file is removed when this sink is
      // destroyed.
      plot_file_.emplace(path(".plot"));
      plot_.emplace(plot_file_->out(), layout_);
    }
  }

  void point(double scale, std::span<const double> values, std::string_view digital) override {
    // points_ counts every point received, whatever files are open. end uses it to require at
    // least two points for a plot.
    ++points_;
    if (csv_) {
      csv_->point(scale, values, digital);
      csv_file_->point_done();
    }
    if (raw_) {
      raw_->point(scale, values);
      raw_file_->point_done();
    }
    if (plot_file_) {
      plot_->point(scale, values, digital);
      plot_file_->point_done();
    }
  }

  void point(double scale, std::span<const std::complex<double>> values) override {
    ++points_;
    if (csv_) {
      csv_->point(scale, values);
      csv_file_->point_done();
    }
    if (raw_) {
      raw_->point(scale, values);
      raw_file_->point_done();
    }
    if (plot_file_) {
      plot_->point(scale, values);
      plot_file_->point_done();
    }
  }

  netlist::WaveformSink* waveforms(const std::vector<std::string>& signal_names,
                                   std::int64_t tick_fs) override {
    if (files_.options_.formats.count(Format::vcd) == 0) return nullptr;
    vcd_.emplace(path(".vcd"), signal_names, tick_fs);
    // vcd_ belongs to this sink, so the pointer is valid as long as this sink is.
    return &*vcd_;
  }

  // Finishes every file, the first failure passing on once all are done.
  void end(const netlist::ResultSummary& summary) override {
    const bool complete = summary.complete;
    std::exception_ptr failure;
    // attempt runs each step and keeps only the first exception, so one file's failure does not
    // stop the others from being finished.
    const auto attempt = [&](auto&& step) {
      try {
        step();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    };
    if (csv_file_) attempt([&] { finish(*csv_file_, ".csv", complete); });
    if (raw_file_) {
      attempt([&] {
        // The raw header's point count is patched to the points that reached the file whole,
        // before finish may cut the file back to them.
        raw_file_->patch(raw_->count_offset(), RawWriter::count_text(raw_file_->points_kept()));
        finish(*raw_file_, ".raw", complete);
      });
    }
    // A waveform file shows the signals of an analysis that has some.
    if (vcd_ && !layout_.digital.empty()) attempt([&] { finish(vcd_->file, ".vcd", complete); });
    if (!summary.measured.empty()) {
      attempt([&] {
        write_whole(".meas.csv", complete,
                    [&](std::ostream& out) { write_measurements(out, summary.measured); });
      });
    }
    // gnuplot reads the data from the temporary path, so it is flushed first to have every row on
    // disk.
    if (plot_file_ && points_ > 1) {
      attempt([&] {
        plot_file_->flush();
        write_whole(".png", complete, [&](std::ostream& out) {
          plot_png(out, layout_, plot_file_->temporary_path(), plot_->occurring());
        });
      });
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  std::filesystem::path path(const std::string& extension) const {
    return files_.options_.directory / (name_ + extension);
  }

  // Example: name "tran1" with an incomplete analysis writes "tran1.incomplete.csv", cut to whole
  // points, and removes any "tran1.csv". A complete analysis does the reverse, so the two names
  // never sit side by side from different runs.
  void finish(ResultFile& file, const std::string& extension, bool complete) {
    const std::filesystem::path whole = path(extension);
    const std::filesystem::path partial = path(".incomplete" + extension);
    const std::filesystem::path& target = complete ? whole : partial;
    file.finish(target, !complete);
    std::error_code ignored;
    std::filesystem::remove(complete ? partial : whole, ignored);
    files_.written_.push_back(target);
  }

  // A file written whole at the end, atomically.
  void write_whole(const std::string& extension, bool complete,
                   const std::function<void(std::ostream&)>& write) {
    const std::filesystem::path whole = path(extension);
    const std::filesystem::path partial = path(".incomplete" + extension);
    const std::filesystem::path& target = complete ? whole : partial;
    write_atomically(target, write);
    std::error_code ignored;
    std::filesystem::remove(complete ? partial : whole, ignored);
    files_.written_.push_back(target);
  }

  ResultFiles& files_;
  std::string name_;
  netlist::ResultLayout layout_;
  std::size_t points_ = 0;
  std::optional<ResultFile> csv_file_;
  std::optional<CsvWriter> csv_;
  std::optional<ResultFile> raw_file_;
  std::optional<RawWriter> raw_;
  std::optional<ResultFile> plot_file_;  // the plot's data, removed at the end
  std::optional<PlotData> plot_;
  std::optional<VcdFile> vcd_;
};

// The is_directory check also rejects a path that exists but is not a directory.
ResultFiles::ResultFiles(OutputOptions options) : options_(std::move(options)) {
  std::error_code error;
  std::filesystem::create_directories(options_.directory, error);
  if (error || !std::filesystem::is_directory(options_.directory)) {
    throw OutputError("cannot create the output directory " + options_.directory.string() +
                      (error ? ": " + error.message() : std::string()));
  }
}

std::unique_ptr<netlist::ResultSink> ResultFiles::open(const std::string& name) {
  return std::make_unique<AnalysisFiles>(*this, name);
}

}  // namespace host::output
