// Writes the results of each analysis into the output directory as they are computed: CSV,
// ngspice raw (ASCII), VCD of the digital signals, a PNG plot through gnuplot, and the
// analysis's measurements as NAME.meas.csv, written when it ends. Each file
// grows under a temporary name while the analysis runs; a complete analysis goes to NAME.EXT,
// one that stopped early (a failure, an interrupt, a file that could not be written) to
// NAME.incomplete.EXT with the whole points it wrote, and the file of the other kind left by
// an earlier run is removed.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/netlist/results.h"

namespace host::output {

enum class Format { csv, raw, vcd };

struct OutputOptions {
  std::filesystem::path directory;
  std::set<Format> formats{Format::csv, Format::raw, Format::vcd};
  bool plot = false;
  std::string title;  // the netlist, for the raw file's title
};

class ResultFiles {
 public:
  // Throws OutputError when the directory cannot be made.
  explicit ResultFiles(OutputOptions options);

  // The sink of one analysis's files; its calls throw OutputError naming the final file.
  std::unique_ptr<netlist::ResultSink> open(const std::string& name);
  // Every file finished so far, in order.
  const std::vector<std::filesystem::path>& written() const { return written_; }

 private:
  friend class AnalysisFiles;
  OutputOptions options_;
  std::vector<std::filesystem::path> written_;
};

}  // namespace host::output
