// The object pass: culling, updates, removal at the map edge, upkeep and sighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "objects/archive.h"
#include "objects/frame.h"
#include "platform/sysinfo.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/object_pass.h"
#include "shell/scene_draw.h"
#include "tests/shell/game_world.h"
#include "ui/vision_map.h"
#include "units/player.h"
#include "units/projectile.h"
#include "world/da.h"
#include "world/da_obj.h"
#include "world/emitter.h"

namespace {

// gtest builds the fixture anew for each test, so no test sees another's GameWorld. Tests that
// change a global or a shared definition put it back by hand at their end.
struct ObjectPassTest : ::testing::Test {
    GameWorld w;
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so the tests can use the world
        // without checking it again.
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        // The camera at (100, 10, 90) looks along +z.
        GameWorld::PlaceCamera({100, 10, 90}, {0, 0, 1});
        FrameCameraStep();
    }
    // The default frame time of 0.25 is exact in binary, which lets the tests compare clocks with
    // EXPECT_EQ instead of a tolerance. The frame time has to be set before the pass runs, since
    // the updates read it.
    static void Pass(float seconds = 0.25f) {
        g_frameTime = seconds;
        ObjectPass();
    }
};

// The spawn data names only the definition; the position is set on the finished object. The result
// is null when none could be created, so callers assert it before use.
QProjectile* Projectile(const D3DVECTOR& at) {
    SpawnInfo s;
    s.defId = fixture::kProjectileLight;
    QProjectile* p = g_procMan.CreateProjectile(s);
    if (p) p->SetPosition(at, 0);
    return p;
}

// Unlike a projectile, a DA object gets its position through the spawn data, together with
// DASPAWN_PLACE. The result is passed on unchecked.
QDAObj* DA(const D3DVECTOR& at) {
    DASpawn d;
    d.flags = DASPAWN_PLACE;
    d.defId = fixture::kUnitElectricity;
    d.position = at;
    return g_procMan.CreateDA(d);
}

// The killed counter of a definition for a player.
WORD Killed(const QGameObj* obj, int player) {
    // The table is flat: each definition id owns a run of kObjInfoCounters entries, and within it
    // the killed counters lie side by side, one per player.
    return pObjInfo[obj->def->id * kObjInfoCounters + kCounterKilled + player];
}

}  // namespace

// One static, two units and three buildings give each pool a count of its own, so the sequence 1,
// 2, 3 proves both the order and that each pool is culled in one call.
TEST_F(ObjectPassTest, ThePoolsAreCulledInTheirOrder) {
    ASSERT_NE(GameWorld::Static(fixture::kStaticBox, {100, 0, 100}), nullptr);
    for (int i = 0; i < 2; ++i) ASSERT_NE(GameWorld::Unit(fixture::kUnitBox, 0, {100.0f + i, 0, 100}), nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(GameWorld::Building(fixture::kBuildingAnt, 0, {90.0f + 8 * i, 0, 120}), nullptr);
    // Recording starts after the objects are made, just before the pass whose calls are checked.
    D3DRecorder rec;
    Pass();
    std::vector<DWORD> counts;
    for (const auto& c : rec.Calls())
        if (c.call == D3DCall::ComputeSphereVisibility) counts.push_back(c.value);
    EXPECT_EQ(counts, (std::vector<DWORD>{1, 2, 3}));
    // The radii: the largest half extent for statics and buildings, the definition radius for
    // units (the last collection was the buildings').
    EXPECT_EQ(g_sphereRadii[0], 2.0f);
}

// The list of names pins the order of the steps; the probes then tie a name to the pool its step
// really updates, so swapping two functions under unchanged names fails as well.
TEST_F(ObjectPassTest, TheStepsWalkThePoolsInTheirOrder) {
    std::vector<std::string> names;
    for (const ObjectPassStep& step : kObjectPassSteps) names.push_back(step.name);
    const std::vector<std::string> order = {
        "cull statics",     "update statics",     "drop lost targets", "cull units",
        "update units",     "sight units",        "reset upkeep clock", "cull buildings",
        "update buildings", "update spells",      "update projectiles", "update DA objects",
        "update explosions", "update debris",     "update emitters",   "update particle systems",
    };
    EXPECT_EQ(names, order);
    // Each update step moves the clocks of its own pool's objects and of no other (the DA's
    // frames last no time, so its update steps to the next frame).
    QStatic* s = GameWorld::Static(fixture::kStaticBox, {100, 0, 100});
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {102, 0, 100});
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {110, 0, 100});
    QProjectile* p = Projectile({100, 2, 100});
    QDAObj* d = DA({100, 2, 100});
    ASSERT_TRUE(s && u && b && p && d);
    struct Probe {
        const char* step;
        std::function<bool()> moved;
    };
    // Steps without a probe here, such as the culls or "update spells", must leave all five probes
    // still.
    const Probe probes[] = {
        {"update statics", [&] { return s->animTime > 0; }},
        {"update units", [&] { return u->animTime > 0; }},
        {"update buildings", [&] { return b->animTime > 0; }},
        {"update projectiles", [&] { return p->animTime > 0; }},
        {"update DA objects", [&] { return d->frame > 0; }},
    };
    g_frameTime = 0.125f;
    for (const ObjectPassStep& step : kObjectPassSteps) {
        // Clocks are zeroed before every step, so movement seen afterwards can only come from the
        // step just run. The DA's frame number and frame pointer are reset together to keep them
        // in agreement.
        for (QGameObj* o : std::vector<QGameObj*>{s, u, b, p}) o->animTime = 0;
        d->frame = 0;
        d->curFrame = d->firstFrame;
        step.run();
        // Comparing two booleans checks both directions: the matching step must move its object,
        // and another step must not.
        for (const Probe& probe : probes)
            EXPECT_EQ(probe.moved(), std::string(step.name) == probe.step) << step.name << " / " << probe.step;
    }
}

TEST_F(ObjectPassTest, TheSphereRadiiOfStaticsAndUnits) {
    QStatic* s = GameWorld::Static(fixture::kStaticBox, {100, 0, 100});
    ASSERT_NE(s, nullptr);
    Pass();
    EXPECT_EQ(g_sphereRadii[0], 1.0f);  // not its radius 1.5
    // With the static freed and no buildings made, the units' collection is the one that fills
    // entry 0 in the next pass.
    g_procMan.FreeStatic(s->poolIndex);
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    ASSERT_NE(u, nullptr);
    // 1.25 differs from the 1.0 left by the static, so a stale entry cannot pass the check. The
    // definition is shared by units of this kind, hence the reset at the end.
    u->def->radius = 1.25f;
    Pass();
    EXPECT_EQ(g_sphereRadii[0], 1.25f);
    u->def->radius = 1.0f;
}

// The limits are inclusive: 507.0 and 5.0 stay, 507.01 goes. Being inactive exempts a unit and a
// building at x = 600, but not a projectile.
TEST_F(ObjectPassTest, ObjectsLeavingTheFieldAreRemovedAndTheOthersVisitedOnce) {
    QUnit* a = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    // Made between two units that stay, so that its removal happens in the middle of the walk,
    // where a careless loop would skip a neighbour or visit it twice.
    QUnit* gone = GameWorld::Unit(fixture::kUnitBox, 0, {507.01f, 0, 100});
    QUnit* edge = GameWorld::Unit(fixture::kUnitBox, 0, {507.0f, 0, 5.0f});
    QUnit* inactive = GameWorld::Unit(fixture::kUnitBox, 0, {600, 0, 100});
    QBuilding* site = GameWorld::Building(fixture::kBuildingAnt, 0, {600, 0, 100});
    QProjectile* shot = Projectile({600, 0, 100});
    QDAObj* daGone = DA({100, 2, 507.01f});
    QDAObj* daEdge = DA({5.0f, 2, 507.0f});
    ASSERT_TRUE(a && gone && edge && inactive && site && shot && daGone && daEdge);
    const WORD killedBefore = Killed(gone, 0);
    inactive->oFlags |= OF_INACTIVE;
    site->oFlags |= OF_INACTIVE;
    shot->oFlags |= OF_INACTIVE;  // projectiles have no exemption
    for (QUnit* u : {a, edge, inactive}) u->animTime = 0;
    Pass();
    EXPECT_EQ(gone->inUse, 0u);
    EXPECT_EQ(Killed(gone, 0), killedBefore + 1);  // released as killed
    EXPECT_EQ(shot->inUse, 0u);
    EXPECT_EQ(daGone->inUse, 0u);
    EXPECT_EQ(daEdge->inUse, 1u);
    EXPECT_EQ(site->inUse, 1u);
    // The three left are a, edge and inactive.
    EXPECT_EQ(g_procMan.units.count, 3);
    for (QUnit* u : {a, edge}) {
        EXPECT_EQ(u->inUse, 1u);
        // A skipped unit would still show 0, and one visited twice would show 0.5.
        EXPECT_EQ(u->animTime, 0.25f);  // updated exactly once
    }
    // Visited too, but a unit's update does nothing while it is inactive.
    EXPECT_EQ(inactive->inUse, 1u);
    EXPECT_EQ(inactive->animTime, 0.0f);
}

TEST_F(ObjectPassTest, EmittersMadeDuringTheWalkWaitForTheNextFrame) {
    w.FlatGround();
    w.terrain->width = w.terrain->depth = 512.0f;
    // The skull's frames, as the first skull of a run finds them.
    auto* da = dynamic_cast<QDA*>(g_kdf.LoadObject(fixture::kUnitElectricity, 1));
    ASSERT_NE(da, nullptr);
    // The frames are borrowed from the loaded DA, so the global is cleared at the end of the test.
    g_skullFrames = da->frames;
    EmitterSpawn s;
    s.kind = 4;
    s.start = {100, 0, 100};
    QEmitter* skull = g_procMan.CreateEmitter(&s);
    ASSERT_NE(skull, nullptr);
    skull->timerB = 1.9f;  // it turns in this frame's walk and makes its two children
    // Runs the emitter step alone, found by its name, so that no other step affects the result.
    const auto updateEmitters = [] {
        g_frameTime = 0.25f;
        for (const ObjectPassStep& step : kObjectPassSteps)
            if (std::string(step.name) == "update emitters") step.run();
    };
    updateEmitters();
    ASSERT_EQ(g_procMan.emitters.count, 3);
    EXPECT_EQ(skull->life, 59.75f);
    // The argument is a place in the active list, not a pool index: place 0 is the skull, 1 and 2
    // are its children.
    const auto childLife = [](LONG i) { return g_procMan.emitters.objects[g_procMan.emitters.active[i]].life; };
    // The children joined the active list during the walk yet keep their full 60, while the skull
    // has already lost 0.25. A walk that reread the count would have aged them too.
    EXPECT_EQ(childLife(1), 60.0f);
    EXPECT_EQ(childLife(2), 60.0f);
    updateEmitters();
    EXPECT_EQ(skull->life, 59.5f);
    EXPECT_EQ(childLife(1), 59.75f);
    EXPECT_EQ(childLife(2), 59.75f);
    g_skullFrames = nullptr;
}

TEST_F(ObjectPassTest, DockedObjectsAreLeftToTheirCarrier) {
    QUnit* carrier = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    // At x = 600 the rider is outside the field and would be removed if it had no owner. It must
    // be neither removed nor updated.
    QUnit* rider = GameWorld::Unit(fixture::kUnitBox, 0, {600, 0, 100});
    ASSERT_TRUE(carrier && rider);
    rider->owner = carrier;
    rider->animTime = 0;
    Pass();
    EXPECT_EQ(rider->inUse, 1u);
    EXPECT_EQ(rider->animTime, 0.0f);
    rider->owner = nullptr;
}

TEST_F(ObjectPassTest, AUnitLosesATargetThatIsGoneOrDying) {
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    QUnit* t = GameWorld::Unit(fixture::kUnitBox, 1, {110, 0, 100});
    ASSERT_TRUE(u && t);
    // In play, as its first update leaves it: a unit drops a target that is not yet targetable.
    t->instFlags &= ~OBJ_NOT_TARGET;
    u->target = t;
    Pass();
    EXPECT_EQ(u->target, t);
    t->hitpoints = -1;
    Pass();
    EXPECT_EQ(u->target, nullptr);
    // With positive hit points again, only the release below can be the reason for losing the
    // target.
    t->hitpoints = 10;
    u->target = t;
    t->Release(1);
    Pass();
    EXPECT_EQ(u->target, nullptr);
}

TEST_F(ObjectPassTest, UpkeepCostsFoodAndRegeneratesEveryFiveSeconds) {
    // The fields ending in 2 are the values expected after one pass; the others are set before it.
    struct Case {
        const char* what;
        LONG maxHp, food, type;
        LONG hp, armor, maxArmor;
        LONG food2, spent2, hp2, armor2;
    };
    // The costs fit maxHp / 200 in whole numbers: 199 gives 0 and 1000 gives 5. The fed unit pays
    // 6 - 5 = 1 and gains 1 hit point and 5 armor. The starving one is still booked 5 as spent,
    // food stays at 0, and it ends at 500 - 5 + 1 = 496, its armor stopping at the maximum of 100.
    // Player type 3 pays nothing but regenerates. At full hit points the armor does not grow
    // either.
    const Case cases[] = {
        {"cheap unit", 199, 50, 1, 100, 0, 0, 50, 0, 101, 0},
        {"fed", 1000, 6, 1, 500, 10, 100, 1, 5, 501, 15},
        {"starving", 1000, 0, 1, 500, 98, 100, 0, 5, 496, 100},
        {"no upkeep", 1000, 0, 3, 500, 10, 100, 0, 0, 501, 15},
        {"whole", 1000, 10, 1, 1000, 10, 100, 5, 5, 1000, 10},
    };
    for (const Case& c : cases) {
        QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
        ASSERT_NE(u, nullptr);
        u->maxHitPoints = c.maxHp;
        u->hitpoints = c.hp;
        u->armor = c.armor;
        u->maxArmor = c.maxArmor;
        g_players[0].resAmount[0] = c.food;
        g_players[0].resSpent[0] = 0;
        g_players[0].type = c.type;
        // Makes upkeep due in this very pass, which must also set the clock back to 0.
        g_upkeepClock = 5.0f;
        Pass();
        EXPECT_EQ(g_players[0].resAmount[0], c.food2) << c.what;
        EXPECT_EQ(g_players[0].resSpent[0], c.spent2) << c.what;
        EXPECT_EQ(u->hitpoints, c.hp2) << c.what;
        EXPECT_EQ(u->armor, c.armor2) << c.what;
        EXPECT_EQ(g_upkeepClock, 0.0f) << c.what;
        // Freed each round, so that only one unit at a time draws on player 0's food.
        g_procMan.FreeUnit(u->poolIndex);
    }
    g_players[0].type = 1;
}

TEST_F(ObjectPassTest, NoUpkeepWhileTheWorldIsPausedOrInEditorPlacement) {
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    ASSERT_NE(u, nullptr);
    u->maxHitPoints = 1000;
    u->hitpoints = 500;
    // Mode 0 pauses the world and mode 1 sets editor placement; both are cleared after each round,
    // so each is tested alone. Had upkeep run, food would drop from 20 to 15 and hit points rise
    // to 501.
    for (int mode = 0; mode < 2; ++mode) {
        g_players[0].resAmount[0] = 20;
        if (mode == 0) g_procMan.SetPaused(1);
        if (mode == 1) g_bEditPlace = 1;
        g_upkeepClock = 5.0f;
        Pass();
        EXPECT_EQ(g_players[0].resAmount[0], 20) << mode;
        EXPECT_EQ(u->hitpoints, 500) << mode;
        g_procMan.SetPaused(0);
        g_bEditPlace = 0;
    }
}

// Without food the upkeep of 5 comes out of the hit points: 3 - 5 = -2, which triggers the blow.
TEST_F(ObjectPassTest, AStarvingUnitBelowZeroHitPointsTakesItsDeathBlow) {
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    ASSERT_NE(u, nullptr);
    u->maxHitPoints = 1000;
    u->hitpoints = 3;
    g_players[0].resAmount[0] = 0;
    g_upkeepClock = 5.0f;
    // Cleared right before the pass, so the blow found below must come from it.
    host::ClearTrace();
    Pass();
    const auto& t = host::TraceLines();
    const std::string blow = "TakeDamage(" + std::to_string(u->poolIndex) + ", -1000, 1, 0, 0, 0, 0x0)";
    EXPECT_NE(std::find(t.begin(), t.end(), blow), t.end());
    EXPECT_NE(u->poFlags & PO_UNDER_ATTACK, 0u);
    EXPECT_EQ(u->hitpoints, -2);  // no regeneration below 0
}

TEST_F(ObjectPassTest, SightingMarksWhatEachSideSees) {
    QUnit* own = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    QUnit* enemy = GameWorld::Unit(fixture::kUnitBox, 1, {130, 0, 100});
    QUnit* hidden = GameWorld::Unit(fixture::kUnitBox, 1, {100, 0, 160});
    ASSERT_TRUE(own && enemy && hidden);
    // The units are at most about 67 apart, so a vision of 100 leaves only the wall to decide who
    // is seen.
    for (QUnit* u : {own, enemy, hidden}) u->vision = 100;
    // A wall between the local unit and the hidden one.
    for (int x = 0; x < 512; ++x) g_heightCache[130 * kHeightCacheSize + x] = 50.0f;
    g_sysInfo.localPlayer = 0;
    g_sysInfo.settings.UnitLineOfSight = 0;
    Pass();
    for (QUnit* u : {own, enemy, hidden}) EXPECT_EQ(u->poFlags & (PO_SEEN_LOCAL | PO_SEEN_OTHER), PO_SEEN_LOCAL | PO_SEEN_OTHER);
    // The flags set by the pass before must not linger: the hidden unit has to lose PO_SEEN_LOCAL
    // here.
    g_sysInfo.settings.UnitLineOfSight = 1;
    Pass();
    EXPECT_EQ(own->poFlags & (PO_SEEN_LOCAL | PO_SEEN_OTHER), PO_SEEN_LOCAL | PO_SEEN_OTHER);
    // Seen by the local unit, and by the other side's unit behind the wall.
    EXPECT_EQ(enemy->poFlags & (PO_SEEN_LOCAL | PO_SEEN_OTHER), PO_SEEN_LOCAL | PO_SEEN_OTHER);
    EXPECT_EQ(hidden->poFlags & PO_SEEN_LOCAL, 0u);
    // The enemy that no local unit sees is not drawn.
    std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
    // All three are marked as in view, which leaves sight as the only difference that can keep the
    // hidden unit off the draw list.
    for (QUnit* u : {own, enemy, hidden}) u->SetInView();
    BuildDrawLists();
    std::vector<QGameObj*> drawn;
    for (int i = 0; i < g_nDrawList; ++i) drawn.push_back(g_drawList[i].obj);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), own), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), enemy), drawn.end());
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), hidden), drawn.end());
    g_sysInfo.settings.UnitLineOfSight = 0;
}
