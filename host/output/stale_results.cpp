/*
 * Lists an output directory and deletes each regular file whose name matches the result-file
 * pattern, returning the deleted paths. A directory that does not exist gives an empty list, while
 * a failed removal or listing throws OutputError.
 */
#include "host/output/stale_results.h"

#include <regex>
#include <system_error>

#include "host/output/atomic_file.h"

namespace host::output {

bool is_result_file_name(const std::string& name) {
  // An analysis's files, then a plan's: its tables and its pictures.
  static const std::regex pattern(
      R"((op|dc|tran|ac)[0-9]*(\.corner[0-9]+)?(\.mc[0-9]+)?(\.incomplete)?)"
      R"(\.(csv|raw|vcd|png|meas\.csv))"
      R"(|runs(\.incomplete)?\.csv|summary\.csv|hist\..+\.png|(op|dc|tran|ac)[0-9]*\.runs\.png)");
  // regex_match needs the whole name to match, so "tran2.corner1.mc3.incomplete.csv" and
  // "hist.vout.png" count as results but "notes.tran.csv" does not.
  return std::regex_match(name, pattern);
}

std::vector<std::filesystem::path> remove_stale_results(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return removed;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (!entry.is_regular_file(error) || !is_result_file_name(entry.path().filename().string())) {
      continue;
    }
    std::filesystem::remove(entry.path(), error);
    if (error) {
      throw OutputError("cannot remove the earlier result " + entry.path().string() + ": " +
                        error.message());
    }
    removed.push_back(entry.path());
  }
  // The error code is shared across the loop, so a failure to open the directory, which leaves the
  // loop empty, is reported here.
  if (error) {
    throw OutputError("cannot read the output directory " + directory.string() + ": " +
                      error.message());
  }
  return removed;
}

}  // namespace host::output
