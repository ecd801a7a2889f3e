#include "host/cli/run_executor.h"

#include <chrono>
#include <sstream>

#include "host/cli/analysis_report.h"

namespace host::cli {

RunExecutor::RunExecutor(const netlist::Netlist& netlist, const netlist::RunPlan& plan,
                         const output::OutputOptions& files, const netlist::RunSettings& settings)
    : netlist_(netlist),
      plan_(plan),
      files_(files),
      runner_(netlist, settings, [this](const netlist::ResultTable& table) {
        output::ResultFiles(files_).write(table);
        std::ostringstream line;
        print_analysis(line, table);
        current_->report += line.str();
      }) {}

RunOutcome RunExecutor::carry_out(std::int64_t number) {
  const auto started = std::chrono::steady_clock::now();
  const netlist::Run run = plan_.run(number);
  RunOutcome outcome;
  outcome.number = number;
  current_ = &outcome;
  try {
    runner_.carry_out(netlist_, plan_, run);
  } catch (const netlist::AnalysisFailed& error) {
    outcome.complete = false;
    outcome.failure = error.what();
  } catch (const netlist::NetlistError& error) {
    outcome.complete = false;
    outcome.failure = error.what();
  }
  current_ = nullptr;
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return outcome;
}

}  // namespace host::cli
