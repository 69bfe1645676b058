// Span filling: a span is cut into batches; each batch runs through the stages chosen for the
// draw.
#include <algorithm>

#include "host/raster/pipeline.h"

namespace host::raster::detail {

void ProcessBatch(const DrawContext& dc, const Planes& p, Batch& b) {
    for (int i = 0; i < dc.samplerCount; ++i) {
        const Sampler& s = dc.samplers[i];
        s.fn(s, p, b, b.tex[dc.samplerStage[i]]);
    }
    RunCascade(dc, b);
    if (dc.specular) AddSpecular(b);
    if (dc.fog) ApplyFog(dc, b);
    if (dc.alphaTest) AlphaTest(dc, b);
    if (dc.depthWrite) dc.depthWrite(dc, b);
    dc.write(dc, b);
}

void FillSpan(const DrawContext& dc, const Planes& p, int y, int x0, int x1, Batch& b) {
    for (int x = x0; x < x1;) {
        const int count = std::min(kBatch - b.n, x1 - x);
        dc.interp(dc, p, y, x0, x - x0, count, b);
        x += count;
        if (b.n == kBatch) {
            ProcessBatch(dc, p, b);
            b.n = 0;
        }
    }
}

void FlushBatch(const DrawContext& dc, const Planes& p, Batch& b) {
    if (b.n) ProcessBatch(dc, p, b);
    b.n = 0;
}

}  // namespace host::raster::detail
