// The level file as SaveLevel writes it: the bytes of an empty level, the head at its offsets, the
// progress lines, the edge cases, every failure's code in file order and the old file kept whole
// by every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <vector>

#include "levels/level_save.h"
#include "objects/le_fields.h"
#include "shell/frame.h"
#include "shell/selection.h"
#include "tests/levels/save_scene.h"
#include "units/building.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace fs = std::filesystem;
using V = traced::Lines;

namespace {

// Each test saves the running game with SaveLevel, reads the file back as a string and checks it
// against fixed offsets, the writer's bytes or an earlier copy. The offsets found by name come
// from g_savedBlocks, which describes the latest save only, so they fit a file's bytes only until
// the next save with another layout. The tests of failures arm a host fault before the save, then
// compare the code, the old file and the folder's list of names.
struct SaveTest : ::testing::Test {
    SaveWorld w;

    void SetUp() override { ASSERT_TRUE(w.loaded); }
    // A failed ASSERT leaves a test at once, so a fault may still be armed here; it would strike
    // in the next test.
    void TearDown() override { host::DisarmFaults(); }

    // The files in the qsv folder.
    std::vector<std::string> QsvFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(w.display.Install() + "/qsv"))
            out.push_back(e.path().filename().string());
        // The folder is listed in no fixed order. Sorted lists can be compared directly, and a
        // temporary file left by a save shows up as one name too many.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Reads a field at any offset, aligned or not. The string must hold four bytes from there on,
    // as nothing here checks its length.
    static DWORD U32At(const std::string& b, size_t at) { return GetU32(reinterpret_cast<const BYTE*>(b.data() + at)); }
    static float F32At(const std::string& b, size_t at) { return GetF32(reinterpret_cast<const BYTE*>(b.data() + at)); }
    // Where the block of that name begins in the last save's table.
    static size_t At(const std::string& name) {
        const QLevelBlock* row = g_savedBlocks.Find(name);
        EXPECT_NE(row, nullptr) << name;
        // An unknown name is reported and then read as offset 0, so the test goes on to its other
        // checks instead of following a null pointer.
        return row ? static_cast<size_t>(row->offset) : 0;
    }
};

}  // namespace

TEST_F(SaveTest, AnEmptyLevelSavesBackAsTheWritersBytes) {
    const LevelSource l = FixtureLevel();
    ASSERT_EQ(w.LoadEdit(l, "EMPTY"), 0);
    ASSERT_EQ(SaveLevel("COPY", l.flags1, l.flags2), 0);
    const std::string bytes = w.Bytes("COPY");
    EXPECT_EQ(bytes.size(), kLevelEmptyFileSize);
    // The load rebuilds the grids: an empty level's cells all weigh nothing and keep their order.
    LevelSource rebuilt = l;
    // The expected file therefore takes 0, 1, 2 and so on in all three orders, in place of what
    // the source level held.
    for (auto* order : {&rebuilt.grids.localOrder, &rebuilt.grids.otherOrder, &rebuilt.grids.aiOrder})
        std::iota(order->begin(), order->end(), 0u);
    EXPECT_TRUE(bytes == LevelFile(rebuilt).Bytes());
    // The table names the writer's fields at the writer's offsets.
    LevelLayout layout;
    // This file is built for its layout alone. The orders differ from the rebuilt ones in their
    // values but not in their size, so the offsets hold for both.
    LevelFile(l, &layout);
    // The loop below uses one index for both tables, so a difference in length has to end the test
    // here.
    ASSERT_EQ(g_savedBlocks.rows.size(), layout.fields.size());
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        EXPECT_EQ(g_savedBlocks.rows[i].name, layout.fields[i].first);
        EXPECT_EQ(static_cast<size_t>(g_savedBlocks.rows[i].offset), layout.fields[i].second) << layout.fields[i].first;
    }
}

TEST_F(SaveTest, TheHeadStandsAtItsOffsetsWithEachTextWholeAndAllFourTags) {
    LevelSource l = SaveWorld::BaseLevel();
    l.tags = false;  // a file without them still saves them
    ASSERT_EQ(w.LoadEdit(l, "NOTAGS"), 0);
    // Bytes behind the terminators are written as held.
    std::memcpy(partTitle, "Part\0rest", 9);
    g_mapMarkX = 17;
    g_mapMarkY = 23;
    std::strcpy(g_nextLevel, "NEXT");
    g_levelCdTrack = 4;
    ASSERT_EQ(SaveLevel("HEAD", 7, 0), 0);
    const std::string b = w.Bytes("HEAD");
    // The version is 11 characters without a terminator, so the first flags begin at offset 11 and
    // the twelfth character is their low byte, 7.
    EXPECT_EQ(b.substr(0, 12), std::string("QSV.001.010") + '\x07');
    EXPECT_EQ(U32At(b, 11), 7u);
    EXPECT_EQ(U32At(b, 15), 0u);
    // The offsets are written out as numbers so that a changed field size shows up as a shift.
    // Each text ends where the next field begins: the first title has 275 - 19 = 256 bytes, and
    // the script's 6739 - 4691 = 2048 end at the map mark.
    const struct {
        size_t at;
        const char* text;
        size_t size;
    } texts[] = {{19, partTitle, kTitleSize},         {275, levelTitle, kTitleSize},
                 {531, story, kStorySize},            {2579, voiceFile, kVoiceFileSize},
                 {2643, g_primObjectives, 1024},      {3667, g_secObjectives, 1024},
                 {4691, g_script, kScriptSize},       {6747, g_nextLevel, kNextLevelSize}};
    // The whole field is compared, including what stands behind the terminator, so the length is
    // passed and the text is not read as a C string.
    for (const auto& t : texts)
        EXPECT_EQ(b.substr(t.at, t.size), std::string(t.text, t.size)) << t.at;
    EXPECT_EQ(b.substr(19, 9), std::string("Part\0rest", 9));
    EXPECT_EQ(b.substr(4691, 20), std::string(kSaveSceneScript).substr(0, 20));
    EXPECT_EQ(U32At(b, 6739), 17u);
    EXPECT_EQ(U32At(b, 6743), 23u);
    EXPECT_EQ(U32At(b, 6811), 4u);
    EXPECT_EQ(b.substr(6815, 11), "BOUGHTITEMS");
    // The bytes are compared for the length of the tag alone, so what follows it in the file is
    // not checked here.
    for (const auto& [tag, name] : {std::pair{"BOUGHTITEMS", "boughtTag"}, std::pair{"COMPUTERBOUGHTITEMS", "computerBoughtTag"},
                                     std::pair{"RFORCEHEADER", "rforceTag"}, std::pair{"OBJECTIVEHEADER", "objectiveTag"}})
        EXPECT_EQ(b.substr(At(name), std::strlen(tag)), tag);
}

TEST_F(SaveTest, ASuccessfulSaveLogsEveryBlockInOrderAndShowsNothing) {
    w.OneOfEach();
    host::ClearTrace();
    const size_t boxes = w.h.Null().Boxes().size();
    ASSERT_EQ(SaveLevel("LOGGED", 1, 0), 0);
    // The log is coarser than the block table: the clock, for one, has a row in the table but no
    // line here.
    const V expected = {"save level...",    "save file version", "save flags",        "save partTitle",
                        "save levelTitle",  "save story",        "save voiceFile",    "save primObjectives",
                        "save secObjectives", "save script",     "save next QSV",     "save cdTrack",
                        "save pObjInfo",    "save visionMap",    "save prevVisionMap", "save Terrain",
                        "save Players",     "save Statics",      "save Units",        "save Buildings",
                        "save DAs",         "save Weapons",      "save TIs",          "save Projectiles",
                        "save Explosions",  "save Spells",       "save gridMan",      "save BatchMan",
                        "save TimerMan",    "save CityMan",      "save brains",       "save Level",
                        "save level...OK"};
    V saveLines;
    // The prefix leaves out lines that other code logs during the save, so only the steps of the
    // save are compared.
    for (const std::string& line : traced::LogLines())
        if (line.rfind("save ", 0) == 0) saveLines.push_back(line);
    EXPECT_EQ(saveLines, expected);
    const V trace = host::TraceLines();
    const auto first = std::find_if(trace.begin(), trace.end(), [](const std::string& t) { return t.rfind("Log(", 0) == 0; });
    // If the call is missing from the trace, the search gives the end, which is not before the
    // first log line, and the check fails as it should.
    const auto call = std::find(trace.begin(), trace.end(), "SaveLevel(LOGGED, 1, 0)");
    EXPECT_LT(call, first);
    EXPECT_EQ(w.h.Null().Boxes().size(), boxes);
    EXPECT_TRUE(traced::LoadingLines().empty());
}

TEST_F(SaveTest, TheEdgeCasesOfTheFile) {
    // The clock: 0 in a level start whatever it shows, else as it stands.
    g_gameClock = 12.5f;
    // The save with flags2 at 0 comes last, so the bytes read below and the block table belong to
    // the same file.
    for (const auto& [flags2, clock] : {std::pair{1u, 0.0f}, std::pair{0u, 12.5f}}) {
        ASSERT_EQ(SaveLevel("CLOCK", 1, flags2), 0);
        EXPECT_EQ(F32At(w.Bytes("CLOCK"), At("clock")), clock) << flags2;
    }
    // The timer block is always the empty table, and a kind without objects a single 0.
    const std::string b = w.Bytes("CLOCK");
    const size_t timers = At("timerCount");
    EXPECT_EQ(U32At(b, timers), 0u);
    // The table follows its 4-byte count with 2048 entries of 12 bytes, so entry 1 begins at
    // timers + 16. The middle field holds the largest float. ASSERT stops at the first wrong entry
    // and spares the report thousands of lines.
    for (int i = 0; i < 2048; ++i) {
        const size_t at = timers + 4 + 12 * static_cast<size_t>(i);
        ASSERT_EQ(F32At(b, at), 0.0f);
        ASSERT_EQ(F32At(b, at + 4), 3.4028235e38f);
        ASSERT_EQ(U32At(b, at + 8), 0u);
    }
    for (const char* list : kObjectListNames)
        EXPECT_EQ(U32At(b, At(list)), 0u) << list;
    // With no statics, the block is only its 4-byte count, and the units begin right behind it.
    EXPECT_EQ(At("units") - At("statics"), 4u);

    // The entries follow the pool's list in use: units made in slots 5, 2 and 9 in that order
    // (the pool's free hint names the slot the next unit takes).
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(g_procMan.CreateUnit(SaveWorld::Spawn(fixture::kUnitBox)), nullptr);
    // The ten units fill slots 0 to 9, and freeing all but slot 5 leaves it first in the list in
    // use. The next two go to 2 and 9, which gives an order that neither slot numbers nor a sorted
    // list would produce.
    for (DWORD i = 0; i < 10; ++i)
        if (i != 5) g_procMan.FreeUnit(i);
    for (WORD slot : {2, 9}) {
        g_procMan.freeUnit = slot;
        ASSERT_NE(g_procMan.CreateUnit(SaveWorld::Spawn(fixture::kUnitBox)), nullptr);
    }
    ASSERT_EQ(g_procMan.units.count, 3);
    ASSERT_EQ((std::vector<WORD>(g_procMan.units.active, g_procMan.units.active + 3)), (std::vector<WORD>{5, 2, 9}));
    ASSERT_EQ(SaveLevel("ORDER", 1, 0), 0);
    const std::string o = w.Bytes("ORDER");
    EXPECT_EQ(U32At(o, At("units")), 3u);
    std::vector<WORD> indices;
    // Index 1 is the units, the second kind in the file after the statics. Each entry begins with
    // its object's pool index in two bytes.
    for (long at : g_savedBlocks.entries[1])
        indices.push_back(GetU16(reinterpret_cast<const BYTE*>(o.data() + at)));
    EXPECT_EQ(indices, (std::vector<WORD>{5, 2, 9}));
}

TEST_F(SaveTest, APlacedBuildingWithABuilderGoesBeforeTheSaveWithoutOneItStays) {
    for (const bool withBuilder : {true, false}) {
        QBuilding* b = OrderWorld::Building(fixture::kBuildingAnt, 0, {150, 0, 150});
        ASSERT_NE(b, nullptr);
        QUnit* builder = OrderWorld::Own({140, 0, 150});
        if (withBuilder) b->owner = builder;
        g_pPlacing = b;
        // The count is taken with the placed building in it, so the file must hold one fewer when
        // a builder owns it and just as many when none does.
        const LONG before = g_procMan.buildings.count;
        ASSERT_EQ(SaveLevel("PLACING", 1, 0), 0);
        EXPECT_EQ(g_pPlacing, nullptr);
        EXPECT_EQ(U32At(w.Bytes("PLACING"), At("buildings")), static_cast<DWORD>(withBuilder ? before - 1 : before));
        // The pointer can still be read after the building is freed, because objects live in the
        // pool's own array and freeing clears the in-use mark.
        EXPECT_EQ(b->inUse, withBuilder ? 0u : 1u);
        // The building that stayed is freed by hand. The other was freed by the save, and its slot
        // must not be freed twice.
        if (!withBuilder) g_procMan.FreeBuilding(b->poolIndex);
    }
}

namespace {

// Saves over "SLOT" with the k-th write failing: the code.
int SaveFailingAt(int k) {
    // The fault is disarmed on both sides of the save. With k past the last write it does not
    // fire, and it would otherwise stay armed for a later save.
    host::DisarmFaults();
    host::ArmFault("fwrite", k);
    const int rc = SaveLevel("SLOT", 1, 0);
    host::DisarmFaults();
    return rc;
}

}  // namespace

TEST_F(SaveTest, EveryFailingWriteEndsTheSaveWithItsStepsCodeInFileOrderAndKeepsTheOldFile) {
    w.OneOfEach();
    ASSERT_EQ(SaveLevel("SLOT", 1, 0), 0);
    const std::string old = w.Bytes("SLOT");
    const std::vector<std::string> files = QsvFiles();
    host::ClearTrace();
    const size_t boxes = w.h.Null().Boxes().size();
    std::vector<int> codes;
    // Each code covers one run of write calls: the run's end is found by a search over k.
    for (int k = 0;;) {
        const int code = SaveFailingAt(k);
        // Code 0 means that k has passed the last write of the file, so every step has had its
        // turn.
        if (code == 0) break;
        codes.push_back(code);
        int last = k, step = 1;
        // The step doubles while the code stays the same, then the gap is halved. For a run of
        // writes 5 to 24 the tries at 6, 8, 12 and 20 succeed and 36 does not; halving then tries
        // 28, 24, 26 and 25 and ends with last at 24. This needs each code's writes to stand
        // together in the file.
        while (SaveFailingAt(last + step) == code) {
            last += step;
            step *= 2;
        }
        for (int hi = last + step; hi - last > 1;) {
            const int mid = (last + hi) / 2;
            (SaveFailingAt(mid) == code ? last : hi) = mid;
        }
        // The failure is logged, not shown, and the old file stands whole without a temporary.
        EXPECT_EQ(SaveFailingAt(last), code);
        const V log = traced::LogLines();
        EXPECT_EQ(log.back(), "save level...FAILED(" + std::to_string(code) + ")");
        EXPECT_TRUE(w.Bytes("SLOT") == old) << code;
        EXPECT_EQ(QsvFiles(), files) << code;
        host::ClearTrace();
        k = last + 1;
    }
    // The codes stand in the order in which the file's writes reach them, not by size: 107 comes
    // right before 7.
    std::vector<int> expected = {200, 333, 3333};
    for (int c = 1000; c <= 1009; ++c)
        expected.push_back(c);
    expected.push_back(334);
    for (int c = 2020; c <= 2030; ++c)
        expected.push_back(c);
    for (int c : {2900, 2901, 2902, 2903, 3, 4, 5, 599, 600, 601, 6, 107})
        expected.push_back(c);
    // Each of the nine object kinds has four codes in a row, ten apart from the next kind: 7 to 10
    // for the statics, 17 to 20 for the units, up to 87 to 90.
    for (int first = 7; first <= 87; first += 10)
        for (int c = first; c < first + 4; ++c)
            expected.push_back(c);
    for (int c : {300, 301, 302, 303, 400, 401, 500})
        expected.push_back(c);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(w.h.Null().Boxes().size(), boxes);
}

TEST_F(SaveTest, NoFolderNoStreamAFailedRenameOrAFailedRecordLeaveTheOldFileAndASaveReplacesIt) {
    ASSERT_EQ(SaveLevel("SLOT", 1, 0), 0);
    const std::string old = w.Bytes("SLOT");
    const std::vector<std::string> files = QsvFiles();
    // Besides the code, each failure must leave the bytes of SLOT, the list of files and the
    // absence of NEW as they were.
    const auto expectKept = [&](int rc, int code, const char* what) {
        EXPECT_EQ(rc, code) << what;
        EXPECT_TRUE(w.Bytes("SLOT") == old) << what;
        EXPECT_EQ(QsvFiles(), files) << what;
        EXPECT_FALSE(w.Exists("NEW")) << what;
    };
    host::ArmFault("fopen:write");
    expectKept(SaveLevel("SLOT", 1, 0), 2, "no stream");
    // The rename that puts the finished file in place gives the same code 2 as a stream that
    // cannot be opened.
    host::ArmFault("fclose:rename");
    expectKept(SaveLevel("SLOT", 1, 0), 2, "no rename");
    // All the saves before this one went to an existing name. Here there is no old file, so the
    // failure must leave neither a NEW file nor a temporary one.
    host::ArmFault("fwrite", 100);
    expectKept(SaveLevel("NEW", 1, 0), 2901, "a new name");
    host::DisarmFaults();
    // A record that refuses without a failed write: the first static's.
    w.OneOfEach();
    // No write fails here, so the code has to come from the record's own answer. It is 10, the
    // last of the four codes of the statics.
    host::ArmFault("QObject::SaveRaw");
    expectKept(SaveLevel("SLOT", 1, 0), 10, "a refused record");
    host::DisarmFaults();
    // No install folder.
    const std::string app = host::profile::GetString("General", "appPath", "");
    host::profile::WriteString("General", "appPath", "");
    expectKept(SaveLevel("SLOT", 1, 0), 1, "no install folder");
    host::profile::WriteString("General", "appPath", app.c_str());
    // A save that succeeds replaces the file whole.
    g_gameClock = 99.0f;
    ASSERT_EQ(SaveLevel("SLOT", 1, 0), 0);
    const std::string now = w.Bytes("SLOT");
    // The old file was saved before OneOfEach filled the world, so the new one is longer. The
    // unchanged list of files shows that it took the old one's place.
    EXPECT_GT(now.size(), old.size());
    EXPECT_EQ(F32At(now, At("clock")), 99.0f);
    EXPECT_EQ(QsvFiles(), files);
}
