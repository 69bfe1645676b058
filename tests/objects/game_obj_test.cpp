// The game object: its set-up from a definition, the node tree, the counters, the docks, the
// per-frame update, vision and strength.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "levels/grid_man.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "shell/frame.h"
#include "tests/objects/game_obj_world.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

TEST(GameObj, InitLoadsTheChromeEffectOnceAndFailsWithoutIt) {
    Harness h;
    {
        GameObjWorld w;
        ASSERT_TRUE(w.ok);
        QUnit* a = w.Unit(kWalkerId, 10, 10);
        ASSERT_NE(a, nullptr);
        QDA* chrome = g_daSysChrome;
        ASSERT_NE(chrome, nullptr);
        EXPECT_STREQ(chrome->name, "DASysChrome");
        EXPECT_NE(w.Unit(kWalkerId, 12, 10), nullptr);
        EXPECT_EQ(g_daSysChrome, chrome);  // kept, not loaded again
    }
    EXPECT_EQ(g_daSysChrome, nullptr);  // the pools' objects were destroyed with the pools

    // Without "DASysChrome" every create fails and its slot stays free.
    KdfWriter bare;
    AddType(bare, kUnitId, KIND_UNIT, "Lone", ModelRecord({}, ""));
    bare.Add(kWeaponId, KIND_WEAPON, "LoneGun", "", ModelRecord({}, ""));
    PoolWorld w(bare);
    ASSERT_TRUE(w.ok);
    SpawnInfo s;
    s.defId = kUnitId;
    EXPECT_EQ(g_procMan.CreateUnit(s), nullptr);
    s.defId = kWeaponId;
    EXPECT_EQ(g_procMan.CreateWeapon(s), nullptr);
    EXPECT_EQ(g_procMan.units.count, 0);
    EXPECT_EQ(g_procMan.weapons.count, 0);
    EXPECT_EQ(g_procMan.units.objects[0].inUse, 0u);
}

namespace {

// A definition made in code, its frames hung under its root by the test.
struct HandMadeType {
    HandMadeType() {
        def.Init();
        def.kind = KIND_WEAPON;  // a kind without a footprint
        def.id = 900;
        for (QFrame& f : frames)
            f.Init();
    }
    ~HandMadeType() {
        // The frames are the test's: no frame unloads another.
        def.root.pChild = nullptr;
        for (QFrame& f : frames)
            f.pChild = f.pSibling = f.pParent = nullptr;
    }
    QFrame& Frame(int i, DWORD id, DWORD parentId, QFrame* under) {
        frames[i].frameId = id;
        frames[i].parentId = parentId;
        under->AddChild(&frames[i]);
        return frames[i];
    }
    Q3DObject def;
    QFrame frames[6];
};

std::vector<int> Order(const QGameObj& o) {
    return std::vector<int>(o.nodeOrder, o.nodeOrder + o.nNodes);
}

}  // namespace

TEST(GameObj, TheNodeTreeFollowsTheTopFramesSubtree) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    // Frames 1 (top), 2 and 4 under 1, 5 under 2; frame 3 lies beside the top and gets no node.
    QUnit* t = w.Unit(kTreeId, 10, 10);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nNodes, 4);
    for (int i : {0, 1, 3, 4}) {
        ASSERT_NE(t->nodes[i].frame, nullptr) << i;
        EXPECT_EQ(t->nodes[i].frame->frameId, static_cast<DWORD>(i + 1));
        EXPECT_EQ(t->nodes[i].object, t);
        EXPECT_EQ(t->nodes[i].index, static_cast<DWORD>(i));
        EXPECT_EQ(t->nodes[i].pPivot, &t->nodes[i].frame->vPivot);
    }
    EXPECT_EQ(t->nodes[2].frame, nullptr);
    EXPECT_EQ(t->nodes[0].parent, nullptr);
    EXPECT_EQ(t->nodes[1].parent, &t->nodes[0]);
    EXPECT_EQ(t->nodes[3].parent, &t->nodes[0]);
    EXPECT_EQ(t->nodes[4].parent, &t->nodes[1]);
    // Children are put in front: node 0 lists 4's node (3) before 2's (1).
    EXPECT_EQ(t->nodes[0].firstChild, &t->nodes[3]);
    EXPECT_EQ(t->nodes[3].nextSibling, &t->nodes[1]);
    EXPECT_EQ(Order(*t), (std::vector<int>{0, 3, 1, 4}));

    // The walker: two nodes on the first keys of set 0, each on its frame's meshes.
    QUnit* u = w.Unit(kWalkerId, 20, 10);
    ASSERT_EQ(u->nNodes, 2);
    EXPECT_EQ(Order(*u), (std::vector<int>{0, 1}));
    const QGameObjNode& body = u->nodes[0];
    EXPECT_EQ(body.track, body.frame->Track(0));
    EXPECT_EQ(body.key, body.track->pKeys);
    EXPECT_EQ(body.meshes, body.frame->pMeshes);
    EXPECT_EQ(body.keyFrac, 0.0f);
}

TEST(GameObj, FramesThatWouldLeaveTheTwentyNodesAreLeftOut) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    ASSERT_NE(w.Unit(kWalkerId, 10, 10), nullptr);  // the chrome effect is loaded
    HandMadeType t;
    QFrame& top = t.Frame(0, 1, 0, &t.def.root);
    QFrame& far = t.Frame(1, 21, 1, &top);  // id outside 1 to 20: left out with its subtree
    t.Frame(2, 2, 21, &far);
    t.Frame(3, 1, 1, &top);  // a second frame of id 1
    t.Frame(4, 3, 1, &top);
    t.Frame(5, 20, 3, &t.frames[4]);
    QGameObj o;
    ASSERT_EQ(o.Init(&t.def), 1);
    EXPECT_EQ(o.nNodes, 3);
    EXPECT_EQ(o.nodes[0].frame, &top);
    EXPECT_EQ(o.nodes[1].frame, nullptr);
    EXPECT_EQ(o.nodes[2].frame, &t.frames[4]);
    EXPECT_EQ(o.nodes[19].frame, &t.frames[5]);
    EXPECT_EQ(Order(o), (std::vector<int>{0, 2, 19}));
    // The frames have no tracks: the nodes have no key and stay as they are.
    g_frameTime = 0.5f;
    o.Update();
    o.SetAnimation(kActionWalk, 0);
    o.UpdatePose();
    for (int i : {0, 2, 19}) {
        EXPECT_EQ(o.nodes[i].key, nullptr);
        EXPECT_EQ(o.nodes[i].StepAnimation(3.0f), 1);
        EXPECT_EQ(o.nodes[i].vScale.x, 1.0f);
    }
    EXPECT_EQ(o.nodes[19].mNode._42, o.nodes[0].mNode._42);  // at rest: the identity chain
}

TEST(GameObj, CountersFollowPlacementsReleasesAndOwners) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10, 2);
    QUnit* v = w.Unit(kWalkerId, 14, 10, 2);
    ASSERT_TRUE(u && v);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 2), 2);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 26 + 2), 2);
    EXPECT_EQ(u->iPlayer, 2);
    EXPECT_EQ(u->colour, 2);

    // Not counted: a definition with menu flag bit 0, and projectiles.
    QUnit* free = w.Unit(kUnlimitedId, 18, 10, 1);
    SpawnInfo s;
    s.defId = kRoundId;
    s.player = 1;
    QProjectile* round = g_procMan.CreateProjectile(s);
    ASSERT_TRUE(free && round);
    free->Release(1);
    round->Release(1);
    for (int c = 0; c < kObjInfoCounters; ++c) {
        EXPECT_EQ(GameObjWorld::Counter(kUnlimitedId, c), 0) << c;
        EXPECT_EQ(GameObjWorld::Counter(kRoundId, c), 0) << c;
    }

    // Killed: the kill counters rise, the live one falls, the unit leaves its group.
    u->groupID = 3;
    host::ClearTrace();
    u->Release(1);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 2), 1);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 5 + 2), 1);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 10 + 2), 1);
    EXPECT_EQ(u->groupID, 0u);
    // The unit leaves its group first, and the game object's release asks again.
    EXPECT_EQ(TraceOf({"RemoveUnit"}), V(2, "RemoveUnit(" + std::to_string(u->poolIndex) + ")"));
    EXPECT_EQ(u->inUse, 0u);
    // Not killed: only the live counter; it stays at 0 when releases outnumber placements.
    v->Release(0);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 2), 0);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 5 + 2), 1);
    v->ReleaseCounters(0);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 2), 0);

    // A change of owner moves the counters of the object and of what it carries.
    QUnit* c = w.Unit(kWalkerId, 22, 10, 1);
    ASSERT_EQ(c->CreateDocked(0, kDockWeaponId), 1);
    c->ChangePlayer(3);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 1), 0);
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 3), 1);
    EXPECT_EQ(GameObjWorld::Counter(kDockWeaponId, 1), 0);
    EXPECT_EQ(GameObjWorld::Counter(kDockWeaponId, 3), 1);
    EXPECT_EQ(c->docks[0].object->iPlayer, 3);
    c->SetColor(4);
    EXPECT_EQ(c->docks[0].object->colour, 4);
}

TEST(GameObj, DocksAreTheModelsDockMeshesCountedInOrder) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10, 1);
    ASSERT_NE(u, nullptr);
    // DOCK1 on the body fills record 0, DOCK3 on the arm record 2; the walks visit 0 and 1.
    EXPECT_EQ(u->nDocks, 2);
    EXPECT_EQ(u->docks[0].node, &u->nodes[0]);
    EXPECT_EQ(u->nodes[0].dock, &u->docks[0]);
    EXPECT_EQ(u->docks[2].node, &u->nodes[1]);
    EXPECT_EQ(u->docks[1].node, nullptr);
    EXPECT_EQ(u->docks[0].vMarkPos.y, 2.0f);
    EXPECT_EQ(u->docks[0].vMarkDir.z, 1.0f);

    QWeapon* a = w.Weapon(kDockWeaponId, 0);
    QWeapon* b = w.Weapon(kDockWeaponId, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(u->AttachDocked(2, a), 0);  // beyond nDocks: nothing changes
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_EQ(u->AttachDocked(-1, a), 0);
    EXPECT_EQ(u->AttachDocked(1, a), 1);
    EXPECT_EQ(a->owner, u);
    EXPECT_EQ(a->iPlayer, 1);
    EXPECT_EQ(u->DockIndexInOwner(), kNoDock);
    EXPECT_EQ(a->DockIndexInOwner(), 1);
    // Moved to another dock, it leaves the first; a dock that is filled again releases its object.
    EXPECT_EQ(u->AttachDocked(0, a), 1);
    EXPECT_EQ(u->docks[1].object, nullptr);
    EXPECT_EQ(a->inUse, 1u);
    EXPECT_EQ(u->AttachDocked(0, b), 1);
    EXPECT_EQ(a->inUse, 0u);
    EXPECT_EQ(a->owner, nullptr);
    // No object carries itself or its carrier.
    EXPECT_EQ(u->AttachDocked(1, u), 0);
    EXPECT_EQ(b->AttachDocked(0, u), 0);
    // Undock without release frees the object from its carrier; with release it leaves play.
    u->Undock(0, 0);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(b->inUse, 1u);
    ASSERT_EQ(u->AttachDocked(0, b), 1);
    u->Undock(0, 1);
    EXPECT_EQ(b->inUse, 0u);
    // The mount: one object, owned while mounted.
    QUnit* rider = w.Unit(kWalkerId, 12, 10, 1);
    u->Mount(rider);
    EXPECT_EQ(rider->owner, u);
    EXPECT_EQ(u->mount.object, rider);
    u->Unmount();
    EXPECT_EQ(rider->owner, nullptr);
    EXPECT_EQ(u->mount.object, nullptr);
}

TEST(GameObj, CreateDockedMakesWhatTheDefinitionsKindCalls) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10, 1);
    ASSERT_NE(u, nullptr);
    host::ClearTrace();
    // A weapon type: a new weapon in the dock, loaded with its default round.
    ASSERT_EQ(u->CreateDocked(0, kDockWeaponId), 1);
    auto* gun = dynamic_cast<QWeapon*>(u->docks[0].object);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->owner, u);
    EXPECT_EQ(gun->iPlayer, 1);
    ASSERT_NE(gun->pProjType, nullptr);
    EXPECT_EQ(gun->pProjType->id, kRoundId);
    ASSERT_NE(gun->Shell(), nullptr);  // the shell sits in the weapon's dock 0
    EXPECT_EQ(gun->Shell()->owner, gun);
    EXPECT_EQ(gun->MaxRange(), 0.0f);
    // A TI type: a new TI; the weapon it replaces is released.
    ASSERT_EQ(u->CreateDocked(0, kDockTIId), 1);
    EXPECT_EQ(gun->inUse, 0u);
    EXPECT_NE(dynamic_cast<QTI*>(u->docks[0].object), nullptr);

    struct Case {
        const char* what;
        int dock;
        DWORD defId;
        int result;
    } cases[] = {
        {"a projectile type on a unit, which holds no rounds", 0, kRoundId, 0},
        {"no such definition", 0, 999, 0},
        {"a kind that is never docked", 0, kStepSoundId, 0},
        {"a dock beyond the model's", 2, kDockWeaponId, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(u->CreateDocked(c.dock, c.defId), c.result);
    }
    EXPECT_EQ(u->docks[0].object, nullptr);  // each refusal after the range check emptied the dock

    // A weapon with docks takes rounds of the types its player may carry.
    QWeapon* carrier = w.Weapon(kDockWeaponId, 1);
    ASSERT_EQ(carrier->nDocks, 2);
    EXPECT_EQ(carrier->CreateDocked(0, kRoundId), 1);
    EXPECT_NE(carrier->pProjType, nullptr);
    EXPECT_EQ(carrier->CreateDocked(0, kForbiddenRoundId), 0);
    // A full TI pool gives no TI.
    for (int i = 0; i < kTIPool; ++i) {
        SpawnInfo s;
        s.defId = kDockTIId;
        g_procMan.CreateTI(s);
    }
    EXPECT_EQ(u->CreateDocked(0, kDockTIId), 0);
}

TEST(GameObj, UpdateStepsTheAnimationByTheUnitsSpeed) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    g_frameTime = 0.05f;  // half a key frame
    struct Case {
        const char* what;
        float speed;
        DWORD oFlags;
        DWORD uFlags;
        float step;
    } cases[] = {
        {"standing", 0, 0, 0, 0.5f},
        {"standing in the air", 0, OF_FLYING, 0, 0.5f},
        {"on land, 2 of 4", 2, 0, 0, 0.25f},
        {"in the air, 3 of 6", 3, OF_FLYING, 0, 0.25f},
        {"slowed, on land", 2, 0, UF_SLOWED, 0.125f},
        {"in water that the type cannot move in", 2, OF_IN_LIQUID, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = w.Unit(kWalkerId, 10, 10);
        u->speed = c.speed;
        u->oFlags = (u->oFlags & ~(OF_FLYING | OF_IN_LIQUID)) | c.oFlags;
        u->uFlags = c.uFlags;
        u->Update();
        EXPECT_EQ(u->nodes[0].keyFrac, c.step);
        EXPECT_EQ(u->nodes[1].keyFrac, c.step);
        u->Release(0);
    }
}

TEST(GameObj, UpdateRunsTheDockedObjectsTheDamageWindowAndTheClocks) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10);
    ASSERT_EQ(u->CreateDocked(0, kDockWeaponId), 1);
    QGameObj* gun = u->docks[0].object;
    u->armor = 0;
    u->instFlags |= OBJ_NOT_TARGET;
    gun->instFlags |= OBJ_NOT_TARGET;
    g_frameTime = 0.1f;
    u->TakeDamage(7, 0, 0, 0, 0, 0);
    EXPECT_EQ(u->recentDamage, 14);
    u->Update();
    EXPECT_EQ(u->recentDamage, 14);
    EXPECT_EQ(u->instFlags & OBJ_NOT_TARGET, 0u);    // no owner: a target again
    EXPECT_NE(gun->instFlags & OBJ_NOT_TARGET, 0u);  // carried: stays apart
    EXPECT_EQ(gun->animTime, 0.1f);                  // updated through its carrier
    u->TakeDamage(3, 0, 0, 0, 0, 0);
    EXPECT_EQ(u->recentDamage, 20);
    u->Update();
    EXPECT_EQ(u->recentDamage, 20);  // 0.2 s into the window
    u->Update();
    EXPECT_EQ(u->recentDamage, 0);  // 0.3 s: the window closes
    EXPECT_EQ(u->recentDamageTime, 0.0f);
    EXPECT_FLOAT_EQ(u->animTime, 0.3f);
}

TEST(GameObj, IsInVisionReadsTheVisionCopyAroundTheCentre) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10);  // radius 1
    ASSERT_NE(u, nullptr);
    struct Case {
        const char* what;
        float x, z;
        int cellX, cellZ;  // the byte set, -1 none
        DWORD oFlags;
        int seen;
    } cases[] = {
        {"an empty map", 10.5f, 10.5f, -1, -1, 0, 0},
        {"always visible", 10.5f, 10.5f, -1, -1, OF_ALWAYS_VISIBLE, 1},
        {"the cell under it", 10.5f, 10.5f, 10, 10, 0, 1},
        {"r + 1 before the centre", 10.5f, 10.5f, 8, 8, 0, 1},
        {"r + 2 before the centre", 10.5f, 10.5f, 7, 10, 0, 0},
        {"r after the centre", 10.5f, 10.5f, 11, 11, 0, 1},
        {"r + 1 after the centre", 10.5f, 10.5f, 12, 10, 0, 0},
        {"at the corner of the map", 0.2f, 0.2f, 0, 0, 0, 1},
        {"beyond the far corner", 600.0f, 600.0f, 511, 511, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(w.vision.begin(), w.vision.end(), 0);
        if (c.cellX >= 0) g_visionCopy[c.cellZ * kVisionMapSize + c.cellX] = 1;
        u->SetPosition({c.x, 0, c.z}, 0);
        u->oFlags = (u->oFlags & ~OF_ALWAYS_VISIBLE) | c.oFlags;
        EXPECT_EQ(u->IsInVision(), c.seen);
    }
}

TEST(GameObj, AddStrengthSumsTheRatingsOfWhatTakesPart) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10);
    ASSERT_EQ(u->CreateDocked(0, kDockWeaponId), 1);
    u->speed = 3.7f;
    GridCellRecord cell = {};
    u->AddStrength(&cell);
    // The weapon adds its hit points and armour (0 and 0 from its type), the unit its ratings.
    EXPECT_EQ(cell.values[GRID_AIR_ATTACK], 1);
    EXPECT_EQ(cell.values[GRID_AIR_DEFEND], 2);
    EXPECT_EQ(cell.values[GRID_GRND_ATTACK], 3);
    EXPECT_EQ(cell.values[GRID_IMPORTANCE], 4);
    EXPECT_EQ(cell.values[GRID_HITPOINTS_ARMOR], 520);
    EXPECT_EQ(cell.values[GRID_SPEED], 3);
    EXPECT_EQ(cell.values[GRID_DPS], 0);

    auto* type = GameObjWorld::Def<QProjectileType>(kRoundId);
    type->damage = 30;
    type->rechargeTime = 1.0f;
    type->reloadTime = 2.0f;
    SpawnInfo s;
    s.defId = kRoundId;
    QProjectile* p = g_procMan.CreateProjectile(s);
    cell = {};
    p->AddStrength(&cell);
    EXPECT_EQ(cell.values[GRID_DPS], 10);
    type->rechargeTime = type->reloadTime = 0;
    cell = {};
    p->AddStrength(&cell);
    EXPECT_EQ(cell.values[GRID_DPS], 0);

    for (DWORD flags : {OF_NO_TARGET, OF_INACTIVE}) {
        cell = {};
        u->oFlags |= flags;
        u->AddStrength(&cell);
        EXPECT_EQ(cell.values[GRID_HITPOINTS_ARMOR], 0);
        u->oFlags &= ~flags;
    }
    QUnit* rider = w.Unit(kWalkerId, 12, 10);
    u->Mount(rider);
    cell = {};
    rider->AddStrength(&cell);
    EXPECT_EQ(cell.values[GRID_HITPOINTS_ARMOR], 0);  // a carried unit takes no part
}
