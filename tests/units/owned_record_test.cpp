// The owned object's records in the level file: the 60 bytes after the game object's raw record,
// the linked spell's handle, cut records, and the named fields.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "tests/units/owned_world.h"
#include "units/spell.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// The part runs from 388 to 448: poFlags at 388, the damage, range and variance pairs from 392,
// vSpell from 416, three floats from 428 and an 8-byte spell handle at 440. The offsets in the
// tests count on this layout.
constexpr size_t kAt = kMenuObjRawSize + kGameObjRawSize;  // 388

struct OwnedRecords : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        u = w.Unit(kMurrox, {10, 0, 10}, 1);
        spell = w.Spell(kBerserk, 1);
        ASSERT_TRUE(u && spell);
        u->poFlags = 0x12345678;
        u->attackDamage[0] = -3;
        u->attackDamage[1] = 4;
        u->attackRange[1] = 5;
        u->attackVar[0] = 6;
        u->vSpell = {7, 8, 9};
        u->toNextCastTime = 0.5f;
        u->toNextCastTimeMax = 2.0f;
        u->aiTime = 3.25f;
        u->pSpellToCast = spell;
    }
    static std::string Raw(QUnit* o) {
        return RecordBytes([&](host::FILE* f) { return o->SaveRaw(f); });
    }
    static int Load(QUnit* o, const std::string& b) {
        return ReadRecord(b, [&](host::FILE* f) { return o->LoadRaw(f); });
    }
    // Members are built in this order: the harness provides the working folder before the world
    // writes and opens its archive there, and it outlives the world on the way out.
    Harness h;
    OwnedWorld w;
    QUnit* u = nullptr;
    QSpell* spell = nullptr;
};


}  // namespace

TEST_F(OwnedRecords, TheRawRecordAddsSixtyBytesAfterTheGameObjects) {
    const std::string b = Raw(u);
    ASSERT_EQ(b.size(), 1008u);  // the unit's own part follows the 448 bytes
    EXPECT_EQ(U32At(b, kAt), 0x12345678u);
    EXPECT_EQ(U32At(b, 392), static_cast<DWORD>(-3));
    EXPECT_EQ(U32At(b, 396), 4u);
    EXPECT_EQ(U32At(b, 404), 5u);
    EXPECT_EQ(U32At(b, 408), 6u);
    EXPECT_EQ(F32At(b, 416), 7.0f);
    EXPECT_EQ(F32At(b, 424), 9.0f);
    EXPECT_EQ(F32At(b, 428), 0.5f);
    EXPECT_EQ(F32At(b, 432), 2.0f);
    EXPECT_EQ(F32At(b, 436), 3.25f);
    const ObjHandle linked = GetObjHandle(reinterpret_cast<const BYTE*>(b.data() + 440));
    EXPECT_EQ(linked.index, spell->poolIndex);
    EXPECT_EQ(linked.kind, KIND_SPELL);

    // Read back into a fresh unit.
    QUnit* fresh = w.Unit(kMurrox, {50, 0, 50}, 2);
    ASSERT_EQ(Load(fresh, b), 1);
    EXPECT_EQ(fresh->poFlags, 0x12345678u);
    EXPECT_EQ(fresh->attackDamage[0], -3);
    EXPECT_EQ(fresh->attackVar[0], 6);
    EXPECT_EQ(fresh->vSpell.y, 8.0f);
    EXPECT_EQ(fresh->aiTime, 3.25f);
    EXPECT_EQ(fresh->pSpellToCast, spell);
    // Comparing from 388 on also covers values not checked by name, such as attackRange[0] and
    // attackVar[1], and leaves the parts before it out of the test.
    EXPECT_EQ(Raw(fresh).substr(kAt), b.substr(kAt));
    // None is written as no handle and read back as none.
    u->pSpellToCast = nullptr;
    const std::string none = Raw(u);
    EXPECT_EQ(GetObjHandle(reinterpret_cast<const BYTE*>(none.data() + 440)).index, kNoPoolIndex);
    // The fresh unit still links the spell from the first load, so the null below must come from
    // the record.
    ASSERT_EQ(Load(fresh, none), 1);
    EXPECT_EQ(fresh->pSpellToCast, nullptr);
}

TEST_F(OwnedRecords, TheLinkedSpellComesOnlyFromTheSpellPool) {
    const std::string b = Raw(u);
    QUnit* fresh = w.Unit(kMurrox, {50, 0, 50}, 2);
    struct Case {
        const char* what;
        WORD index;
        DWORD kind;
        // True if the handle must resolve to the slot's address even with no spell living there;
        // the other cases must give null.
        bool spellSlot;
    } cases[] = {
        {"a unit's handle", u->poolIndex, KIND_UNIT, false},
        {"an index beyond the spell pool", kSpellPool, KIND_SPELL, false},
        {"a spell slot not in use yet", 100, KIND_SPELL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string r = b;
        PutHandle(&r, 440, c.index, c.kind);
        ASSERT_EQ(Load(fresh, r), 1);
        EXPECT_EQ(fresh->pSpellToCast, c.spellSlot ? &g_procMan.spells.objects[c.index] : nullptr);
    }
    // Tries the 620 lengths from 388 to 1007, so a cut in the owned part or in the unit's own part
    // after it must make LoadRaw fail.
    for (size_t cut = kAt; cut < b.size(); ++cut)
        EXPECT_EQ(Load(fresh, b.substr(0, cut)), 0) << cut;
}

TEST_F(OwnedRecords, TheNamedFieldsFollowTheGameObjectsInTheirOrder) {
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    QUnit* fresh = w.Unit(kMurrox, {50, 0, 50}, 2);
    {
        QSaveFile s;
        ASSERT_EQ(s.Open("owned", 1), 0);
        // The file gets two records in a row, the first with the spell linked and the second
        // without; the loads below read them in the same order.
        ASSERT_EQ(u->SaveFields(&s), 0);
        u->pSpellToCast = nullptr;
        ASSERT_EQ(u->SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    const std::string file = h.ReadFile("qsv/owned.QSV");
    size_t at = file.find(std::string("pidSpell4") + '\0');
    ASSERT_NE(at, std::string::npos);
    for (const char* key : {"poFlags", "attackDamage", "attackRange", "attackVar", "pidSTC", "vSpell",
                            "toNextCastTime", "toNextCastTimeMax", "aiTime"}) {
        // The closing zero keeps "toNextCastTime" from matching the start of "toNextCastTimeMax",
        // and searching on from the last hit enforces the order. Here pidSTC comes before vSpell,
        // while the raw record puts the spell last.
        const size_t found = file.find(std::string(key) + '\0', at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    // The second record's "pidSTC" holds 65535 for no spell.
    const size_t second = file.rfind(std::string("pidSTC") + '\0');
    ASSERT_NE(second, std::string::npos);
    // Six letters and the closing zero make 7, so the 16-bit index starts at second + 7.
    EXPECT_EQ(file.substr(second + 7, 2), "\xFF\xFF");
    QSaveFile s;
    ASSERT_EQ(s.Open("owned", 0), 0);
    ASSERT_EQ(fresh->LoadFields(&s), 0);
    EXPECT_EQ(fresh->poFlags, 0x12345678u);
    EXPECT_EQ(fresh->attackDamage[1], 4);
    EXPECT_EQ(fresh->attackRange[1], 5);
    EXPECT_EQ(fresh->vSpell.x, 7.0f);
    EXPECT_EQ(fresh->toNextCastTime, 0.5f);
    EXPECT_EQ(fresh->toNextCastTimeMax, 2.0f);
    EXPECT_EQ(fresh->aiTime, 3.25f);
    EXPECT_EQ(fresh->pSpellToCast, spell);
    ASSERT_EQ(fresh->LoadFields(&s), 0);  // the second record: "pidSTC" 65535
    EXPECT_EQ(fresh->pSpellToCast, nullptr);
    s.Close();
    // A stored index beyond the spell pool names no spell.
    std::string patched = file;
    const size_t first = patched.find(std::string("pidSTC") + '\0');
    // The bytes 80 00 are 128 in little-endian order. The explicit length 2 keeps the zero byte,
    // and replacing two bytes by two leaves the following fields in place.
    patched.replace(first + 7, 2, std::string("\x80\0", 2));
    h.WriteFile("qsv/owned.QSV", patched);
    QSaveFile again;
    ASSERT_EQ(again.Open("owned", 0), 0);
    // The load before left null here, so a spell is set to show that the bad index clears the
    // link.
    fresh->pSpellToCast = spell;
    ASSERT_EQ(fresh->LoadFields(&again), 0);
    EXPECT_EQ(fresh->pSpellToCast, nullptr);
    EXPECT_EQ(fresh->aiTime, 3.25f);
}
