// The player-object part of unit and building types: its fields, the clone and build lists
// resolved to types, the records it refuses, and the arming of weapon docks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/units/owned_world.h"
#include "units/player_obj.h"
#include "units/projectile.h"
#include "units/weapon.h"

using host::testkit::Harness;
using namespace owned;

namespace {

constexpr LONG kHand = 70;  // a unit type whose player-object part is written byte by byte

// The player-object part by hand: poFlags 0x28; damage (2, 5), range (3, 6), variance (4, 7);
// dock 0 of kind 1 with GunA and GunB, dock 1 of kind 2 with Berserk, dock 2 of kind 3 without
// ids, dock 3 of kind 0; list A {7}, build {Mill}, clone {Murrox}, list D {8, 9}.
const char kHandPart[] =
    "\x28\0\0\0"
    "\x02\0\0\0\x05\0\0\0"
    "\x03\0\0\0\x06\0\0\0"
    "\x04\0\0\0\x07\0\0\0"
    "\x01\x02\0\0\0\x28\0\0\0\x29\0\0\0"
    "\x02\x01\0\0\0\x1E\0\0\0"
    "\x03\0\0\0\0"
    "\0\0\0\0\0"
    "\x01\0\0\0\x07\0\0\0"
    "\x01\0\0\0\x0B\0\0\0"
    "\x01\0\0\0\x0A\0\0\0"
    "\x02\0\0\0\x08\0\0\0\x09\0\0\0";

ByteWriter HandRecord() {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, UnitNumbers(), "");
    w.Raw(std::string(kHandPart, sizeof kHandPart - 1));
    WriteUnitTypePart(w, UnitTypeFields());  // the unit type's own part, empty
    return w;
}

KdfWriter WithHand() {
    KdfWriter w = OwnedWorld::Archive();
    w.Add(kHand, KIND_UNIT, "Hand", "", HandRecord());
    return w;
}

struct PlayerObjects : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    Harness h;
    OwnedWorld w{WithHand()};
};

}  // namespace

TEST_F(PlayerObjects, TheHandWrittenPartGivesEveryField) {
    const auto* t = OwnedWorld::Def<QUnitType>(kHand);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->poFlags, 0x28u);
    EXPECT_EQ(t->attackDamage[0], 2);
    EXPECT_EQ(t->attackDamage[1], 5);
    EXPECT_EQ(t->attackRange[1], 6);
    EXPECT_EQ(t->attackVar[0], 4);
    const BYTE kinds[] = {1, 2, 3, 0};
    const LONG counts[] = {2, 1, 0, 0};
    for (int d = 0; d < kDockCount; ++d) {
        EXPECT_EQ(t->dockKind[d], kinds[d]) << d;
        EXPECT_EQ(t->dockCount[d], counts[d]) << d;
    }
    EXPECT_EQ(t->dockIds[0][0], static_cast<DWORD>(kGunA));
    EXPECT_EQ(t->dockIds[0][1], static_cast<DWORD>(kGunB));
    EXPECT_EQ(t->dockIds[1][0], static_cast<DWORD>(kBerserk));
    ASSERT_EQ(t->nListA, 1);
    EXPECT_EQ(t->listA[0], 7u);
    ASSERT_EQ(t->nListD, 2);
    EXPECT_EQ(t->listD[1], 9u);
    ASSERT_EQ(t->nBuildIds, 1);
    EXPECT_EQ(t->buildIds[0], static_cast<DWORD>(kMill));
    ASSERT_EQ(t->nCloneIds, 1);
    EXPECT_EQ(t->cloneIds[0], static_cast<DWORD>(kMurrox));
    ASSERT_EQ(t->nBuildList, 1);
    EXPECT_EQ(t->buildList[0], OwnedWorld::Def<QBuildingType>(kMill));
    ASSERT_EQ(t->nCloneList, 1);
    EXPECT_EQ(t->cloneList[0], OwnedWorld::Def<QUnitType>(kMurrox));
}

TEST_F(PlayerObjects, InitClearsAllButTheDockKindsAndReleaseFreesTheLists) {
    QUnitType t;
    t.poFlags = 3;
    t.attackRange[1] = 4;
    t.dockKind[2] = DOCK_TI;
    t.dockIds[2] = new DWORD[2]{1, 2};
    t.dockCount[2] = 2;
    t.listD = new DWORD[1]{5};
    t.nListD = 1;
    t.cloneList = new QUnitType*[1]{&t};
    t.nCloneList = 1;
    ASSERT_EQ(t.Init(), 1);
    EXPECT_EQ(t.poFlags, 0u);
    EXPECT_EQ(t.attackRange[1], 0);
    EXPECT_EQ(t.dockKind[2], DOCK_TI);
    EXPECT_EQ(t.dockIds[2], nullptr);
    EXPECT_EQ(t.dockCount[2], 0);
    EXPECT_EQ(t.listD, nullptr);
    EXPECT_EQ(t.nCloneList, 0);
    t.buildIds = new DWORD[3]{1, 2, 3};
    t.nBuildIds = 3;
    t.buildList = new QBuildingType*[1]{nullptr};
    t.nBuildList = 1;
    t.attackVar[0] = 9;
    t.Release();  // LeakSanitizer sees whether the lists went
    EXPECT_EQ(t.buildIds, nullptr);
    EXPECT_EQ(t.nBuildIds, 0);
    EXPECT_EQ(t.buildList, nullptr);
    EXPECT_EQ(t.attackVar[0], 0);
}

TEST_F(PlayerObjects, TypesThatNameEachOtherResolveToEachOther) {
    // Murrox builds Mill, whose clone list names Murrox: loading either resolves both.
    const auto* murrox = OwnedWorld::Def<QUnitType>(kMurrox);
    const auto* mill = OwnedWorld::Def<QBuildingType>(kMill);
    ASSERT_NE(murrox, nullptr);
    ASSERT_NE(mill, nullptr);
    ASSERT_EQ(murrox->nBuildList, 1);
    EXPECT_EQ(murrox->buildList[0], mill);
    ASSERT_EQ(mill->nCloneList, 1);
    EXPECT_EQ(mill->cloneList[0], murrox);
    EXPECT_EQ(murrox->nCloneList, 0);
    ASSERT_NE(murrox->cloneList, nullptr);  // an empty list for no ids
}

TEST(PlayerObjectLists, AnIdThatDoesNotLoadEmptiesItsListAndTheTypeStillLoads) {
    struct Case {
        const char* what;
        std::vector<uint32_t> clone, build;
        LONG clones, builds;
    } cases[] = {
        {"a clone id of no record", {static_cast<uint32_t>(kMurrox), 999}, {static_cast<uint32_t>(kMill)}, 0, 1},
        {"a clone id of a building type", {static_cast<uint32_t>(kMill)}, {static_cast<uint32_t>(kMill)}, 0, 1},
        {"a build id of a unit type", {static_cast<uint32_t>(kMurrox)}, {static_cast<uint32_t>(kDemonDog)}, 1, 0},
        {"a build id of a static type", {}, {static_cast<uint32_t>(kRock)}, 0, 0},
    };
    LONG id = 80;
    KdfWriter a = OwnedWorld::Archive();
    for (const Case& c : cases) {
        PlayerObjFields p;
        p.cloneIds = c.clone;
        p.buildIds = c.build;
        a.Add(id++, KIND_BUILDING, c.what, "", TypeRecord(KIND_BUILDING, UnitNumbers(), "", p));
    }
    Harness h;
    OwnedWorld w(a);
    ASSERT_TRUE(w.ok);
    id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* t = OwnedWorld::Def<QBuildingType>(id++);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->nCloneList, c.clones);
        EXPECT_EQ(t->nBuildList, c.builds);
        EXPECT_EQ(t->nCloneIds, static_cast<LONG>(c.clone.size()));
    }
}

TEST(PlayerObjectRecords, BrokenRecordsFailCleanly) {
    Harness h;
    KdfWriter a;
    // A model part that fails (its object file is no object file).
    ByteWriter bad;
    WriteMenuPart(bad, MenuFields());
    WriteModelTypePart(bad, UnitNumbers(), std::string("VOVOVO01.01", 12));
    WritePlayerObjPart(bad, PlayerObjFields());
    a.Add(2, KIND_UNIT, "BadModel", "", bad);
    // A dock count far beyond the record: refused before anything is allocated.
    ByteWriter huge;
    WriteMenuPart(huge, MenuFields());
    WriteModelTypePart(huge, UnitNumbers(), "");
    huge.U32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).U8(1).U32(0x10000000).U32(5);
    a.Add(3, KIND_UNIT, "Huge", "", huge);
    a.Add(4, KIND_BUILDING, "Whole", "", TypeRecord(KIND_BUILDING, UnitNumbers(), "", {}));
    ASSERT_TRUE(a.Write(h.Path("broken")));
    ASSERT_EQ(g_kdf.Open(h.Path("broken").c_str()), 1);
    EXPECT_EQ(g_kdf.LoadObject(2, 1), nullptr);
    EXPECT_EQ(g_kdf.LoadObject(3, 1), nullptr);
    const std::vector<std::string> boxes = BoxTexts(h);
    // The unit type shows its failing player-object part after the model's own box, for both.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[1], "Q3DObject Load FAILED");
    EXPECT_EQ(boxes[2], "QPlayerObj Load FAILED");
    EXPECT_EQ(boxes[3], "KDFLoad FAILED");
    EXPECT_EQ(boxes[4], "QPlayerObj Load FAILED");
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Q3DObject Load FAILED"), 1);
    g_kdf.Reset();

    // The last record cut at every byte of its player-object part (and of the empty building part
    // after it): no cut loads, none shows the model's failure, and the reader never reads past the
    // data file.
    const std::string data = a.DataBytes();
    const size_t partAt = data.size() - 64 - 68;
    for (size_t cut = partAt; cut < data.size(); ++cut) {
        h.WriteFile("cut.DIX", a.IndexBytes());
        h.WriteFile("cut.KDF", data.substr(0, cut));
        ASSERT_EQ(g_kdf.Open(h.Path("cut").c_str()), 1);
        const size_t before = h.Null().Boxes().size();
        EXPECT_EQ(g_kdf.LoadObject(4, 1), nullptr) << cut;
        for (size_t i = before; i < h.Null().Boxes().size(); ++i)
            EXPECT_NE(h.Null().Boxes()[i].text, "Q3DObject Load FAILED") << cut;
        g_kdf.Reset();
    }
    h.WriteFile("cut.KDF", data);
    ASSERT_EQ(g_kdf.Open(h.Path("cut").c_str()), 1);
    EXPECT_NE(g_kdf.LoadObject(4, 1), nullptr);
    g_kdf.Reset();
}

namespace {

struct Arming : PlayerObjects {
    void SetUp() override {
        PlayerObjects::SetUp();
        murrox = w.Unit(kMurrox, {10, 0, 10}, 0, 1);  // as read from a level file: its docks empty
        ASSERT_NE(murrox, nullptr);
        ASSERT_EQ(murrox->nDocks, 3);
    }
    const QWeapon* Dock0() const { return dynamic_cast<const QWeapon*>(murrox->docks[0].object); }
    QUnit* murrox = nullptr;
};

}  // namespace

TEST_F(Arming, ArmDockSlotPutsAWeaponThatCarriesTheProjectileInTheDock) {
    struct Case {
        const char* what;
        int dock;
        DWORD projectile;
        int result;
        LONG weapon;  // the type in dock 0 afterwards, 0 none
        LONG loaded;
    } cases[] = {
        {"a spell dock", 1, static_cast<DWORD>(kShell), 0, 0, 0},
        {"a dock outside the four", 4, static_cast<DWORD>(kShell), 0, 0, 0},
        {"a projectile of the second weapon type", 0, static_cast<DWORD>(kSlug), 1, kGunB, kSlug},
        {"a projectile of the first", 0, static_cast<DWORD>(kShell), 1, kGunA, kShell},
        {"an id of a unit type", 0, static_cast<DWORD>(kMurrox), 0, kGunA, kShell},
        {"an id of no record", 0, 999, 0, kGunA, kShell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ArmDockSlot(murrox, c.dock, c.projectile), c.result);
        const QWeapon* gun = Dock0();
        EXPECT_EQ(gun ? gun->def->id : 0, c.weapon);
        EXPECT_EQ(gun && gun->pProjType ? gun->pProjType->id : 0, c.loaded);
    }
    // A projectile that no weapon type of the dock carries leaves the dock as it was.
    OwnedWorld::SetProjectiles(kGunB, {static_cast<DWORD>(kRedFireball)});
    const QWeapon* before = Dock0();
    EXPECT_EQ(ArmDockSlot(murrox, 0, kSlug), 0);
    EXPECT_EQ(Dock0(), before);
    EXPECT_EQ(Dock0()->pProjType->id, kShell);
    // An object without docks: 1, and nothing changes.
    QUnit* dog = w.Unit(kDemonDog, {20, 0, 20}, 0);
    ASSERT_EQ(dog->nDocks, 0);
    const LONG weapons = g_procMan.weapons.count;
    EXPECT_EQ(ArmDockSlot(dog, 0, kShell), 1);
    EXPECT_EQ(g_procMan.weapons.count, weapons);
}

TEST_F(Arming, ArmDockSlotAtRandomPicksAmongTheProjectilesOfTheSide) {
    auto* shell = OwnedWorld::Def<QProjectileType>(kShell);
    auto* fireball = OwnedWorld::Def<QProjectileType>(kRedFireball);
    auto* slug = OwnedWorld::Def<QProjectileType>(kSlug);
    // No candidate: every dock projectile lacks the side bit.
    EXPECT_EQ(ArmDockSlotAtRandom(murrox, 0), 0);
    EXPECT_EQ(Dock0(), nullptr);
    EXPECT_EQ(ArmDockSlotAtRandom(murrox, 1), 0);  // a spell dock
    // The local player's unit: the candidates Shell and Slug (in dock order), rand() % 2.
    shell->objFlags = slug->objFlags = OBJ_HUMAN_ALLOWED;
    fireball->objFlags = OBJ_COMPUTER_ALLOWED;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        host::srand(seed);
        const LONG expect = host::rand() % 2 == 0 ? kShell : kSlug;
        host::srand(seed);
        ASSERT_EQ(ArmDockSlotAtRandom(murrox, 0), 1) << seed;
        EXPECT_EQ(Dock0()->pProjType->id, expect) << seed;
    }
    // Another player's unit takes the computer side's bit.
    QUnit* enemy = w.Unit(kMurrox, {30, 0, 30}, 1);
    ASSERT_EQ(ArmDockSlotAtRandom(enemy, 0), 1);
    EXPECT_EQ(dynamic_cast<const QWeapon*>(enemy->docks[0].object)->pProjType, fireball);
    QUnit* dog = w.Unit(kDemonDog, {20, 0, 20}, 0);
    EXPECT_EQ(ArmDockSlotAtRandom(dog, 0), 1);
}

TEST_F(Arming, AtMostSixtyFourCandidatesAreGathered) {
    // GunA lists Slug 64 times, then Shell; GunB lists Shell: only the 64 Slugs are candidates.
    auto* gunA = OwnedWorld::Def<QWeaponType>(kGunA);
    delete[] gunA->projIds;
    gunA->nProjIds = 65;
    gunA->projIds = new DWORD[65];
    std::fill(gunA->projIds, gunA->projIds + 64, static_cast<DWORD>(kSlug));
    gunA->projIds[64] = static_cast<DWORD>(kShell);
    OwnedWorld::SetProjectiles(kGunB, {static_cast<DWORD>(kShell)});
    OwnedWorld::Def<QProjectileType>(kSlug)->objFlags = OBJ_HUMAN_ALLOWED;
    OwnedWorld::Def<QProjectileType>(kShell)->objFlags = OBJ_HUMAN_ALLOWED;
    // A seed whose draw would pick one of the two Shells among all 66.
    unsigned seed = 1;
    for (host::srand(seed); host::rand() % 66 < 64; host::srand(++seed)) {
    }
    host::srand(seed);
    ASSERT_EQ(ArmDockSlotAtRandom(murrox, 0), 1);
    EXPECT_EQ(Dock0()->pProjType->id, kSlug) << seed;
}
