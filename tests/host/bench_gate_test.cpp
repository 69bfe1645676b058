// The benchmark's gate against pictures of our own device: each pass drawn as the benchmark draws
// it is the reference, and the same pass drawn with one feature broken by a state (or left out)
// must be refused, while the reference with a unit of noise is accepted.
#include <gtest/gtest.h>

#include "bench/bench_device.h"
#include "bench/bench_gate.h"
#include "host/testkit/testkit.h"

namespace {

using namespace host;
using bench::Pass;

// The false result stands for a pass that is not drawn at all; the other breakers return true
// because they only change a state and still want the draw.
bool LeaveOut(IDirect3DDevice3&, Pass) {
    return false;
}
bool NoMipSelection(IDirect3DDevice3& d, Pass) {
    // Both stages are set because the ground has a second texture on stage 1, which would
    // otherwise keep its mip levels.
    for (DWORD s = 0; s < 2; ++s)
        d.SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTFP_NONE);
    return true;
}
bool Affine(IDirect3DDevice3& d, Pass) {
    d.SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, FALSE);
    return true;
}
bool PointFilter(IDirect3DDevice3& d, Pass) {
    for (DWORD s = 0; s < 2; ++s) {
        // Magnification and minification are separate states with separate constants, so both must
        // change for the pass to lose its filtering at every distance.
        d.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTFG_POINT);
        d.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTFN_POINT);
    }
    return true;
}
bool NoFog(IDirect3DDevice3& d, Pass) {
    d.SetRenderState(D3DRENDERSTATE_FOGENABLE, FALSE);
    return true;
}
bool NoSecondTexture(IDirect3DDevice3& d, Pass) {
    d.SetTexture(1, nullptr);
    return true;
}
bool NoBlending(IDirect3DDevice3& d, Pass) {
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    return true;
}

// One unit off in one channel of every third pixel written: within the gate's tolerance.
void AddNoise(std::vector<uint16_t>& px) {
    // Since i moves in steps of 3, i / 3 counts the touched pixels: 0 flips the lowest green bit,
    // 3 the lowest blue bit, 6 green again. Pixels still holding the sentinel are skipped, so
    // noise does not make an unwritten pixel look written.
    for (size_t i = 0; i < px.size(); i += 3)
        if (px[i] != bench::kSentinel) px[i] ^= (i / 3) % 2 ? 0x0001 : 0x0020;
}

struct GateCase {
    const char* name;
    Pass pass;
    bool (*tamper)(IDirect3DDevice3&, Pass);  // null: the pass as the benchmark draws it
    bool accepted;
};

// Each pass has one accepted case with noise and one refused case where it is missing. The state
// cases name only some passes for each feature.
const GateCase kCases[] = {
    {"GroundWithNoise", Pass::kGround, nullptr, true},
    {"ObjectsWithNoise", Pass::kObjects, nullptr, true},
    {"ParticlesWithNoise", Pass::kParticles, nullptr, true},
    {"LinesWithNoise", Pass::kLines, nullptr, true},
    {"GroundLeftOut", Pass::kGround, LeaveOut, false},
    {"ObjectsLeftOut", Pass::kObjects, LeaveOut, false},
    {"ParticlesLeftOut", Pass::kParticles, LeaveOut, false},
    {"LinesLeftOut", Pass::kLines, LeaveOut, false},
    {"GroundWithoutMipSelection", Pass::kGround, NoMipSelection, false},
    {"ObjectsWithoutMipSelection", Pass::kObjects, NoMipSelection, false},
    {"GroundAffine", Pass::kGround, Affine, false},
    {"GroundPointFiltered", Pass::kGround, PointFilter, false},
    {"ObjectsPointFiltered", Pass::kObjects, PointFilter, false},
    {"ParticlesPointFiltered", Pass::kParticles, PointFilter, false},
    {"GroundWithoutFog", Pass::kGround, NoFog, false},
    {"ObjectsWithoutFog", Pass::kObjects, NoFog, false},
    {"GroundWithoutItsSecondTexture", Pass::kGround, NoSecondTexture, false},
    {"ParticlesWithoutBlending", Pass::kParticles, NoBlending, false},
};

class BenchGate : public testing::TestWithParam<GateCase> {};

TEST_P(BenchGate, RefusesABrokenPassAndAcceptsNoise) {
    const GateCase& c = GetParam();
    testkit::Harness h;
    bench::Scene scene = bench::MakeScene();
    bench::OurDevice device(scene);
    ASSERT_TRUE(device.Init());
    // The reference has to be taken before SetTamper, or both pictures would carry the same damage
    // and compare as equal.
    const std::vector<uint16_t> reference = device.PassPicture(c.pass);
    device.SetTamper(c.tamper);
    std::vector<uint16_t> picture = device.PassPicture(c.pass);
    // Without a tamper the second picture must match the first bit for bit, so that the noise
    // added next is the only difference the gate has to tolerate.
    if (!c.tamper) {
        EXPECT_EQ(picture, reference) << "the same pass drawn twice";
        AddNoise(picture);
    }
    const bench::GateLimits limits;
    const bench::PictureComparison cmp = bench::ComparePictures(picture, reference, limits.tolerance);
    EXPECT_EQ(bench::Accepts(cmp, limits), c.accepted)
        << bench::PassName(c.pass) << ": " << cmp.CloseShare() * 100 << "% within " << limits.tolerance
        << " units, written " << cmp.writtenOurs << " and " << cmp.writtenTheirs;
}

// The case name becomes part of the test's name, so names in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BenchGate, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GateCase>& i) { return std::string(i.param.name); });

}  // namespace
