#include "host/raster/jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "host/raster/workers.h"

namespace host::raster::detail {

namespace {

template <typename Pixel>
void FillRows(const ClearSetup& c, LONG top, LONG bottom, Pixel value) {
    for (LONG y = top; y < bottom; ++y) {
        Pixel* row = reinterpret_cast<Pixel*>(c.view.Row(static_cast<int>(y)));
        std::fill(row + c.rect.left, row + c.rect.right, value);
    }
}

}  // namespace

void Fill(const ClearSetup& c, int rowBegin, int rowEnd) {
    const LONG top = std::max<LONG>(c.rect.top, rowBegin), bottom = std::min<LONG>(c.rect.bottom, rowEnd);
    switch (c.view.format.bitCount) {
        case 8:
            FillRows<uint8_t>(c, top, bottom, static_cast<uint8_t>(c.value));
            break;
        case 16:
            FillRows<uint16_t>(c, top, bottom, static_cast<uint16_t>(c.value));
            break;
        case 32:
            FillRows<uint32_t>(c, top, bottom, c.value);
            break;
        default:
            for (LONG y = top; y < bottom; ++y)
                for (LONG x = c.rect.left; x < c.rect.right; ++x)
                    WritePixel(c.view, static_cast<int>(x), static_cast<int>(y), c.value);
            break;
    }
}

namespace {
// The band entries (a job counts once for every band it covers) between publications to the
// workers: the drawing thread writes the counts the workers read only then, so that it seldom
// waits for a cache line they hold, yet often enough that a frame of a few hundred large
// triangles is filled while it is still being set up.
constexpr size_t kEntriesPerPublication = 1024;
// Workers with nothing to do look again after this long; the drawing thread wakes them only
// when its jobs are all in, so it never pays for a wake-up while it sets up.
constexpr auto kLookAgain = std::chrono::microseconds(60);
}  // namespace

void JobQueue::Begin(int threads, int rows, std::vector<Batch>& batches) {
    threads_ = threads;
    batches_ = &batches;
    bands_ = std::max(1, (rows + bandRows_ - 1) / bandRows_);
    while (static_cast<int>(bandStore_.size()) < bands_)
        bandStore_.push_back(std::make_unique<Band>());
    final_.store(false, std::memory_order_relaxed);
    sincePublication_ = 0;
    running_ = true;
    if (!task_) task_ = [this](int worker) { Work(worker); };
    StartHelpers(threads_ - 1, task_);
}

void JobQueue::Bin(uint32_t job, int top, int bottom) {
    if (top >= bottom) return;
    const int first = top / bandRows_, last = (bottom - 1) / bandRows_;
    for (int band = first; band <= last; ++band)
        bandStore_[static_cast<size_t>(band)]->jobs.Push(job);
    sincePublication_ += static_cast<size_t>(last - first + 1);
    if (sincePublication_ >= kEntriesPerPublication) {
        sincePublication_ = 0;
        Publish();
    }
}

void JobQueue::Publish() {
    for (int band = 0; band < bands_; ++band) {
        Band& b = *bandStore_[static_cast<size_t>(band)];
        const uint32_t size = static_cast<uint32_t>(b.jobs.Size());
        if (size != b.published.load(std::memory_order_relaxed))
            b.published.store(size, std::memory_order_release);
    }
}

bool JobQueue::FillBand(int band, Batch& b) {
    Band& bd = *bandStore_[static_cast<size_t>(band)];
    if (bd.done.load(std::memory_order_relaxed) >= bd.published.load(std::memory_order_acquire)) return false;
    if (bd.busy.exchange(true, std::memory_order_acquire)) return false;
    // The band is this thread's until busy is cleared: what its last holder filled is in.
    const uint32_t from = bd.done.load(std::memory_order_relaxed);
    const uint32_t to = bd.published.load(std::memory_order_acquire);
    const int rowBegin = band * bandRows_, rowEnd = rowBegin + bandRows_;
    for (uint32_t k = from; k < to; ++k) {
        const Job& job = jobs_[bd.jobs[k]];
        switch (job.kind) {
            case kTriangle:
                Fill(*job.dc, triangles_[job.index], rowBegin, rowEnd, b);
                break;
            case kLine:
                Fill(*job.dc, lines_[job.index], rowBegin, rowEnd, b);
                break;
            case kPoint:
                Fill(*job.dc, points_[job.index], rowBegin, rowEnd, b);
                break;
            case kClear:
                FlushBatch(b);  // the draws before it are written first
                Fill(clears_[job.index], rowBegin, rowEnd);
                break;
        }
    }
    FlushBatch(b);  // the band's pixels are all written before another thread takes it
    bd.done.store(to, std::memory_order_relaxed);
    bd.busy.store(false, std::memory_order_release);
    return from < to;
}

bool JobQueue::Drained() const {
    for (int band = 0; band < bands_; ++band) {
        const Band& bd = *bandStore_[static_cast<size_t>(band)];
        if (bd.busy.load(std::memory_order_acquire) ||
            bd.done.load(std::memory_order_relaxed) < bd.published.load(std::memory_order_acquire))
            return false;
    }
    return true;
}

void JobQueue::Work(int worker) {
    Batch& b = (*batches_)[static_cast<size_t>(worker)];
    // Each thread starts its rounds at its own band, so that the threads spread over the target.
    const int start = bands_ * worker / threads_;
    for (;;) {
        bool filled = false;
        for (int i = 0; i < bands_; ++i)
            filled = FillBand((start + i) % bands_, b) || filled;
        if (filled) continue;
        if (final_.load(std::memory_order_acquire)) {
            // Every job is in and none is left to take. A helper goes; the drawing thread, which
            // must hand back finished pixels, waits for the bands still held and takes whatever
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
    for (int band = 0; band < bands_; ++band) {
        Band& bd = *bandStore_[static_cast<size_t>(band)];
        bd.jobs.Clear();
        bd.published.store(0, std::memory_order_relaxed);
        bd.done.store(0, std::memory_order_relaxed);
    }
    jobs_.Clear();
    triangles_.Clear();
    lines_.Clear();
    points_.Clear();
    clears_.Clear();
}

}  // namespace host::raster::detail
