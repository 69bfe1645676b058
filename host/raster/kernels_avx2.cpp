// The per-pixel kernels on the AVX2 path: the kernel files over eight lanes, compiled for
// processors with AVX2 and FMA. Everything that is compiled for them follows the target switch,
// inside this file's own namespace, so no function of the baseline build is ever compiled for
// AVX2. The build keeps -ffp-contract=off here too: no product is fused with a sum.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host/raster/edge.h"
#include "host/raster/pipeline.h"
#include "host/raster/target.h"

#if defined(__clang__)
// clang takes the target from the build (tools/fuzz builds this file with -mavx2 -mfma).
#else
#pragma GCC target("avx2,fma")
#endif

#include "host/raster/lanes_avx2.h"

namespace host::raster::detail::avx2 {

#include "host/raster/interp.inl"
#include "host/raster/planes.inl"
#include "host/raster/sample.inl"
#include "host/raster/shade.inl"
#include "host/raster/write.inl"

const Kernels kKernels = {SelectInterp,     SelectTriangle, SelectSampler, SelectWrite,
                          SelectDepthWrite, ProcessBatch,   MakePlanes};

}  // namespace host::raster::detail::avx2
