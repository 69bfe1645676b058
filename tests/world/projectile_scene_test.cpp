// Shots as a player sees them: game initialisation on the fixture archive, its flat level ground,
// a tower's beam of three bolts at a unit and a straight shot with a smoke and particle trail
// flying across, run for a quarter of a second through the game's own frame. The last picture
// goes to the build folder's test-pictures/projectile_scene.png.
#include "tests/shell/arms_world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "objects/frame.h"
#include "tests/world/screen_point.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "ui/vision_map.h"
#include "world/da_obj.h"
#include "world/particle_system.h"

namespace {

using scene::Brightness;
using scene::kH;
using scene::kW;
using scene::Project;
using scene::ScreenPoint;

// A pixel of the bolts: brighter than the background there, and blue above red.
bool BoltPixel(const std::vector<uint32_t>& now, const std::vector<uint32_t>& before, int x, int y) {
    if (x < 0 || x >= kW || y < 0 || y >= kH) return false;
    const size_t i = static_cast<size_t>(y) * kW + static_cast<size_t>(x);
    return Brightness(now[i]) > Brightness(before[i]) + 20 && (now[i] & 0xFF) > ((now[i] >> 16) & 0xFF);
}

// Puts the settings back as they were, once the game has quit: the scene turns the light maps off.
struct KeptSettings {
    QSettings saved = g_sysInfo.settings;
    ~KeptSettings() { g_sysInfo.settings = saved; }
};

}  // namespace

TEST(ProjectileScene, TheBeamsBoltsShowBlueAlongItsLineAndTheTrailFollowsTheShot) {
    const KeptSettings kept;
    ArmsWorld w(DisplayOptions{});
    ASSERT_TRUE(w.ok);
    g_sysInfo.settings.LightMapsOn = 0;
    // The whole field seen by every side, as the units' sight shows it in a level, so that the
    // tower and its target are drawn.
    std::fill(g_visionMap, g_visionMap + kVisionMapSize * kVisionMapSize, BYTE{0x1F});
    std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, BYTE{0x1F});
    GameWorld::PlaceCamera({262, 12, 196}, {0, -0.3f, 1});
    QWeapon* gun = ArmsWorld::Tower({252, 0, 232}, 0, fixture::kRoundBeam);
    ASSERT_NE(gun, nullptr);
    QUnit* target = ArmsWorld::Target({272, 0, 232}, 1);
    ASSERT_NE(target, nullptr);
    ArmsWorld::Run(4);
    const std::vector<uint32_t> background = w.h.Null().ShownFrame();
    ASSERT_EQ(background.size(), static_cast<size_t>(kW) * kH);

    // The beam fires at once; the trailing shot crosses in front of it.
    host::srand(5);
    gun->rechargeTime = gun->rechargeMaxTime;
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    SpawnInfo s;
    s.defId = fixture::kRoundTrail;
    QProjectile* shot = g_procMan.CreateProjectile(s);
    ASSERT_NE(shot, nullptr);
    shot->mWorld = g_identityMatrix;
    shot->SetPosition({254, 3, 226}, 0);
    shot->LaunchAlong({1, 0, 0});
    ArmsWorld::Run(8);
    EXPECT_EQ(g_cam.vPosition.z, 196.0f);  // nothing moved the camera
    QProjectile* beam = gun->Shell();
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(beam->prjFlags & PRJ_LAUNCHED, 0u);
    ASSERT_TRUE(shot->inUse);
    const std::vector<uint32_t> shown = w.h.Null().ShownFrame();
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(w.h.Null().WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/projectile_scene.png"));

    // Along the line from the weapon to the target: the bolts within the band of their wander.
    const ScreenPoint a = Project(beam->vPos), b = Project(target->vCentre);
    ASSERT_GT(a.w, 0);
    ASSERT_GT(b.w, 0);
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    ASSERT_GT(len, 50.0f);
    const float nx = -dy / len, ny = dx / len;
    int samples = 0, lit = 0;
    for (int k = 1; k < 20; ++k) {
        const float t = static_cast<float>(k) / 20;
        const float px = a.x + dx * t, py = a.y + dy * t;
        const float depth = a.w + (b.w - a.w) * t;
        const float band = 2.5f * g_projMatrix._11 * 0.5f * kW / depth + 3;
        bool found = false;
        for (float o = -band; o <= band && !found; o += 1.0f)
            found = BoltPixel(shown, background, static_cast<int>(px + nx * o), static_cast<int>(py + ny * o));
        ++samples;
        lit += found ? 1 : 0;
    }
    EXPECT_GE(lit * 10, samples * 8) << lit << " of " << samples;

    // The trail lies behind the shot, which flies along +x.
    int puffs = 0;
    for (LONG i = 0; i < g_procMan.particleSystems.count; ++i) {
        const QParticleSystem& p = g_procMan.particleSystems.objects[g_procMan.particleSystems.active[i]];
        if (p.kind != 4) continue;
        EXPECT_LT(p.origin.x, shot->vPos.x);
        ++puffs;
    }
    EXPECT_GE(puffs, 3);
    int smoke = 0;
    for (LONG i = 0; i < g_procMan.daObjs.count; ++i) {
        const QDAObj& d = g_procMan.daObjs.objects[g_procMan.daObjs.active[i]];
        EXPECT_LT(d.vPos.x, shot->vPos.x);
        ++smoke;
    }
    EXPECT_GE(smoke, 3);
}
