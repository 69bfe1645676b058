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
// the span's start: the depth values and a bit for each pixel that passes. `wide`: the row has
// room for all kLanes pixels from g (the lanes past the span are read but not used).
template <typename DepthT>
inline int DepthTest(const DepthConsts& c, const DepthT* zrow, float z0, float zdx, int g, int at, int lanes,
                     bool wide, uint32_t* d, I* stored16) {
    const int valid = (1 << lanes) - 1;
    if constexpr (sizeof(DepthT) == 2) {
        const F index = Splat(static_cast<float>(at)) + LaneIndex();
        F z = Splat(z0) + Splat(zdx) * index;
        z = Min(Max(z, Splat(0.0f)), c.max);
        I dv = Truncate(z + Splat(0.5f));
        dv = dv - c.bias;
        dv = AndNot(ShiftRightArith<31>(dv), dv);  // no lower than 0
        const I stored = LoadDepth16(zrow + g, wide ? kLanes : lanes);
        const I pass =
            ((Less(dv, stored) & c.less) | (Equal(dv, stored) & c.equal)) | (Greater(dv, stored) & c.greater);
        Store(d, dv);
        *stored16 = stored;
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

// The kill flags of kLanes pixels from their pass bits, one byte each.
constexpr uint64_t KillBytes(int bits) {
    uint64_t k = 0;
    for (int lane = 0; lane < kLanes; ++lane)
        if (!((bits >> lane) & 1)) k |= uint64_t{1} << (8 * lane);
    return k;
}
struct KillTable {
    uint64_t bytes[1 << kLanes];
    constexpr KillTable() : bytes() {
        for (int bits = 0; bits < (1 << kLanes); ++bits)
            bytes[bits] = KillBytes(bits);
    }
};
constexpr KillTable kKill;

inline void StoreKill(uint8_t* kill, int bits) {
    std::memcpy(kill, &kKill.bytes[bits], kLanes);
}

// The pass mask of the lanes below `lanes` whose bit is set.
inline I PassMask(int bits) {
    return Equal(LaneBits() & SplatI(bits), LaneBits());
}

// The larger squared screen step of a sampler's coordinates in texels of level 0, from the
// coordinates and 1/q at the pixels and the planes' steps (the rule of sample.cpp).
inline F ScreenStep(const Sampler& s, const Planes& p, F u, F v, F w) {
    const int su = kU0 + 2 * s.set;
    const F gqx = Splat(p.qdx), gqy = Splat(p.qdy);
    const F dudx = (Splat(p.adx[su]) - u * gqx) * w, dvdx = (Splat(p.adx[su + 1]) - v * gqx) * w;
    const F dudy = (Splat(p.ady[su]) - u * gqy) * w, dvdy = (Splat(p.ady[su + 1]) - v * gqy) * w;
    const F w0sq = Splat(s.w0sq), h0sq = Splat(s.h0sq);
    const F rx = dudx * dudx * w0sq + dvdx * dvdx * h0sq;
    const F ry = dudy * dudy * w0sq + dvdy * dvdy * h0sq;
    return s.laneMax ? Max(rx, ry) : FirstUnlessLess(rx, ry);
}

// Appends the pixels x0 + offset .. x0 + offset + count - 1 of row y to the batch, kLanes at a
// time; lanes none of whose pixels passes the depth test are left out, the others carry a kill
// flag for each pixel that failed. UV: the texture-coordinate sets the samplers read (0, 1 or
// 2); SpecFog: 0 neither, 1 the fog factor alone, 2 the specular colour and the fog factor.
template <bool Persp, int UV, int SpecFog, int DepthMode, typename DepthT>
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
    const int roomTo = dc.depthRowPixels - (x0 + offset) - kLanes;  // g up to this keeps all lanes in the row
    const float qdx = p.qdx, zdx = p.zdx;
    const I laneX = SplatI(x0 + offset) + LaneIndexI();
    const I rowY = SplatI(y);
    const F zero = Splat(0.0f);
    int n = b.n;
    for (int g = 0; g < count; g += kLanes) {
        const int lanes = std::min(kLanes, count - g);
        alignas(32) uint32_t d[kLanes];
        int bits = (1 << lanes) - 1;
        if constexpr (DepthMode != 0) {
            const bool wide = g <= roomTo;
            I stored;
            bits = DepthTest<DepthT>(depth, zrow, z0, zdx, g, g + offset, lanes, wide, d, &stored);
            if (!bits) continue;
            if constexpr (DepthMode == 2) {
                if (sizeof(DepthT) == 2 && wide) {
                    Store16(reinterpret_cast<uint16_t*>(zrow + g), Select(PassMask(bits), Load(d), stored));
                } else {
                    for (int k = 0; k < lanes; ++k)
                        if ((bits >> k) & 1) zrow[g + k] = static_cast<DepthT>(d[k]);
                }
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
        if constexpr (UV > 0) {
            F uv[4];
            for (int k = 0; k < 2 * UV; ++k)
                Store(b.uv[k] + n, uv[k] = attr(kU0 + k));
            for (int k = 0; k < dc.samplerCount; ++k) {
                const Sampler& s = dc.samplers[k];
                if (s.needsStep) Store(b.step[k] + n, ScreenStep(s, p, uv[2 * s.set], uv[2 * s.set + 1], w));
            }
        }
        if constexpr (SpecFog == 2)
            Store(b.specular + n, PackPixels(attr(kSB), attr(kSG), attr(kSR), attr(kFog)));
        if constexpr (SpecFog == 1) Store(b.specular + n, PackPixels(zero, zero, zero, attr(kFog)));
        Store(b.w + n, w);
        Store(b.x + n, laneX + SplatI(g));
        Store(b.y + n, rowY);
        StoreKill(b.kill + n, bits);
        n += lanes;
    }
    b.n = n;
}

template <bool Persp, int UV, int SpecFog, typename DepthT>
InterpFn ByDepthMode(int depthMode) {
    switch (depthMode) {
        case 1:
            return Interp<Persp, UV, SpecFog, 1, DepthT>;
        case 2:
            return Interp<Persp, UV, SpecFog, 2, DepthT>;
        case 3:
            return Interp<Persp, UV, SpecFog, 3, DepthT>;
        default:
            return Interp<Persp, UV, SpecFog, 0, DepthT>;
    }
}

template <bool Persp, int UV, int SpecFog>
InterpFn ByDepth(const InterpChoice& c) {
    return c.depthBytes == 4 ? ByDepthMode<Persp, UV, SpecFog, uint32_t>(c.depthMode)
                             : ByDepthMode<Persp, UV, SpecFog, uint16_t>(c.depthMode);
}

template <bool Persp, int UV>
InterpFn BySpecFog(const InterpChoice& c) {
    switch (c.specFog) {
        case 1:
            return ByDepth<Persp, UV, 1>(c);
        case 2:
            return ByDepth<Persp, UV, 2>(c);
        default:
            return ByDepth<Persp, UV, 0>(c);
    }
}

template <bool Persp>
InterpFn ByUv(const InterpChoice& c) {
    switch (c.uvSets) {
        case 1:
            return BySpecFog<Persp, 1>(c);
        case 2:
            return BySpecFog<Persp, 2>(c);
        default:
            return BySpecFog<Persp, 0>(c);
    }
}

InterpFn SelectInterp(const InterpChoice& c) {
    return c.perspective ? ByUv<true>(c) : ByUv<false>(c);
}
