#pragma once
// A console reporter that also keeps every run by its name, so a benchmark can print ratios of
// its own runs against a peer's once all have run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TRunRecorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Run> Runs;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) Runs[r.benchmark_name()] = r;
        ConsoleReporter::ReportRuns(runs);
    }
};
