// The per-pixel kernels on the SSE2 path: the kernel files over four lanes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/raster/lanes_sse2.h"
#include "host/raster/pipeline.h"
#include "host/raster/target.h"

namespace host::raster::detail::sse2 {

#include "host/raster/interp.inl"
#include "host/raster/sample.inl"
#include "host/raster/shade.inl"
#include "host/raster/write.inl"

const Kernels kKernels = {SelectInterp, SelectSampler, SelectWrite, SelectDepthWrite, ProcessBatch};

}  // namespace host::raster::detail::sse2
