// The big effects as a player sees them: game initialisation on the fixture archive, writer-made
// flat ground, and a lightning burst on the left, a shattered model in the middle and a fireball
// explosion on the right, run for a quarter of a second through the game's own frame. The last
// picture goes to the build folder's test-pictures/effects_scene.png.
#include "tests/shell/game_world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "objects/frame.h"
#include "tests/world/screen_point.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"

namespace {

using scene::Brightness;
using scene::kH;
using scene::kW;
using scene::Project;
using scene::ScreenPoint;

// The pixels of a column range that differ from the background picture (brighter by `by`).
// The two logo quads of title mode, which the interface draws over the scene: they blend with the
// texture states the frame's earlier steps leave, so they are no measure of the effects.
bool InLogo(int x, int y) {
    return y >= kH - 81 && y < kH - 44 && ((x >= 0 && x < 67) || (x >= kW - 200 && x < kW - 133));
}

std::vector<std::pair<int, int>> Changed(const std::vector<uint32_t>& now, const std::vector<uint32_t>& before,
                                         int x0, int x1, int by) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x1; ++x) {
            if (InLogo(x, y)) continue;
            const size_t i = static_cast<size_t>(y) * kW + static_cast<size_t>(x);
            if (Brightness(now[i]) > Brightness(before[i]) + by) out.push_back({x, y});
        }
    return out;
}

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(const ScreenPoint& p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool Holds(int x, int y, float margin) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

}  // namespace

TEST(EffectsScene, ABurstAShatteredModelAndAFireballShowWhereTheyStand) {
    GameWorld w;
    ASSERT_TRUE(w.ok);
    g_sysInfo.settings.LightMapsOn = 0;  // the bolts alone, without their light on the ground
    w.WriterGround(0.0f);
    GameWorld::PlaceCamera({256, 6, 200}, {0, 0, 1});  // as the level loader leaves it
    for (int i = 0; i < 4; ++i)
        GameWorld::Frame(1.0 / 64);
    const std::vector<uint32_t> background = w.h.Null().ShownFrame();
    ASSERT_EQ(background.size(), static_cast<size_t>(kW) * kH);

    host::srand(3);
    EmitterSpawn burst;
    burst.kind = 5;
    burst.start = {249, 0, 225};
    QEmitter* bolts = g_procMan.CreateEmitter(&burst);
    ASSERT_NE(bolts, nullptr);
    QStatic* model = GameWorld::Static(fixture::kStaticEffects, {256, 4, 225});
    ASSERT_NE(model, nullptr);
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(model, &none, 0);
    ASSERT_GE(g_procMan.debris.count, 4);
    g_procMan.FreeStatic(model->poolIndex);
    SpawnInfo s;
    s.defId = fixture::kExplosionFireball;
    s.position = {263, 3, 225};
    QExplosion* boom = g_procMan.CreateExplosion(s);
    ASSERT_NE(boom, nullptr);
    boom->Start(s.position, nullptr);

    for (int i = 0; i < 16; ++i)
        GameWorld::Frame(1.0 / 64);
    EXPECT_EQ(g_cam.vPosition.z, 200.0f);  // nothing moved the camera
    const std::vector<uint32_t> shown = w.h.Null().ShownFrame();
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(w.h.Null().WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/effects_scene.png"));

    // Left: every brightened pixel lies on one of the bolts (their segments' screen boxes).
    ASSERT_TRUE(bolts->inUse);
    std::vector<Box> segments(kEmitterBolts);
    for (int b = 0; b < kEmitterBolts; ++b)
        for (const D3DLVERTEX& v : bolts->bolts[b]) {
            const ScreenPoint p = Project({v.x, v.y, v.z});
            if (p.w > 0) segments[b].Add(p);
        }
    const auto left = Changed(shown, background, 0, kW / 3, 30);
    EXPECT_GT(left.size(), 100u);
    size_t stray = 0;
    for (auto [x, y] : left)
        stray += std::none_of(segments.begin(), segments.end(), [&](const Box& b) { return b.Holds(x, y, 2); });
    EXPECT_EQ(stray, 0u);

    // Middle: the chunks' pixels lie about the chunks' places.
    std::vector<std::pair<ScreenPoint, float>> chunks;
    for (LONG i = 0; i < g_procMan.debris.count; ++i) {
        const QDebris& d = g_procMan.debris.objects[g_procMan.debris.active[i]];
        const ScreenPoint p = Project(d.vPos);
        const float focal = g_projMatrix._11 * 0.5f * kW;
        chunks.push_back({p, (d.size + 0.6f) * focal / p.w + 3});
    }
    ASSERT_FALSE(chunks.empty());
    const auto middle = Changed(shown, background, kW / 3, 2 * kW / 3, 0);
    EXPECT_GT(middle.size(), 50u);
    stray = 0;
    for (auto [x, y] : middle)
        stray += std::none_of(chunks.begin(), chunks.end(), [&](const auto& c) {
            return std::hypot(x - c.first.x, y - c.first.y) <= c.second;
        });
    EXPECT_EQ(stray, 0u);

    // Right: the fireball's quad about the explosion.
    const ScreenPoint centre = Project(boom->vPos);
    const auto right = Changed(shown, background, 2 * kW / 3, kW, 30);
    EXPECT_GT(right.size(), 100u);
    const float reach = 3.0f * 0.75f * g_projMatrix._11 * 0.5f * kW / centre.w + 3;
    stray = 0;
    for (auto [x, y] : right)
        stray += std::hypot(x - centre.x, y - centre.y) > reach;
    EXPECT_EQ(stray, 0u);
}
