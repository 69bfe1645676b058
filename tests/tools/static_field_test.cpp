// A forest and a rock field on a grassy stretch of the sample's "Green Valley", placed as the
// editor places statics and drawn by the game's own frame in title mode; the picture is kept as
// static_field.png among the tests' pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/api.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "tests/shell/game_world.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "ui/vision_map.h"
#include "units/static_obj.h"
#include "world/terrain.h"

using host::testkit::Harness;

namespace {

// The camera over the stretch west of the hills, looking north and down at the game's distance:
// the rock field in front, the forest behind it, every static within the view distance of 100.
// The rocks stand between the title's two logos; the forest's back row reaches up to its credit
// lines (the narrow view and the view distance leave no room for 34 statics 6.0 apart lower down).
constexpr D3DVECTOR kCamera = {124, 38, 274};
constexpr D3DVECTOR kLook = {0.0f, -0.69f, 1.0f};
struct Field {
    const char* type;
    int count;
    D3DVECTOR centre;
    float radius;
};
constexpr Field kForest = {"Tree", 24, {124, 0, 346}, 19};
constexpr Field kRocks = {"Boulder", 6, {124, 0, 313}, 11};
constexpr Field kOre = {"Ore Rock", 4, {124, 0, 313}, 11};
constexpr float kSpacing = 6.0f;  // no cell lies in more than 4 squares of occupancy radius 1

float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

// Positions in the field's disc from the host's generator, each kSpacing from every other placed.
bool PlaceField(const Field& f, std::vector<D3DVECTOR>* taken, std::vector<QStatic*>* placed) {
    const LONG id = g_kdf.FindId(f.type, KIND_STATIC);
    if (!id) return false;
    g_editBrush.staticSpawn.defId = static_cast<DWORD>(id);
    for (int n = 0, tries = 0; n < f.count && tries < 5000; ++tries) {
        const float a = Rand01() * 6.2831853f, r = std::sqrt(Rand01()) * f.radius;
        D3DVECTOR p = {f.centre.x + std::cos(a) * r, 0, f.centre.z + std::sin(a) * r};
        if (std::any_of(taken->begin(), taken->end(), [&](const D3DVECTOR& q) {
                return std::hypot(q.x - p.x, q.z - p.z) < kSpacing;
            }))
            continue;
        float height = 0;
        if (g_pTerrain->GetHeight({p.x, 500, p.z}, &height, nullptr, 0, nullptr) != 1) continue;
        p.y = height;
        const float h = Rand01() * 6.2831853f;
        const LONG before = g_procMan.statics.count;
        if (SpawnAtPoint(p.x, p.y, p.z, std::sin(h), 0, std::cos(h), KIND_STATIC) != 1) return false;
        if (g_procMan.statics.count != before + 1) return false;
        placed->push_back(&g_procMan.statics.objects[g_procMan.statics.active[before]]);
        taken->push_back(p);
        ++n;
    }
    return true;
}

// The screen box of the drawn statics of a field, 24 pixels wider on every side.
bool BoxOf(const std::vector<QStatic*>& statics, host::RECT* box) {
    LONG x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
    for (const QStatic* s : statics) {
        int i = 0;
        while (i < g_nDraw && g_drawObjs[i] != s) ++i;
        if (i == g_nDraw) return false;
        x0 = std::min(x0, static_cast<LONG>(g_drawScreen[i].sx));
        y0 = std::min(y0, static_cast<LONG>(g_drawScreen[i].sy));
        x1 = std::max(x1, static_cast<LONG>(g_drawScreen[i].sx));
        y1 = std::max(y1, static_cast<LONG>(g_drawScreen[i].sy));
    }
    *box = {std::max<LONG>(0, x0 - 24), std::max<LONG>(0, y0 - 40), std::min<LONG>(639, x1 + 24), std::min<LONG>(479, y1 + 24)};
    return true;
}

// Changed pixels of a box that pass the colour class.
long Changed(const colours::Image& before, const colours::Image& after, const host::RECT& b,
             const std::function<bool(Rgb)>& pass) {
    long n = 0;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x) {
            const Rgb a = after.At(x, y);
            if (colours::Near(a, before.At(x, y), 6)) continue;
            n += pass(a) ? 1 : 0;
        }
    return n;
}

}  // namespace

TEST(StaticField, AForestAndARockFieldStandOnGreenValleyInTheGamesOwnFrame) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE);
    ASSERT_TRUE(w.Running());
    ASSERT_NE(g_pTerrain, nullptr);
    g_nCamPath = 0;  // the camera path leaves the camera alone
    // The placing brush and the test mode go back as they were, whatever the test ends with.
    struct PutBack {
        ~PutBack() {
            g_bTestMode = 0;
            g_editBrush = {};
        }
    } putBack;
    // The seen map, and the copy the frame takes of it at each refresh of the minimap.
    std::fill(g_visionMap, g_visionMap + kVisionMapSize * kVisionMapSize, 1);
    std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
    g_bTestMode = 1;
    GameWorld::PlaceCamera(kCamera, kLook);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AttractWorld::Frame());
    const colours::Image before = colours::Shown();

    host::srand(35);
    std::vector<D3DVECTOR> taken;
    std::vector<QStatic*> forest, rocks;
    ASSERT_TRUE(PlaceField(kForest, &taken, &forest));
    ASSERT_TRUE(PlaceField(kRocks, &taken, &rocks));
    ASSERT_TRUE(PlaceField(kOre, &taken, &rocks));
    ASSERT_EQ(forest.size(), 24u);
    ASSERT_EQ(rocks.size(), 10u);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AttractWorld::Frame());
    const colours::Image after = colours::Shown();
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/static_field.png"));

    for (const auto* group : {&forest, &rocks})
        for (const QStatic* s : *group) {
            EXPECT_EQ(s->inUse, 1u);
            EXPECT_NE(s->oFlags & OF_IN_VIEW, 0u) << s->def->name << " at " << s->vPos.x << ", " << s->vPos.y << ", "
                                                   << s->vPos.z << " oFlags " << std::hex << s->oFlags << " camera "
                                                   << g_cam.vPosition.x << ", " << g_cam.vPosition.y << ", "
                                                   << g_cam.vPosition.z << " dir " << g_cam.vDir.y;
        }
    host::RECT forestBox, rockBox;
    ASSERT_TRUE(BoxOf(forest, &forestBox));
    ASSERT_TRUE(BoxOf(rocks, &rockBox));
    // The crown's green, the trunk's brown and the rocks' grey, as lit and fogged by the frame.
    const auto green = [](Rgb c) { return c.g > c.r + 12 && c.g > c.b + 12; };
    const auto brown = [](Rgb c) { return c.r > c.g + 8 && c.g > c.b + 4; };
    const auto grey = [](Rgb c) {
        return std::abs(c.r - c.g) < 14 && std::abs(c.g - c.b) < 18 && c.r > 40;
    };
    EXPECT_GE(Changed(before, after, forestBox, green), 100);
    EXPECT_GE(Changed(before, after, forestBox, brown), 100);
    EXPECT_GE(Changed(before, after, rockBox, grey), 100);
}
