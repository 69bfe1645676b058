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

// The depth comparison's constants, read once per primitive.
struct DepthConsts {
    F max;
    I bias, less, equal, greater;
    float depthMax;
    uint32_t depthBias, lessBit, equalBit, greaterBit;
    bool biased;  // without a bias the values are already 0 or more

    explicit DepthConsts(const DrawContext& dc)
        : max(Splat(dc.depthMax)), bias(SplatU(dc.depthBias)), less(SplatI(-static_cast<int>(dc.depthLess))),
          equal(SplatI(-static_cast<int>(dc.depthEqual))),
          greater(SplatI(-static_cast<int>(dc.depthGreater))), depthMax(dc.depthMax), depthBias(dc.depthBias),
          lessBit(dc.depthLess), equalBit(dc.depthEqual), greaterBit(dc.depthGreater), biased(dc.depthBias != 0) {}
};

// All ones in the first `lanes` lanes (1 <= lanes <= kLanes), zero in the others: one load.
struct FirstLanesTable {
    alignas(64) int v[2 * kLanes];
    constexpr FirstLanesTable() : v() {
        for (int k = 0; k < kLanes; ++k)
            v[k] = -1;
    }
};
constexpr FirstLanesTable kFirstLanes;
inline I FirstLanes(int lanes) {
    return Load(kFirstLanes.v + kLanes - lanes);
}

// The depth test of kLanes pixels at once, g counting from the first pixel given and `at` from
// the span's start: the depth values and a bit for each pixel that passes. `wide`: the row has
// room for all kLanes pixels from g (the lanes past the span are read but not used). For 16-bit
// values, *live16 is the passing lanes' mask.
template <typename DepthT>
inline int DepthTest(const DepthConsts& c, const DepthT* zrow, float z0, float zdx, int g, int at, int lanes,
                     bool wide, uint32_t* d, I* stored16, I* live16) {
    if constexpr (sizeof(DepthT) == 2) {
        const F index = Splat(static_cast<float>(at)) + LaneIndex();
        F z = Splat(z0) + Splat(zdx) * index;
        z = Min(Max(z, Splat(0.0f)), c.max);
        I dv = Truncate(z + Splat(0.5f));
        if (c.biased) {
            dv = dv - c.bias;
            dv = AndNot(ShiftRightArith<31>(dv), dv);  // no lower than 0
        }
        const I stored = LoadDepth16(zrow + g, wide ? kLanes : lanes);
        const I pass =
            ((Less(dv, stored) & c.less) | (Equal(dv, stored) & c.equal)) | (Greater(dv, stored) & c.greater);
        const I live = pass & FirstLanes(lanes);
        Store(d, dv);
        *stored16 = stored;
        *live16 = live;
        return MaskBits(live);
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
        (void)wide, (void)stored16, (void)live16;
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
struct ScreenStep {
    F gux, gvx, guy, gvy, gqx, gqy, w0sq, h0sq;
    int set, index;
    bool laneMax;

    void Prepare(const Sampler& s, const Planes& p) {
        const int su = kU0 + 2 * s.set;
        gux = Splat(p.adx[su]), gvx = Splat(p.adx[su + 1]);
        guy = Splat(p.ady[su]), gvy = Splat(p.ady[su + 1]);
        gqx = Splat(p.qdx), gqy = Splat(p.qdy);
        w0sq = Splat(s.w0sq), h0sq = Splat(s.h0sq);
        set = s.set, index = s.index, laneMax = s.laneMax;
    }
    F At(F u, F v, F w) const {
        const F dudx = (gux - u * gqx) * w, dvdx = (gvx - v * gqx) * w;
        const F dudy = (guy - u * gqy) * w, dvdy = (gvy - v * gqy) * w;
        const F rx = dudx * dudx * w0sq + dvdx * dvdx * h0sq;
        const F ry = dudy * dudy * w0sq + dvdy * dvdy * h0sq;
        return laneMax ? Max(rx, ry) : FirstUnlessLess(rx, ry);
    }
};

// The attributes a kernel interpolates, in the order of its compact planes: the diffuse colour,
// the texture-coordinate sets (UV of them), the specular colour (SpecFog 2), the fog factor
// (SpecFog 1 or 2); then q and z.
template <int UV, int SpecFog>
struct Layout {
    static constexpr int kUv = 4;
    static constexpr int kSpecular = kUv + 2 * UV;
    static constexpr int kFogAt = kSpecular + (SpecFog == 2 ? 3 : 0);
    static constexpr int kCount = kFogAt + (SpecFog >= 1 ? 1 : 0);
    static constexpr int kQ = kCount, kZ = kCount + 1;
    static constexpr int kPadded = (kCount + 2 + kLanes - 1) / kLanes * kLanes;

    static constexpr int AttrOf(int k) {
        if (k < kUv) return kB + k;
        if (k < kSpecular) return kU0 + (k - kUv);
        if (k < kFogAt) return kSB + (k - kSpecular);
        return kFog;
    }
};

// One primitive's constants for interpolating its spans. Spans are interpolated from their first
// pixel: value = base + dx (x - x0) with base = a0 + dx (x0 - rx) + dy (y - ry), the same
// arithmetic for every attribute whatever the lanes.
template <bool Persp, int UV, int SpecFog, int DepthMode, typename DepthT>
struct SpanState {
    using L = Layout<UV, SpecFog>;
    const DrawContext& dc;
    const Planes& p;
    alignas(32) float a0[L::kPadded], dx[L::kPadded], dy[L::kPadded];
    DepthConsts depth;
    ScreenStep steps[kStageCount];
    int stepCount = 0;
    int right;  // the first column not to touch: the depth row's end, or the tile's

    SpanState(const DrawContext& c, const Planes& planes, int rightLimit)
        : dc(c), p(planes), depth(c), right(std::min(c.depthRowPixels, rightLimit)) {
        for (int k = L::kZ + 1; k < L::kPadded; ++k)
            a0[k] = dx[k] = dy[k] = 0.0f;
        // Unrolled, so that every attribute's place is known when compiling: a loop reads each
        // one's place from a table, once a triangle.
        [&]<int... K>(std::integer_sequence<int, K...>) {
            ((a0[K] = p.a0[L::AttrOf(K)], dx[K] = p.adx[L::AttrOf(K)], dy[K] = p.ady[L::AttrOf(K)]), ...);
        }(std::make_integer_sequence<int, L::kCount>{});
        a0[L::kQ] = p.q0, dx[L::kQ] = p.qdx, dy[L::kQ] = p.qdy;
        a0[L::kZ] = p.z0, dx[L::kZ] = p.zdx, dy[L::kZ] = p.zdy;
        if constexpr (UV > 0) {
            for (int k = 0; k < dc.samplerCount; ++k)
                if (dc.samplers[k].needsStep) steps[stepCount++].Prepare(dc.samplers[k], p);
        }
    }

    // The attributes of kLanes pixels (attr(k) the k-th of the layout, times w when perspective-
    // correct) into the batch at n, with their kill flags.
    template <typename Attr>
    [[gnu::always_inline]] void Emit(int n, F w, Attr&& attr, int bits, Batch& b) const {
        StoreKill(b.kill + n, bits);
        Store(b.diffuse + n, PackPixels(attr(0), attr(1), attr(2), attr(3)));
        if constexpr (SpecFog == 2)
            Store(b.specular + n, PackPixels(attr(L::kSpecular), attr(L::kSpecular + 1), attr(L::kSpecular + 2),
                                             attr(L::kFogAt)));
        if constexpr (SpecFog == 1) Store(b.specular + n, PackAlpha(attr(L::kFogAt)));
        // The screen steps last: only the coordinates and w stay live through their loop.
        if constexpr (UV > 0) {
            F uv[2 * UV];
            for (int k = 0; k < 2 * UV; ++k)
                Store(b.uv[k] + n, uv[k] = attr(L::kUv + k));
            for (int k = 0; k < stepCount; ++k) {
                const ScreenStep& st = steps[k];
                const int set = UV > 1 ? st.set : 0;
                Store(b.step[st.index] + n, st.At(uv[2 * set], uv[2 * set + 1], w));
            }
        }
    }

    // Appends the pixels x0 + offset .. x0 + offset + count - 1 of row y to the batch, kLanes at
    // a time; lanes none of whose pixels passes the depth test are left out, the others carry a
    // kill flag for each pixel that failed. The batch has room for them.
    void Run(int y, int x0, int offset, int count, Batch& b) const {
        alignas(32) float base[L::kPadded];
        const F fx = Splat(static_cast<float>(x0 - p.rx)), fy = Splat(static_cast<float>(y - p.ry));
        for (int k = 0; k < L::kPadded; k += kLanes)
            Store(base + k, Load(a0 + k) + Load(dx + k) * fx + Load(dy + k) * fy);
        const float q0 = base[L::kQ], z0 = base[L::kZ], qdx = dx[L::kQ], zdx = dx[L::kZ];
        DepthT* zrow = nullptr;
        if constexpr (DepthMode != 0)
            zrow =
                reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(y) * dc.depthPitch) + x0 + offset;
        const int roomTo = right - (x0 + offset) - kLanes;  // up to here all lanes are in the row
        const I laneX = SplatI(x0 + offset) + LaneIndexI();
        const I rowY = SplatI(y);
        int n = b.n;
        for (int g = 0; g < count; g += kLanes) {
            const int lanes = std::min(kLanes, count - g);
            alignas(32) uint32_t d[kLanes];
            int bits = (1 << lanes) - 1;
            if constexpr (DepthMode != 0) {
                const bool wide = g <= roomTo;
                I stored, live;
                bits = DepthTest<DepthT>(depth, zrow, z0, zdx, g, g + offset, lanes, wide, d, &stored, &live);
                if (!bits) continue;
                if constexpr (DepthMode == 2) {
                    if (sizeof(DepthT) == 2 && wide) {
                        Store16(reinterpret_cast<uint16_t*>(zrow + g), Select(live, Load(d), stored));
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
            auto attr = [&](int k) {
                const F v = Splat(base[k]) + Splat(dx[k]) * index;
                if constexpr (Persp) return v * w;
                return v;
            };
            // The positions first: their registers are then free for the attributes.
            Store(b.x + n, laneX + SplatI(g));
            Store(b.y + n, rowY);
            Emit(n, w, attr, bits, b);
            n += lanes;
        }
        b.n = n;
    }

    // The pixels x0 <= x < x1 of the span of row y that starts at `first`, through as many
    // batches as they fill.
    void Span(int y, int first, int x0, int x1, Batch& b) const {
        if (b.dc != &dc) {
            FlushBatch(b);
            b.dc = &dc;
        }
        for (int x = x0; x < x1;) {
            const int count = std::min(kBatch - b.n, x1 - x);
            Run(y, first, x - first, count, b);
            x += count;
            if (b.n == kBatch) FlushBatch(b);
        }
    }
};

template <bool Persp, int UV, int SpecFog, int DepthMode, typename DepthT>
void Interp(const DrawContext& dc, const Planes& p, int y, int x0, int offset, int count, int right, Batch& b) {
    SpanState<Persp, UV, SpecFog, DepthMode, DepthT>(dc, p, right).Run(y, x0, offset, count, b);
}

template <bool Persp, int UV, int SpecFog, int DepthMode, typename DepthT>
void FillTriangle(const DrawContext& dc, const TriangleSetup& t, const FillRect& r, Batch& b) {
    const SpanState<Persp, UV, SpecFog, DepthMode, DepthT> state(dc, t.p, r.right);
    WalkTriangle(dc, t, r, [&](int y, int x0, int x1, int first) { state.Span(y, first, x0, x1, b); });
    EndPrimitive(dc, b);
}

// The kernels of one choice of interpolation: spans (for lines and points) and triangles.
struct InterpKernels {
    InterpFn span;
    TriangleFn triangle;
};

template <bool Persp, int UV, int SpecFog, typename DepthT>
InterpKernels ByDepthMode(int depthMode) {
    switch (depthMode) {
        case 1:
            return {Interp<Persp, UV, SpecFog, 1, DepthT>, FillTriangle<Persp, UV, SpecFog, 1, DepthT>};
        case 2:
            return {Interp<Persp, UV, SpecFog, 2, DepthT>, FillTriangle<Persp, UV, SpecFog, 2, DepthT>};
        case 3:
            return {Interp<Persp, UV, SpecFog, 3, DepthT>, FillTriangle<Persp, UV, SpecFog, 3, DepthT>};
        default:
            return {Interp<Persp, UV, SpecFog, 0, DepthT>, FillTriangle<Persp, UV, SpecFog, 0, DepthT>};
    }
}

template <bool Persp, int UV, int SpecFog>
InterpKernels ByDepth(const InterpChoice& c) {
    return c.depthBytes == 4 ? ByDepthMode<Persp, UV, SpecFog, uint32_t>(c.depthMode)
                             : ByDepthMode<Persp, UV, SpecFog, uint16_t>(c.depthMode);
}

template <bool Persp, int UV>
InterpKernels BySpecFog(const InterpChoice& c) {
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
InterpKernels ByUv(const InterpChoice& c) {
    switch (c.uvSets) {
        case 1:
            return BySpecFog<Persp, 1>(c);
        case 2:
            return BySpecFog<Persp, 2>(c);
        default:
            return BySpecFog<Persp, 0>(c);
    }
}

InterpKernels SelectInterpKernels(const InterpChoice& c) {
    return c.perspective ? ByUv<true>(c) : ByUv<false>(c);
}

InterpFn SelectInterp(const InterpChoice& c) {
    return SelectInterpKernels(c).span;
}

TriangleFn SelectTriangle(const InterpChoice& c) {
    return SelectInterpKernels(c).triangle;
}
