// Placing objects by hand in edit mode: the brush's kinds and the pools' refusals, the heading
// drawn from the seeded generator, the ground under the cursor or the height at a point, the
// owners, the cell a unit must stand on, the footprints, the computer controllers, and the arrow
// keys turning the selection.
#include "tests/shell/selection_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "levels/player_ai.h"
#include "objects/menu_def.h"
#include "shell/overlay.h"
#include "tests/world/flat_ground.h"
#include "units/player.h"

namespace {

constexpr DWORD kMissingId = 9999;  // no record of the archive: every pool refuses it
// These codes are used directly as indices into g_keyState, where a held key has the value 0x80.
constexpr DWORD kScanLeftShift = 0x2A;
constexpr DWORD kScanRightShift = 0x36;

// The world of the selection tests with edit mode on and a brush that has a valid definition for
// each of the three kinds. Each test changes the brush, the keys or the ground, then calls the
// spawn functions or CameraKeys directly, without the game loop.
struct EditPlace : SelectionWorld {
    void SetUp() override {
        SelectionWorld::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is asked for
        // here before the definitions are touched.
        if (HasFatalFailure()) return;
        g_bEditPlace = 1;
        g_editBrush = {};
        g_editBrush.unitSpawn.defId = fixture::kUnitBox;
        g_editBrush.buildingSpawn.defId = fixture::kBuildingAnt;
        g_editBrush.staticSpawn.defId = fixture::kStaticBox;
        // The brush's units walk, so they may stand on the fixture ground's land cells.
        for (LONG id : {fixture::kUnitBox, fixture::kUnitTarget}) Def<Q3DObject>(id)->objFlags |= OF_WALKS;
        std::fill(g_aiPlayerActive, g_aiPlayerActive + 3, 0u);
        g_msgMiddle[0] = '\0';
        g_msgMiddleTime = 0;
        g_sysInfo.localPlayer = 0;
    }
    // The brush, the controller flags and the local player are globals that outlive the fixture,
    // so they are put back before the base class takes the world down.
    void TearDown() override {
        g_editBrush = {};
        std::fill(g_aiPlayerActive, g_aiPlayerActive + 3, 0u);
        g_sysInfo.localPlayer = 0;
        SelectionWorld::TearDown();
    }

    // The objects in use in the pools of units, buildings and statics.
    static int Placed() { return g_procMan.units.count + g_procMan.buildings.count + g_procMan.statics.count; }
    // The active list holds slot numbers, and its last entry is taken as the newest object: with a
    // count of 2 the result is objects[active[1]]. An empty pool gives null.
    template <typename T, int N>
    static T* Last(QPool<T, N>& pool) {
        return pool.count ? &pool.objects[pool.active[pool.count - 1]] : nullptr;
    }
    // The one object placed of the kind, or null.
    static QGameObj* Newest(DWORD kind) {
        if (kind == KIND_UNIT) return Last(g_procMan.units);
        if (kind == KIND_BUILDING) return Last(g_procMan.buildings);
        return Last(g_procMan.statics);
    }
    // Returns a reference into the global brush, so assigning to its fields changes what the next
    // spawn places. Kinds other than unit and building fall through to the static's record.
    static SpawnInfo& Record(DWORD kind) {
        if (kind == KIND_UNIT) return g_editBrush.unitSpawn;
        if (kind == KIND_BUILDING) return g_editBrush.buildingSpawn;
        return g_editBrush.staticSpawn;
    }
    // The result is null when the definition is not of type T. What is changed through the pointer
    // stays changed for later objects of the same definition, so a test that goes on using it has
    // to restore it.
    template <typename T>
    static T* Def(LONG id) {
        return dynamic_cast<T*>(g_kdf.LoadObject(id, 1));
    }
    // The objects of the definition released as killed while they belonged to the player.
    static int Killed(DWORD defId, int player) {
        // The counters lie in one table with kObjInfoCounters entries per definition, the killed
        // ones indexed by player. Without a table the result is -1, which matches no expected
        // count.
        return pObjInfo ? pObjInfo[defId * kObjInfoCounters + kCounterKilled + player] : -1;
    }
    // Cells are stored row by row along z, and the coordinates are cut to whole numbers: (20.5,
    // 30.5) and (20, 30) both give entry 30 * kTerrainCells + 20. The reference lets a test
    // rewrite the cell.
    static WORD& Cell(const D3DVECTOR& p) {
        return g_pTerrain->cellFlags[static_cast<int>(p.z) * kTerrainCells + static_cast<int>(p.x)];
    }
    // The trace line of the footprint marking at the object.
    static std::string Marking(const QGameObj* o) {
        // Built from the object's present position and its definition's radius, so it matches the
        // trace only while the object has not moved since it was marked.
        char line[128];
        std::snprintf(line, sizeof line, "MarkOccupancy(%g, %g, %g, %d)", o->vPos.x, o->vPos.y, o->vPos.z,
                      o->def->occupancyRadius);
        return line;
    }
    static bool Traced(const std::string& line) {
        const Lines& t = host::TraceLines();
        return std::find(t.begin(), t.end(), line) != t.end();
    }
    static bool TracedPrefix(const std::string& prefix) {
        // rfind with position 0 can match only at the start of the line, which makes this a test
        // for the prefix.
        for (const std::string& l : host::TraceLines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The value the seeded generator gives after `taken` values.
    static int RandAfter(unsigned seed, int taken) {
        // Reseeds the shared generator and leaves it advanced, so callers work out the expected
        // value before they seed for the call under test. RandAfter(5, 1) is the second value of
        // seed 5.
        host::srand(seed);
        for (int i = 0; i < taken; ++i) host::rand();
        return host::rand();
    }
    // Turns a drawn value into whole degrees and then radians, 0.0055555557 being 1/180. A value
    // of 450 leaves 90 degrees, about 1.5708.
    static float Heading(int r) { return static_cast<float>((r & 0xFFFF) % 360) * 3.1415927f * 0.0055555557f; }
};

void ExpectSame(const D3DVECTOR& got, const D3DVECTOR& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST_F(EditPlace, AnUnknownKindOrARefusingPoolPlacesNothingButTakesTheHeading) {
    struct Case {
        DWORD kind;
        DWORD defId;
        int result;
        const char* message;
    };
    // A result of 1 does not mean that something was placed: unknown kinds return it too, without
    // a message. Only the pool's refusal gives 0.
    const Case cases[] = {
        {0, 0, 1, ""},
        {15, 0, 1, ""},
        {KIND_UNIT, kMissingId, 0, "Could not spawn UNIT."},
        {KIND_BUILDING, kMissingId, 0, "Could not spawn BUILDING."},
        {KIND_STATIC, kMissingId, 0, "Could not spawn STATIC."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The unknown kinds have no record of their own, so the brush is changed only for the
        // three refusing cases.
        if (c.defId) Record(c.kind).defId = c.defId;
        g_msgMiddle[0] = '\0';
        g_msgMiddleTime = 0;
        // The second value of the seed: had the spawn drawn nothing the next value would be the
        // first, and had it drawn two, the third.
        const int next = RandAfter(5, 1);
        host::srand(5);
        EXPECT_EQ(SpawnAtCursor(320, 240, c.kind), c.result);
        EXPECT_EQ(host::rand(), next);  // one value was drawn first
        EXPECT_EQ(Placed(), 0);
        EXPECT_STREQ(g_msgMiddle, c.message);
        EXPECT_EQ(g_msgMiddleTime, *c.message ? 1.0f : 0.0f);
        // A refusal by the pool at a point also shows, and draws nothing.
        if (c.result == 0) {
            g_msgMiddle[0] = '\0';
            const int first = RandAfter(5, 0);
            host::srand(5);
            EXPECT_EQ(SpawnAtPoint(20, 0, 20, 0, 0, 1, c.kind), 0);
            EXPECT_EQ(host::rand(), first);
            EXPECT_STREQ(g_msgMiddle, c.message);
        }
    }
}

TEST_F(EditPlace, WithoutGroundUnderTheCursorTheNewObjectIsReleasedSilently) {
    GameWorld::PlaceCamera({32, 5, 32}, {0, 0, 1});  // looking along the ground: sky above it
    g_terrainView.Update();
    D3DVECTOR p;
    // Makes sure that the pixel near the top really misses the ground; otherwise the loop would
    // test ordinary placing.
    ASSERT_EQ(g_terrainView.PickGround(320, 10, &p, 0, nullptr), 0);
    for (DWORD kind : {KIND_UNIT, KIND_BUILDING, KIND_STATIC}) {
        EXPECT_EQ(SpawnAtCursor(320, 10, kind), 1) << kind;
        EXPECT_EQ(Placed(), 0) << kind;
        // The brush was reset in SetUp, so its objects belong to player 0. The kinds use different
        // definitions, so each counter is expected to stand at one.
        EXPECT_EQ(Killed(Record(kind).defId, 0), 1) << kind;  // released as killed
    }
    EXPECT_STREQ(g_msgMiddle, "");
    EXPECT_FALSE(TracedPrefix("MarkOccupancy"));
}

TEST_F(EditPlace, AUnitStandsOnThePickedGroundTurnedByTheHeading) {
    g_editBrush.unitSpawn.player = 2;
    // The first value of the seed, since the heading is the first thing the spawn draws.
    const float h = Heading(RandAfter(11, 0));
    host::srand(11);
    ASSERT_EQ(SpawnAtCursor(200, 300, KIND_UNIT), 1);
    // Fetched before the reference unit is made, so that Newest cannot return the reference
    // instead.
    auto* u = dynamic_cast<QUnit*>(Newest(KIND_UNIT));
    ASSERT_NE(u, nullptr);
    const D3DVECTOR p = Pick(200, 300);

    // The same steps by hand give the same unit.
    QUnit* ref = Unit(2, {0, 0, 0});
    ASSERT_NE(ref, nullptr);
    ref->SetInView();
    ref->Update();
    // The position is set before the drop, which needs to know the ground point beneath, and the
    // turn comes last, as a rotation of the unit already standing there.
    ref->SetPosition(p, 1);
    ref->DropToTerrain(1);
    ref->Yaw(h);
    ExpectSame(u->vPos, ref->vPos);
    ExpectSame(u->vF, ref->vF);
    ExpectSame(u->vR, ref->vR);
    EXPECT_NEAR(u->vPos.x, p.x, 1e-5f);
    EXPECT_NEAR(u->vPos.z, p.z, 1e-5f);
    EXPECT_NEAR(u->vPos.y, 0.0f, 1e-5f);  // on the flat ground
    EXPECT_NEAR(u->vF.z, std::cos(h), 1e-5f);  // turned about the up axis from +z
    // Only the size is compared: turning by h or by -h gives the same z but opposite x. The
    // comparison with the reference unit above covers the direction.
    EXPECT_NEAR(std::fabs(u->vF.x), std::fabs(std::sin(h)), 1e-5f);
    EXPECT_NE(u->oFlags & OF_IN_VIEW, 0u);
    EXPECT_EQ(u->vStartPos.x, u->vPos.x);
    EXPECT_EQ(u->vStartPos.z, u->vPos.z);
    EXPECT_EQ(u->iPlayer, 2);
    EXPECT_EQ(u->instFlags & OBJ_OCCUPANCY_MARKED, OBJ_OCCUPANCY_MARKED);  // by its drop
    EXPECT_FALSE(TracedPrefix("MarkOccupancy"));  // a unit leaves no footprint
    EXPECT_STREQ(g_msgMiddle, "");
}

TEST_F(EditPlace, AUnitOnACellItCannotStandOnIsReleasedWithAMessage) {
    const D3DVECTOR p = Pick(250, 200);
    const WORD ground = Cell(p);
    // The third case relies on this class bit: without it the untouched cell would not be one the
    // unit may stand on.
    ASSERT_NE(ground & CELL_CLASS1, 0);
    struct Case {
        WORD flags;
        bool placed;
    };
    // A cell without any flags and an occupied cell of the right class are both refused. The
    // untouched flags come last, which restores the ground and leaves the one accepted unit for
    // the end, so the count before it stays 0.
    const Case cases[] = {{0, false}, {static_cast<WORD>(ground | CELL_OCCUPIED), false}, {ground, true}};
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Cell(p) = c.flags;
        g_msgMiddle[0] = '\0';
        g_msgMiddleTime = 0;
        // Unlike a refusal by the pool, a refused cell still returns 1; the message and the counts
        // tell the cases apart.
        EXPECT_EQ(SpawnAtCursor(250, 200, KIND_UNIT), 1);
        EXPECT_EQ(g_procMan.units.count, c.placed ? 1 : 0);
        refused += c.placed ? 0 : 1;
        // The counter adds up over the cases: 1, 2 and again 2.
        EXPECT_EQ(Killed(fixture::kUnitBox, 0), refused);  // each refused one released as killed
        EXPECT_STREQ(g_msgMiddle, c.placed ? "" : "Can't place here!");
        EXPECT_EQ(g_msgMiddleTime, c.placed ? 0.0f : 1.0f);
    }
}

TEST_F(EditPlace, BuildingsAndStaticsMarkTheirFootprintUnlessAStaticIsPlacedFlat) {
    struct Case {
        const char* what;
        DWORD kind;
        DWORD heldKey;  // 0 for none
        bool flat;
    };
    const Case cases[] = {
        {"a building", KIND_BUILDING, 0, false},
        {"a building with Shift", KIND_BUILDING, kScanLeftShift, false},
        {"a static", KIND_STATIC, 0, false},
        {"a static with the left Shift", KIND_STATIC, kScanLeftShift, true},
        {"a static with the right Shift", KIND_STATIC, kScanRightShift, true},
    };
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key state and the trace carry over from one case to the next. A Shift left held
        // would flatten the next static, and an old marking line would satisfy the prefix check.
        std::memset(g_keyState, 0, sizeof g_keyState);
        if (c.heldKey) g_keyState[c.heldKey] = 0x80;
        host::ClearTrace();
        // The cursor moves from 180 to 500 in steps of 80, so each case has its own point and its
        // own marking line.
        x += 80;
        ASSERT_EQ(SpawnAtCursor(x, 240, c.kind), 1);
        QGameObj* o = Newest(c.kind);
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(o->vPos.x, Pick(x, 240).x, 1e-5f);
        EXPECT_EQ(o->instFlags & OBJ_FLAT_STATIC, c.flat ? OBJ_FLAT_STATIC : 0u);
        EXPECT_EQ(o->instFlags & OBJ_OCCUPANCY_MARKED, c.flat ? 0u : OBJ_OCCUPANCY_MARKED);
        EXPECT_EQ(Traced(Marking(o)), !c.flat);
        // Together with the exact line above, this shows for a flat static that no marking was
        // made at any position, not just none at its own.
        EXPECT_EQ(TracedPrefix("MarkOccupancy"), !c.flat);
        if (c.kind == KIND_STATIC) {
            EXPECT_EQ(o->iPlayer, kPlayerNobody);
        }
    }
}

TEST_F(EditPlace, AStaticPlacedFlatFindsTheGroundBeneathATranslucentCanopy) {
    // Ground at height 0 over the map and a translucent canopy at height 5 over the middle.
    w.terrain = std::make_unique<QTerrain>();
    QTerrain& t = *w.terrain;
    ASSERT_GE(AddWriterMesh(t, FlatGroundMesh("land", 0, 0, 512, 512, 0, 8), 0x0B), 0);
    const int canopy = AddWriterMesh(t, FlatGroundMesh("canopy", 16, 16, 48, 48, 5, 8), 0x0B);
    ASSERT_GE(canopy, 0);
    t.meshes[canopy]->meshFlags |= MESH_OWN_ALPHA;
    ASSERT_EQ(t.BuildMapDef(), 1);
    t.width = t.depth = 512.0f;
    g_pTerrain = &t;
    ASSERT_EQ(g_terrainView.Init(&t), 1);
    LookDown();
    D3DVECTOR p;
    ASSERT_EQ(g_terrainView.PickGround(320, 240, &p, 0, nullptr), 1);
    // The pick stops at the canopy, so a difference in height below comes from the flat placing
    // and not from the cursor.
    ASSERT_NEAR(p.y, 5.0f, 1e-4f);
    ASSERT_EQ(SpawnAtCursor(320, 240, KIND_STATIC), 1);
    EXPECT_NEAR(Newest(KIND_STATIC)->vPos.y, 5.0f, 1e-4f);  // on the canopy
    // The key stays down for the rest of the test, so the building below is placed with Shift held
    // as well.
    g_keyState[kScanLeftShift] = 0x80;
    ASSERT_EQ(SpawnAtCursor(320, 240, KIND_STATIC), 1);
    EXPECT_NEAR(Newest(KIND_STATIC)->vPos.y, 0.0f, 1e-4f);  // through it, on the ground
    // Shift changes nothing for a building.
    ASSERT_EQ(SpawnAtCursor(320, 240, KIND_BUILDING), 1);
    EXPECT_NEAR(Newest(KIND_BUILDING)->vPos.x, p.x, 1e-4f);
    EXPECT_EQ(Newest(KIND_BUILDING)->instFlags & OBJ_FLAT_STATIC, 0u);
}

TEST_F(EditPlace, ResourcesStaticsAndSubmergedTypesGoToPlayerFour) {
    struct Case {
        const char* what;
        DWORD kind;
        LONG defId;
        std::function<void()> tweak;
        int owner;
    };
    // The brush always asks for player 1, so an owner of kPlayerNobody shows that the request was
    // overruled. The last case sets 0x40 in objFlags and keeps player 1, which shows that the
    // submerged test reads the unit type's uFlagsTemplate instead.
    const Case cases[] = {
        {"a unit", KIND_UNIT, fixture::kUnitTarget, [] {}, 1},
        {"a building", KIND_BUILDING, fixture::kBuildingTarget, [] {}, 1},
        {"a static", KIND_STATIC, fixture::kStaticBox, [] {}, kPlayerNobody},
        {"a static that yields food", KIND_STATIC, fixture::kStaticYield, [] {}, kPlayerNobody},
        {"a unit of a resource type", KIND_UNIT, fixture::kUnitTarget,
         [] { Def<QUnitType>(fixture::kUnitTarget)->flags |= 1u << (MENU_YIELD_SHIFT + 4); }, kPlayerNobody},
        {"a building of a resource type", KIND_BUILDING, fixture::kBuildingTarget,
         [] { Def<QBuildingType>(fixture::kBuildingTarget)->flags |= fixture::kMenuYieldFood; }, kPlayerNobody},
        {"a unit of a type that travels submerged", KIND_UNIT, fixture::kUnitTarget,
         [] { Def<QUnitType>(fixture::kUnitTarget)->uFlagsTemplate |= UF_SUBMERGED; }, kPlayerNobody},
        {"a unit whose type has 0x40 in its object flags only", KIND_UNIT, fixture::kUnitTarget,
         [] { Def<QUnitType>(fixture::kUnitTarget)->objFlags |= 0x40; }, 1},
    };
    int x = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q3DObject* def = Def<Q3DObject>(c.defId);
        ASSERT_NE(def, nullptr);
        // The tweaks write into definitions that several cases share, so the flags are saved here
        // and put back after the check. Otherwise the resource bit of one unit case would decide
        // the owner in the next. Buildings and statics have no unit template, hence the null
        // checks.
        const DWORD flags = def->flags, objFlags = def->objFlags;
        auto* unitType = dynamic_cast<QUnitType*>(def);
        const DWORD template0 = unitType ? unitType->uFlagsTemplate : 0;
        c.tweak();
        Record(c.kind).defId = static_cast<DWORD>(c.defId);
        Record(c.kind).player = 1;
        x += 60;
        ASSERT_EQ(SpawnAtCursor(x, 240, c.kind), 1);
        QGameObj* o = Newest(c.kind);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->iPlayer, c.owner);
        def->flags = flags;
        def->objFlags = objFlags;
        if (unitType) unitType->uFlagsTemplate = template0;
        o->Release(0);
    }
}

TEST_F(EditPlace, UnitsAndBuildingsOfAComputerSideWakeItsController) {
    struct Case {
        DWORD kind;
        BYTE player;
        LONG local;
        int woken;  // -1 for none
    };
    // A controller wakes for a unit or building whose player is 0, 1 or 2 and is not the local
    // one. Player 0 wakes when the local player is 1 and stays asleep when it is 0; players 3 and
    // 4 wake none, and neither does a static.
    const Case cases[] = {
        {KIND_UNIT, 1, 0, 1},     {KIND_BUILDING, 2, 0, 2}, {KIND_UNIT, 0, 1, 0},
        {KIND_UNIT, 0, 0, -1},    {KIND_UNIT, 3, 0, -1},    {KIND_UNIT, 4, 0, -1},
        {KIND_BUILDING, 1, 1, -1}, {KIND_STATIC, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " player " << int{c.player} << " local " << c.local);
        std::fill(g_aiPlayerActive, g_aiPlayerActive + 3, 0u);
        g_sysInfo.localPlayer = c.local;
        Record(c.kind).player = c.player;
        ASSERT_EQ(SpawnAtCursor(320, 240, c.kind), 1);
        // All three flags are compared, so waking an additional controller fails as well as waking
        // the wrong one.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(g_aiPlayerActive[p], p == c.woken ? 1u : 0u) << p;
        Newest(c.kind)->Release(0);
    }
}

TEST_F(EditPlace, AtAPointTheObjectFacesForwardWithoutDrawingAHeading) {
    for (DWORD kind : {KIND_UNIT, KIND_BUILDING}) {
        SCOPED_TRACE(kind);
        // A new unit's controller draws its first period's share, a new building's controller
        // the shares of its four timers; nothing else draws (the type, loaded before, drew its
        // smoke points then).
        g_kdf.LoadObject(static_cast<LONG>(Record(kind).defId), 1);
        // After a unit's one draw the second value must come next, after a building's four the
        // fifth. A heading drawn as well would move the sequence one further.
        const int first = RandAfter(3, kind == KIND_UNIT ? 1 : 4);
        host::srand(3);
        // The height of 5 given here is not kept for these kinds, as the position checked below
        // shows.
        ASSERT_EQ(SpawnAtPoint(20, 5, 30, 1, 0, 0, kind), 1);
        EXPECT_EQ(host::rand(), first);
        QGameObj* o = Newest(kind);
        ASSERT_NE(o, nullptr);
        // Dropped to the ground; a building stands a quarter unit above it.
        ExpectSame(o->vPos, {20, kind == KIND_BUILDING ? 0.25f : 0.0f, 30});
        ExpectSame(o->vF, {1, 0, 0});
        ExpectSame(o->vU, {0, 1, 0});
        EXPECT_EQ(o->instFlags & OBJ_OCCUPANCY_MARKED, OBJ_OCCUPANCY_MARKED);
        EXPECT_EQ(Traced(Marking(o)), kind == KIND_BUILDING);
        o->Release(0);
    }
}

TEST_F(EditPlace, AStaticAtAPointKeepsItsHeightAndTakesTheGroundsShade) {
    QTerrain* t = g_pTerrain;
    ASSERT_GT(t->meshCount, 0);
    ASSERT_GT(t->baseVerts[0].count, 0u);
    // Every vertex of the first base mesh gets the same colour, so the expected shade does not
    // depend on which vertices lie near the point or how they are blended.
    for (DWORD i = 0; i < t->baseVerts[0].count; ++i) t->baseVerts[0].verts[i].diffuse = 0xFF6090C0;
    ASSERT_EQ(SpawnAtPoint(20, 3, 30, 0, 0, -1, KIND_STATIC), 1);
    QGameObj* o = Newest(KIND_STATIC);
    ASSERT_NE(o, nullptr);
    // The height of 3 above the flat ground remains, where a unit or building would have been
    // dropped.
    ExpectSame(o->vPos, {20, 3, 30});
    ExpectSame(o->vF, {0, 0, -1});
    EXPECT_EQ(o->shade, 0xFF6090C0u);
    EXPECT_EQ(o->iPlayer, kPlayerNobody);
    EXPECT_TRUE(Traced(Marking(o)));
    // With Shift held it lies flat and marks nothing.
    host::ClearTrace();
    g_keyState[kScanRightShift] = 0x80;
    ASSERT_EQ(SpawnAtPoint(24, 3, 30, 0, 0, 1, KIND_STATIC), 1);
    EXPECT_EQ(Newest(KIND_STATIC)->instFlags & (OBJ_FLAT_STATIC | OBJ_OCCUPANCY_MARKED), OBJ_FLAT_STATIC);
    EXPECT_FALSE(TracedPrefix("MarkOccupancy"));
}

TEST_F(EditPlace, WithoutAHeightAtThePointTheObjectIsReleased) {
    for (DWORD kind : {KIND_UNIT, KIND_BUILDING, KIND_STATIC}) {
        // No ground at the point is treated like no ground under the cursor: the result is 1,
        // nothing stays in the pools and no message appears.
        EXPECT_EQ(SpawnAtPoint(100, 0, 100, 0, 0, 1, kind), 1) << kind;  // beyond the 64 x 64 ground
        EXPECT_EQ(Placed(), 0) << kind;
    }
    EXPECT_STREQ(g_msgMiddle, "");
}

TEST_F(EditPlace, AUnitAtAPointOnACellItCannotEnterIsReleasedWithAMessage) {
    // The bit is added to the cell's own flags, so its class still suits the unit and occupancy
    // alone causes the refusal. The spawn at (20.5, 30.5) falls into this same cell.
    Cell({20, 0, 30}) |= CELL_OCCUPIED;
    EXPECT_EQ(SpawnAtPoint(20.5f, 0, 30.5f, 0, 0, 1, KIND_UNIT), 1);
    EXPECT_EQ(g_procMan.units.count, 0);
    EXPECT_STREQ(g_msgMiddle, "Can't place here!");
}

TEST_F(EditPlace, TheArrowKeysTurnTheSelectionAQuarterTurnPerSecond) {
    struct Case {
        std::vector<DWORD> held;
        float yaw, pitch;
    };
    // Half a second at a quarter turn per second is 0.7854 radians, or 45 degrees.
    const float q = 0.5f * 1.5707964f;
    // Only one turn is made per call, in the order left, right, up, down. Left with right gives +q
    // of yaw, right with up gives yaw and no pitch, and up with down gives +q of pitch.
    const Case cases[] = {
        {{0xCB}, q, 0},       {{0xCD}, -q, 0},       {{0xC8}, 0, q},
        {{0xD0}, 0, -q},      {{0xCB, 0xCD}, q, 0},  {{0xCD, 0xC8}, -q, 0},
        {{0xC8, 0xD0}, 0, q}, {{}, 0, 0},
    };
    QUnit* a = Unit(0, {20, 0, 20});
    QUnit* b = Unit(0, {24, 0, 20});
    ASSERT_TRUE(a && b);
    // Not selected, so CameraKeys leaves it alone and the test can turn it by hand to get the
    // expected axes.
    QUnit* ref = Unit(0, {28, 0, 20});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " keys, yaw " << c.yaw << ", pitch " << c.pitch);
        // All three start each case from the same axes; otherwise the turns of earlier cases would
        // add up.
        for (QUnit* u : {a, b, ref}) u->SetBasis({0, 0, 1}, {0, 1, 0});
        Select({a, b});
        std::memset(g_keyState, 0, sizeof g_keyState);
        for (DWORD k : c.held) g_keyState[k] = 0x80;
        const D3DVECTOR camera = g_cam.vPosition;
        g_frameTime = 0.5f;
        CameraKeys();
        if (c.yaw != 0) ref->Yaw(c.yaw);
        if (c.pitch != 0) ref->Pitch(c.pitch);
        for (QUnit* u : {a, b}) {
            ExpectSame(u->vF, ref->vF);
            ExpectSame(u->vU, ref->vU);
        }
        ExpectSame(g_cam.vPosition, camera);  // the camera keys do nothing meanwhile
    }
    // The left arrow's turn is one of q about the up axis.
    ref->SetBasis({0, 0, 1}, {0, 1, 0});
    ref->Yaw(q);
    EXPECT_NEAR(ref->vF.z, std::cos(q), 1e-5f);
    EXPECT_NEAR(ref->vU.y, 1.0f, 1e-5f);
}

TEST_F(EditPlace, NothingTurnsInMouseLookWithTheMenuOpenOutsideEditModeOrWithNothingSelected) {
    QUnit* a = Unit(0, {20, 0, 20});
    ASSERT_NE(a, nullptr);
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"mouse-look", [] { g_bMouseLook = 1; }},
        {"the in-game menu", [] { menuMan.open = 1; }},
        {"outside edit mode", [] { g_bEditPlace = 0; }},
        {"nothing selected", [] { g_nSelected = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a state in which the left arrow would turn the unit by 45
        // degrees, and then changes a single condition.
        a->SetBasis({0, 0, 1}, {0, 1, 0});
        Select({a});
        g_bEditPlace = 1;
        g_bMouseLook = 0;
        menuMan.open = 0;
        // Has to come after Select and the resets, which would otherwise undo the condition, such
        // as the emptied selection.
        c.set();
        g_keyState[0xCB] = 0x80;
        g_frameTime = 0.5f;
        CameraKeys();
        ExpectSame(a->vF, {0, 0, 1});
    }
    // Both are globals that this fixture's own TearDown does not reset, so the last values set by
    // the cases are cleared here.
    g_bMouseLook = 0;
    menuMan.open = 0;
}
