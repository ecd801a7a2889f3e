/*
 * Turns the ordered run outcomes into the plan's tables. measure_names fixes the column order.
 * summarise then computes, for each measure, its statistics and how many runs lack a value and,
 * where a limit names the measure, a yield with a Wilson interval; it also computes a combined
 * yield over every limit. write_runs_csv, write_summary_csv and print_summary render these
 * results. Names are matched exactly between runs, but case-insensitively between limits and
 * measures. Every yield is taken over all runs, so a run without a value counts as not passing.
 */
#include "host/cli/plan_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "host/output/result_files.h"
#include "host/trace.h"

namespace host::cli {

namespace {

// The search compares exact names, and the first match wins.
const MeasuredValue* find_measured(const RunOutcome& outcome, const std::string& name) {
  for (const MeasuredValue& measured : outcome.measurements) {
    if (measured.name == name) return &measured;
  }
  return nullptr;
}

std::optional<double> value_of(const RunOutcome& outcome, const std::string& name) {
  const MeasuredValue* measured = find_measured(outcome, name);
  // A measurement that is missing and one that failed both give nullopt.
  return measured != nullptr ? measured->value : std::nullopt;
}

// A number cell: the shortest text that reads back as the same double; empty for NaN.
std::string cell(double value) {
  return std::isnan(value) ? std::string() : format_double(value);
}

std::string cell(const std::optional<double>& value) {
  return value ? cell(*value) : std::string();
}

// The run's message: why it failed, then why each measurement could not be taken.
std::string message(const RunOutcome& outcome, const std::vector<std::string>& measures) {
  // The text starts from the run's failure and appends one "name: reason" for each measure that
  // has no value but gives a reason, so a complete run whose gain failed gives only "gain: "
  // followed by that reason.
  std::string text = outcome.failure;
  for (const std::string& name : measures) {
    const MeasuredValue* measured = find_measured(outcome, name);
    if (measured == nullptr || measured->value || measured->failure.empty()) continue;
    text += (text.empty() ? "" : "; ") + name + ": " + measured->failure;
  }
  return text;
}

// The measurement a limit names, as its .meas line spells it.
std::string limit_name(const netlist::LimitLine& limit, const std::vector<std::string>& measures) {
  for (const std::string& name : measures) {
    // Case is ignored. With no match the limit's own spelling is returned, value_of then finds
    // nothing, and every run fails that limit.
    if (netlist::lower(name) == netlist::lower(limit.measure)) return name;
  }
  return limit.measure;
}

Yield yield_of(std::int64_t passes, std::int64_t total) {
  return {passes, total, wilson_interval(passes, total)};
}

}  // namespace

std::vector<std::string> measure_names(const std::vector<netlist::MeasureLine>& lines,
                                       const std::vector<RunOutcome>& outcomes) {
  std::vector<std::string> names;
  // The .meas names come first, in netlist order. Names seen only in outcomes follow, in the order
  // they first appear across runs.
  for (const netlist::MeasureLine& line : lines) names.push_back(line.name);
  for (const RunOutcome& outcome : outcomes) {
    for (const MeasuredValue& measured : outcome.measurements) {
      if (std::find(names.begin(), names.end(), measured.name) == names.end()) {
        names.push_back(measured.name);
      }
    }
  }
  return names;
}

PlanSummary summarise(const std::vector<std::string>& measures,
                      const std::vector<netlist::LimitLine>& limits,
                      const std::vector<RunOutcome>& outcomes) {
  PlanSummary summary;
  summary.runs = static_cast<std::int64_t>(outcomes.size());
  // failed_runs counts incomplete runs, whatever their measurements hold.
  for (const RunOutcome& outcome : outcomes) summary.failed_runs += outcome.complete ? 0 : 1;
  for (const std::string& name : measures) {
    MeasureSummary row;
    row.name = name;
    std::vector<double> values;
    for (const RunOutcome& outcome : outcomes) {
      if (const std::optional<double> value = value_of(outcome, name)) values.push_back(*value);
    }
    row.statistics = describe_values(values);
    // failures counts the runs with no value for this measure, failed runs included, so 10 runs
    // with 7 values give 3.
    row.failures = summary.runs - static_cast<std::int64_t>(values.size());
    for (const netlist::LimitLine& limit : limits) {
      // When several limits name this measure, the last one is kept.
      if (netlist::lower(limit.measure) == netlist::lower(name)) row.limit = &limit;
    }
    if (row.limit != nullptr) {
      std::int64_t passes = 0;
      for (double value : values) passes += row.limit->passes(value) ? 1 : 0;
      // The yield's total is every run, not only the runs that have a value.
      row.yield = yield_of(passes, summary.runs);
    }
    summary.measures.push_back(std::move(row));
  }
  if (!limits.empty()) {
    std::int64_t passes = 0;
    for (const RunOutcome& outcome : outcomes) {
      bool within = true;
      for (const netlist::LimitLine& limit : limits) {
        // A run passes only when it meets every limit, and a limit whose measure has no value in
        // that run fails it.
        const std::optional<double> value = value_of(outcome, limit_name(limit, measures));
        within = within && value && limit.passes(*value);
      }
      passes += within ? 1 : 0;
    }
    summary.all_limits = yield_of(passes, summary.runs);
  }
  return summary;
}

void write_runs_csv(std::ostream& out, const netlist::RunPlan& plan,
                    const std::vector<std::string>& measures,
                    const std::vector<RunOutcome>& outcomes) {
  out << "run,name";
  // Each row below writes the same columns in the same order: run, name, one column per plan
  // parameter, temperature, corner, seed, one column per measure, then status and message.
  for (const std::string& parameter : plan.parameters())
    out << ',' << output::quoted_csv(parameter);
  out << ",temperature,corner,seed";
  for (const std::string& name : measures) out << ',' << output::quoted_csv(name);
  out << ",status,message\n";
  for (const RunOutcome& outcome : outcomes) {
    const netlist::Run run = plan.run(outcome.number);
    out << run.number << ',' << run.name();
    for (double value : run.parameters) out << ',' << cell(value);
    out << ',' << cell(run.temperature) << ',' << run.corner << ',';
    // The seed cell stays empty for a run without spread.
    if (run.spread) out << run.seed;
    for (const std::string& name : measures) out << ',' << cell(value_of(outcome, name));
    out << ',' << (outcome.complete ? "ok" : "failed") << ','
        << output::quoted_csv(message(outcome, measures)) << '\n';
  }
}

void write_summary_csv(std::ostream& out, const PlanSummary& summary) {
  out << "measure,count,failures,mean,std,min,max,q01,q50,q99,limit_min,limit_max,pass,yield,"
         "yield_low,yield_high\n";
  const auto yield_cells = [&out](const Yield& yield) {
    // The yield cells are the pass count, the fraction as a number from 0 to 1 rather than a
    // percentage, and then the interval's bounds.
    out << ',' << yield.passes << ','
        << cell(static_cast<double>(yield.passes) / static_cast<double>(yield.total)) << ','
        << cell(yield.interval.low) << ',' << cell(yield.interval.high);
  };
  for (const MeasureSummary& row : summary.measures) {
    const Statistics& s = row.statistics;
    out << output::quoted_csv(row.name) << ',' << s.count << ',' << row.failures << ','
        << cell(s.mean) << ',' << cell(s.deviation) << ',' << cell(s.min) << ',' << cell(s.max)
        << ',' << cell(s.q01) << ',' << cell(s.q50) << ',' << cell(s.q99);
    if (row.limit != nullptr) {
      out << ',' << cell(row.limit->min) << ',' << cell(row.limit->max);
      yield_cells(row.yield);
    } else {
      // For a measure without a limit, the six empty cells keep limit_min through yield_high in
      // line.
      out << ",,,,,,";
    }
    out << '\n';
  }
  if (summary.all_limits) {
    // The label row leaves count through limit_max empty, so its yield cells fall under pass
    // through yield_high.
    out << "all limits,,,,,,,,,,,";
    yield_cells(*summary.all_limits);
    out << '\n';
  }
}

void print_summary(std::ostream& out, const PlanSummary& summary) {
  char line[400];
  out << "plan: " << summary.runs << " runs, " << summary.failed_runs << " failed\n";
  if (summary.measures.empty()) return;
  // Names are left-aligned in 14 characters, the counts take 7 and 6 characters, and the
  // statistics take 12 each with %g.
  std::snprintf(line, sizeof line, "  %-14s %7s %6s %12s %12s %12s %12s %12s %12s %12s\n",
                "measure", "count", "fails", "mean", "std", "min", "max", "1 %", "50 %", "99 %");
  out << line;
  for (const MeasureSummary& row : summary.measures) {
    const Statistics& s = row.statistics;
    std::snprintf(
        line, sizeof line, "  %-14s %7lld %6lld %12.6g %12.6g %12.6g %12.6g %12.6g %12.6g %12.6g\n",
        row.name.c_str(), static_cast<long long>(s.count), static_cast<long long>(row.failures),
        s.mean, s.deviation, s.min, s.max, s.q01, s.q50, s.q99);
    out << line;
  }
  const auto print_yield = [&](const std::string& what, const Yield& yield) {
    std::snprintf(line, sizeof line,
                  "  yield %-20s %lld of %lld runs, %.2f %% (95 %% Wilson interval %.2f %% to "
                  "%.2f %%)\n",
                  what.c_str(), static_cast<long long>(yield.passes),
                  static_cast<long long>(yield.total),
                  100.0 * static_cast<double>(yield.passes) / static_cast<double>(yield.total),
                  100.0 * yield.interval.low, 100.0 * yield.interval.high);
    out << line;
  };
  for (const MeasureSummary& row : summary.measures) {
    if (row.limit == nullptr) continue;
    // A bound that is not set prints as -, so a limit with only a maximum reads as [-, max].
    const std::string low = row.limit->min ? format_double(*row.limit->min) : "-";
    const std::string high = row.limit->max ? format_double(*row.limit->max) : "-";
    print_yield(row.name + " [" + low + ", " + high + "]", row.yield);
  }
  // The combined yield comes last, and only when the netlist has any limit.
  if (summary.all_limits) print_yield("of every limit", *summary.all_limits);
}

}  // namespace host::cli
