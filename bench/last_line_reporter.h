// The console reporter of the benchmark programs that end with a line of their own: it reports
// as Google Benchmark's does (in colour only on a terminal, so that the last line stands clean in
// a log) and hands the program each run's name and its time per iteration in microseconds.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class LastLineReporter : public benchmark::ConsoleReporter {
public:
    using Visit = std::function<void(const std::string& name, double microseconds)>;

    explicit LastLineReporter(Visit visit)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular), visit_(std::move(visit)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            visit_(r.benchmark_name(), r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                           benchmark::GetTimeUnitMultiplier(r.time_unit));
    }

private:
    Visit visit_;
};
