// The per-pixel kernels on the SSE2 path: the kernel files over four lanes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host/raster/edge.h"
#include "host/raster/lanes_sse2.h"
#include "host/raster/pipeline.h"
#include "host/raster/target.h"

namespace host::raster::detail::sse2 {

#include "host/raster/interp.inl"
#include "host/raster/planes.inl"
#include "host/raster/sample.inl"
#include "host/raster/shade.inl"
#include "host/raster/write.inl"

const Kernels kKernels = {SelectInterp,     SelectTriangle, SelectSampler, SelectWrite,
                          SelectDepthWrite, ProcessBatch,   MakePlanes};

}  // namespace host::raster::detail::sse2
