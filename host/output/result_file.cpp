/*
 * Writes a result file as its analysis runs, so that a file cut short still ends on a whole point.
 * ResultFile opens a listed temporary file and writes through Buffer, a 65536-byte stream buffer
 * over the raw descriptor. point_done and header_done record a mark of byte offset and point count
 * at each boundary. Each flush moves the last mark that fully reached the file into kept_. finish
 * cuts the file back to that mark when needed before renaming it, and the destructor removes an
 * unfinished temporary file.
 */
#include "host/output/result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>
#include <vector>

namespace host::output {

// A stream buffer over a file descriptor that remembers where points end. After a failed write
// it takes nothing more and knows the last point end that reached the file.
class ResultFile::Buffer final : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd), data_(1 << 16) {
    setp(data_.data(), data_.data() + data_.size());
  }
  ~Buffer() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int fd() const { return fd_; }
  int error() const { return error_; }
  // Counts bytes that reached the file plus those still waiting in the buffer.
  std::uint64_t offset() const { return flushed_ + static_cast<std::uint64_t>(pptr() - pbase()); }
  void mark(bool point) {
    // A header mark repeats the current point count, so it keeps text without counting a point.
    marks_.push_back({offset(), points_ + (point ? 1 : 0)});
    if (point) ++points_;
  }
  // The last mark that reached the file.
  std::uint64_t kept_bytes() const { return kept_.bytes; }
  std::uint64_t kept_points() const { return kept_.points; }
  bool flush_all() { return sync() == 0; }
  void close_file() {
    if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }

 protected:
  int_type overflow(int_type c) override {
    // A full buffer is flushed first. If that flush fails, the character is refused.
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    // After a failure, buffered text and its marks are dropped and every later sync fails, so
    // kept_ stays at the last mark that reached the file.
    if (error_ != 0) {
      marks_.clear();
      setp(data_.data(), data_.data() + data_.size());  // drops what comes after a failure
      return -1;
    }
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t n = ::write(fd_, from, static_cast<std::size_t>(pptr() - from));
      if (n < 0 && errno == EINTR) continue;
      // A write of zero bytes is taken as a full disk (ENOSPC), so the loop cannot spin forever.
      if (n <= 0) {
        error_ = n < 0 ? errno : ENOSPC;
        break;
      }
      from += n;
      flushed_ += static_cast<std::uint64_t>(n);
    }
    // Example: marks at 100 and 250 bytes with only 200 bytes flushed before a failure make kept_
    // the 100-byte mark. finish then drops the point after it.
    for (const Mark& m : marks_) {
      if (m.bytes <= flushed_) kept_ = m;
    }
    marks_.clear();
    setp(data_.data(), data_.data() + data_.size());
    return error_ == 0 ? 0 : -1;
  }

 private:
  struct Mark {
    std::uint64_t bytes = 0;
    std::uint64_t points = 0;
  };
  int fd_;
  std::vector<char> data_;
  std::uint64_t flushed_ = 0;
  std::uint64_t points_ = 0;
  std::vector<Mark> marks_;  // of the text in the buffer
  Mark kept_;
  int error_ = 0;
};

namespace {

OutputError write_error(const std::filesystem::path& path, int error) {
  return OutputError("cannot write " + path.string() + ": " + std::strerror(error));
}

}  // namespace

ResultFile::ResultFile(std::filesystem::path final_path)
    : final_path_(std::move(final_path)), temporary_(temporary_name(final_path_)), out_(nullptr) {
  list_temporary(temporary_);
  // O_CLOEXEC closes the descriptor in child processes that exec, such as the shell that popen
  // starts.
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    // The name was listed before the open, so a signal during it still finds the file. On failure
    // it is removed and unlisted.
    forget_temporary(temporary_);
    throw write_error(final_path_, error);
  }
  buffer_ = std::make_unique<Buffer>(fd);
  out_.rdbuf(buffer_.get());
}

ResultFile::~ResultFile() {
  if (!finished_) forget_temporary(temporary_);
}

void ResultFile::point_done() {
  buffer_->mark(true);
  // A write failure shows here, at the first mark after the flush that hit it.
  if (buffer_->error() != 0) throw write_error(final_path_, buffer_->error());
}

void ResultFile::header_done() {
  buffer_->mark(false);
  if (buffer_->error() != 0) throw write_error(final_path_, buffer_->error());
}

std::uint64_t ResultFile::points_kept() {
  buffer_->flush_all();
  return buffer_->kept_points();
}

void ResultFile::flush() {
  buffer_->flush_all();
}

std::uint64_t ResultFile::offset() const {
  return buffer_->offset();
}

void ResultFile::patch(std::uint64_t offset, std::string_view text) {
  buffer_->flush_all();
  // After a failure, a patch reaching past the last kept byte is skipped, since that text may
  // never have reached the file. pwrite writes straight to the descriptor at the offset, which is
  // why buffered text is flushed first.
  if (offset + text.size() > buffer_->kept_bytes() && buffer_->error() != 0) return;
  if (::pwrite(buffer_->fd(), text.data(), text.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(text.size())) {
    throw write_error(final_path_, errno);
  }
}

void ResultFile::finish(const std::filesystem::path& target, bool whole_points_only) {
  buffer_->flush_all();
  const bool failed = buffer_->error() != 0;
  // Truncating to kept_bytes drops any partial point after the last whole one. A complete file
  // written without error keeps every byte.
  if ((whole_points_only || failed) &&
      ::ftruncate(buffer_->fd(), static_cast<off_t>(buffer_->kept_bytes())) != 0) {
    throw write_error(final_path_, errno);
  }
  buffer_->close_file();
  // A close failure throws only if nothing failed before. After an earlier write failure, the
  // file, already cut to its kept points, is still renamed.
  if (buffer_->error() != 0 && !failed) throw write_error(final_path_, buffer_->error());
  std::error_code error;
  std::filesystem::rename(temporary_, target, error);
  if (error) throw OutputError("cannot rename to " + target.string() + ": " + error.message());
  finished_ = true;
  unlist_temporary(temporary_);
}

}  // namespace host::output
