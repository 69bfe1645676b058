// Deferred filling. The drawing thread captures each draw and clear as a job (its context, its
// vertices and indices copied) and publishes it at once; the first job of a run starts the worker
// threads. A job's geometry (vertex processing, projection, clipping, set-up of lines and points,
// and the binning of its primitives by the tiles of the target, squares of 64 pixels) is
// processed by whichever thread takes it first, the jobs taken in the order they were queued.
// Once a job and all before it are processed, it is listed with each tile it reaches, so a tile
// never looks at the jobs that miss it. A tile is filled by one thread at a time, its listed jobs
// in the order they were queued, the triangles of each in their order, so every pixel sees its
// primitives in the order they were drawn; Finish has the drawing thread take part until every
// tile has filled every job. A pixel's result does not depend on how the target is split or which
// thread fills it, so the picture is the same on any number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "host/raster/arena.h"
#include "host/raster/geometry.h"
#include "host/raster/pipeline.h"
#include "host/raster/workers.h"

namespace host::raster::detail {

class JobQueue {
public:
    static constexpr int kDefaultTileShift = 6;  // tiles of 64 x 64 pixels
    static constexpr size_t kMaxJobs = size_t{1} << 16;  // a queue this long is filled at once

    ~JobQueue() { Finish(); }

    // Tiles of 2^shift pixels on a side (while empty).
    void SetTileShift(int shift) { grid_.shift = shift >= 0 && shift < 16 ? shift : kDefaultTileShift; }
    bool Empty() const { return jobs_.Size() == 0; }
    bool Full() const { return jobs_.Size() >= kMaxJobs; }
    bool Running() const { return running_; }
    // Whether a job within r fits the tiles of the running fill.
    bool Fits(const FillRect& r) const {
        return r.right <= grid_.columns << grid_.shift && r.bottom <= grid_.rows << grid_.shift;
    }

    // Starts a run: the tiles of a target of width x height pixels, filled on `threads` threads of
    // which batches[i] serves the i-th (the drawing thread's is 0).
    void Begin(int threads, int width, int height, std::vector<Batch>& batches);

    // Room for the copies a job's inputs need until the queue has run (the drawing thread's).
    Arena& Copies() { return scratch_[0].arena; }
    // The next job, to be filled in and handed over by Publish; its dc must stay as it is until
    // the queue has run. A clear needs no processing.
    DrawJob& NextJob();
    void Publish();
    void PublishClear();

    // The drawing thread fills with the workers until every job is filled; the queue is empty
    // after.
    void Finish();
    // The wall time, in nanoseconds, during which at least one thread was processing or filling,
    // since the last call (read after Finish).
    uint64_t TakeFillingNs() { return std::exchange(fillingNs_, 0); }

    using Times = FillTimes;
    // One per thread that has filled (the drawing thread's first), summed since the last call
    // (read after Finish).
    std::vector<Times> TakeTimes();

private:
    // One tile: the jobs that reach it, listed in the order they were queued; `busy` while a
    // thread fills it. (Each tile on cache lines of its own.)
    struct alignas(64) Tile {
        std::atomic<bool> busy{false};
        std::atomic<int> owner{-1};  // the thread that filled it last (from run to run)
        AppendList<uint32_t, kMaxJobs> jobs;  // written by the thread that lists, under `listing_`
    };
    // How far a tile is: `count` of its listed jobs ready to read, the entries before `next`
    // filled in it. Every tile's side by side, so that a look for work over all of them reads a
    // few cache lines instead of one a tile.
    struct Progress {
        std::atomic<uint32_t> next{0};
        std::atomic<uint32_t> count{0};
    };

    // What the listing looks at of each job, side by side with the others': whether it is
    // processed, and once it is, the rectangle of tiles it reaches (inclusive; none when left >
    // right).
    struct Head {
        enum State : int { kWaiting, kProcessing, kProcessed };
        std::atomic<int> state{kWaiting};
        int16_t left = 0, top = 0, right = -1, bottom = -1;
    };

    void Work(int worker);
    // Fills what is listed for one tile, when no other thread does; true when it did.
    bool FillTile(int tile, int worker);
    // Fills what is listed for the tiles no other thread holds, this thread's own of late first;
    // true when it filled any.
    bool FillTiles(int worker, int start);
    // Lists the processed jobs that follow the last listed, in order, with every tile they reach
    // (one thread at a time; the others go on).
    void List();
    // Processes the geometry of the first job no thread has taken yet; true when it did.
    bool ProcessAhead(uint32_t published, int worker);
    bool Claim(Head& head);
    void Process(uint32_t k, int worker);
    bool Drained(uint32_t published) const;
    // Around each thread's work (from `since`, when its first round that found work began): the
    // first to start and the last to stop bound an interval in which some thread works.
    void StartFilling(int64_t since);
    void StopFilling();

    TileGrid grid_{kDefaultTileShift, 0, 0};
    int threads_ = 1;  // of the run
    bool running_ = false;
    std::vector<Batch>* batches_ = nullptr;
    std::vector<std::unique_ptr<Tile>> tiles_;
    std::unique_ptr<Progress[]> progress_;  // one a tile
    size_t progressSize_ = 0;
    AppendList<DrawJob, kMaxJobs> jobs_;
    AppendList<Head, kMaxJobs, 12> heads_;
    alignas(64) std::atomic<uint32_t> published_{0};
    alignas(64) std::atomic<uint32_t> ahead_{0};  // where ProcessAhead looks first
    alignas(64) std::atomic<bool> listing_{false};
    std::atomic<uint32_t> listed_{0};  // the jobs before it are in the tiles' lists
    // Each thread's room for the geometry it processes (the drawing thread's also for copies).
    std::vector<GeometryScratch> scratch_;
    // Each thread's times, on cache lines of their own, and the tiles it filled last (some may
    // have gone to other threads since); written only by their thread.
    struct alignas(64) PaddedTimes {
        Times t;
        std::vector<int> owned;
    };
    std::vector<PaddedTimes> times_;
    std::function<void(int)> task_;

    // The workers sleep while nothing waits; the drawing thread wakes them when it is done.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> final_{false};  // every job of the run is in (set under wakeMutex_)

    // The threads working now (low 16 bits) and, while there are any, when the first of them
    // started (the bits above, in nanoseconds from the run's start), otherwise when the last
    // stopped; one word, so that a stop never pairs with the start of another interval.
    std::atomic<uint64_t> filling_{0};
    int64_t runStart_ = 0;
    std::atomic<uint64_t> fillingTotal_{0};
    uint64_t fillingNs_ = 0;  // the drawing thread's sum of the runs' totals
};

}  // namespace host::raster::detail
