// The text formats of analog and digital points, written a point at a time: CSV with a header
// line, and ngspice's ASCII raw file, whose point count in the header is a fixed-width field
// filled in at the end; and the CSV of an analysis's measurements.
#pragma once

#include <complex>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/netlist/results.h"

namespace host::output {

// A CSV cell: the text, in double quotes where it holds a comma, a quote or a line break.
std::string quoted_csv(const std::string& text);

// "measure,value", then a row per measurement: its value, or "failed".
void write_measurements(std::ostream& out, const std::vector<netlist::Measured>& measured);

// An AC point holds complex values; a column derived from one (vdb(out)) is the real part of
// its cell and written as one real value, the others as decibels and degrees (CSV) or as real
// and imaginary parts (raw).

class CsvWriter {
 public:
  // Writes the header line.
  CsvWriter(std::ostream& out, const netlist::ResultLayout& layout);
  void point(double scale, std::span<const double> values, std::string_view digital);
  void point(double scale, std::span<const std::complex<double>> values);

 private:
  std::ostream& out_;
  bool has_scale_;
  std::vector<bool> real_;  // by column, of an AC point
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
