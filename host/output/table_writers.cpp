/*
 * Turns result layouts and points into text. CsvWriter and RawWriter each write their header in
 * the constructor, then one row (CSV) or one block (raw) per call to point, with a real and a
 * complex overload. RawWriter counts points as it writes and leaves the header's count as a
 * fixed-width placeholder; a caller overwrites it using count_offset and count_text. quoted_csv
 * escapes cells, and write_measurements writes a measurement table with it.
 */
#include "host/output/table_writers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "host/trace.h"

namespace host::output {

namespace {

using netlist::Column;
using netlist::ResultLayout;

// Twenty digits hold the largest std::uint64_t, so a padded count always fits its field.
constexpr int count_width = 20;  // digits enough for any count

std::string header(const Column& column) {
  // A column named "v(out)" with unit "V" is headed "v(out) [V]"; an empty unit leaves the bare
  // name.
  return column.unit.empty() ? column.name : column.name + " [" + column.unit + "]";
}

double decibels(std::complex<double> v) {
  // A zero magnitude gives log10(0), so a null value shows as -inf dB.
  return 20.0 * std::log10(std::abs(v));
}
double degrees(std::complex<double> v) {
  return std::arg(v) * 180.0 / 3.14159265358979323846;
}

// Any other unit, including none, is written as a voltage variable.
std::string raw_type(const Column& column) {
  if (column.unit == "s") return "time";
  if (column.unit == "Hz") return "frequency";
  if (column.unit == "A") return "current";
  if (column.unit == "dB") return "decibel";
  if (column.unit == "deg") return "phase";
  return "voltage";
}

// A raw file's number.
const char* raw_number(double v, char (&text)[64]) {
  // One digit before the point and fifteen after, for example 1.500000000000000e-03.
  std::snprintf(text, sizeof text, "%.15e", v);
  return text;
}

}  // namespace

std::string quoted_csv(const std::string& text) {
  // Text without a comma, quote or newline is returned as is; otherwise each inner quote is
  // doubled and the whole is wrapped, so He said "hi" becomes "He said ""hi""".
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void write_measurements(std::ostream& out, const std::vector<netlist::Measured>& measured) {
  out << "measure,value\n";
  for (const netlist::Measured& m : measured) {
    // A measurement with no value is one that failed.
    out << quoted_csv(m.name) << ',' << (m.value ? format_double(*m.value) : std::string("failed"))
        << '\n';
  }
}

CsvWriter::CsvWriter(std::ostream& out, const ResultLayout& layout)
    : out_(out), has_scale_(!layout.scale.name.empty()) {
  std::vector<std::string> names;
  if (has_scale_) names.push_back(header(layout.scale));
  for (const Column& column : layout.columns) {
    real_.push_back(column.real);
    // A complex layout splits each non-real column into two cells, so "v(out)" is headed
    // "db(v(out)) [dB]" and "phase(v(out)) [deg]"; real_ keeps this choice per column for the
    // complex point.
    if (layout.complex && !column.real) {
      names.push_back(quoted_csv("db(" + column.name + ") [dB]"));
      names.push_back(quoted_csv("phase(" + column.name + ") [deg]"));
    } else {
      names.push_back(quoted_csv(header(column)));
    }
  }
  for (const Column& column : layout.digital) names.push_back(quoted_csv(column.name));
  // Commas go only between cells, so there is no trailing comma.
  for (std::size_t i = 0; i < names.size(); ++i) out_ << (i > 0 ? "," : "") << names[i];
  out_ << '\n';
}

void CsvWriter::point(double scale, std::span<const double> values, std::string_view digital) {
  bool first = true;
  // Puts a comma before every cell but the first, so a row without a scale starts directly with
  // its first value.
  const auto separator = [&] {
    if (!first) out_ << ',';
    first = false;
  };
  if (has_scale_) {
    separator();
    out_ << format_double(scale);
  }
  for (double v : values) {
    separator();
    out_ << format_double(v);
  }
  // Each digital signal is one character and gets a cell of its own.
  for (char c : digital) {
    separator();
    out_ << c;
  }
  out_ << '\n';
}

void CsvWriter::point(double scale, std::span<const std::complex<double>> values) {
  out_ << format_double(scale);
  for (std::size_t c = 0; c < values.size(); ++c) {
    const std::complex<double> v = values[c];
    // real_ is indexed by the value's position, so values must come in the order of
    // layout.columns.
    if (real_[c]) {
      out_ << ',' << format_double(v.real());
    } else {
      out_ << ',' << format_double(decibels(v)) << ',' << format_double(degrees(v));
    }
  }
  out_ << '\n';
}

RawWriter::RawWriter(std::ostream& out, const ResultLayout& layout, const std::string& title)
    : out_(out), has_scale_(!layout.scale.name.empty()) {
  std::vector<Column> variables;
  if (has_scale_) variables.push_back(layout.scale);
  variables.insert(variables.end(), layout.columns.begin(), layout.columns.end());
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char date[64];
  std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
  std::string text = "Title: " + title + "\nDate: " + date + "\nPlotname: " + layout.title +
                     "\nFlags: " + (layout.complex ? "complex" : "real") +
                     "\nNo. Variables: " + std::to_string(variables.size()) + "\nNo. Points: ";
  // The offset is taken before the placeholder is appended, so it marks the first character of the
  // count field.
  count_offset_ = text.size();
  text += count_text(0) + "\nVariables:\n";
  for (std::size_t v = 0; v < variables.size(); ++v) {
    text +=
        '\t' + std::to_string(v) + '\t' + variables[v].name + '\t' + raw_type(variables[v]) + '\n';
  }
  out_ << text << "Values:\n";
}

std::string RawWriter::count_text(std::uint64_t points) {
  std::string text = std::to_string(points);
  // resize pads with spaces: count_text(0) is "0" followed by 19 spaces, so a later count
  // overwrites the same width without moving the rest of the file.
  text.resize(count_width, ' ');
  return text;
}

void RawWriter::point(double scale, std::span<const double> values) {
  char number[64];
  // Each point starts with a space and its index, followed by one tab-indented number per line.
  out_ << ' ' << points_++;
  if (has_scale_) out_ << '\t' << raw_number(scale, number) << '\n';
  for (double v : values) out_ << '\t' << raw_number(v, number) << '\n';
  // With neither a scale nor values, this newline still ends the index line.
  if (!has_scale_ && values.empty()) out_ << '\n';
}

void RawWriter::point(double scale, std::span<const std::complex<double>> values) {
  char number[64];
  // The scale is written as a complex number with a zero imaginary part, and each value as
  // real,imaginary.
  out_ << ' ' << points_++ << '\t' << raw_number(scale, number) << ",0.000000000000000e+00\n";
  for (std::complex<double> v : values) {
    out_ << '\t' << raw_number(v.real(), number);
    out_ << ',' << raw_number(v.imag(), number) << '\n';
  }
}

}  // namespace host::output
