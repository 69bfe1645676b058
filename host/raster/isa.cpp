/*
 * Chooses between the SSE2 and AVX2 paths, letting an environment variable override what the
 * processor's features would select.
 */
#include "host/raster/isa.h"

#include <cstdlib>
#include <cstring>

namespace host::raster {

bool IsaSupported(Isa isa) {
    switch (isa) {
        case Isa::kAvx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        default:
            return true;
    }
}

Isa DefaultIsa() {
    if (const char* env = std::getenv("MURROX_RASTER_ISA")) {
        if (std::strcmp(env, "sse2") == 0) return Isa::kSse2;
        // An unsupported "avx2", like any unrecognised value, falls through to the detection
        // below, which then decides as if nothing were set.
        if (std::strcmp(env, "avx2") == 0 && IsaSupported(Isa::kAvx2)) return Isa::kAvx2;
    }
    return IsaSupported(Isa::kAvx2) ? Isa::kAvx2 : Isa::kSse2;
}

const char* IsaName(Isa isa) {
    return isa == Isa::kAvx2 ? "avx2" : "sse2";
}

}  // namespace host::raster
