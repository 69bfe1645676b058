// Deferred filling: primitives after set-up and clears wait in a queue, binned by bands of rows
// of the target. The first job of a run of the queue starts the worker threads, which fill the
// bands while the drawing thread goes on setting up and adding jobs; Finish has the drawing
// thread take part until every job is filled. A band is filled by one thread at a time, its jobs
// in the order they were queued, so every pixel sees its primitives in the order they were drawn;
// a pixel's result does not depend on how the rows are split or which thread fills them, so the
// picture is the same on any number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

// A list appended to by the drawing thread and read by the workers: elements never move, so an
// element may be read once its index has been published (by a release store the reader
// acquires) while the list goes on growing.
template <typename T, size_t kMaxSize>
class AppendList {
public:
    static constexpr int kChunkBits = 10;
    static constexpr size_t kChunk = size_t{1} << kChunkBits;

    void Push(const T& v) {
        Next() = v;
        ++size_;
    }
    // The element after the last, to be written in place and taken by Commit.
    T& Next() {
        std::unique_ptr<T[]>& chunk = chunks_[size_ >> kChunkBits];
        if (!chunk) chunk = std::make_unique<T[]>(kChunk);
        return chunk[size_ & (kChunk - 1)];
    }
    void Commit() { ++size_; }
    const T& operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    size_t Size() const { return size_; }
    void Clear() { size_ = 0; }  // the chunks stay for the next run

private:
    std::unique_ptr<T[]> chunks_[kMaxSize / kChunk + 1];
    size_t size_ = 0;
};

class JobQueue {
public:
    static constexpr int kDefaultBandRows = 8;
    static constexpr size_t kMaxJobs = size_t{1} << 16;  // a queue this long is filled at once

    ~JobQueue() { Finish(); }

    void SetBandRows(int rows) { bandRows_ = rows > 0 ? rows : kDefaultBandRows; }  // while empty
    bool Empty() const { return jobs_.Size() == 0; }
    bool Full() const { return jobs_.Size() >= kMaxJobs; }
    bool Running() const { return running_; }
    // Whether a job down to row `bottom` fits the bands of the running fill.
    bool Fits(int bottom) const { return bottom <= bands_ * bandRows_; }

    // Starts a run: the bands of `rows` rows of the target, filled on `threads` threads of which
    // batches[i] serves the i-th (the drawing thread's is 0).
    void Begin(int threads, int rows, std::vector<Batch>& batches);

    // dc must stay as it is until the queue has run.
    void Add(const DrawContext* dc, const TriangleSetup& t) { Add(kTriangle, dc, t, triangles_); }
    void Add(const DrawContext* dc, const LineSetup& l) { Add(kLine, dc, l, lines_); }
    void Add(const DrawContext* dc, const PointSetup& p) { Add(kPoint, dc, p, points_); }
    void Add(const ClearSetup& c) { Add(kClear, nullptr, c, clears_); }
    // A triangle set up in place: NextTriangle's setup is queued by AddNextTriangle (or dropped
    // when the next NextTriangle comes first).
    TriangleSetup& NextTriangle() { return triangles_.Next(); }
    void AddNextTriangle(const DrawContext* dc) {
        const uint32_t job = static_cast<uint32_t>(jobs_.Size());
        const TriangleSetup& t = triangles_.Next();
        triangles_.Commit();
        jobs_.Push({kTriangle, static_cast<uint32_t>(triangles_.Size() - 1), dc});
        Bin(job, TopRow(t), BottomRow(t));
    }

    // The drawing thread fills with the workers until every job is filled; the queue is empty
    // after.
    void Finish();

private:
    enum Kind : uint32_t { kTriangle, kLine, kPoint, kClear };
    struct Job {
        Kind kind;
        uint32_t index;  // in the list of its kind
        const DrawContext* dc;
    };
    // The jobs of one band of rows, in order: those up to `published` may be filled (the
    // drawing thread publishes now and then); `done` of them are; `busy` while a thread fills it.
    // (What the drawing thread writes and what the workers write lie on cache lines of their own.)
    struct Band {
        AppendList<uint32_t, kMaxJobs> jobs;
        alignas(64) std::atomic<uint32_t> published{0};
        alignas(64) std::atomic<uint32_t> done{0};
        std::atomic<bool> busy{false};
    };

    template <typename Setup, size_t kMax>
    void Add(Kind kind, const DrawContext* dc, const Setup& s, AppendList<Setup, kMax>& list) {
        const uint32_t job = static_cast<uint32_t>(jobs_.Size());
        list.Push(s);
        jobs_.Push({kind, static_cast<uint32_t>(list.Size() - 1), dc});
        Bin(job, TopRow(s), BottomRow(s));
    }
    void Bin(uint32_t job, int top, int bottom);
    void Work(int worker);
    // Fills what waits in one band, when no other thread does; true when it did.
    bool FillBand(int band, Batch& b);
    bool Drained() const;
    // Lets the workers see the jobs binned so far.
    void Publish();

    int bandRows_ = kDefaultBandRows;
    int bands_ = 0;    // in the run
    int threads_ = 1;  // of the run
    bool running_ = false;
    std::vector<Batch>* batches_ = nullptr;
    std::vector<std::unique_ptr<Band>> bandStore_;
    AppendList<Job, kMaxJobs> jobs_;
    AppendList<TriangleSetup, kMaxJobs> triangles_;
    AppendList<LineSetup, kMaxJobs> lines_;
    AppendList<PointSetup, kMaxJobs> points_;
    AppendList<ClearSetup, kMaxJobs> clears_;
    std::function<void(int)> task_;

    // The workers sleep while nothing waits; the drawing thread wakes them when it is done.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> final_{false};  // every job of the run is in (set under wakeMutex_)
    size_t sincePublication_ = 0;
};

}  // namespace host::raster::detail
