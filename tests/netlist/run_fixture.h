// Netlists written into a scratch directory and run through `zebsim run` in process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/run.h"

namespace test {

// The text with every character that is not a letter or digit made '_': a name for a test or
// a directory.
inline std::string identifier(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

// A parameterised test's name from the label of its case.
struct LabelName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return identifier(info.param.label);
  }
};

// A shell command run to its end: its exit status (-1 when it did not exit) and its stdout and
// stderr together.
struct ShellOutcome {
  int status;
  std::string out;
};

inline ShellOutcome shell(const std::string& command) {
  FILE* pipe = ::popen(("(" + command + ") 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

struct RunOutcome {
  int status;
  std::string out, err;
};

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = identifier(std::string(info->test_suite_name()) + "_" + info->name());
    dir_ = std::filesystem::temp_directory_path() / ("zebsim_test_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path output() const { return dir_ / "out"; }

  std::filesystem::path write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path) << text;
    return path;
  }

  RunOutcome run(const std::filesystem::path& netlist, const std::string& formats = "csv,raw,vcd",
                 bool plot = false) const {
    host::cli::RunOptions options;
    options.netlist = netlist;
    options.output_dir = output();
    options.formats = formats;
    options.plot = plot;
    options.plugin_dir = ZEB_PLUGIN_DIR;
    options.progress = false;
    std::ostringstream out, err;
    const int status = host::cli::run_command(options, out, err);
    return {status, out.str(), err.str()};
  }

  // The files in the output directory, by name.
  std::vector<std::string> outputs() const {
    std::vector<std::string> names;
    if (!std::filesystem::exists(output())) return names;
    for (const auto& entry : std::filesystem::directory_iterator(output())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path dir_;
};

// A CSV file as a header and rows of cells.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  std::size_t column(const std::string& name) const {
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (header[c] == name) return c;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  std::vector<double> values(const std::string& name) const {
    const std::size_t c = column(name);
    std::vector<double> v;
    for (const auto& row : rows) v.push_back(std::stod(row.at(c)));
    return v;
  }
};

inline Csv read_csv(const std::filesystem::path& path) {
  Csv csv;
  std::ifstream in(path);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // Cells split at commas outside quotes; a quoted cell ("v(a,b) [V]") without its quotes.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    if (first) {
      csv.header = cells;
      first = false;
    } else {
      csv.rows.push_back(cells);
    }
  }
  return csv;
}

}  // namespace test
