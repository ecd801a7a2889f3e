/*
 * Keeps a process-wide set of temporary files in progress, guarded by one mutex, and writes whole
 * files through it. write_atomically lists the temporary name, writes the file, renames it, and on
 * any failure removes it. remove_temporary_files deletes whatever is still listed.
 */
#include "host/output/atomic_file.h"

#include <unistd.h>

#include <mutex>
#include <set>
#include <string>

namespace host::output {

namespace {

std::mutex open_mutex;
std::set<std::filesystem::path>& open_files() {
  // As a function-local static, the set is built on its first use.
  static std::set<std::filesystem::path> files;
  return files;
}

}  // namespace

std::filesystem::path temporary_name(const std::filesystem::path& path) {
  // Example: "out.csv" becomes ".out.csv.tmp1234" in the same directory. The process id keeps two
  // processes writing the same path from sharing a temporary file, and the rename stays within one
  // directory.
  return path.parent_path() /
         ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()));
}

void list_temporary(const std::filesystem::path& temporary) {
  const std::lock_guard lock(open_mutex);
  open_files().insert(temporary);
}

void unlist_temporary(const std::filesystem::path& temporary) {
  const std::lock_guard lock(open_mutex);
  open_files().erase(temporary);
}

void forget_temporary(const std::filesystem::path& temporary) {
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  unlist_temporary(temporary);
}

void write_atomically(const std::filesystem::path& path,
                      const std::function<void(std::ostream&)>& write) {
  const std::filesystem::path temporary = temporary_name(path);
  list_temporary(temporary);
  try {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw OutputError("cannot write " + path.string());
    write(out);
    // Flushing before the check catches a failure that only shows when the buffered text is
    // written out, so a short file is never renamed into place.
    out.flush();
    if (!out) throw OutputError("cannot write " + path.string() + " (disk full?)");
    out.close();
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw OutputError("cannot rename to " + path.string() + ": " + error.message());
  } catch (...) {
    // Any exception, whether from opening, from `write` or from the rename, removes the temporary
    // file and passes on unchanged.
    forget_temporary(temporary);
    throw;
  }
  unlist_temporary(temporary);
}

void remove_temporary_files() {
  // Holding the lock keeps list_temporary and unlist_temporary from changing the set while it is
  // walked.
  const std::lock_guard lock(open_mutex);
  for (const std::filesystem::path& file : open_files()) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  open_files().clear();
}

}  // namespace host::output
