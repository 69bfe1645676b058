// Deferred filling: primitives and clears wait in a queue, binned by tiles of the target (squares
// of 64 pixels). The first job of a run of the queue starts the worker threads, which fill the
// tiles while the drawing thread goes on adding jobs; Finish has the drawing thread take part
// until every job is filled. A tile is filled by one thread at a time, its jobs in the order they
// were queued, so every pixel sees its primitives in the order they were drawn. Triangles wait as
// their vertices, binned by the box of their positions; the threads that fill the tiles a
// triangle reaches set it up, so the drawing thread only projects vertices and bins. (A triangle
// that needs clipping is clipped first, once.) A pixel's result does not depend on how the
// target is split or which thread fills it, so the picture is the same on any number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/pixels.h"
#include "host/raster/assemble.h"
#include "host/raster/pipeline.h"

namespace host::raster::detail {

// A rectangle of a colour or depth target set to one stored value.
struct ClearSetup {
    PixelView view;
    RECT rect;
    uint32_t value;
};
inline FillRect Bounds(const ClearSetup& c) {
    return {static_cast<int>(c.rect.left), static_cast<int>(c.rect.top), static_cast<int>(c.rect.right),
            static_cast<int>(c.rect.bottom)};
}
// Sets the pixels of the rectangle within r.
void Fill(const ClearSetup& c, const FillRect& r);

// Room for what queued draws read after they return (vertices, clip codes, indices): blocks that
// never move, handed out piece by piece and all given back at once.
class Arena {
public:
    template <typename T>
    T* Allocate(size_t n) {
        static_assert(alignof(T) <= kAlign && std::is_trivially_copyable_v<T>);
        return static_cast<T*>(Bytes(n * sizeof(T)));
    }
    template <typename T>
    const T* Copy(const T* from, size_t n) {
        T* to = Allocate<T>(n);
        if (n) std::memcpy(to, from, n * sizeof(T));
        return to;
    }
    void Clear();  // the blocks stay for the next use

private:
    static constexpr size_t kAlign = 16;
    static constexpr size_t kBlock = size_t{1} << 22;
    struct Block {
        std::unique_ptr<std::max_align_t[]> bytes;
        size_t size = 0, used = 0;
    };
    void* Bytes(size_t size);

    std::vector<Block> blocks_;
    size_t current_ = 0;
};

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
        Commit();
    }
    // The element after the last, to be written in place and taken by Commit.
    T& Next() {
        if (tail_ == chunkEnd_) NextChunk();
        return *tail_;
    }
    void Commit() {
        ++tail_;
        ++size_;
    }
    const T& operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    size_t Size() const { return size_; }
    void Clear() {  // the chunks stay for the next run
        size_ = 0;
        tail_ = chunkEnd_ = nullptr;
    }

private:
    void NextChunk() {
        std::unique_ptr<T[]>& chunk = chunks_[size_ >> kChunkBits];
        if (!chunk) chunk = std::make_unique<T[]>(kChunk);
        tail_ = chunk.get();
        chunkEnd_ = tail_ + kChunk;
    }

    std::unique_ptr<T[]> chunks_[kMaxSize / kChunk + 1];
    size_t size_ = 0;
    T* tail_ = nullptr;  // where the next element goes, within its chunk
    T* chunkEnd_ = nullptr;
};

class JobQueue {
public:
    // The tile entries (a job counts once for every tile it covers) between publications to the
    // workers: the drawing thread writes the counts the workers read only then, so that it seldom
    // waits for a cache line they hold, yet often enough that a frame of a few hundred large
    // triangles is filled while it is still being set up.
    static constexpr size_t kEntriesPerPublication = 1024;
    static constexpr int kDefaultTileShift = 6;  // tiles of 64 x 64 pixels
    static constexpr size_t kMaxJobs = size_t{1} << 18;  // a queue this long is filled at once

    ~JobQueue() { Finish(); }

    // Tiles of 2^shift pixels on a side (while empty).
    void SetTileShift(int shift) { tileShift_ = shift >= 0 && shift < 16 ? shift : kDefaultTileShift; }
    bool Empty() const { return jobs_.Size() == 0; }
    bool Full() const { return jobs_.Size() >= kMaxJobs; }
    bool Running() const { return running_; }
    // Whether a job within r fits the tiles of the running fill.
    bool Fits(const FillRect& r) const {
        return r.right <= columns_ << tileShift_ && r.bottom <= rows_ << tileShift_;
    }

    // Starts a run: the tiles of a target of width x height pixels, filled on `threads` threads of
    // which batches[i] serves the i-th (the drawing thread's is 0).
    void Begin(int threads, int width, int height, std::vector<Batch>& batches);

    // Each job touches only pixels within its bounds; dc must stay as it is until the queue has run.
    void Add(const DrawContext* dc, const TriangleJob& t, const FillRect& bounds) {
        Job& job = jobs_.Next();
        job.kind = kTriangle, job.dc = dc, job.triangle = t;
        jobs_.Commit();
        Bin(static_cast<uint32_t>(jobs_.Size() - 1), bounds);
    }
    void Add(const DrawContext* dc, const LineSetup& l) { Add(kLine, dc, l, Bounds(l), lines_); }
    void Add(const DrawContext* dc, const PointSetup& p) { Add(kPoint, dc, p, Bounds(p), points_); }
    void Add(const ClearSetup& c) { Add(kClear, nullptr, c, Bounds(c), clears_); }

    // Lets the workers see what is binned so far when none of them is filling (at a draw's end:
    // otherwise only every so many entries).
    void PublishIfIdle() {
        if (sincePublication_ && (filling_.load(std::memory_order_relaxed) & 0xFFFF) == 0) Publish();
    }
    // The drawing thread fills with the workers until every job is filled; the queue is empty
    // after.
    void Finish();
    // The wall time, in nanoseconds, during which at least one thread was filling, since the
    // last call (read after Finish).
    uint64_t TakeFillingNs() { return std::exchange(fillingNs_, 0); }

private:
    enum Kind : uint32_t { kTriangle, kLine, kPoint, kClear };
    struct Job {
        Kind kind;
        uint32_t index;  // in the list of its kind (not for triangles)
        const DrawContext* dc;
        TriangleJob triangle;
    };
    // The jobs of one tile, in order: those up to `published` may be filled (the drawing thread
    // publishes now and then); `done` of them are; `busy` while a thread fills it. (What the
    // drawing thread writes and what the workers write lie on cache lines of their own.)
    struct Tile {
        AppendList<uint32_t, kMaxJobs> jobs;
        alignas(64) std::atomic<uint32_t> published{0};
        alignas(64) std::atomic<uint32_t> done{0};
        std::atomic<bool> busy{false};
    };

    template <typename Setup, size_t kMax>
    void Add(Kind kind, const DrawContext* dc, const Setup& s, const FillRect& bounds,
             AppendList<Setup, kMax>& list) {
        const uint32_t job = static_cast<uint32_t>(jobs_.Size());
        list.Push(s);
        jobs_.Push({kind, static_cast<uint32_t>(list.Size() - 1), dc, {}});
        Bin(job, bounds);
    }
    // Bounds lie within the target: never left of or above it.
    void Bin(uint32_t job, const FillRect& r) {
        if (r.left >= r.right || r.top >= r.bottom) return;
        const int left = r.left >> tileShift_, right = (r.right - 1) >> tileShift_;
        const int top = r.top >> tileShift_, bottom = (r.bottom - 1) >> tileShift_;
        if (left == right && top == bottom) {
            tiles_[static_cast<size_t>(top * columns_ + left)]->jobs.Push(job);
            if (++sincePublication_ >= kEntriesPerPublication) Publish();
        } else {
            BinSpread(job, left, top, right, bottom);
        }
    }
    void BinSpread(uint32_t job, int left, int top, int right, int bottom);
    void Work(int worker);
    // Fills what waits in one tile, when no other thread does; true when it did.
    bool FillTile(int tile, Batch& b);
    bool Drained() const;
    // Lets the workers see the jobs binned so far.
    void Publish();

    // Around each thread's filling: the first to start and the last to stop bound an interval
    // in which some thread fills.
    void StartFilling();
    void StopFilling();

    int tileShift_ = kDefaultTileShift;
    int columns_ = 0, rows_ = 0;  // of tiles, in the run
    int threads_ = 1;             // of the run
    bool running_ = false;
    std::vector<Batch>* batches_ = nullptr;
    std::vector<std::unique_ptr<Tile>> tiles_;
    AppendList<Job, kMaxJobs> jobs_;
    AppendList<LineSetup, kMaxJobs> lines_;
    AppendList<PointSetup, kMaxJobs> points_;
    AppendList<ClearSetup, kMaxJobs> clears_;
    std::function<void(int)> task_;

    // The workers sleep while nothing waits; the drawing thread wakes them when it is done.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> final_{false};  // every job of the run is in (set under wakeMutex_)
    size_t sincePublication_ = 0;

    // The threads filling now (low 16 bits) and, while there are any, when the first of them
    // started (the bits above, in nanoseconds from the run's start); one word, so that a stop
    // never pairs with the start of another interval.
    std::atomic<uint64_t> filling_{0};
    int64_t runStart_ = 0;
    std::atomic<uint64_t> fillingTotal_{0};
    uint64_t fillingNs_ = 0;  // the drawing thread's sum of the runs' totals
};

}  // namespace host::raster::detail
