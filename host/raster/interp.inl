// The first stage of a batch: the attributes at each pixel of a span, the depth test, and the
// packing of the colours. Specialised by perspective correction, the attribute groups in use,
// the depth mode and the depth buffer's width.
//
// A kernel file: included by kernels_sse2.cpp and kernels_avx2.cpp inside the namespace of their
// instruction set, after its lanes header (F, I, kLanes and the operations on them).

// Depth modes: 0 none, 1 test only, 2 test and write at once, 3 test now and write after the
// stages that may drop the pixel.
template <typename DepthT>
inline uint32_t DepthValue(float z, float depthMax) {
    z = z > 0.0f ? std::min(z, depthMax) : 0.0f;  // not-a-number (from depths beyond range) gives 0
    return static_cast<uint32_t>(static_cast<int64_t>(z + 0.5f));
}

// The depth comparison's constants, read once per span (stores into the batch could otherwise
// make the compiler read them again for every group).
struct DepthConsts {
    F max;
    I bias, less, equal, greater;
    float depthMax;
    uint32_t depthBias, lessBit, equalBit, greaterBit;

    explicit DepthConsts(const DrawContext& dc)
        : max(Splat(dc.depthMax)), bias(SplatU(dc.depthBias)), less(SplatI(-static_cast<int>(dc.depthLess))),
          equal(SplatI(-static_cast<int>(dc.depthEqual))),
          greater(SplatI(-static_cast<int>(dc.depthGreater))), depthMax(dc.depthMax), depthBias(dc.depthBias),
          lessBit(dc.depthLess), equalBit(dc.depthEqual), greaterBit(dc.depthGreater) {}
};

// The depth test of kLanes pixels at once, g counting from the first pixel given and `at` from
// the span's start: the depth values and a bit for each pixel that passes.
template <typename DepthT>
inline int DepthTest(const DepthConsts& c, const DepthT* zrow, float z0, float zdx, int g, int at, int lanes,
                     uint32_t* d) {
    const int valid = (1 << lanes) - 1;
    if constexpr (sizeof(DepthT) == 2) {
        const F index = Splat(static_cast<float>(at)) + LaneIndex();
        F z = Splat(z0) + Splat(zdx) * index;
        z = Min(Max(z, Splat(0.0f)), c.max);
        I dv = Truncate(z + Splat(0.5f));
        dv = dv - c.bias;
        dv = AndNot(ShiftRightArith<31>(dv), dv);  // no lower than 0
        const I stored = LoadDepth16(zrow + g, lanes);
        const I pass =
            ((Less(dv, stored) & c.less) | (Equal(dv, stored) & c.equal)) | (Greater(dv, stored) & c.greater);
        Store(d, dv);
        return MaskBits(pass) & valid;
    } else {
        int bits = 0;
        for (int k = 0; k < lanes; ++k) {
            uint32_t v = DepthValue<DepthT>(z0 + zdx * static_cast<float>(at + k), c.depthMax);
            v = v > c.depthBias ? v - c.depthBias : 0;
            const uint32_t stored = zrow[g + k];
            const uint32_t pass =
                ((v < stored) & c.lessBit) | ((v == stored) & c.equalBit) | ((v > stored) & c.greaterBit);
            d[k] = v;
            bits |= static_cast<int>(pass) << k;
        }
        return bits;
    }
}

// The kill flags of four pixels from their pass bits, one byte each.
constexpr uint32_t KillBytes(int bits) {
    return ((bits & 1) ? 0u : 1u) | ((bits & 2) ? 0u : 1u << 8) | ((bits & 4) ? 0u : 1u << 16) |
           ((bits & 8) ? 0u : 1u << 24);
}
constexpr uint32_t kKillBytes[16] = {KillBytes(0),  KillBytes(1),  KillBytes(2),  KillBytes(3),
                                     KillBytes(4),  KillBytes(5),  KillBytes(6),  KillBytes(7),
                                     KillBytes(8),  KillBytes(9),  KillBytes(10), KillBytes(11),
                                     KillBytes(12), KillBytes(13), KillBytes(14), KillBytes(15)};

// Appends the pixels x0 + offset .. x0 + offset + count - 1 of row y to the batch in groups of
// kLanes; a group none of whose pixels passes the depth test is left out, the others carry a
// kill flag for each pixel that failed. The batch has room for the groups.
template <bool Persp, bool Tex, bool SpecFog, int DepthMode, typename DepthT>
void Interp(const DrawContext& dc, const Planes& p, int y, int x0, int offset, int count, Batch& b) {
    const float fx = static_cast<float>(x0 - p.rx), fy = static_cast<float>(y - p.ry);
    const float q0 = p.q0 + p.qdx * fx + p.qdy * fy;
    const float z0 = p.z0 + p.zdx * fx + p.zdy * fy;
    // The attributes at the span's first pixel; their steps along it are the planes' x steps.
    alignas(32) float base[kAttrCount];
    for (int at = 0; at < kAttrCount; ++at)
        base[at] = p.a0[at] + p.adx[at] * fx + p.ady[at] * fy;
    DepthT* zrow = nullptr;
    if constexpr (DepthMode != 0)
        zrow = reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(y) * dc.depthPitch) + x0 + offset;
    const DepthConsts depth(dc);
    const float qdx = p.qdx, zdx = p.zdx;
    const I laneX = SplatI(x0 + offset) + LaneIndexI();
    const I rowY = SplatI(y);
    int n = b.n;
    for (int g = 0; g < count; g += kLanes) {
        const int lanes = std::min(kLanes, count - g);
        alignas(32) uint32_t d[kLanes];
        int bits = (1 << lanes) - 1;
        if constexpr (DepthMode != 0) {
            bits = DepthTest<DepthT>(depth, zrow, z0, zdx, g, g + offset, lanes, d);
            if (!bits) continue;
            if constexpr (DepthMode == 2) {
                for (int k = 0; k < lanes; ++k)
                    if ((bits >> k) & 1) zrow[g + k] = static_cast<DepthT>(d[k]);
            }
            if constexpr (DepthMode == 3) Store(b.depth + n, Load(d));
        }
        const F index = Splat(static_cast<float>(g + offset)) + LaneIndex();
        F w = Splat(1.0f);
        if constexpr (Persp) w = w / (Splat(q0) + Splat(qdx) * index);
        auto attr = [&](int a) {
            const F v = Splat(base[a]) + Splat(p.adx[a]) * index;
            if constexpr (Persp) return v * w;
            return v;
        };
        Store(b.diffuse + n, PackPixels(attr(kB), attr(kG), attr(kR), attr(kA)));
        if constexpr (Tex) {
            for (int k = 0; k < 4; ++k)
                Store(b.uv[k] + n, attr(kU0 + k));
        }
        if constexpr (SpecFog) Store(b.specular + n, PackPixels(attr(kSB), attr(kSG), attr(kSR), attr(kFog)));
        Store(b.w + n, w);
        Store(b.x + n, laneX + SplatI(g));
        Store(b.y + n, rowY);
        for (int c = 0; c < kLanes; c += 4)
            std::memcpy(b.kill + n + c, &kKillBytes[(bits >> c) & 15], 4);
        n += kLanes;
    }
    b.n = n;
}

template <bool Persp, bool Tex, bool SpecFog, typename DepthT>
InterpFn ByDepthMode(int depthMode) {
    switch (depthMode) {
        case 1:
            return Interp<Persp, Tex, SpecFog, 1, DepthT>;
        case 2:
            return Interp<Persp, Tex, SpecFog, 2, DepthT>;
        case 3:
            return Interp<Persp, Tex, SpecFog, 3, DepthT>;
        default:
            return Interp<Persp, Tex, SpecFog, 0, DepthT>;
    }
}

template <bool Persp, bool Tex, bool SpecFog>
InterpFn ByDepth(int depthMode, int depthBytes) {
    return depthBytes == 4 ? ByDepthMode<Persp, Tex, SpecFog, uint32_t>(depthMode)
                           : ByDepthMode<Persp, Tex, SpecFog, uint16_t>(depthMode);
}

template <bool Persp, bool Tex>
InterpFn BySpecFog(bool specFog, int depthMode, int depthBytes) {
    return specFog ? ByDepth<Persp, Tex, true>(depthMode, depthBytes)
                   : ByDepth<Persp, Tex, false>(depthMode, depthBytes);
}

template <bool Persp>
InterpFn ByTex(bool tex, bool specFog, int depthMode, int depthBytes) {
    return tex ? BySpecFog<Persp, true>(specFog, depthMode, depthBytes)
               : BySpecFog<Persp, false>(specFog, depthMode, depthBytes);
}

InterpFn SelectInterp(bool perspective, bool textured, bool specularOrFog, int depthMode, int depthBytes) {
    return perspective ? ByTex<true>(textured, specularOrFog, depthMode, depthBytes)
                       : ByTex<false>(textured, specularOrFog, depthMode, depthBytes);
}
