// The sample's armies on the built install tree, read and played by the game itself: the types
// under the ids the game's code looks up, and the lineup picture of every unit type with the
// bases behind them, which shows at the game's camera distance that each draws as a shape of
// its own in its team's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "tools/mrxdata/terrain_scene.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/static_obj.h"
#include "units/side_rules.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/unit_type.h"
#include "world/terrain.h"

using host::testkit::Harness;

namespace {

template <typename T>
T* TypeOf(LONG id) {
    return dynamic_cast<T*>(g_kdf.LoadObject(id, 1));
}

bool Lists(const DWORD* ids, LONG count, DWORD id) {
    return ids && std::find(ids, ids + count, id) != ids + count;
}

// The title battle's seven draws, the clone list's types.
constexpr LONG kTitleBattleIds[] = {463, 633, 605, 693, 1078, 731, 1095};
constexpr LONG kComputerBase[] = {668, 667, 669, 1349};

}  // namespace

TEST(SampleArmies, TheIdsTheGameLooksUpHoldTheirRoles) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE);
    ASSERT_TRUE(w.Running());

    // The worker builds, and the main base clones it.
    QUnitType* worker = TypeOf<QUnitType>(505);
    ASSERT_NE(worker, nullptr);
    EXPECT_GT(worker->nBuildList, 0);
    EXPECT_TRUE(Lists(worker->buildIds, worker->nBuildIds, 668));
    QBuildingType* plant = TypeOf<QBuildingType>(668);
    ASSERT_NE(plant, nullptr);
    EXPECT_TRUE(Lists(plant->cloneIds, plant->nCloneIds, 505));
    EXPECT_EQ(plant->bFlags & BF_SLAVE_MARKET, BF_SLAVE_MARKET);

    // The computer's base types load as buildings and may be allowed for its side.
    for (LONG id : kComputerBase) {
        QBuildingType* b = TypeOf<QBuildingType>(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(AllowById(static_cast<DWORD>(id), 2), SIDE_OK) << id;
        EXPECT_EQ(b->objFlags & OBJ_COMPUTER_ALLOWED, OBJ_COMPUTER_ALLOWED) << id;
    }
    EXPECT_EQ(TypeOf<QBuildingType>(667)->mineAmount[2] > 0, true);  // the mine digs metal

    // The casters keep their spell dock at index 1; the Wizard's lists the three spells.
    for (LONG id : {689L, 690L}) {
        QUnitType* caster = TypeOf<QUnitType>(id);
        ASSERT_NE(caster, nullptr) << id;
        EXPECT_EQ(caster->dockKind[1], 2) << id;
        EXPECT_NE(caster->dockKind[0], 2) << id;
    }
    QUnitType* wizard = TypeOf<QUnitType>(689);
    for (DWORD spell : {691u, 1093u, 1160u})
        EXPECT_TRUE(Lists(wizard->dockIds[1], wizard->dockCount[1], spell)) << spell;

    // Every draw of the title battle is a unit type, and each stands in the clone list.
    for (LONG id : kTitleBattleIds) {
        EXPECT_NE(TypeOf<QUnitType>(id), nullptr) << id;
        EXPECT_TRUE(Lists(plant->cloneIds, plant->nCloneIds, static_cast<DWORD>(id))) << id;
    }

    // Protection raises a damaged unit's hit points and, being permanent, keeps them.
    QSpellType* protection = TypeOf<QSpellType>(691);
    ASSERT_NE(protection, nullptr);
    EXPECT_EQ(protection->spellFlags & SPL_PERMANENT, SPL_PERMANENT);
    SpawnInfo spawn;
    spawn.defId = 463;
    QUnit* u = g_procMan.CreateUnit(spawn);
    ASSERT_NE(u, nullptr);
    u->hitpoints = u->maxHitPoints / 2;
    const LONG damaged = u->hitpoints;
    spawn.defId = 691;
    QSpell* s = g_procMan.CreateSpell(spawn);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(u->ApplySpell(s), 1);
    EXPECT_EQ(u->hitpoints, damaged + protection->splHitPoints);
    ASSERT_EQ(u->RemoveSpell(s), 1);
    EXPECT_EQ(u->hitpoints, damaged + protection->splHitPoints);

    // A reserved id that the sample leaves out reads as none.
    EXPECT_EQ(g_kdf.LoadObject(1233, 1), nullptr);
    EXPECT_EQ(g_kdf.LoadObject(1362, 1), nullptr);
}

namespace {

// The lineup: every unit type in a row before the camera, players 0 and 1 by turns, the main
// base, the tower and the mine behind them and trees at either end, all on the dry ground
// north of Green Valley's ford.
struct Placed {
    LONG id;
    DWORD kind;
    int player;
    float x, z;
};

constexpr float kRowZ = 222.0f;
const std::vector<Placed> kLineup = [] {
    std::vector<Placed> p;
    const LONG units[] = {505, 463, 633, 605, 693, 454, 689, 690, 1078, 731, 1095, 1760};
    for (size_t i = 0; i < std::size(units); ++i)
        p.push_back({units[i], KIND_UNIT, static_cast<int>(i % 2), 239.5f + 3.0f * static_cast<float>(i), kRowZ});
    p.push_back({668, KIND_BUILDING, 0, 240.0f, 204.0f});
    p.push_back({499, KIND_BUILDING, 1, 256.0f, 208.0f});
    p.push_back({667, KIND_BUILDING, 1, 270.0f, 205.0f});
    const float trees[][2] = {{237.5f, 214.0f}, {275.0f, 214.0f}, {249.0f, 199.0f}, {263.5f, 198.0f}};
    for (const auto& t : trees)
        p.push_back({150, KIND_STATIC, 4, t[0], t[1]});
    return p;
}();

const D3DVECTOR kCamera = {256.0f, 20.0f, 262.0f};
const D3DVECTOR kLookAt = {256.0f, 4.0f, 216.0f};

// The game in title mode, its camera still at the lineup's view, the whole map seen.
void StillCamera() {
    g_nCamPath = 0;
    D3DVECTOR f = {kLookAt.x - kCamera.x, kLookAt.y - kCamera.y, kLookAt.z - kCamera.z};
    const float n = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    f = {f.x / n, f.y / n, f.z / n};
    TerrainScene::PlaceCamera(kCamera, f);
    if (g_visionMap) std::fill(g_visionMap, g_visionMap + 512 * 512, BYTE{1});
    if (g_exploredMap) std::fill(g_exploredMap, g_exploredMap + 512 * 512, BYTE{1});
    g_bTestMode = 1;
}

void ReleaseIntroUnits() {
    while (g_procMan.units.count > 0)
        g_procMan.FreeUnit(g_procMan.units.active[g_procMan.units.count - 1]);
}

template <typename Pool>
QGameObj* Last(Pool& pool) {
    return pool.count ? &pool.objects[pool.active[pool.count - 1]] : nullptr;
}

QGameObj* Place(const Placed& p) {
    SpawnInfo& s = p.kind == KIND_UNIT ? g_editBrush.unitSpawn : p.kind == KIND_BUILDING ? g_editBrush.buildingSpawn : g_editBrush.staticSpawn;
    s.defId = static_cast<DWORD>(p.id);
    s.player = static_cast<BYTE>(p.player);
    const int before = p.kind == KIND_UNIT ? g_procMan.units.count : p.kind == KIND_BUILDING ? g_procMan.buildings.count : g_procMan.statics.count;
    float ground = 0;
    g_pTerrain->GetHeight({p.x, 200.0f, p.z}, &ground, nullptr, 0, nullptr);
    EXPECT_EQ(SpawnAtPoint(p.x, ground, p.z, 0, 0, 1, p.kind), 1) << p.id;
    const int after = p.kind == KIND_UNIT ? g_procMan.units.count : p.kind == KIND_BUILDING ? g_procMan.buildings.count : g_procMan.statics.count;
    EXPECT_EQ(after, before + 1) << "type " << p.id << " was not placed";
    if (after != before + 1) return nullptr;
    return p.kind == KIND_UNIT ? Last(g_procMan.units) : p.kind == KIND_BUILDING ? Last(g_procMan.buildings) : Last(g_procMan.statics);
}

// The screen box of a box of the world, through the camera's view and projection and the
// viewport's mapping of clip space to the screen.
host::RECT ScreenBox(const D3DVECTOR& at, float radius, float height) {
    const float x = at.x, z = at.z, gy = at.y;
    host::RECT r{640, 480, 0, 0};
    for (int c = 0; c < 8; ++c) {
        const D3DVECTOR p = {x + (c & 1 ? radius : -radius), gy + (c & 2 ? height : 0.0f), z + (c & 4 ? radius : -radius)};
        const D3DMATRIX& v = g_viewMatrix;
        const D3DMATRIX& m = g_projMatrix;
        const float vx = p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41;
        const float vy = p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42;
        const float vz = p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43;
        const float cx = vx * m._11 + vy * m._21 + vz * m._31 + m._41;
        const float cy = vx * m._12 + vy * m._22 + vz * m._32 + m._42;
        const float cw = vx * m._14 + vy * m._24 + vz * m._34 + m._44;
        if (cw <= 0.01f) continue;
        // The viewport's clip window is 2 wide and 2 x 480 / 640 high: both axes map by the
        // half width, so one unit of clip space is as many pixels across as up.
        const int sx = static_cast<int>((cx / cw + 1.0f) * 320.0f), sy = static_cast<int>(240.0f - cy / cw * 320.0f);
        r.left = std::min(r.left, static_cast<LONG>(sx));
        r.right = std::max(r.right, static_cast<LONG>(sx + 1));
        r.top = std::min(r.top, static_cast<LONG>(sy));
        r.bottom = std::max(r.bottom, static_cast<LONG>(sy + 1));
    }
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, 640);
    r.bottom = std::min<LONG>(r.bottom, 480);
    return r;
}

// The team tints of players 0 (gold) and 1 (red) as the lit PLAYER meshes show them.
bool GoldTint(Rgb c) {
    return c.r > 60 && c.g * 100 >= c.r * 74 && c.g * 100 <= c.r * 92 && c.b * 100 <= c.r * 45;
}
bool RedTint(Rgb c) {
    return c.r > 60 && c.g * 100 >= c.r * 34 && c.g * 100 <= c.r * 52 && std::abs(c.g - c.b) * 100 <= c.r * 8;
}

// Runs the lineup's frames (fewer than the title battle's two-second tick, so nothing is
// spawned beside the units) and keeps the last picture.
// The screen box of each placed object is taken where it stands after the frames.
colours::Image Lineup(bool withObjects, const std::string& picture, std::vector<host::RECT>* boxes = nullptr) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE);
    EXPECT_TRUE(w.Running());
    if (!w.Running()) return {};
    StillCamera();
    ReleaseIntroUnits();
    std::vector<QGameObj*> placed;
    if (withObjects) {
        for (const Placed& p : kLineup)
            placed.push_back(Place(p));
        for (LONG i = 0; i < g_procMan.units.count; ++i)
            g_procMan.units.objects[g_procMan.units.active[i]].SetAnimation(ACTION_WALK, 1);
    }
    for (int f = 0; f < 40; ++f)
        EXPECT_TRUE(AttractWorld::Frame());
    for (size_t i = 0; boxes && i < placed.size(); ++i) {
        const Q3DObject* def = placed[i] ? placed[i]->def : nullptr;
        EXPECT_NE(def, nullptr) << kLineup[i].id;
        if (!def) continue;
        const float radius = std::max(def->vHalfExtents.x, def->vHalfExtents.z);
        // A flyer's model stands on its position as a walker's does, only up in the air.
        boxes->push_back(ScreenBox(placed[i]->vPos, radius * 0.5f, def->vHalfExtents.y * 2.0f));
    }
    if (!picture.empty()) {
        std::filesystem::create_directories(MURROX_TEST_PICTURES);
        EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/" + picture));
    }
    return colours::Shown();
}

}  // namespace

TEST(SampleArmies, TheLineupShowsEveryTypeAsAShapeInItsTeamColour) {
    const colours::Image empty = Lineup(false, "");
    std::vector<host::RECT> boxes;
    const colours::Image shown = Lineup(true, "sample_lineup.png", &boxes);
    ASSERT_EQ(boxes.size(), kLineup.size());
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(empty.width, 640);
    for (size_t i = 0; i < kLineup.size(); ++i) {
        const Placed& p = kLineup[i];
        const host::RECT box = boxes[i];
        ASSERT_LT(box.left, box.right) << p.id;
        ASSERT_LT(box.top, box.bottom) << p.id;
        long differ = 0, all = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                ++all;
                differ += !colours::Near(shown.At(x, y), empty.At(x, y), 6);
            }
        EXPECT_GE(differ * 3, all) << "type " << p.id << " in " << box.left << "," << box.top << "-" << box.right << ","
                                   << box.bottom;
    }
    EXPECT_GE(colours::Count(shown, 0, 0, 640, 480, GoldTint) - colours::Count(empty, 0, 0, 640, 480, GoldTint), 20);
    EXPECT_GE(colours::Count(shown, 0, 0, 640, 480, RedTint) - colours::Count(empty, 0, 0, 640, 480, RedTint), 20);
}
