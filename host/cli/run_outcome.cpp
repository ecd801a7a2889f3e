/*
 * Turns a RunOutcome into a flat byte string and back. Writer appends each number as its raw
 * in-memory bytes, and each string as a 64-bit length followed by its bytes. Reader walks the same
 * fields in the same order, checking each read against what is left. encode and decode_outcome
 * must list the fields identically, because nothing in the bytes names them. Raw bytes also mean
 * both ends must share byte order and type sizes.
 */
#include "host/cli/run_outcome.h"

#include <cstring>
#include <stdexcept>

namespace host::cli {

namespace {

class Writer {
 public:
  template <class T>
  void put(T value) {
    char bytes[sizeof(T)];
    // memcpy copies the object's representation, which fits only trivially copyable types such as
    // the integers, bools-as-bytes and doubles used here.
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  void put(const std::string& text) {
    put(static_cast<std::uint64_t>(text.size()));
    out_ += text;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  template <class T>
  T get() {
    need(sizeof(T));
    T value;
    std::memcpy(&value, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string text() {
    const auto size = get<std::uint64_t>();
    need(size);
    const auto length = static_cast<std::size_t>(size);
    std::string value = in_.substr(at_, length);
    at_ += length;
    return value;
  }
  void end() const {
    if (at_ != in_.size()) throw std::runtime_error("a run's outcome has bytes left over");
  }

 private:
  void need(std::uint64_t size) const {
    // Compared with what remains rather than as at_ + size, so a huge size read from bad bytes
    // cannot wrap around.
    if (size > in_.size() - at_) throw std::runtime_error("a run's outcome is cut short");
  }
  const std::string& in_;
  std::size_t at_ = 0;
};

}  // namespace

std::string encode(const RunOutcome& outcome) {
  Writer out;
  out.put(outcome.number);
  out.put(static_cast<std::uint8_t>(outcome.complete));
  out.put(outcome.failure);
  out.put(static_cast<std::uint64_t>(outcome.measurements.size()));
  for (const MeasuredValue& measured : outcome.measurements) {
    out.put(measured.name);
    out.put(static_cast<std::uint8_t>(measured.value.has_value()));
    // A value slot is written even when absent (as 0.0), so every measurement has the same layout;
    // decoding drops it when the flag is 0.
    out.put(measured.value.value_or(0.0));
    out.put(measured.failure);
  }
  out.put(outcome.report);
  out.put(outcome.seconds);
  return out.take();
}

RunOutcome decode_outcome(const std::string& bytes) {
  Reader in(bytes);
  RunOutcome outcome;
  outcome.number = in.get<std::int64_t>();
  outcome.complete = in.get<std::uint8_t>() != 0;
  outcome.failure = in.text();
  const auto count = in.get<std::uint64_t>();
  // Each measurement takes more than one byte, so a count above the byte length cannot be genuine;
  // rejecting it early avoids a long loop on a corrupt count.
  if (count > bytes.size()) throw std::runtime_error("a run's outcome is cut short");
  for (std::uint64_t m = 0; m < count; ++m) {
    MeasuredValue measured;
    measured.name = in.text();
    const bool has_value = in.get<std::uint8_t>() != 0;
    const double value = in.get<double>();
    if (has_value) measured.value = value;
    measured.failure = in.text();
    outcome.measurements.push_back(std::move(measured));
  }
  outcome.report = in.text();
  outcome.seconds = in.get<double>();
  // Leftover bytes are an error too, so encoder and decoder that disagree on the fields are
  // reported instead of passing silently.
  in.end();
  return outcome;
}

}  // namespace host::cli
