// Span filling: spans gather in a batch, which runs through the stages chosen for its draw, with
// the kernels of the draw's instruction set.
#include <algorithm>

#include "host/raster/pipeline.h"

namespace host::raster::detail {


void FlushBatch(Batch& b) {
    if (b.n) b.dc->process(*b.dc, b);
    b.n = 0;
}

void FillSpan(const DrawContext& dc, const Planes& p, int y, int x0, int x1, int right, Batch& b) {
    if (b.dc != &dc) {
        FlushBatch(b);
        b.dc = &dc;
    }
    for (int x = x0; x < x1;) {
        const int count = std::min(kBatch - b.n, x1 - x);
        dc.interp(dc, p, y, x0, x - x0, count, right, b);
        x += count;
        if (b.n == kBatch) FlushBatch(b);
    }
}

void EndPrimitive(const DrawContext& dc, Batch& b) {
    if (!dc.mixPrimitives) FlushBatch(b);
}

}  // namespace host::raster::detail
