// Span filling: a span is cut into batches; each batch runs through the stages chosen for the
// draw, with the kernels of its instruction set.
#include <algorithm>

#include "host/raster/pipeline.h"

namespace host::raster::detail {

void FillSpan(const DrawContext& dc, const Planes& p, int y, int x0, int x1, Batch& b) {
    for (int x = x0; x < x1;) {
        const int count = std::min(kBatch - b.n, x1 - x);
        dc.interp(dc, p, y, x0, x - x0, count, b);
        x += count;
        if (b.n == kBatch) {
            dc.process(dc, p, b);
            b.n = 0;
        }
    }
}

void FlushBatch(const DrawContext& dc, const Planes& p, Batch& b) {
    if (b.n) dc.process(dc, p, b);
    b.n = 0;
}

}  // namespace host::raster::detail
