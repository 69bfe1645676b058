// The planes of a triangle's attributes for set-up, kDoubleLanes attributes at a time.
//
// A kernel file: included by kernels_sse2.cpp and kernels_avx2.cpp inside the namespace of their
// instruction set, after its lanes header.

// The planes of the attributes in `attributes` over the three vertices, computed in double
// precision from the snapped positions (groups of attributes that hold none of them are left 0).
void MakePlanes(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2, const int64_t* X,
                const int64_t* Y, uint32_t attributes, Planes& p) {
    const double x0 = X[0] / double(kOne), y0 = Y[0] / double(kOne);
    const double x1 = X[1] / double(kOne) - x0, y1 = Y[1] / double(kOne) - y0;
    const double x2 = X[2] / double(kOne) - x0, y2 = Y[2] / double(kOne) - y0;
    const double inv = 1.0 / (x1 * y2 - x2 * y1);
    p.rx = static_cast<int>(std::floor(x0));
    p.ry = static_cast<int>(std::floor(y0));
    const double ox = p.rx + 0.5 - x0, oy = p.ry + 0.5 - y0;
    const D X1 = SplatD(x1), Y1 = SplatD(y1), X2 = SplatD(x2), Y2 = SplatD(y2);
    const D INV = SplatD(inv), OX = SplatD(ox), OY = SplatD(oy);
    // Attributes a0 at v0, a1 at v1, a2 at v2: base at the reference pixel's centre, steps along
    // x and y, rounded to float.
    auto plane = [&](const float* a0, const float* a1, const float* a2, float* base, float* dx, float* dy) {
        const D A0 = LoadFloats(a0), A1 = LoadFloats(a1), A2 = LoadFloats(a2);
        const D d1 = A1 - A0, d2 = A2 - A0;
        const D gx = (d1 * Y2 - d2 * Y1) * INV, gy = (d2 * X1 - d1 * X2) * INV;
        StoreFloats(base, A0 + gx * OX + gy * OY);
        StoreFloats(dx, gx);
        StoreFloats(dy, gy);
    };
    static_assert(kAttrCount % kDoubleLanes == 0);
    constexpr uint32_t kGroup = (1u << kDoubleLanes) - 1;
    for (int i = 0; i < kAttrCount; i += kDoubleLanes) {
        if ((attributes >> i) & kGroup) {
            plane(v0.a + i, v1.a + i, v2.a + i, p.a0 + i, p.adx + i, p.ady + i);
        } else {
            for (int k = i; k < i + kDoubleLanes; ++k)
                p.a0[k] = p.adx[k] = p.ady[k] = 0.0f;
        }
    }
    // z and q close the vertex: the last kDoubleLanes of its floats end with them.
    static_assert(offsetof(SetupVertex, q) == offsetof(SetupVertex, z) + sizeof(float) &&
                  offsetof(SetupVertex, q) + sizeof(float) == sizeof(SetupVertex) &&
                  offsetof(SetupVertex, x) + 4 * sizeof(float) == sizeof(SetupVertex));
    constexpr int kZ = kDoubleLanes - 2;  // z's lane
    auto last = [](const SetupVertex& v) { return &v.q + 1 - kDoubleLanes; };
    alignas(32) float base[kDoubleLanes], dx[kDoubleLanes], dy[kDoubleLanes];
    plane(last(v0), last(v1), last(v2), base, dx, dy);
    p.z0 = base[kZ], p.zdx = dx[kZ], p.zdy = dy[kZ];
    p.q0 = base[kZ + 1], p.qdx = dx[kZ + 1], p.qdy = dy[kZ + 1];
}
