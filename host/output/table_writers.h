// The text formats of analog and digital points, written a point at a time: CSV with a header
// line, and ngspice's ASCII raw file, whose point count in the header is a fixed-width field
// filled in at the end.
#pragma once

#include <complex>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "host/netlist/results.h"

namespace host::output {

class CsvWriter {
 public:
  // Writes the header line.
  CsvWriter(std::ostream& out, const netlist::ResultLayout& layout);
  void point(double scale, std::span<const double> values, std::string_view digital);
  void point(double scale, std::span<const std::complex<double>> values);

 private:
  std::ostream& out_;
  bool has_scale_;
};

class RawWriter {
 public:
  // Writes the header, its point count left blank, at the start of the file.
  RawWriter(std::ostream& out, const netlist::ResultLayout& layout, const std::string& title);
  void point(double scale, std::span<const double> values);
  void point(double scale, std::span<const std::complex<double>> values);
  // Where in the file the point count goes, and its text.
  std::uint64_t count_offset() const { return count_offset_; }
  static std::string count_text(std::uint64_t points);

 private:
  std::ostream& out_;
  bool has_scale_;
  std::uint64_t count_offset_ = 0;
  std::uint64_t points_ = 0;
};

}  // namespace host::output
