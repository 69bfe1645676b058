// The per-pixel kernels on the AVX2 path: the kernel files over eight lanes, compiled for
// processors with AVX2 and FMA. Everything that is compiled for them follows the target switch,
// inside this file's own namespace, so no function of the baseline build is ever compiled for
// AVX2. The build keeps -ffp-contract=off here too: no product is fused with a sum.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/raster/pipeline.h"
#include "host/raster/target.h"

#pragma GCC target("avx2,fma")

#include "host/raster/lanes_avx2.h"

namespace host::raster::detail::avx2 {

#include "host/raster/interp.inl"
#include "host/raster/sample.inl"
#include "host/raster/shade.inl"
#include "host/raster/write.inl"

const Kernels kKernels = {SelectInterp, SelectSampler, SelectWrite, SelectDepthWrite, ProcessBatch};

}  // namespace host::raster::detail::avx2
