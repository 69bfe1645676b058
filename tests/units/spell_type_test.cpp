// The spell type's record read from literal bytes, its refusals and release; the spell's raw
// record and named fields in the level file.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/archive.h"
#include "tests/fixtures/record_io.h"
#include "tests/units/shot_world.h"
#include "tools/writers/definition_writer.h"
#include "units/spell.h"

using host::testkit::Harness;

namespace {

// Every field its own value; two summon ids.
SpellTypeFields Numbered() {
    SpellTypeFields s;
    // Whole numbers for the integers and halves for the floats, all different, so that two fields
    // exchanged by the writer or the loader show up as a wrong value.
    s.flags = 0x4000;
    s.carrierId = 2;
    s.aimHeight = 1.5f;
    s.speedAir = 2.5f;
    s.speedGround = 3.5f;
    s.speedWater = 4.5f;
    s.armour = 5;
    s.attackRange[0] = 6;
    s.attackRange[1] = 7;
    s.attackDamage[0] = 8;
    s.attackDamage[1] = 9;
    s.attackVar[0] = 10;
    s.attackVar[1] = 11;
    s.endurance = 12;
    s.hitPoints = 13;
    s.lifetime = 5.5f;
    s.strength = 14;
    s.vision = 15;
    s.weight = 16;
    s.range = 6.5f;
    s.castingTime = 7.5f;
    s.cooldown = 8.5f;
    // The list has a variable length: each id takes four bytes after the count at 88 and moves all
    // later fields. With two ids summonsPerId is at 100, with none it would be at 92.
    s.summonIds = {3, 4};
    s.summonsPerId = 17;
    s.spareId = 18;
    s.castEffectId = 19;
    s.castSoundId = 20;
    s.explosionId = 21;
    s.applyEffectId = 22;
    s.applySoundId = 23;
    s.transformUnit = 24;
    s.secondProjectileId = 25;
    s.spreadX = 9.5f;
    s.reserved = 26;
    s.spreadZ = 10.5f;
    s.period = 11.5f;
    return s;
}

std::string Part(const SpellTypeFields& s) {
    ByteWriter w;
    WriteSpellTypePart(w, s);
    return w.Bytes();
}

// A type's record is its menu part, its model part and then the part of its kind. The first two
// are defaults here, so the tests vary only what follows them, which may be cut short or empty.
ByteWriter Record(const std::string& part) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, "");
    w.Raw(part);
    return w;
}

// Writes the records to a file in the harness's folder and opens it as the global archive until
// the end of the scope. The reset releases the types loaded from it, so their pointers must not be
// used afterwards.
struct Archive {
    Archive(Harness& h, const KdfWriter& w) { ok = w.Write(h.Path("spells")) && g_kdf.Open(h.Path("spells").c_str()) == 1; }
    ~Archive() { g_kdf.Reset(); }
    // Static because it reads the global archive, but an Archive must be alive and ok. Gives null
    // when the record does not load or its object is no spell type.
    static QSpellType* Load(LONG id) {
        const KdfRecord r = g_kdf.LoadRecord(id, 1, KIND_SPELL);
        return r.ok == 1 ? dynamic_cast<QSpellType*>(r.object) : nullptr;
    }
    bool ok = false;
};

}  // namespace

TEST(SpellTypes, ThePartHasItsFieldsAtTheirOffsets) {
    const std::string b = Part(Numbered());
    // kSpellPartSize counts a part with an empty summon list; the two ids add 4 bytes each.
    ASSERT_EQ(b.size(), kSpellPartSize + 8);
    const struct {
        size_t at;
        DWORD word;
    } words[] = {{0, 0x4000}, {4, 2}, {24, 5}, {28, 6}, {32, 7}, {36, 8}, {40, 9}, {44, 10}, {48, 11}, {52, 12},
                 {56, 13}, {64, 14}, {68, 15}, {72, 16}, {88, 2}, {92, 3}, {96, 4}, {100, 17}, {104, 18},
                 {108, 19}, {112, 20}, {116, 21}, {120, 22}, {124, 23}, {128, 24}, {132, 25}, {140, 26}};
    // The 27 words here and the 11 floats below cover all 152 bytes of the part, so a new field
    // needs its entry in one of the tables.
    for (const auto& w : words) EXPECT_EQ(U32At(b, w.at), w.word) << w.at;
    const struct {
        size_t at;
        float value;
    } floats[] = {{8, 1.5f},  {12, 2.5f}, {16, 3.5f}, {20, 4.5f}, {60, 5.5f},  {76, 6.5f},
                  {80, 7.5f}, {84, 8.5f}, {136, 9.5f}, {144, 10.5f}, {148, 11.5f}};
    for (const auto& f : floats) EXPECT_EQ(F32At(b, f.at), f.value) << f.at;
    ByteWriter empty;
    WriteDefaultKindPart(empty, KIND_SPELL);
    EXPECT_EQ(empty.Bytes(), std::string(kSpellPartSize, '\0'));
}

TEST(SpellTypes, LoadReadsEveryFieldAndRefusesCutRecords) {
    Harness h;
    const std::string part = Part(Numbered());
    KdfWriter w;
    w.Add(1, KIND_SPELL, "Brimstone", "", Record(part));
    // A summon count far beyond the bytes left fails before anything is allocated.
    std::string huge = Part(SpellTypeFields());
    // The count at offset 88 now claims 0x10000000 ids, which would be 1 GiB, in a part that ends
    // a few dozen bytes later.
    huge.replace(88, 4, U32Bytes(0x10000000));
    w.Add(2, KIND_SPELL, "Huge", "", Record(huge));
    // Ids of the right kinds load their objects; of another kind they load as none.
    SpellTypeFields refs;
    refs.explosionId = 3;  // a static type, not an explosion
    refs.castSoundId = 3;
    // The lambda appends the static kind's own part to the two common ones, as Record alone adds
    // only the bytes it is given.
    w.Add(3, KIND_STATIC, "Stone", "", [] {
        ByteWriter r = Record("");
        WriteDefaultKindPart(r, KIND_STATIC);
        return r;
    }());
    w.Add(4, KIND_SPELL, "Wrong", "", Record(Part(refs)));
    Archive a(h, w);
    ASSERT_TRUE(a.ok);
    // The ids 19 to 25 name no record of this archive. The type loads all the same and keeps the
    // numbers.
    const QSpellType* t = Archive::Load(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->spellFlags, 0x4000u);
    EXPECT_EQ(t->carrierId, 2u);
    EXPECT_EQ(t->aimHeight, 1.5f);
    EXPECT_EQ(t->splSpeedAir, 2.5f);
    EXPECT_EQ(t->splSpeedLand, 3.5f);  // the record's ground speed
    EXPECT_EQ(t->splSpeedLiquid, 4.5f);
    EXPECT_EQ(t->splArmour, 5);
    EXPECT_EQ(t->attackRange[0], 6);
    EXPECT_EQ(t->attackRange[1], 7);
    EXPECT_EQ(t->attackDamage[0], 8);
    EXPECT_EQ(t->attackDamage[1], 9);
    EXPECT_EQ(t->attackVar[0], 10);
    EXPECT_EQ(t->attackVar[1], 11);
    EXPECT_EQ(t->splEndurance, 12);
    EXPECT_EQ(t->splHitPoints, 13);
    // The spell part has a lifetime of its own, apart from the inherited one checked at the end,
    // which stays 0 from the default model part.
    EXPECT_EQ(t->splLifetime, 5.5f);
    EXPECT_EQ(t->splStrength, 14);
    EXPECT_EQ(t->splVision, 15);
    EXPECT_EQ(t->splWeight, 16);
    EXPECT_EQ(t->range, 6.5f);
    EXPECT_EQ(t->castingTime, 7.5f);
    EXPECT_EQ(t->cooldown, 8.5f);
    ASSERT_EQ(t->nSummons, 2u);
    EXPECT_EQ(t->summonIds[0], 3u);
    EXPECT_EQ(t->summonIds[1], 4u);
    EXPECT_EQ(t->summonsPerId, 17);
    EXPECT_EQ(t->spareId, 18u);
    EXPECT_EQ(t->castEffectId, 19u);
    EXPECT_EQ(t->castSoundId, 20u);
    EXPECT_EQ(t->explosionId, 21u);
    EXPECT_EQ(t->applyEffectId, 22u);
    EXPECT_EQ(t->applySoundId, 23u);
    EXPECT_EQ(t->transformUnit, 24u);
    EXPECT_EQ(t->secondProjectileId, 25u);
    EXPECT_EQ(t->spreadX, 9.5f);
    EXPECT_EQ(t->reserved, 26u);
    EXPECT_EQ(t->spreadZ, 10.5f);
    EXPECT_EQ(t->period, 11.5f);
    EXPECT_EQ(t->lifetime, 0.0f);  // the model part's, the duration
    EXPECT_EQ(Archive::Load(2), nullptr);
    const QSpellType* wrong = Archive::Load(4);
    // A reference of the wrong kind does not fail the load: the type is there and only the
    // pointers are null.
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->explosion, nullptr);
    EXPECT_EQ(wrong->castSound, nullptr);
}

TEST(SpellTypes, ARecordCutAtAnyByteOfItsSpellPartDoesNotLoad) {
    const std::string part = Part(Numbered());
    // Each cut record ends its archive's data file, so that nothing follows it to be read instead.
    for (size_t keep = 0; keep <= part.size(); ++keep) {
        // A new harness, writer and archive for each length. They go in reverse order, so the
        // global archive is reset before the harness ends.
        Harness h;
        KdfWriter w;
        w.Add(1, KIND_SPELL, "Cut", "", Record(part.substr(0, keep)));
        Archive a(h, w);
        ASSERT_TRUE(a.ok);
        // The last turn keeps the whole part and has to load, which shows that the shorter ones
        // fail for the cut alone.
        EXPECT_EQ(Archive::Load(1) != nullptr, keep == part.size()) << keep;
    }
}

TEST(SpellTypes, ReleaseLogsItsLineAndFreesTheSummonList) {
    Harness h;
    KdfWriter w;
    w.Add(1, KIND_SPELL, "Brimstone", "", Record(Part(Numbered())));
    w.Add(2, KIND_SPELL, "Unloaded", "", Record(Part(Numbered())));
    {
        // The log lines are written when this scope ends and the archive is reset, so the log is
        // read only after it.
        Archive a(h, w);
        ASSERT_NE(Archive::Load(1), nullptr);
    }
    // One line for each spell type the archive's reset released, none for one never loaded.
    const auto lines = [&](const std::string& text) {
        const std::string log = h.ReadFile("MRXLOG.TXT");
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(lines("Release SPELL : Brimstone\r\n"), 1);
    EXPECT_EQ(lines("Release SPELL : Unloaded"), 0);
    QSpellType t;
    t.Init();
    t.spellFlags = 5;
    // The type owns the array from here on, so the test does not delete it. Init has to clear the
    // pointer and the count together.
    t.summonIds = new DWORD[3];
    t.nSummons = 3;
    t.Init();
    EXPECT_EQ(t.spellFlags, 0u);
    EXPECT_EQ(t.summonIds, nullptr);
    EXPECT_EQ(t.nSummons, 0u);
}

namespace {

struct SpellRecords : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        spell = w.Spell(owned::kBerserk, 1);
        ASSERT_NE(spell, nullptr);
        // All values differ and are exact in binary, so the comparisons after a round trip need no
        // tolerance.
        spell->splFlags = 0x12345678;
        spell->appliedTime = 1.5f;
        spell->appliedTimeMax = 2.5f;
        spell->bStart = 1;
        spell->castingTime = 3.5f;
        spell->castingTimeMax = 4.5f;
        spell->clusterTime = 5.5f;
        spell->vDest = {6, 7, 8};
    }
    Harness h;
    ShotWorld w;
    QSpell* spell = nullptr;
};

void ExpectSameFields(const QSpell* a, const QSpell* b) {
    EXPECT_EQ(a->splFlags, b->splFlags);
    EXPECT_EQ(a->appliedTime, b->appliedTime);
    EXPECT_EQ(a->appliedTimeMax, b->appliedTimeMax);
    EXPECT_EQ(a->bStart, b->bStart);
    EXPECT_EQ(a->castingTime, b->castingTime);
    EXPECT_EQ(a->castingTimeMax, b->castingTimeMax);
    EXPECT_EQ(a->clusterTime, b->clusterTime);
    EXPECT_EQ(a->vDest.x, b->vDest.x);
    EXPECT_EQ(a->vDest.y, b->vDest.y);
    EXPECT_EQ(a->vDest.z, b->vDest.z);
}

}  // namespace

TEST_F(SpellRecords, TheRawPartIsFortyBytesReadBackWhole) {
    const std::string b = RecordBytes([&](host::FILE* f) { return spell->SaveRaw(f); });
    // The raw parts of the two base classes come first; the spell's own fields start behind them.
    const size_t at = kMenuObjRawSize + kGameObjRawSize;
    ASSERT_EQ(b.size(), at + kSpellRawSize);
    EXPECT_EQ(U32At(b, at), 0x12345678u);
    EXPECT_EQ(F32At(b, at + 4), 1.5f);
    EXPECT_EQ(F32At(b, at + 8), 2.5f);
    EXPECT_EQ(U32At(b, at + 12), 1u);
    EXPECT_EQ(F32At(b, at + 16), 3.5f);
    EXPECT_EQ(F32At(b, at + 20), 4.5f);
    EXPECT_EQ(F32At(b, at + 24), 5.5f);
    EXPECT_EQ(F32At(b, at + 28), 6.0f);
    EXPECT_EQ(F32At(b, at + 36), 8.0f);
    // A second spell of the same type, without the values set in SetUp, so that they can only come
    // from the record.
    QSpell* fresh = w.Spell(owned::kBerserk, 1);
    ASSERT_EQ(ReadRecord(b, [&](host::FILE* f) { return fresh->LoadRaw(f); }), 1);
    ExpectSameFields(spell, fresh);
    // Cuts before each of the ten words of the spell's part. The first leaves the base parts whole
    // and nothing of the spell's, so the refusal has to come from reading its own fields.
    for (size_t cut = at; cut < b.size(); cut += 4)
        EXPECT_EQ(ReadRecord(b.substr(0, cut), [&](host::FILE* f) { return fresh->LoadRaw(f); }), 0) << cut;
}

TEST_F(SpellRecords, TheNamedFieldsRoundTripInTheirOrder) {
    // The save file is opened under the qsv folder of appPath, so the path has to point at the
    // harness's folder before Open; the next line makes that folder exist.
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    {
        QSaveFile s;
        // The save file's calls and the named-field calls answer 0 for success, unlike LoadRaw,
        // which answers 1. The 1 passed here opens for writing, the 0 further down for reading.
        ASSERT_EQ(s.Open("spells", 1), 0);
        ASSERT_EQ(spell->SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    const std::string file = h.ReadFile("qsv/spells.QSV");
    size_t at = 0;
    for (const char* key : {"splFlags", "appliedTime", "appliedTimeMax", "bStart", "castingTime", "castingTimeMax",
                            "clusterTime", "vDest"}) {
        // The key is searched with its closing zero, so "appliedTime" does not match the start of
        // "appliedTimeMax". Each search begins after the previous hit, which checks the order as
        // well.
        const size_t found = file.find(std::string(key) + '\0', at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    QSpell* fresh = w.Spell(owned::kBerserk, 1);
    QSaveFile s;
    ASSERT_EQ(s.Open("spells", 0), 0);
    ASSERT_EQ(fresh->LoadFields(&s), 0);
    s.Close();
    ExpectSameFields(spell, fresh);
}
