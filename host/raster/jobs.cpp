#include "host/raster/jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "host/raster/workers.h"

namespace host::raster::detail {

namespace {

template <typename Pixel>
void FillRows(const ClearSetup& c, const RECT& r, Pixel value) {
    for (LONG y = r.top; y < r.bottom; ++y) {
        Pixel* row = reinterpret_cast<Pixel*>(c.view.Row(static_cast<int>(y)));
        std::fill(row + r.left, row + r.right, value);
    }
}

// Workers with nothing to do look again after this long; the drawing thread wakes them only
// when its jobs are all in, so it never pays for a wake-up while it sets up.
constexpr auto kLookAgain = std::chrono::microseconds(60);

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Fill(const ClearSetup& c, const FillRect& within) {
    const RECT r = {std::max<LONG>(c.rect.left, within.left), std::max<LONG>(c.rect.top, within.top),
                    std::min<LONG>(c.rect.right, within.right), std::min<LONG>(c.rect.bottom, within.bottom)};
    if (r.left >= r.right) return;
    switch (c.view.format.bitCount) {
        case 8:
            FillRows<uint8_t>(c, r, static_cast<uint8_t>(c.value));
            break;
        case 16:
            FillRows<uint16_t>(c, r, static_cast<uint16_t>(c.value));
            break;
        case 32:
            FillRows<uint32_t>(c, r, c.value);
            break;
        default:
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    WritePixel(c.view, static_cast<int>(x), static_cast<int>(y), c.value);
            break;
    }
}

void* Arena::Bytes(size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    while (current_ < blocks_.size() && blocks_[current_].size - blocks_[current_].used < size)
        ++current_;
    if (current_ == blocks_.size()) {
        Block block;
        block.size = std::max(size, kBlock);
        block.bytes = std::make_unique<std::max_align_t[]>(block.size / sizeof(std::max_align_t) + 1);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_[current_];
    void* p = reinterpret_cast<std::byte*>(block.bytes.get()) + block.used;
    block.used += size;
    return p;
}

void Arena::Clear() {
    for (Block& block : blocks_)
        block.used = 0;
    current_ = 0;
}

void JobQueue::Begin(int threads, int width, int height, std::vector<Batch>& batches) {
    threads_ = threads;
    batches_ = &batches;
    const int size = 1 << tileShift_;
    columns_ = std::max(1, (width + size - 1) >> tileShift_);
    rows_ = std::max(1, (height + size - 1) >> tileShift_);
    while (static_cast<int>(tiles_.size()) < columns_ * rows_)
        tiles_.push_back(std::make_unique<Tile>());
    final_.store(false, std::memory_order_relaxed);
    sincePublication_ = 0;
    runStart_ = NowNs();
    running_ = true;
    if (!task_) task_ = [this](int worker) { Work(worker); };
    StartHelpers(threads_ - 1, task_);
}

void JobQueue::BinSpread(uint32_t job, int left, int top, int right, int bottom) {
    for (int ty = top; ty <= bottom; ++ty)
        for (int tx = left; tx <= right; ++tx)
            tiles_[static_cast<size_t>(ty * columns_ + tx)]->jobs.Push(job);
    sincePublication_ += static_cast<size_t>((right - left + 1) * (bottom - top + 1));
    if (sincePublication_ >= kEntriesPerPublication) Publish();
}

void JobQueue::Publish() {
    sincePublication_ = 0;
    for (int i = 0; i < columns_ * rows_; ++i) {
        Tile& t = *tiles_[static_cast<size_t>(i)];
        const uint32_t size = static_cast<uint32_t>(t.jobs.Size());
        if (size != t.published.load(std::memory_order_relaxed)) t.published.store(size, std::memory_order_release);
    }
}

bool JobQueue::FillTile(int tile, Batch& b) {
    Tile& t = *tiles_[static_cast<size_t>(tile)];
    if (t.done.load(std::memory_order_relaxed) >= t.published.load(std::memory_order_acquire)) return false;
    if (t.busy.exchange(true, std::memory_order_acquire)) return false;
    // The tile is this thread's until busy is cleared: what its last holder filled is in.
    const uint32_t from = t.done.load(std::memory_order_relaxed);
    const uint32_t to = t.published.load(std::memory_order_acquire);
    StartFilling();
    const int tx = tile % columns_, ty = tile / columns_;
    const FillRect r{tx << tileShift_, ty << tileShift_, (tx + 1) << tileShift_, (ty + 1) << tileShift_};
    for (uint32_t k = from; k < to; ++k) {
        const Job& job = jobs_[t.jobs[k]];
        switch (job.kind) {
            case kTriangle:
                Fill(*job.dc, job.triangle, r, b);
                break;
            case kLine:
                Fill(*job.dc, lines_[job.index], r, b);
                break;
            case kPoint:
                Fill(*job.dc, points_[job.index], r, b);
                break;
            case kClear:
                FlushBatch(b);  // the draws before it are written first
                Fill(clears_[job.index], r);
                break;
        }
    }
    FlushBatch(b);  // the tile's pixels are all written before another thread takes it
    StopFilling();
    t.done.store(to, std::memory_order_relaxed);
    t.busy.store(false, std::memory_order_release);
    return from < to;
}

void JobQueue::StartFilling() {
    uint64_t state = filling_.load(std::memory_order_relaxed), next;
    do {
        if (state & 0xFFFF) {
            next = state + 1;
        } else {
            const uint64_t since = static_cast<uint64_t>(std::max<int64_t>(0, NowNs() - runStart_));
            next = since << 16 | 1;
        }
    } while (!filling_.compare_exchange_weak(state, next, std::memory_order_relaxed));
}

void JobQueue::StopFilling() {
    uint64_t state = filling_.load(std::memory_order_relaxed), next;
    do {
        next = (state & 0xFFFF) == 1 ? 0 : state - 1;
    } while (!filling_.compare_exchange_weak(state, next, std::memory_order_relaxed));
    if (next == 0) {
        const int64_t since = static_cast<int64_t>(state >> 16);
        fillingTotal_.fetch_add(static_cast<uint64_t>(std::max<int64_t>(0, NowNs() - runStart_ - since)),
                                std::memory_order_relaxed);
    }
}

bool JobQueue::Drained() const {
    for (int i = 0; i < columns_ * rows_; ++i) {
        const Tile& t = *tiles_[static_cast<size_t>(i)];
        if (t.busy.load(std::memory_order_acquire) ||
            t.done.load(std::memory_order_relaxed) < t.published.load(std::memory_order_acquire))
            return false;
    }
    return true;
}

void JobQueue::Work(int worker) {
    Batch& b = (*batches_)[static_cast<size_t>(worker)];
    // Each thread starts its rounds at its own tile, so that the threads spread over the target.
    const int tiles = columns_ * rows_;
    const int start = tiles * worker / threads_;
    for (;;) {
        bool filled = false;
        for (int i = 0; i < tiles; ++i)
            filled = FillTile((start + i) % tiles, b) || filled;
        if (filled) continue;
        if (final_.load(std::memory_order_acquire)) {
            // Every job is in and none is left to take. A helper goes; the drawing thread, which
            // must hand back finished pixels, waits for the tiles still held and takes whatever
            // their holders leave.
            if (worker != 0 || Drained()) return;
            std::this_thread::yield();
            continue;
        }
        // Nothing waits: sleep a little, or until the drawing thread is done.
        std::unique_lock<std::mutex> l(wakeMutex_);
        wake_.wait_for(l, kLookAgain, [&] { return final_.load(std::memory_order_acquire); });
    }
}

void JobQueue::Finish() {
    if (!running_) return;
    Publish();
    {
        std::lock_guard<std::mutex> l(wakeMutex_);
        final_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    Work(0);
    JoinHelpers();
    running_ = false;
    fillingNs_ += fillingTotal_.exchange(0, std::memory_order_relaxed);
    for (int i = 0; i < columns_ * rows_; ++i) {
        Tile& t = *tiles_[static_cast<size_t>(i)];
        t.jobs.Clear();
        t.published.store(0, std::memory_order_relaxed);
        t.done.store(0, std::memory_order_relaxed);
    }
    jobs_.Clear();
    lines_.Clear();
    points_.Clear();
    clears_.Clear();
}

}  // namespace host::raster::detail
