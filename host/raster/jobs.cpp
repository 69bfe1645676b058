#include "host/raster/jobs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/raster/workers.h"

namespace host::raster::detail {

namespace {

// Workers with nothing to do look again after this long; the drawing thread wakes them only
// when its jobs are all in, so it never pays for a wake-up while it draws.
constexpr auto kLookAgain = std::chrono::microseconds(60);

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void JobQueue::Begin(int threads, int width, int height, std::vector<Batch>& batches) {
    threads_ = threads;
    batches_ = &batches;
    const int size = 1 << grid_.shift;
    grid_.columns = std::max(1, (width + size - 1) >> grid_.shift);
    grid_.rows = std::max(1, (height + size - 1) >> grid_.shift);
    while (static_cast<int>(tiles_.size()) < grid_.columns * grid_.rows)
        tiles_.push_back(std::make_unique<Tile>());
    if (progressSize_ < tiles_.size()) {  // all zero between runs
        progressSize_ = tiles_.size();
        progress_ = std::make_unique<Progress[]>(progressSize_);
    }
    if (scratch_.size() < static_cast<size_t>(threads)) scratch_.resize(static_cast<size_t>(threads));
    if (times_.size() < static_cast<size_t>(threads)) times_.resize(static_cast<size_t>(threads));
    final_.store(false, std::memory_order_relaxed);
    filling_.store(0, std::memory_order_relaxed);
    runStart_ = NowNs();
    running_ = true;
    if (!task_) task_ = [this](int worker) { Work(worker); };
    StartHelpers(threads_ - 1, task_);
}

DrawJob& JobQueue::NextJob() {
    DrawJob& job = jobs_.Next();
    job.Reset();
    Head& head = heads_.Next();
    head.state.store(Head::kWaiting, std::memory_order_relaxed);
    head.left = head.top = 0, head.right = head.bottom = -1;
    return job;
}

void JobQueue::Publish() {
    jobs_.Commit();
    heads_.Commit();
    published_.store(static_cast<uint32_t>(jobs_.Size()), std::memory_order_release);
}

void JobQueue::PublishClear() {
    const RECT& r = jobs_.Next().clear.rect;
    Head& head = heads_.Next();
    const int s = grid_.shift;
    head.left = static_cast<int16_t>(r.left >> s), head.top = static_cast<int16_t>(r.top >> s);
    head.right = static_cast<int16_t>((r.right - 1) >> s), head.bottom = static_cast<int16_t>((r.bottom - 1) >> s);
    head.state.store(Head::kProcessed, std::memory_order_relaxed);
    Publish();
}

bool JobQueue::Claim(Head& head) {
    int expected = Head::kWaiting;
    return head.state.compare_exchange_strong(expected, Head::kProcessing, std::memory_order_acquire);
}

void JobQueue::Process(uint32_t k, int worker) {
    DrawJob& job = jobs_[k];
    const int64_t t0 = NowNs();
    ProcessDraw(job, grid_, scratch_[static_cast<size_t>(worker)], (*batches_)[static_cast<size_t>(worker)].triangles);
    Head& head = heads_[k];
    head.left = static_cast<int16_t>(job.tileLeft), head.top = static_cast<int16_t>(job.tileTop);
    head.right = static_cast<int16_t>(job.tileRight), head.bottom = static_cast<int16_t>(job.tileBottom);
    head.state.store(Head::kProcessed, std::memory_order_release);
    times_[static_cast<size_t>(worker)].t.processNs += static_cast<uint64_t>(NowNs() - t0);
}

bool JobQueue::FillTile(int tile, int worker) {
    Progress& p = progress_[static_cast<size_t>(tile)];
    if (p.next.load(std::memory_order_relaxed) >= p.count.load(std::memory_order_relaxed)) return false;
    Tile& t = *tiles_[static_cast<size_t>(tile)];
    // Looked at before it is taken, so that threads after the same tile do not all write its line.
    if (t.busy.load(std::memory_order_relaxed) || t.busy.exchange(true, std::memory_order_acquire)) return false;
    // The tile is this thread's until busy is cleared: what its last holder filled is in.
    const uint32_t from = p.next.load(std::memory_order_relaxed);
    const uint32_t count = p.count.load(std::memory_order_acquire);
    uint32_t k = from;
    if (k < count) {
        Times& times = times_[static_cast<size_t>(worker)].t;
        const int64_t t0 = NowNs();
        Batch& b = (*batches_)[static_cast<size_t>(worker)];
        const int tx = tile % grid_.columns, ty = tile / grid_.columns;
        const int s = grid_.shift;
        const FillRect r{tx << s, ty << s, (tx + 1) << s, (ty + 1) << s};
        for (; k < count; ++k)
            FillDraw(jobs_[t.jobs[k]], tx, ty, r, b);
        FlushBatch(b);  // the tile's pixels are all written before another thread takes it
        times.fillNs += static_cast<uint64_t>(NowNs() - t0);
    }
    p.next.store(k, std::memory_order_relaxed);
    if (k > from) t.owner.store(worker, std::memory_order_relaxed);
    t.busy.store(false, std::memory_order_release);
    return k > from;
}

bool JobQueue::FillTiles(int worker, int start) {
    // The tiles this thread filled last first, their pixels still in its caches; then any.
    const int tiles = grid_.columns * grid_.rows;
    std::vector<int>& owned = times_[static_cast<size_t>(worker)].owned;
    bool worked = false;
    for (size_t i = 0; i < owned.size();) {
        const int tile = owned[i];
        if (tile >= tiles || tiles_[static_cast<size_t>(tile)]->owner.load(std::memory_order_relaxed) != worker) {
            owned[i] = owned.back(), owned.pop_back();  // another thread has it now
            continue;
        }
        worked = FillTile(tile, worker) || worked;
        ++i;
    }
    if (worked) return true;
    for (int i = 0; i < tiles; ++i) {
        const int tile = (start + i) % tiles;
        if (FillTile(tile, worker)) {
            worked = true;
            if (std::find(owned.begin(), owned.end(), tile) == owned.end()) owned.push_back(tile);
        }
    }
    return worked;
}

void JobQueue::List() {
    // Only when there is something to list (read before the flag is taken, so that threads with
    // nothing to list do not write its line).
    uint32_t k = listed_.load(std::memory_order_acquire);
    const uint32_t published = published_.load(std::memory_order_acquire);
    if (k >= published || heads_[k].state.load(std::memory_order_relaxed) != Head::kProcessed) return;
    if (listing_.exchange(true, std::memory_order_acquire)) return;
    k = listed_.load(std::memory_order_relaxed);
    for (; k < published; ++k) {
        const Head& head = heads_[k];
        if (head.state.load(std::memory_order_acquire) != Head::kProcessed) break;
        const int left = std::max<int>(head.left, 0), right = std::min<int>(head.right, grid_.columns - 1);
        const int top = std::max<int>(head.top, 0), bottom = std::min<int>(head.bottom, grid_.rows - 1);
        for (int ty = top; ty <= bottom; ++ty)
            for (int tx = left; tx <= right; ++tx) {
                const size_t tile = static_cast<size_t>(ty * grid_.columns + tx);
                AppendList<uint32_t, kMaxJobs>& jobs = tiles_[tile]->jobs;
                jobs.Push(k);
                progress_[tile].count.store(static_cast<uint32_t>(jobs.Size()), std::memory_order_release);
            }
    }
    listed_.store(k, std::memory_order_release);
    listing_.store(false, std::memory_order_release);
}

bool JobQueue::ProcessAhead(uint32_t published, int worker) {
    uint32_t k = ahead_.load(std::memory_order_relaxed);
    for (; k < published; ++k) {
        Head& head = heads_[k];
        if (head.state.load(std::memory_order_relaxed) == Head::kWaiting && Claim(head)) {
            uint32_t seen = ahead_.load(std::memory_order_relaxed);
            while (seen < k + 1 && !ahead_.compare_exchange_weak(seen, k + 1, std::memory_order_relaxed)) {
            }
            Process(k, worker);
            List();
            return true;
        }
    }
    uint32_t seen = ahead_.load(std::memory_order_relaxed);
    while (seen < k && !ahead_.compare_exchange_weak(seen, k, std::memory_order_relaxed)) {
    }
    return false;
}

void JobQueue::StartFilling(int64_t since) {
    const uint64_t at = static_cast<uint64_t>(std::max<int64_t>(0, since - runStart_));
    uint64_t state = filling_.load(std::memory_order_relaxed), next;
    do {
        // With no thread working, the word holds when the last interval ended: a start seen
        // late does not reach back into it.
        next = (state & 0xFFFF) ? state + 1 : std::max(at, state >> 16) << 16 | 1;
    } while (!filling_.compare_exchange_weak(state, next, std::memory_order_relaxed));
}

void JobQueue::StopFilling() {
    const int64_t now = NowNs() - runStart_;
    uint64_t state = filling_.load(std::memory_order_relaxed), next;
    do {
        next = (state & 0xFFFF) == 1 ? static_cast<uint64_t>(std::max<int64_t>(0, now)) << 16 : state - 1;
    } while (!filling_.compare_exchange_weak(state, next, std::memory_order_relaxed));
    if ((state & 0xFFFF) == 1) {
        const int64_t since = static_cast<int64_t>(state >> 16);
        fillingTotal_.fetch_add(static_cast<uint64_t>(std::max<int64_t>(0, now - since)), std::memory_order_relaxed);
    }
}

bool JobQueue::Drained(uint32_t published) const {
    if (listed_.load(std::memory_order_acquire) < published) return false;
    for (int i = 0; i < grid_.columns * grid_.rows; ++i) {
        const Progress& p = progress_[static_cast<size_t>(i)];
        if (p.next.load(std::memory_order_relaxed) < p.count.load(std::memory_order_relaxed) ||
            tiles_[static_cast<size_t>(i)]->busy.load(std::memory_order_acquire))
            return false;
    }
    return true;
}

void JobQueue::Work(int worker) {
    // Each thread starts its rounds at its own tile, so that the threads spread over the target.
    const int tiles = grid_.columns * grid_.rows;
    const int start = tiles * worker / threads_;
    Times& times = times_[static_cast<size_t>(worker)].t;
    ++times.runs;
    if (worker > 0) times.lateNs += static_cast<uint64_t>(std::max<int64_t>(0, NowNs() - runStart_));
    // While its rounds find work the thread counts as working (the shared word is touched only
    // when that changes, not at every tile).
    bool working = false;
    // The listing as this thread's last look at the tiles found it, when that look found none to
    // fill: until more is listed, another look would find the same (reading every tile's line
    // while other threads write them). Entries a holder leaves in its tile are its own to fill:
    // a thread that filled looks again.
    uint32_t idleAt = UINT32_MAX;
    for (;;) {
        const int64_t t0 = NowNs();
        const uint32_t published = published_.load(std::memory_order_acquire);
        List();
        const uint32_t listed = listed_.load(std::memory_order_acquire);
        bool worked = false;
        if (listed != idleAt) {
            worked = FillTiles(worker, start);
            idleAt = worked ? UINT32_MAX : listed;
        }
        // Nothing to fill (the tiles wait for jobs being processed, or for new ones): process
        // ahead.
        if (worked || ProcessAhead(published, worker)) {
            if (!working) StartFilling(t0), working = true;
            continue;
        }
        if (working) StopFilling(), working = false;
        if (final_.load(std::memory_order_acquire)) {
            // Every job is in and none is left to take. A helper goes; the drawing thread, which
            // must hand back finished pixels, waits for the tiles still held and takes whatever
            // their holders leave.
            if (worker != 0 || Drained(published)) return;
            idleAt = UINT32_MAX;  // takes whatever the holders leave
            std::this_thread::yield();
            times.waitNs += static_cast<uint64_t>(NowNs() - t0);
            continue;
        }
        // Tiles waiting for a job another thread processes get to it soon; otherwise sleep a
        // little, or until the drawing thread is done.
        if (ahead_.load(std::memory_order_relaxed) > 0 && !Drained(published)) {
            std::this_thread::yield();
            times.waitNs += static_cast<uint64_t>(NowNs() - t0);
            continue;
        }
        const int64_t t1 = NowNs();
        times.waitNs += static_cast<uint64_t>(t1 - t0);
        std::unique_lock<std::mutex> l(wakeMutex_);
        wake_.wait_for(l, kLookAgain, [&] { return final_.load(std::memory_order_acquire); });
        times.sleepNs += static_cast<uint64_t>(NowNs() - t1);
    }
}

std::vector<JobQueue::Times> JobQueue::TakeTimes() {
    std::vector<Times> out;
    for (PaddedTimes& p : times_)
        out.push_back(std::exchange(p.t, Times{}));
    return out;
}

void JobQueue::Finish() {
    if (!running_) return;
    {
        std::lock_guard<std::mutex> l(wakeMutex_);
        final_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    Work(0);
    JoinHelpers();
    running_ = false;
    fillingNs_ += fillingTotal_.exchange(0, std::memory_order_relaxed);
    for (int i = 0; i < grid_.columns * grid_.rows; ++i) {
        Progress& p = progress_[static_cast<size_t>(i)];
        p.next.store(0, std::memory_order_relaxed), p.count.store(0, std::memory_order_relaxed);
        tiles_[static_cast<size_t>(i)]->jobs.Clear();
    }
    listed_.store(0, std::memory_order_relaxed);
    jobs_.Clear();
    heads_.Clear();
    published_.store(0, std::memory_order_relaxed);
    ahead_.store(0, std::memory_order_relaxed);
    for (GeometryScratch& s : scratch_)
        s.arena.Clear();
}

}  // namespace host::raster::detail
