// A result file written while its analysis runs: into a temporary file beside its final name,
// through a buffer, and renamed when the analysis ends. Whole points are marked as they are
// written, so that a file cut short (a full disk, a file size limit, a failed analysis) keeps
// every whole point it could write and nothing of the point after.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>

#include "host/output/atomic_file.h"

namespace host::output {

class ResultFile {
 public:
  // Opens the temporary file for `final_path`; throws OutputError naming the final file.
  explicit ResultFile(std::filesystem::path final_path);
  ~ResultFile();  // removes the temporary file unless it was finished
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  std::ostream& out() { return out_; }
  const std::filesystem::path& final_path() const { return final_path_; }
  // Where the text is until the file is finished; complete up to the last flush.
  const std::filesystem::path& temporary_path() const { return temporary_; }
  void flush();
  // The text so far ends a point (or a header): a file cut short keeps it. Throws OutputError
  // naming the final file once a write has failed.
  void point_done();
  // The text so far ends a header: a file cut short keeps it, and it counts no point.
  void header_done();
  // Flushes; the points whose text reached the file whole.
  std::uint64_t points_kept();
  // Bytes written so far, buffered ones included.
  std::uint64_t offset() const;
  // Overwrites text written earlier at `offset` (a count in a header), where it reached the file.
  void patch(std::uint64_t offset, std::string_view text);
  // Flushes and renames the file to `target`. A file that stopped early (`whole_points_only`,
  // or after a failed write) is first cut to its last whole point. Throws OutputError.
  void finish(const std::filesystem::path& target, bool whole_points_only);

 private:
  class Buffer;
  std::filesystem::path final_path_;
  std::filesystem::path temporary_;
  std::unique_ptr<Buffer> buffer_;
  std::ostream out_;
  bool finished_ = false;
};

}  // namespace host::output
