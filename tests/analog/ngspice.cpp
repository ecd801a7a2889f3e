/*
 * Runs ngspice in batch mode and reads back numbers it writes, so tests can compare the host
 * against an outside answer. Each run writes its input into a temporary directory named after the
 * process id, runs ngspice under a 120-second timeout, and then parses either a data file or the
 * log. A tool that `command -v` cannot find gives nullopt. The directory is removed only when
 * something was parsed, so a run that yielded nothing leaves its netlist and log behind.
 * `interpolate` reads the rows `run_ngspice` returns.
 */
#include "tests/analog/ngspice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

std::optional<std::vector<std::vector<double>>> run_ngspice(const std::string& elements,
                                                            const std::string& analysis,
                                                            const std::string& vectors) {
  // The shell's `command -v` exits nonzero when ngspice is not on the PATH; the test then skips
  // instead of failing.
  if (std::system("command -v ngspice > /dev/null 2>&1") != 0) return std::nullopt;
  // The name carries only the pid, so successive calls in one process reuse and overwrite the same
  // directory.
  const auto directory =
      std::filesystem::temp_directory_path() / ("zeb-ngspice-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const auto netlist = directory / "circuit.cir";
  const auto data = directory / "data.txt";
  {
    // The inner scope closes the stream, so the netlist is flushed before ngspice reads it.
    std::ofstream out(netlist);
    // The deck is the title line "oracle", the elements, and a control block: wr_singlescale and
    // numdgt=15 shape the output, then the analysis runs and wrdata writes the requested vectors
    // into data.txt.
    out << "oracle\n"
        << elements << "\n.control\nset wr_singlescale\noption numdgt=15\n"
        << analysis << "\nwrdata " << data.string() << " " << vectors << "\n.endc\n.end\n";
  }
  // A circuit ngspice cannot solve must not hold the test binary for minutes.
  const std::string command = "timeout 120 ngspice -b " + netlist.string() + " > " +
                              (directory / "log.txt").string() + " 2>&1";
  // ngspice's exit status is 1 for a batch run without .print lines; the data tells.
  [[maybe_unused]] const int status = std::system(command.c_str());
  std::vector<std::vector<double>> rows;
  std::ifstream in(data);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    // Each line becomes the doubles it starts with; parsing stops at the first token that is not a
    // number, and blank or wholly textual lines are dropped.
    for (double v; fields >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(std::move(row));
  }
  // An empty result still returns an engaged, empty vector, so a caller's `at(0)` then throws
  // std::out_of_range after this failure.
  EXPECT_FALSE(rows.empty()) << "ngspice wrote no data; see " << directory;
  if (!rows.empty()) std::filesystem::remove_all(directory);
  return rows;
}

std::optional<std::map<std::string, double>> ngspice_measurements(const std::string& deck) {
  if (std::system("command -v ngspice > /dev/null 2>&1") != 0) return std::nullopt;
  const auto directory =
      std::filesystem::temp_directory_path() / ("zeb-ngspice-meas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const auto netlist = directory / "deck.cir";
  const auto log = directory / "log.txt";
  // The temporary stream writes the whole deck and closes at the end of the statement, before
  // ngspice starts.
  std::ofstream(netlist) << deck;
  const std::string command =
      "timeout 120 ngspice -b " + netlist.string() + " > " + log.string() + " 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
  // "rise                =  2.197201e-03 targ=  2.803064e-03 trig=  6.058633e-04"
  std::map<std::string, double> measured;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, equals;
    double value = 0.0;
    // Only lines of the form "name = number" count: the sample line above gives "rise" →
    // 2.197201e-03. A name printed twice keeps its last value.
    if (fields >> name >> equals >> value && equals == "=") measured[name] = value;
  }
  EXPECT_FALSE(measured.empty()) << "ngspice printed no measurement; see " << directory;
  if (!measured.empty()) std::filesystem::remove_all(directory);
  return measured;
}

// Rows must rise in column 0. An x below the first row or above the last takes that end row's
// value. Between rows the value is linear: rows (0, 0) and (2, 10) at x = 0.5 give w = 0.25 and
// 2.5. Equal x values give w = 1, the later row.
double interpolate(const std::vector<std::vector<double>>& rows, double x, std::size_t column) {
  if (rows.empty()) return 0.0;
  if (x <= rows.front()[0]) return rows.front()[column];
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (x <= rows[k][0]) {
      const double x0 = rows[k - 1][0];
      const double x1 = rows[k][0];
      const double w = x1 == x0 ? 1.0 : (x - x0) / (x1 - x0);
      return rows[k - 1][column] + w * (rows[k][column] - rows[k - 1][column]);
    }
  }
  return rows.back()[column];
}

}  // namespace test
