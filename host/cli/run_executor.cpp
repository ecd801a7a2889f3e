/*
 * Wraps a PlanRunner whose sink, set up in the constructor, handles each analysis table of a run.
 * The sink writes the table's result files, appends its printed line to the report and adds its
 * measurements to the outcome that carry_out is filling. current_ points at that outcome only
 * while carry_out runs, so the sink is used only from within runner_.carry_out. A run with
 * parameter values reads the netlist again with them as overrides; one without reuses the netlist
 * read once.
 */
#include "host/cli/run_executor.h"

#include <cctype>
#include <chrono>
#include <map>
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
        // A second analysis of a kind measures again: its results carry its name.
        const std::string analysis = table.name.substr(0, table.name.find('.'));
        const bool first_of_its_kind = std::isalpha(static_cast<unsigned char>(analysis.back()));
        for (MeasuredValue measured : table.measured) {
          if (!first_of_its_kind) measured.name += "." + analysis;
          current_->measurements.push_back(std::move(measured));
        }
      }) {}

RunOutcome RunExecutor::carry_out(std::int64_t number) {
  const auto started = std::chrono::steady_clock::now();
  const netlist::Run run = plan_.run(number);
  RunOutcome outcome;
  outcome.number = number;
  // Set before the runner starts, since the sink writes into this outcome.
  current_ = &outcome;
  try {
    if (run.parameters.empty()) {
      runner_.carry_out(netlist_, plan_, run);
    } else {
      // The netlist read again with the run's parameter values in place of their .param
      // expressions, so that everything computed from them follows.
      std::map<std::string, double> overrides;
      // Run values pair with the plan's parameter names by position, so both lists have the same
      // order.
      for (std::size_t p = 0; p < run.parameters.size(); ++p) {
        overrides[plan_.parameters()[p]] = run.parameters[p];
      }
      runner_.carry_out(netlist::parse_netlist(netlist_.file, overrides), plan_, run);
    }
  } catch (const netlist::AnalysisFailed& error) {
    outcome.complete = false;
    outcome.failure = error.what();
  } catch (const netlist::NetlistError& error) {
    outcome.complete = false;
    outcome.failure = error.what();
  }
  current_ = nullptr;
  // Timing follows the catch, so failed runs are timed too.
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return outcome;
}

}  // namespace host::cli
