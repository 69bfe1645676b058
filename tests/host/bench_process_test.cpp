// The statistics the benchmark programs print: the median of a series of frame times and the
// nearest-rank percentile (the smallest time that the share of the frames does not exceed).
#include <gtest/gtest.h>

#include <vector>

#include "bench/bench_process.h"

namespace {

struct StatCase {
    const char* name;
    std::vector<double> times;
    double median;
    double p95;
};

const StatCase kCases[] = {
    {"empty series", {}, 0.0, 0.0},
    {"one frame", {4.0}, 4.0, 4.0},
    {"two frames: the median between them, the 95th the slower", {3.0, 1.0}, 2.0, 3.0},
    {"odd count out of order", {5.0, 1.0, 3.0}, 3.0, 5.0},
    {"twenty frames: the 95th is the 19th", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
     10.5, 19.0},
    {"one slow frame in a hundred stays above the 95th",
     [] {
         std::vector<double> v(99, 2.0);
         v.push_back(50.0);
         return v;
     }(),
     2.0, 2.0},
};

TEST(BenchStatistics, MedianAndNearestRankPercentile) {
    for (const StatCase& c : kCases) {
        EXPECT_DOUBLE_EQ(bench::Median(c.times), c.median) << c.name;
        EXPECT_DOUBLE_EQ(bench::Percentile(c.times, 0.95), c.p95) << c.name;
    }
    EXPECT_DOUBLE_EQ(bench::Percentile({1.0, 2.0, 3.0}, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(bench::Percentile({1.0, 2.0, 3.0}, 1.0), 3.0);
}

}  // namespace
