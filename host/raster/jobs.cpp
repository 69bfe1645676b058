#include "host/raster/jobs.h"

#include <algorithm>
#include <atomic>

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

void JobQueue::Bin(uint32_t job, int top, int bottom) {
    if (top >= bottom) return;
    const int first = top / bandRows_, last = (bottom - 1) / bandRows_;
    if (last >= static_cast<int>(bins_.size())) bins_.resize(static_cast<size_t>(last) + 1);
    for (int band = first; band <= last; ++band)
        bins_[static_cast<size_t>(band)].push_back(job);
    bands_ = std::max(bands_, last + 1);
}

void JobQueue::RunBand(int band, Batch& b) const {
    const int rowBegin = band * bandRows_, rowEnd = rowBegin + bandRows_;
    for (uint32_t j : bins_[static_cast<size_t>(band)]) {
        const Job& job = jobs_[j];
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
    FlushBatch(b);
}

void JobQueue::Run(int threads, std::vector<Batch>& batches) {
    std::atomic<int> next{0};
    RunOnThreads(std::min(threads, std::max(bands_, 1)), [&](int worker) {
        Batch& b = batches[static_cast<size_t>(worker)];
        for (int band = next.fetch_add(1); band < bands_; band = next.fetch_add(1))
            RunBand(band, b);
    });
    for (int band = 0; band < bands_; ++band)
        bins_[static_cast<size_t>(band)].clear();
    bands_ = 0;
    jobs_.clear();
    triangles_.clear();
    lines_.clear();
    points_.clear();
    clears_.clear();
}

}  // namespace host::raster::detail
