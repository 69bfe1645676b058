// The level-file records of statics and TIs: the game object's record and their tails, the
// footprint a loaded static marks, the level start's full amounts, cut records, and the named
// fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/api.h"
#include "levels/level_save.h"
#include "levels/save_file.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/record_io.h"
#include "tests/units/static_world.h"

namespace {

// Bytes of the game object's part that come before the tail. The tests find the tail's fields by
// adding to this.
constexpr size_t kGameObjRecord = 388;
constexpr D3DVECTOR kAt = {100, 0, 100};

// g_bLevelStart for the scope.
struct LevelStart {
    // The old value is kept before the flag is set, so nested scopes unwind to the value each of
    // them found.
    explicit LevelStart(DWORD v) : saved(g_bLevelStart) { g_bLevelStart = v; }
    ~LevelStart() { g_bLevelStart = saved; }
    DWORD saved;
};

}  // namespace

// A static is changed, written and released, then its bytes are loaded into another static made
// elsewhere. The values, the position and the cell marks must all come from the record.
TEST(StaticRecords, TheTailHoldsTheFlagsAndTheAmountsAndALoadMarksTheFootprint) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    LevelStart inProgress(0);
    QStatic* s = StaticWorld::Placed(fixture::kStaticOreSmall, kAt);
    ASSERT_NE(s, nullptr);
    s->staticFlags = 0xA5;
    s->amounts[2] = 3;
    // A negative amount shows that the value passes through unclamped. It is compared as a DWORD
    // below, where -7 reads 0xFFFFFFF9.
    s->amounts[0] = -7;
    const std::string b = RecordBytes([&](host::FILE* f) { return s->SaveRaw(f); });
    // The tail is one DWORD of flags and five amounts of 4 bytes, 24 in all. Amount i therefore
    // lies at 4 + 4 * i, which puts slot 2 at 12.
    ASSERT_EQ(b.size(), kGameObjRecord + 24);
    EXPECT_EQ(U32At(b, kGameObjRecord), 0xA5u);
    EXPECT_EQ(U32At(b, kGameObjRecord + 4), static_cast<DWORD>(-7));
    EXPECT_EQ(U32At(b, kGameObjRecord + 12), 3u);
    EXPECT_EQ(s->amounts[2], 3) << "a game in progress keeps what was mined";
    s->Release(0);
    // Taken after the release, so it is the ground without any mark of the first static.
    const std::vector<WORD> clean = StaticWorld::Square(kAt, 1);

    // Made away from kAt and without marking its square, so the mark found at kAt after the load
    // can only be the load's work.
    QStatic* copy = StaticWorld::Static(fixture::kStaticOreSmall, {300, 0, 300});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(ReadRecord(b, [&](host::FILE* f) { return copy->LoadRaw(f); }), 1);
    EXPECT_EQ(copy->staticFlags, 0xA5u);
    EXPECT_EQ(copy->amounts[0], -7);
    EXPECT_EQ(copy->amounts[2], 3);
    EXPECT_EQ(StaticWorld::CellAt(kAt) & 0x08, 0x08);
    // The instance has to know that it marked its cells. The release that follows must leave the
    // square as it was before the load.
    EXPECT_NE(copy->instFlags & OBJ_OCCUPANCY_MARKED, 0u);
    copy->Release(0);
    EXPECT_EQ(StaticWorld::Square(kAt, 1), clean);
}

// Both directions refill: writing at a level start and reading at one. The type's full amount in
// slot 2 is 12, and 3 stands for a partly mined static.
TEST(StaticRecords, ALevelStartIsWrittenAndReadWithFullAmounts) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    QStatic* s = StaticWorld::Placed(fixture::kStaticOreSmall, kAt);
    ASSERT_NE(s, nullptr);
    s->amounts[2] = 3;
    std::string start;
    {
        // The inner block ends the level start before the second write, which has to keep the
        // mined amount.
        LevelStart on(1);
        start = RecordBytes([&](host::FILE* f) { return s->SaveRaw(f); });
    }
    EXPECT_EQ(U32At(start, kGameObjRecord + 12), 12u);
    EXPECT_EQ(s->amounts[2], 12) << "the live static is refilled before the write";
    // Mined again, since the write at the level start refilled the live static and not just the
    // record.
    s->amounts[2] = 3;
    const std::string mined = RecordBytes([&](host::FILE* f) { return s->SaveRaw(f); });
    EXPECT_EQ(U32At(mined, kGameObjRecord + 12), 3u);
    EXPECT_EQ(s->amounts[2], 3);
    s->Release(0);
    // Both rows read the same record, which holds 3. At a level start the load overrides that with
    // 12; in a running game it keeps the 3.
    const struct {
        DWORD levelStart;
        LONG metal;
    } cases[] = {{1, 12}, {0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelStart);
        LevelStart flag(c.levelStart);
        QStatic* copy = StaticWorld::Static(fixture::kStaticOreSmall, {300, 0, 300});
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(ReadRecord(mined, [&](host::FILE* f) { return copy->LoadRaw(f); }), 1);
        EXPECT_EQ(copy->amounts[2], c.metal);
        copy->Release(0);
    }
}

// The TI under test is the one the unit carries in its first dock from the moment it is made.
TEST(TIRecords, TheTailHoldsTheFlagsAndTheTimer) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* unit = StaticWorld::Unit(fixture::kUnitCharmed, 0, kAt);
    ASSERT_NE(unit, nullptr);
    auto* ti = dynamic_cast<QTI*>(unit->docks[0].object);
    ASSERT_NE(ti, nullptr);
    ti->tiFlags = 0x3C;
    ti->timer = 1.5f;
    const std::string b = RecordBytes([&](host::FILE* f) { return ti->SaveRaw(f); });
    // The tail is 4 bytes of flags and a 4-byte float. The exact comparison of the timer is sound
    // because 1.5 has an exact binary form.
    ASSERT_EQ(b.size(), kGameObjRecord + 8);
    EXPECT_EQ(U32At(b, kGameObjRecord), 0x3Cu);
    EXPECT_EQ(F32At(b, kGameObjRecord + 4), 1.5f);
    SpawnInfo spawn;
    spawn.defId = static_cast<DWORD>(fixture::kTICharm);
    // Made on its own with no unit to carry it, so the flags and timer found after the load come
    // from the record.
    QTI* copy = g_procMan.CreateTI(spawn);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(ReadRecord(b, [&](host::FILE* f) { return copy->LoadRaw(f); }), 1);
    EXPECT_EQ(copy->tiFlags, 0x3Cu);
    EXPECT_EQ(copy->timer, 1.5f);
}

// Loading must report 0 for a record that ends anywhere inside the tail, including one that ends
// right where the tail begins.
TEST(StaticAndTIRecords, RecordsCutInsideEitherTailAreRefused) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    QStatic* s = StaticWorld::Placed(fixture::kStaticOreSmall, kAt);
    QUnit* unit = StaticWorld::Unit(fixture::kUnitCharmed, 0, {120, 0, 100});
    ASSERT_TRUE(s && unit);
    auto* ti = dynamic_cast<QTI*>(unit->docks[0].object);
    ASSERT_NE(ti, nullptr);
    const std::string sb = RecordBytes([&](host::FILE* f) { return s->SaveRaw(f); });
    const std::string tb = RecordBytes([&](host::FILE* f) { return ti->SaveRaw(f); });
    // Cuts after 388, 392 and so on up to 408 bytes, which are the six field borders short of the
    // full 412.
    for (size_t keep = kGameObjRecord; keep < sb.size(); keep += 4) {
        SCOPED_TRACE(keep);
        QStatic* copy = StaticWorld::Static(fixture::kStaticOreSmall, {300, 0, 300});
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ReadRecord(sb.substr(0, keep), [&](host::FILE* f) { return copy->LoadRaw(f); }), 0);
        // Released after the refused load too, so each length starts with a fresh static.
        copy->Release(0);
    }
    SpawnInfo spawn;
    spawn.defId = static_cast<DWORD>(fixture::kTICharm);
    // The last length ends in the middle of the timer, so a field that is half there is tried as
    // well as whole ones missing.
    for (size_t keep : {kGameObjRecord, kGameObjRecord + 4, kGameObjRecord + 6}) {
        SCOPED_TRACE(keep);
        QTI* copy = g_procMan.CreateTI(spawn);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ReadRecord(tb.substr(0, keep), [&](host::FILE* f) { return copy->LoadRaw(f); }), 0);
        copy->Release(0);
    }
}

TEST(StaticAndTIRecords, TheNamedFieldsAreTheGameObjectsAndAnEmptySection) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    // Points the application path at the test's own directory. Writing the placeholder file
    // beneath it provides the qsv folder.
    host::profile::WriteString("General", "appPath", w.h.Dir().c_str());
    w.h.WriteFile("qsv/.keep", "");
    QStatic* s = StaticWorld::Placed(fixture::kStaticOreSmall, kAt);
    QUnit* unit = StaticWorld::Unit(fixture::kUnitCharmed, 0, {120, 0, 100});
    ASSERT_TRUE(s && unit);
    auto* ti = dynamic_cast<QTI*>(unit->docks[0].object);
    ASSERT_NE(ti, nullptr);
    // Two different values, so that sections read in the wrong order would show up as swapped hit
    // points.
    s->hitpoints = 7;
    ti->hitpoints = 3;
    {
        // The block closes and destroys the writer before the same name is opened for reading.
        QSaveFile save;
        ASSERT_EQ(save.Open("fields", 1), kSaveOk);
        ASSERT_EQ(s->SaveFields(&save), kSaveOk);
        ASSERT_EQ(ti->SaveFields(&save), kSaveOk);
        ASSERT_EQ(save.Close(), kSaveOk);
    }
    QStatic* copy = StaticWorld::Static(fixture::kStaticOreSmall, {300, 0, 300});
    SpawnInfo spawn;
    spawn.defId = static_cast<DWORD>(fixture::kTICharm);
    QTI* tiCopy = g_procMan.CreateTI(spawn);
    ASSERT_TRUE(copy && tiCopy);
    QSaveFile read;
    ASSERT_EQ(read.Open("fields", 0), kSaveOk);
    // Read back in the order of writing, the static first and then the TI.
    EXPECT_EQ(copy->LoadFields(&read), kSaveOk);
    EXPECT_EQ(tiCopy->LoadFields(&read), kSaveOk);
    read.Close();
    EXPECT_EQ(copy->hitpoints, 7);
    EXPECT_EQ(tiCopy->hitpoints, 3);
}
