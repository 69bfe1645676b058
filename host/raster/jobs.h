// Deferred filling: primitives after set-up and clears wait in a queue, binned by bands of rows
// of the target, until the queue is run. Running fills the bands in parallel, each band by one
// thread and its jobs in the order they were queued, so every pixel sees its primitives in the
// order they were drawn; a pixel's result does not depend on how the rows are split, so the
// picture is the same on any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pixels.h"
#include "host/raster/pipeline.h"

namespace host::raster::detail {

// A rectangle of a colour or depth target set to one stored value.
struct ClearSetup {
    PixelView view;
    RECT rect;
    uint32_t value;
};
inline int TopRow(const ClearSetup& c) {
    return static_cast<int>(c.rect.top);
}
inline int BottomRow(const ClearSetup& c) {
    return static_cast<int>(c.rect.bottom);
}
// Sets the rows rowBegin <= y < rowEnd of the rectangle.
void Fill(const ClearSetup& c, int rowBegin, int rowEnd);

class JobQueue {
public:
    static constexpr int kDefaultBandRows = 8;

    void SetBandRows(int rows) { bandRows_ = rows > 0 ? rows : kDefaultBandRows; }
    bool Empty() const { return jobs_.empty(); }
    size_t Size() const { return jobs_.size(); }

    // dc must stay as it is until the queue has run.
    void Add(const DrawContext* dc, const TriangleSetup& t) { Add(kTriangle, dc, t, triangles_); }
    void Add(const DrawContext* dc, const LineSetup& l) { Add(kLine, dc, l, lines_); }
    void Add(const DrawContext* dc, const PointSetup& p) { Add(kPoint, dc, p, points_); }
    void Add(const ClearSetup& c) { Add(kClear, nullptr, c, clears_); }

    // Fills every job on `threads` threads, batches[i] serving thread i, and empties the queue.
    void Run(int threads, std::vector<Batch>& batches);

private:
    enum Kind : uint32_t { kTriangle, kLine, kPoint, kClear };
    struct Job {
        Kind kind;
        uint32_t index;  // in the list of its kind
        const DrawContext* dc;
    };

    template <typename Setup>
    void Add(Kind kind, const DrawContext* dc, const Setup& s, std::vector<Setup>& list) {
        const uint32_t job = static_cast<uint32_t>(jobs_.size());
        jobs_.push_back({kind, static_cast<uint32_t>(list.size()), dc});
        list.push_back(s);
        Bin(job, TopRow(s), BottomRow(s));
    }
    void Bin(uint32_t job, int top, int bottom);
    void RunBand(int band, Batch& b) const;

    int bandRows_ = kDefaultBandRows;
    std::vector<Job> jobs_;
    std::vector<TriangleSetup> triangles_;
    std::vector<LineSetup> lines_;
    std::vector<PointSetup> points_;
    std::vector<ClearSetup> clears_;
    std::vector<std::vector<uint32_t>> bins_;  // the jobs of each band, in order
    int bands_ = 0;                            // bands holding jobs: 0 .. bands_ - 1
};

}  // namespace host::raster::detail
