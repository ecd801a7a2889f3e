// Draws operands from a fuzzer's bytes. Doubles come mostly from a table of awkward values (NaN,
// infinities, signed zeros, subnormals, the runtime's thresholds and their neighbours) and
// otherwise from raw bits, so that the corners are hit in every run and the rest still spreads.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }
  // Past the end every byte reads as 0, so short inputs still make complete calls.
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // 0 to n - 1.
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : byte() % n; }
  bool flag() { return (byte() & 1) != 0; }

  std::uint64_t bits() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | byte();
    return v;
  }
  double raw_double() {
    const std::uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  }

  double real() {
    const std::uint8_t choice = byte();
    if (choice < sizeof kSpecial / sizeof kSpecial[0]) return kSpecial[choice];
    if (choice < 200) return raw_double();
    // A small integer or half-integer, where the runtime's integer tests bite.
    return static_cast<double>(static_cast<std::int8_t>(byte())) / ((choice & 1) ? 2.0 : 1.0);
  }

  std::int64_t integer() {
    const std::uint8_t choice = byte();
    switch (choice % 8) {
      case 0:
        return std::numeric_limits<std::int64_t>::min();
      case 1:
        return std::numeric_limits<std::int64_t>::max();
      case 2:
      case 3:
        return static_cast<std::int64_t>(bits());
      default:
        return static_cast<std::int8_t>(byte());
    }
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr double kMin = std::numeric_limits<double>::min();
  static constexpr double kSub = std::numeric_limits<double>::denorm_min();
  static constexpr double kMax = std::numeric_limits<double>::max();
  static constexpr double kSpecial[] = {
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      kInf,
      -kInf,
      0.0,
      -0.0,
      kSub,
      -kSub,
      kMin / 2,
      -kMin / 2,
      kMin,
      kMax,
      -kMax,
      1e150,
      -1e150,
      1.0000000000000002e150,
      -1.0000000000000002e150,
      9.999999999999999e149,
      1e200,
      -1e200,
      1e300,
      40.0,
      -40.0,
      40.00000000000001,
      39.99999999999999,
      41.0,
      50.0,
      -50.0,
      50.00000000000001,
      -50.00000000000001,
      100.0,
      800.0,
      -800.0,
      709.78,
      1.0,
      -1.0,
      2.0,
      -2.0,
      0.5,
      -0.5,
      3.0,
      -8.0,
      1.0 / 3.0,
      3.141592653589793,
      1e-10,
      -1e10,
      1e10,
      9.2233720368547758e18,
      -9.2233720368547758e18,
  };

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace fuzz
