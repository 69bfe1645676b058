// The samplers that work on lanes against the ones that take a pixel at a time: for every
// choice the lanes take, both instruction sets give the same texels and the same dropped pixels,
// bit for bit, whatever the coordinates (far outside the texture, on texel edges, not numbers).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "host/raster/isa.h"
#include "host/raster/pipeline.h"

namespace {

using namespace host;
using namespace host::raster;
using namespace host::raster::detail;

struct SamplerCase {
    const char* name;
    int width, height, levels;
    bool clampU, clampV, key, mip;
};

// A chain of levels of distinct 8-8-8-8 texels, each half the size of the one before; one texel
// of each of the first two levels is the key's colour.
struct LevelChain {
    static constexpr uint32_t kKey = 0xFF00FF00u;
    std::vector<std::vector<uint32_t>> store;
    std::vector<PixelView> views;
    Texture texture;

    LevelChain(int w, int h, int levels, bool key) {
        uint32_t next = 0x80102030u;
        for (int l = 0; l < levels; ++l) {
            std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
            for (uint32_t& t : texels)
                t = next += 0x01030507u;
            if (l < 2) texels[texels.size() / 2] = kKey;
            store.push_back(std::move(texels));
            views.push_back({store.back().data(), w * 4, w, h, kFormat8888});
            w = std::max(1, w / 2), h = std::max(1, h / 2);
        }
        texture.SetLevels(views.data(), levels);
        texture.SetColorKey(key, kKey);
        texture.Prepare();
    }
};

// Coordinates around and far beyond the texture, some on texel edges, and a few that are not
// numbers or out of any range; screen steps over every level and past the last.
void FillBatch(std::mt19937& random, int width, Batch& b) {
    std::uniform_real_distribution<float> around(-2.5f, 3.5f), step(0.0f, 300.0f);
    b.n = kBatch;
    for (int i = 0; i < Batch::kRoom; ++i) {
        for (float* uv : {b.uv[0], b.uv[1]}) {
            uv[i] = around(random);
            if (i % 7 == 3) uv[i] = static_cast<float>(static_cast<int>(uv[i] * 2 * width)) / (2.0f * width);
        }
        b.step[0][i] = step(random) * step(random) / 300.0f;
        b.kill[i] = 0;
    }
    b.uv[0][5] = std::numeric_limits<float>::quiet_NaN();
    b.uv[1][9] = std::numeric_limits<float>::infinity();
    b.uv[0][13] = -1e12f;
    b.uv[1][13] = 1e12f;
    b.step[0][17] = std::numeric_limits<float>::quiet_NaN();
}

TEST(RasterSampler, LanesAgreeWithThePixelAtATimeSamplersToTheBit) {
    const SamplerCase cases[] = {
        {"wrap", 16, 8, 1, false, false, false, false},
        {"wrap, mip, key", 16, 8, 5, false, false, true, true},
        {"clamp", 16, 8, 1, true, true, false, false},
        {"clamp, key", 8, 32, 1, true, true, true, false},
        {"clamp u", 16, 4, 1, true, false, false, false},
        {"clamp v, key", 4, 16, 1, false, true, true, false},
        {"clamp, mip", 32, 16, 6, true, true, false, true},
        {"clamp u, mip, key", 16, 16, 5, true, false, true, true},
        {"clamp, one texel", 1, 1, 1, true, true, false, false},
    };
    std::vector<const Kernels*> kernels = {&sse2::kKernels};
    if (IsaSupported(Isa::kAvx2)) kernels.push_back(&avx2::kKernels);
    std::mt19937 random(41);
    for (const SamplerCase& c : cases) {
        const LevelChain chain(c.width, c.height, c.levels, c.key);
        const TextureImage& image = *chain.texture.Image();
        const SamplerChoice choice = ChooseSampler(image, D3DTFG_LINEAR, D3DTFN_LINEAR,
                                                   c.mip ? D3DTFP_POINT : D3DTFP_NONE, c.clampU, c.clampV);
        ASSERT_TRUE(LanesSample(choice)) << c.name;
        Sampler s;
        s.texture = &image;
        s.clampU = c.clampU, s.clampV = c.clampV;
        PrepareSampler(s, choice);
        for (int round = 0; round < 20; ++round) {
            Batch in;
            FillBatch(random, c.width, in);
            Batch want = in;
            SelectScalarSampler(choice, c.key)(s, want, want.tex[0]);
            for (const Kernels* k : kernels) {
                Batch got = in;
                k->sampler(choice, c.key)(s, got, got.tex[0]);
                const char* isa = k == &sse2::kKernels ? "sse2" : "avx2";
                for (int i = 0; i < kBatch; ++i) {
                    ASSERT_EQ(got.tex[0][i], want.tex[0][i]) << c.name << ", " << isa << ", pixel " << i;
                    ASSERT_EQ(got.kill[i], want.kill[i]) << c.name << ", " << isa << ", pixel " << i;
                }
            }
        }
    }
}

}  // namespace
