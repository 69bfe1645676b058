// The benchmark's gate: before anything is timed, each pass drawn alone by the two sides into a
// target cleared to the sentinel colour must give the same picture. Two pictures of a pass agree
// when, among the pixels either side wrote, nearly all are within a small tolerance on every
// 5-6-5 channel, and the two sides wrote nearly as many pixels. Comparing over the written pixels
// (not the whole target) is what lets a small pass such as the lines count: a pass left out, drawn
// with the wrong mip level, filter or perspective differs on a large share of its own pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_scene.h"

namespace bench {

struct PictureComparison {
    size_t writtenOurs = 0, writtenTheirs = 0;  // pixels other than the sentinel
    size_t compared = 0;                        // pixels written by either side
    size_t close = 0;                           // of those, within the tolerance on every channel

    double CloseShare() const { return compared ? static_cast<double>(close) / compared : 1.0; }
    // The written counts' difference as a share of the larger.
    double CountDifference() const {
        const size_t most = std::max(writtenOurs, writtenTheirs);
        const size_t diff = std::max(writtenOurs, writtenTheirs) - std::min(writtenOurs, writtenTheirs);
        return most ? static_cast<double>(diff) / static_cast<double>(most) : 0.0;
    }
};

struct GateLimits {
    int tolerance = 2;            // units of each 5-6-5 channel
    double minCloseShare = 0.98;  // of the pixels written by either side
    double maxCountDifference = 0.01;
};

// The largest difference of the three channels of two 5-6-5 pixels, in units of each channel.
inline int ChannelDistance(uint16_t a, uint16_t b) {
    const int dr = std::abs((a >> 11) - (b >> 11));
    const int dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63));
    const int db = std::abs((a & 31) - (b & 31));
    return std::max({dr, dg, db});
}

inline PictureComparison ComparePictures(const std::vector<uint16_t>& ours,
                                         const std::vector<uint16_t>& theirs, int tolerance) {
    PictureComparison c;
    const size_t n = std::min(ours.size(), theirs.size());
    for (size_t i = 0; i < n; ++i) {
        const bool a = ours[i] != kSentinel, b = theirs[i] != kSentinel;
        c.writtenOurs += a;
        c.writtenTheirs += b;
        if (!a && !b) continue;
        ++c.compared;
        c.close += a && b && ChannelDistance(ours[i], theirs[i]) <= tolerance;
    }
    return c;
}

inline bool Accepts(const PictureComparison& c, const GateLimits& limits) {
    return c.writtenOurs > 0 && c.writtenTheirs > 0 && c.CloseShare() >= limits.minCloseShare &&
           c.CountDifference() <= limits.maxCountDifference;
}

// Compares one pass's two pictures, prints the line of the pass and says whether they agree.
inline bool PassAgrees(Pass p, const std::vector<uint16_t>& ours, const std::vector<uint16_t>& theirs) {
    const GateLimits limits;
    const PictureComparison c = ComparePictures(ours, theirs, limits.tolerance);
    const bool ok = Accepts(c, limits);
    std::printf(
        "pass %-9s %6.2f%% of written pixels within %d units, written %zu (ours) and %zu (llvmpipe)%s\n",
        PassName(p), c.CloseShare() * 100, limits.tolerance, c.writtenOurs, c.writtenTheirs,
        ok ? "" : ": differ");
    return ok;
}

}  // namespace bench
