// The instruction sets of the rasterizer's inner loops: the SSE2 baseline of every x86-64
// processor and an AVX2 path (eight lanes; the processor must also offer FMA), chosen when the
// rasterizer is made by what the processor supports. Both give the same pictures, byte for byte:
// every lane computes the same operations in the same order (no fused multiply-add, no sum in
// another order), so only the number of pixels per instruction differs.
#pragma once

namespace host::raster {

enum class Isa { kSse2, kAvx2 };

bool IsaSupported(Isa isa);
// The best the processor supports, unless MURROX_RASTER_ISA names one ("sse2" forces the
// baseline; "avx2" is taken where supported).
Isa DefaultIsa();
const char* IsaName(Isa isa);

}  // namespace host::raster
