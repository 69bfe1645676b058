// The records of weapons and projectiles in the level file: the raw parts after the game
// object's, their handles and ids, cut records and failing writes, and the named fields.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/shot_world.h"
#include "units/spell.h"
#include "world/da_obj.h"

using host::testkit::Harness;
using namespace shots;

namespace {

// The base parts of the record, the menu object's and the game object's, fill the bytes before
// this offset, so the tests address a field as kAt plus its offset in the weapon's or projectile's
// own part.
constexpr size_t kAt = kMenuObjRawSize + kGameObjRawSize;  // 388

template <typename T>
std::string Raw(T* o) {
    return RecordBytes([&](host::FILE* f) { return o->SaveRaw(f); });
}

template <typename T>
int Load(T* o, const std::string& b) {
    return ReadRecord(b, [&](host::FILE* f) { return o->LoadRaw(f); });
}



// A save file in the install's qsv folder.
struct SaveFolder {
    // The folder must exist before a QSaveFile is opened, so a placeholder file is written into
    // it. With appPath set to the harness's directory, Open("shots", 1) ends up as qsv/shots.QSV
    // there.
    explicit SaveFolder(Harness& h) {
        host::profile::WriteString("General", "appPath", h.Dir().c_str());
        h.WriteFile("qsv/.keep", "");
    }
};

// The scalar fields of a part hold different values, so two that were swapped on saving or loading
// would show. The fractions are exact in binary, which lets the tests compare floats with
// EXPECT_EQ.
struct ShotRecords : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        gun = w.Gun({20, 0, 20}, 1);
        ASSERT_EQ(gun->SetProjectile(kRound), 1);
        gun->wFlags = 0xABCD;
        gun->rechargeMaxTime = 1.5f;
        gun->rechargeTime = 0.25f;
        gun->reloadMaxTime = 0.75f;
        gun->reloadTime = 0.125f;
        shot = w.Shot({30, 5, 30}, 1);
        shot->prjFlags = 0x12345678;
        shot->angleChange = 1;
        shot->bounceCount = 2;
        shot->checkCollideTime = 3;
        shot->damAcc = 4;
        shot->distTraveled = 5;
        shot->icbmTime = 6;
        shot->launchTime = 7;
        shot->smokeReleaseTime = 8;
        shot->vBounceDir = {0.5f, 0, -0.5f};
        for (int b = 0; b < kMaxBolts; ++b)
            for (int i = 0; i < kBoltPoints; ++i)
                shot->vElec[b][i] = {static_cast<float>(b), static_cast<float>(i), 9};
        spell = w.Spell(owned::kBerserk, 1);
        shot->pSpellOwner = spell;
    }
    Harness h;
    ShotWorld w;
    QWeapon* gun = nullptr;
    QProjectile* shot = nullptr;
    QSpell* spell = nullptr;
};

}  // namespace

// Six words of 4 bytes make 24: the flags, the four times and the projectile's id. The type
// pointer is saved as its id and looked up again on loading.
TEST_F(ShotRecords, TheWeaponsPartIsTwentyFourBytes) {
    const std::string b = Raw(gun);
    ASSERT_EQ(b.size(), kAt + 24);
    EXPECT_EQ(U32At(b, kAt), 0xABCDu);
    EXPECT_EQ(F32At(b, kAt + 4), 1.5f);
    EXPECT_EQ(F32At(b, kAt + 8), 0.25f);
    EXPECT_EQ(F32At(b, kAt + 12), 0.75f);
    EXPECT_EQ(F32At(b, kAt + 16), 0.125f);
    EXPECT_EQ(U32At(b, kAt + 20), static_cast<DWORD>(kRound));
    QWeapon* fresh = w.Weapon(kGun, 1);
    ASSERT_EQ(Load(fresh, b), 1);
    EXPECT_EQ(fresh->wFlags, 0xABCDu);
    EXPECT_EQ(fresh->reloadTime, 0.125f);
    EXPECT_EQ(fresh->pProjType, ShotWorld::Round());
    EXPECT_EQ(Raw(fresh).substr(kAt), b.substr(kAt));
    // The id loads only as a projectile type; 0 names none.
    for (DWORD id : {0u, static_cast<DWORD>(kGun), static_cast<DWORD>(kBoom), 999u}) {
        SCOPED_TRACE(id);
        std::string r = b;
        // Only the four bytes of the id change: kGun names a weapon and kBoom a sound. The load
        // still answers 1, so an id that fits nothing is no error.
        r.replace(kAt + 20, 4, U32Bytes(id));
        ASSERT_EQ(Load(fresh, r), 1);
        EXPECT_EQ(fresh->pProjType, nullptr);
    }
    // The base parts stay whole here, and each length from 0 to 23 bytes of the weapon's part must
    // fail.
    for (size_t cut = kAt; cut < b.size(); ++cut)
        EXPECT_EQ(Load(fresh, b.substr(0, cut)), 0) << cut;
    host::FILE* ro = host::fopen("record.raw", "rb");
    EXPECT_EQ(gun->SaveRaw(ro), 0);
    host::fclose(ro);
}

// The part adds up as 36 bytes for the flags and eight floats, 12 for vBounceDir, 432 for 36 bolt
// points and 16 for two handles: 496.
TEST_F(ShotRecords, TheProjectilesPartIs496BytesAtItsOffsets) {
    const std::string b = Raw(shot);
    ASSERT_EQ(b.size(), kAt + 496);
    EXPECT_EQ(U32At(b, kAt), 0x12345678u);
    EXPECT_EQ(F32At(b, kAt + 4), 1.0f);    // angleChange
    EXPECT_EQ(F32At(b, kAt + 20), 5.0f);   // distTraveled
    EXPECT_EQ(F32At(b, kAt + 32), 8.0f);   // smokeReleaseTime
    EXPECT_EQ(F32At(b, kAt + 36), 0.5f);   // vBounceDir
    EXPECT_EQ(F32At(b, kAt + 44), -0.5f);
    // Points lie bolt by bolt, six to a bolt, so bolt 1's point 1 is number 1 * 6 + 1 = 7 and
    // starts 84 bytes into vElec.
    EXPECT_EQ(F32At(b, kAt + 48 + 12 * 7), 1.0f);  // bolt 1's point 1
    EXPECT_EQ(F32At(b, kAt + 48 + 12 * 7 + 4), 1.0f);
    EXPECT_EQ(HandleAt(b, kAt + 480).index, kNoPoolIndex);  // no effect
    EXPECT_EQ(HandleAt(b, kAt + 488).index, spell->poolIndex);
    EXPECT_EQ(HandleAt(b, kAt + 488).kind, KIND_SPELL);
    QProjectile* fresh = w.Shot({40, 5, 40}, 1);
    host::ClearTrace();
    ASSERT_EQ(Load(fresh, b), 1);
    EXPECT_EQ(traced::LogLines(),
              (std::vector<std::string>{"read 3dobj OK", "prjFlags", "vBounceDir OK", "vElec OK", "pDA OK",
                                        "spell owner OK"}));
    EXPECT_EQ(fresh->prjFlags, 0x12345678u);
    EXPECT_EQ(fresh->launchTime, 7.0f);
    EXPECT_EQ(fresh->vElec[5][5].x, 5.0f);
    EXPECT_EQ(fresh->pSpellOwner, spell);
    EXPECT_EQ(fresh->pDA, nullptr);
    EXPECT_EQ(Raw(fresh).substr(kAt), b.substr(kAt));
    // Each handle resolves only to its own kind.
    std::string r = b;
    // Both handles now name effect 3. The pDA slot accepts it, while the spell owner's slot drops
    // it for its kind and the load still succeeds.
    PutHandle(&r, kAt + 480, 3, KIND_DA);
    PutHandle(&r, kAt + 488, 3, KIND_DA);
    ASSERT_EQ(Load(fresh, r), 1);
    EXPECT_EQ(fresh->pDA, &g_procMan.daObjs.objects[3]);
    EXPECT_EQ(fresh->pSpellOwner, nullptr);
    PutHandle(&r, kAt + 480, spell->poolIndex, KIND_SPELL);
    ASSERT_EQ(Load(fresh, r), 1);
    EXPECT_EQ(fresh->pDA, nullptr);
    fresh->pDA = nullptr;
    for (size_t cut = kAt; cut < b.size(); ++cut)
        ASSERT_EQ(Load(fresh, b.substr(0, cut)), 0) << cut;
    host::FILE* ro = host::fopen("record.raw", "rb");
    EXPECT_EQ(shot->SaveRaw(ro), 0);
    host::fclose(ro);
    fresh->pSpellOwner = nullptr;
}

TEST_F(ShotRecords, TheNamedFieldsRoundTripInTheirOrder) {
    SaveFolder folder(h);
    {
        QSaveFile s;
        // QSaveFile and the field methods answer 0 for success, the reverse of SaveRaw and
        // LoadRaw, which answer 1. The second argument is 1 to write and 0 to read.
        ASSERT_EQ(s.Open("shots", 1), 0);
        ASSERT_EQ(gun->SaveFields(&s), 0);
        ASSERT_EQ(shot->SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    const std::string file = h.ReadFile("qsv/shots.QSV");
    size_t at = 0;
    for (const char* key : {"rechargeMaxTime", "rechargeTime", "reloadMaxTime", "reloadTime", "idProj", "prjFlags",
                            "distTraveled", "smokeReleaseTime", "bounceCount", "checkCollideTime", "damAcc",
                            "icbmTime", "launchTime", "vBounceDir", "angleChange", "pidDA"}) {
        // The search starts after the key before, which proves the order, and takes in the
        // terminating zero, so the start of a longer name doesn't count as a match.
        const size_t found = file.find(std::string(key) + '\0', at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    QWeapon* freshGun = w.Weapon(kGun, 1);
    QProjectile* freshShot = w.Shot({40, 5, 40}, 1);
    // Set to an effect first, so the null checked at the end can only come from the load.
    freshShot->pDA = &g_procMan.daObjs.objects[7];
    QSaveFile s;
    ASSERT_EQ(s.Open("shots", 0), 0);
    ASSERT_EQ(freshGun->LoadFields(&s), 0);
    ASSERT_EQ(freshShot->LoadFields(&s), 0);
    s.Close();
    EXPECT_EQ(freshGun->rechargeMaxTime, 1.5f);
    EXPECT_EQ(freshGun->reloadTime, 0.125f);
    EXPECT_EQ(freshGun->pProjType, ShotWorld::Round());
    EXPECT_EQ(freshShot->prjFlags, 0x12345678u);
    EXPECT_EQ(freshShot->distTraveled, 5.0f);
    EXPECT_EQ(freshShot->smokeReleaseTime, 8.0f);
    EXPECT_EQ(freshShot->bounceCount, 2.0f);
    EXPECT_EQ(freshShot->checkCollideTime, 3.0f);
    EXPECT_EQ(freshShot->damAcc, 4.0f);
    EXPECT_EQ(freshShot->icbmTime, 6.0f);
    EXPECT_EQ(freshShot->launchTime, 7.0f);
    EXPECT_EQ(freshShot->vBounceDir.z, -0.5f);
    EXPECT_EQ(freshShot->angleChange, 1.0f);
    EXPECT_EQ(freshShot->pDA, nullptr);  // "pidDA" 0xFFFF
}

TEST_F(ShotRecords, APidDAOutsideThePoolNamesNoEffect) {
    SaveFolder folder(h);
    // The pool has 512 slots, so 511 is the last index that names one and 512 the first that
    // doesn't.
    const struct {
        WORD index;
        bool names;
    } cases[] = {{5, true}, {511, true}, {512, false}, {0xFFFE, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // No pointer can stand for an index beyond the pool, so those cases save null and the
        // index is patched into the file afterwards.
        shot->pDA = c.index < kDAPool ? &g_procMan.daObjs.objects[c.index] : nullptr;
        {
            QSaveFile s;
            ASSERT_EQ(s.Open("shots", 1), 0);
            ASSERT_EQ(shot->SaveFields(&s), 0);
            ASSERT_EQ(s.Close(), 0);
        }
        std::string file = h.ReadFile("qsv/shots.QSV");
        const size_t at = file.find(std::string("pidDA") + '\0');
        ASSERT_NE(at, std::string::npos);
        // "pidDA" and its zero take 6 bytes, so the value starts at at + 6, low byte first: 511 is
        // written as FF 01.
        file[at + 6] = static_cast<char>(c.index & 0xFF);
        file[at + 7] = static_cast<char>(c.index >> 8);
        h.WriteFile("qsv/shots.QSV", file);
        QProjectile* fresh = w.Shot({40, 5, 40}, 1);
        QSaveFile s;
        ASSERT_EQ(s.Open("shots", 0), 0);
        ASSERT_EQ(fresh->LoadFields(&s), 0);
        s.Close();
        EXPECT_EQ(fresh->pDA, c.names ? &g_procMan.daObjs.objects[c.index] : nullptr);
        // The slot was only pointed at and no effect was created in it, so the pointer is dropped
        // before Release.
        fresh->pDA = nullptr;
        fresh->Release(1);
    }
    shot->pDA = nullptr;
}
