#pragma once
// The figure of each benchmark that a summary at the end of a run prints: its median over the
// repetitions when it was repeated (--benchmark_repetitions), else its one run. A reporter sees
// every repetition and then the aggregates (mean, median, stddev, cv); a summary that kept the
// last run it saw would print the coefficient of variation as if it were a time.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

class SummaryFigures {
 public:
  using Run = benchmark::BenchmarkReporter::Run;

  // Call with every run the reporter is given.
  void add(const Run& run) {
    if (run.error_occurred) return;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) return;
    Chosen& chosen = runs_[run.run_name.function_name];
    if (median || !chosen.median) chosen = {run, median};
  }

  // The run that stands for benchmark `name`, or null when it did not run (or failed).
  const Run* find(const std::string& name) const {
    auto found = runs_.find(name);
    return found == runs_.end() ? nullptr : &found->second.run;
  }

  // Its real time in the benchmark's unit; 0 when it did not run.
  double realTime(const std::string& name) const {
    const Run* run = find(name);
    return run ? run->GetAdjustedRealTime() : 0;
  }

  // Its CPU time in the benchmark's unit; 0 when it did not run.
  double cpuTime(const std::string& name) const {
    const Run* run = find(name);
    return run ? run->GetAdjustedCPUTime() : 0;
  }

  // Its counter `counter`, else `fallback`; 0 when it did not run.
  double counter(const std::string& name, const std::string& counter, double fallback = 0) const {
    const Run* run = find(name);
    if (!run) return 0;
    auto found = run->counters.find(counter);
    return found == run->counters.end() ? fallback : static_cast<double>(found->second);
  }

 private:
  struct Chosen {
    Run run;
    bool median = false;
  };
  std::map<std::string, Chosen> runs_;
};

}  // namespace bench
