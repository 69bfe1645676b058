// The records of a game object in the level file: the raw record of 388 bytes with its links as
// handles, what reading it restores and changes on purpose, cut records, and the named fields.
#include <gtest/gtest.h>

#include <cstring>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "shell/frame.h"
#include "tests/fixtures/record_io.h"
#include "tests/objects/game_obj_world.h"
#include "tools/writers/byte_writer.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/weapon.h"

using host::testkit::Harness;

namespace {

// Offsets in the record (the QMenuObj part is the first 43 bytes).
constexpr size_t kRecordSize = kMenuObjRawSize + kGameObjRawSize;
constexpr size_t kAt = kMenuObjRawSize;
constexpr size_t kOwnerAt = kAt + 277;
constexpr size_t kDockAt = kAt + 285;
constexpr size_t kTargetAt = kAt + 289;
constexpr size_t kAttackerAt = kAt + 297;
constexpr size_t kSpellsAt = kAt + 305;

std::string Raw(QGameObj* o) {
    host::FILE* f = host::fopen("obj.raw", "wb");
    EXPECT_EQ(o->SaveRaw(f), 1);
    host::fclose(f);
    host::FILE* in = host::fopen("obj.raw", "rb");
    std::string bytes;
    int c;
    while ((c = host::fgetc(in)) != EOF)
        bytes.push_back(static_cast<char>(c));
    host::fclose(in);
    return bytes;
}

int Load(QGameObj* o, const std::string& bytes) {
    host::FILE* f = host::fopen("obj.raw", "wb");
    host::fwrite(bytes.data(), 1, bytes.size(), f);
    host::fclose(f);
    f = host::fopen("obj.raw", "rb");
    int rc = o->LoadRaw(f);
    host::fclose(f);
    return rc;
}



struct Records : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        walker = GameObjWorld::Def<QUnitType>(kWalkerId);
        walker->actionAnims[kActionWalk] = kSetWalk;
        walker->actionAnims[kActionDie] = kSetDie;
        u = w.Unit(kWalkerId, 10, 12, 1);
        target = w.Unit(kWalkerId, 20, 12, 2);
        attacker = w.Building(kWalkerBuildingId, 30, 12, 2);
        gun = w.Weapon(kDockWeaponId, 0);
        held = w.Spell(1);
        ASSERT_TRUE(u && target && attacker && gun && held);
        ASSERT_EQ(u->AttachDocked(1, gun), 1);
        u->target = target;
        u->attacker = attacker;
        u->spells[3] = held;
        u->SetAnimation(kActionWalk, 1);
        u->Yaw(0.5f);
        u->hitpoints = 321;
        u->armor = 12;
        u->weight = 3;
        u->endurance = 4;
        u->strength = 5;
        u->speed = 1.25f;
        u->dtt = 9.5f;
        u->glowPhase = 0.75f;
        u->damageReduction = 2;
        u->recentDamage = 8;
        u->recentDamageTime = 0.125f;
        u->spareVector1 = {1, 2, 3};
        u->shade = 0xFF102030;
        g_frameTime = 0.0625f;
    }
    Harness h;
    GameObjWorld w;
    QUnitType* walker = nullptr;
    QUnit* u = nullptr;
    QUnit* target = nullptr;
    QGameObj* attacker = nullptr;
    QWeapon* gun = nullptr;
    QSpell* held = nullptr;
};

}  // namespace

TEST_F(Records, TheRawRecordIs388BytesWithItsLinksAsHandles) {
    const std::string b = Raw(u);
    // The owned object's part, the unit's and its controller's follow.
    ASSERT_EQ(b.size(), kRecordSize + kPlayerGameObjRawSize + kUnitRawSize + 8);
    EXPECT_EQ(b.substr(0, 6), "Walker");
    EXPECT_EQ(GetU32(reinterpret_cast<const BYTE*>(b.data() + kAt)), u->oFlags);
    EXPECT_EQ(static_cast<BYTE>(b[kAt + 4]), 1);  // iPlayer
    EXPECT_EQ(HandleAt(b, kOwnerAt).index, kNoPoolIndex);
    EXPECT_EQ(static_cast<LONG>(GetU32(reinterpret_cast<const BYTE*>(b.data() + kDockAt))), kNoDock);
    EXPECT_EQ(HandleAt(b, kTargetAt).index, target->poolIndex);
    EXPECT_EQ(HandleAt(b, kTargetAt).kind, KIND_UNIT);
    EXPECT_EQ(HandleAt(b, kAttackerAt).kind, KIND_BUILDING);
    EXPECT_EQ(HandleAt(b, kSpellsAt + 3 * 8).index, held->poolIndex);
    EXPECT_EQ(HandleAt(b, kSpellsAt + 3 * 8).kind, KIND_SPELL);
    EXPECT_EQ(HandleAt(b, kSpellsAt).kind, 0u);
    // The weapon names its carrier and its dock.
    const std::string g = Raw(gun);
    EXPECT_EQ(g.size(), kRecordSize + kWeaponRawSize);  // the weapon's own part follows
    EXPECT_EQ(HandleAt(g, kOwnerAt).index, u->poolIndex);
    EXPECT_EQ(HandleAt(g, kOwnerAt).kind, KIND_UNIT);
    EXPECT_EQ(GetU32(reinterpret_cast<const BYTE*>(g.data() + kDockAt)), 1u);
}

TEST_F(Records, ARecordReadBackIsTheSameWhenItHoldsWhatTheReadSets) {
    u->instFlags |= OBJ_OCCUPANCY_MARKED;  // a unit read back stands on the cell grid
    const std::string b = Raw(u);
    u->target = u->attacker = nullptr;
    u->spells[3] = nullptr;
    u->hitpoints = 1;
    u->SetPosition({50, 0, 50}, 1);
    ASSERT_EQ(Load(u, b), 1);
    EXPECT_EQ(u->target, target);
    EXPECT_EQ(u->attacker, attacker);
    EXPECT_EQ(u->spells[3], held);
    EXPECT_EQ(u->hitpoints, 321);
    EXPECT_EQ(Raw(u), b);
    // Linked into the grid where it stands again.
    QGameObj* found[4];
    LONG n = 0;
    g_procMan.CollectInArea({10, 0, 12}, 1, 4, found, &n, COLLECT_UNITS);
    EXPECT_EQ(n, 1);
}

TEST_F(Records, ReadingChangesTheFieldsItRestoresOnPurpose) {
    u->oFlags |= OF_SELECTED | OF_HIGHLIGHTED | OF_NO_TARGET;
    u->bAnimDone = 1;
    u->animTime = 2.5f;
    u->animWord = 77;
    u->iAction = 2;
    u->vCentre = {0, 0, 0};
    std::string b = Raw(u);
    ASSERT_EQ(Load(u, b), 1);
    EXPECT_EQ(u->oFlags & (OF_SELECTED | OF_HIGHLIGHTED | OF_NO_TARGET), OF_NO_TARGET);
    EXPECT_EQ(u->bAnimDone, 0u);  // the action of the stored set starts again
    EXPECT_EQ(u->animTime, 0.0f);
    EXPECT_EQ(u->animWord, 0u);
    EXPECT_EQ(u->iAction, kActionWalk);
    EXPECT_EQ(u->nodes[0].key, u->nodes[0].frame->Track(kSetWalk)->pKeys);
    EXPECT_EQ(u->vCentre.y, 1.0f);  // rebuilt from the matrix
    // A set that no action plays starts action 0.
    b[kAt + 182] = 9;  // iCurrentAnim
    ASSERT_EQ(Load(u, b), 1);
    EXPECT_EQ(u->iAction, 0);
    EXPECT_EQ(u->iCurrentAnim, kSetBase);
    // A building's game-object part stands it a quarter higher each time it is read (the
    // building's own part then sets it on the ground).
    attacker->SetPosition({30, 4, 12}, 1);
    EXPECT_EQ(attacker->vPos.y, 4.25f);
    host::FILE* f = host::fopen("obj.raw", "wb");
    ASSERT_EQ(attacker->QGameObj::SaveRaw(f), 1);
    host::fclose(f);
    f = host::fopen("obj.raw", "rb");
    ASSERT_EQ(attacker->QGameObj::LoadRaw(f), 1);
    host::fclose(f);
    EXPECT_EQ(attacker->vPos.y, 4.5f);
}

TEST_F(Records, ADockedObjectIsAttachedShownAndUpdatedOnce) {
    const std::string g = Raw(gun);
    EXPECT_EQ(g.size(), kRecordSize + kWeaponRawSize);  // the weapon's own part follows
    u->Undock(1, 0);
    gun->ClearInView();
    gun->recentDamageTime = 0;
    ASSERT_EQ(Load(gun, g), 1);
    EXPECT_EQ(gun->owner, u);
    EXPECT_EQ(u->docks[1].object, gun);
    EXPECT_NE(gun->oFlags & OF_IN_VIEW, 0u);
    EXPECT_EQ(gun->recentDamageTime, 0.0625f);  // one Update; the animation clock starts again
    EXPECT_EQ(gun->animTime, 0.0f);

    // Dock -1 with an owner: the owner comes back, no dock or mount takes the object.
    QUnit* rider = w.Unit(kWalkerId, 14, 12, 1);
    u->Mount(rider);
    const std::string r = Raw(rider);
    EXPECT_EQ(static_cast<LONG>(GetU32(reinterpret_cast<const BYTE*>(r.data() + kDockAt))), kNoDock);
    u->Unmount();
    ASSERT_EQ(Load(rider, r), 1);
    EXPECT_EQ(rider->owner, u);
    EXPECT_EQ(u->mount.object, nullptr);
    EXPECT_NE(u->docks[0].object, rider);
    EXPECT_EQ(rider->oFlags & OF_IN_VIEW, 0u);
}

TEST(ObjHandles, OnlyTheKindsThatCarryOrFireOthersOwn) {
    for (DWORD kind = 0; kind <= KIND_EMITTER; ++kind) {
        const bool owner = kind == KIND_PROJECTILE || kind == KIND_WEAPON || kind == KIND_SPELL ||
                           kind == KIND_TI || kind == KIND_UNIT || kind == KIND_BUILDING;
        EXPECT_EQ(IsOwnerKind(kind), owner) << kind;
    }
}

TEST_F(Records, HandlesThatNameNoGameObjectGiveNull) {
    std::string b = Raw(u);
    struct Case {
        const char* what;
        WORD index;
        DWORD kind;
    } cases[] = {
        {"a DA effect, no game object", 0, KIND_DA},
        {"a kind without a pool", 3, 99},
        {"beyond the pool", 600, KIND_UNIT},
        {"no object", kNoPoolIndex, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutHandle(&b, kTargetAt, c.index, c.kind);
        PutHandle(&b, kOwnerAt, c.index, c.kind);
        PutHandle(&b, kSpellsAt, c.index, c.kind);
        b[kDockAt] = 0;  // a dock, which an unresolved owner cannot take
        ASSERT_EQ(Load(u, b), 1);
        EXPECT_EQ(u->target, nullptr);
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(u->spells[0], nullptr);
        EXPECT_EQ(u->attacker, attacker);  // the read goes on
        EXPECT_EQ(u->spells[3], held);
    }
    // An owner that is the object itself, and one of another kind than a spell in a spell slot.
    PutHandle(&b, kOwnerAt, u->poolIndex, KIND_UNIT);
    PutHandle(&b, kSpellsAt, target->poolIndex, KIND_UNIT);
    ASSERT_EQ(Load(u, b), 1);
    EXPECT_EQ(u->owner, nullptr);
    EXPECT_EQ(u->spells[0], nullptr);
}

TEST_F(Records, ARecordCutShortFailsWithoutRestoringAnything) {
    const std::string b = Raw(u);
    u->target = nullptr;
    for (size_t length : {size_t{0}, size_t{20}, kAt, kAt + 1, kAt + 100, kOwnerAt + 3, kRecordSize - 1}) {
        SCOPED_TRACE(length);
        u->SetAnimation(kActionDie, 1);
        EXPECT_EQ(Load(u, b.substr(0, length)), 0);
        // What was read stays, but no link is restored and no animation started.
        EXPECT_EQ(u->target, nullptr);
        EXPECT_EQ(u->nodes[0].track, u->nodes[0].frame->Track(kSetDie));
    }
}

TEST_F(Records, TheNamedFieldsCarryTheNumbersAndTheLinks) {
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    u->maxHitPoints = 654;
    const D3DVECTOR pos = u->vPos;
    {
        QSaveFile s;
        ASSERT_EQ(s.Open("objects", 1), 0);
        ASSERT_EQ(u->SaveFields(&s), 0);
        ASSERT_EQ(gun->SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    u->hitpoints = u->maxHitPoints = 0;
    u->target = u->attacker = nullptr;
    u->spells[3] = nullptr;
    u->SetPosition({1, 1, 1}, 1);
    u->Undock(1, 0);
    QSaveFile s;
    ASSERT_EQ(s.Open("objects", 0), 0);
    ASSERT_EQ(u->LoadFields(&s), 0);
    ASSERT_EQ(gun->LoadFields(&s), 0);
    EXPECT_EQ(u->hitpoints, 321);
    EXPECT_EQ(u->maxHitPoints, 654);  // written as "maxHitPoints", asked for as "maxHitpoints"
    EXPECT_EQ(u->vPos.x, pos.x);
    EXPECT_EQ(u->dtt, 9.5f);
    EXPECT_EQ(u->target, target);
    EXPECT_EQ(u->attacker, attacker);
    EXPECT_EQ(u->spells[3], held);
    EXPECT_EQ(u->spells[0], nullptr);
    EXPECT_EQ(u->iAction, kActionWalk);
    EXPECT_EQ(gun->owner, u);
    EXPECT_EQ(u->docks[1].object, gun);
    s.Close();
}
