// The level resource: its record in the archive, the catalogue's level it becomes, its text
// reader of side rules and its list searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/level.h"
#include "objects/archive.h"
#include "platform/sysinfo.h"
#include "shell/startup.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/level_types.h"
#include "tests/fixtures/trace_lines.h"
#include "tools/writers/level_writer.h"
#include "units/player.h"
#include "units/unit_type.h"
#include "world/terrain.h"

namespace {

constexpr LONG kLevel = 900;  // "LVL", the last record of the archive

// The seven values all differ, and the last text is long enough for a cut to fall well inside it.
// A test that needs a bad record changes one field of this one and keeps the rest valid.
LevelResourceFields Whole() {
    LevelResourceFields r;
    r.number = 77;
    r.text = "first text";
    r.terrainId = static_cast<uint32_t>(fixture::kTerrainFlat);
    r.values = {1, 2, 3, 4, 5, 6, 7};
    r.lastText = std::string(300, 't');
    return r;
}

// Where a reader stops in the record: inside each field.
std::vector<size_t> CutPoints() {
    // The number takes 4 bytes and the text its 10 characters and a terminator, so the terrain id
    // begins at 15. The first three cuts fall at 2, 7 and 17.
    const size_t text = 4 + Whole().text.size() + 1;
    std::vector<size_t> at = {2, 4 + 3, text + 2};
    // The values begin behind the terrain id, at 15 + 4 = 19, and each cut falls in the middle of
    // one: 21, 25 and so on up to 45.
    for (int v = 0; v < 7; ++v)
        at.push_back(text + 4 + 4 * v + 2);
    // The seven values end at 47, so the cut at 57 leaves ten characters of the last text and no
    // terminator.
    at.push_back(text + 4 + 28 + 10);
    return at;
}

// Every test starts with an opened archive whose last record is a valid level, and with the level
// globals pointed at g_level and at a blank catalogue entry owned by the fixture. A test that
// needs another record calls Open again, and one that needs a catalogue name writes it into entry
// before the load.
struct LevelResource : ::testing::Test {
    host::testkit::Harness h;
    QLevelEntry entry{};
    QLevelEntry* savedEntry = nullptr;
    QLevel* savedLevel = nullptr;

    void SetUp() override {
        savedEntry = g_pCurLevelRec;
        savedLevel = g_pLevel;
        g_pCurLevelRec = &entry;
        g_pLevel = &g_level;
        g_sysInfo.localPlayer = 0;
        Open(LevelResourceRecord(Whole()));
    }
    // The fixture archive with the level record last, so that a cut record ends at the end of
    // the data file; opened in g_kdf.
    void Open(const ByteWriter& level) {
        // A test may call Open while the archive from SetUp is still open, so that one is let go
        // before its files are written anew.
        g_kdf.Reset();
        KdfWriter w = FixtureArchive();
        w.Add(kLevel, KIND_LEVEL, "LVL", "second", level);
        ASSERT_TRUE(WriteFixture(w, h.Dir()));
        ASSERT_EQ(g_kdf.Open(h.Path("MRXDEMO").c_str()), 1);
        // The trace starts empty here, so the log lines a test reads come from its own load.
        host::ClearTrace();
    }
    void TearDown() override {
        // The archive is reset while entry is still the current catalogue record. The globals go
        // back afterwards, because entry dies with the fixture and a pointer left to it would
        // dangle.
        g_kdf.Reset();
        g_pTerrain = nullptr;
        g_pCurLevelRec = savedEntry;
        g_pLevel = savedLevel;
        g_pLevelHumanRules = g_pLevelComputerRules = nullptr;
        for (QPlayer& p : g_players)
            p.vBasePos = {};
    }

    // Null stands both for a load that failed and for an object that is not a QLevel, so a test
    // has one value to check.
    static QLevel* LoadLevelRecord(LONG id) {
        const KdfRecord r = g_kdf.LoadRecord(id, 1, KIND_LEVEL);
        return r.ok ? dynamic_cast<QLevel*>(r.object) : nullptr;
    }
};

}  // namespace

TEST_F(LevelResource, InitClearsAndReleaseFreesTheTextsAndTheRules) {
    QLevel level;
    EXPECT_EQ(level.Init(), 1);
    EXPECT_EQ(level.recordText, nullptr);
    EXPECT_EQ(level.catalogueText, nullptr);
    EXPECT_EQ(level.terrain, nullptr);
    EXPECT_EQ(level.humanRules.allowedUnits.capacity, kSideUnits);
    EXPECT_EQ(level.computerRules.giveProjs.capacity, kSideProjectiles);
    // Release frees both texts, so they have to be copies from CopyString; a literal put here
    // directly would not be the level's to free.
    level.recordText = QResource::CopyString("a");
    level.catalogueText = QResource::CopyString("b");
    level.Release();
    EXPECT_EQ(level.recordText, nullptr);
    EXPECT_EQ(level.catalogueText, nullptr);
    EXPECT_EQ(level.humanRules.allowedUnits.defs, nullptr);
    EXPECT_EQ(level.computerRules.allowedUnits.defs, nullptr);
}

TEST_F(LevelResource, ARecordIsReadWithItsTerrainAndLeavesTheLevelAsItWasWithoutACatalogueName) {
    QLevel* level = LoadLevelRecord(kLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->name, "LVL");
    EXPECT_EQ(level->number, 77u);
    EXPECT_STREQ(level->recordText, "first text");
    ASSERT_NE(level->terrain, nullptr);
    EXPECT_EQ(level->terrain->id, fixture::kTerrainFlat);
    EXPECT_EQ(g_pTerrain, level->terrain);
    EXPECT_EQ(level->catalogueText, nullptr);
    EXPECT_EQ(g_pLevel, &g_level);
    EXPECT_EQ(g_pLevelHumanRules, nullptr);
    const traced::Lines log = traced::LogLines();
    std::vector<std::string> order;
    // Only lines about the level and the terrain are kept. Their order shows that the terrain is
    // loaded from within the level's own load, after the level's first line.
    for (const std::string& l : log)
        if (l.rfind("loading level", 0) == 0 || l.rfind("loading terrain", 0) == 0) order.push_back(l);
    EXPECT_EQ(order, (std::vector<std::string>{"loading level...", "loading terrain...", "loading terrain...OK"}));
}

TEST_F(LevelResource, TheCataloguesLevelResourceBecomesTheCurrentLevelUntilItIsReleased) {
    // The name has to be in the entry before the load, since the load itself compares it and makes
    // the level current. The same load writes the record's id, 900, into entry.levelId.
    std::snprintf(entry.resource, sizeof entry.resource, "LVL");
    QLevel* level = LoadLevelRecord(kLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->catalogueText, "LVL");
    EXPECT_EQ(entry.levelId, kLevel);
    EXPECT_EQ(g_pLevel, level);
    EXPECT_EQ(g_pLevelHumanRules, &level->humanRules);
    EXPECT_EQ(g_pLevelComputerRules, &level->computerRules);
    // GetSideRules follows the current level: the same call gives the loaded level's human rules
    // here and those of g_level after the release.
    EXPECT_EQ(GetSideRules(1), &level->humanRules);
    g_kdf.Release(kLevel);
    EXPECT_EQ(g_pLevel, &g_level);
    EXPECT_EQ(g_pLevelHumanRules, nullptr);
    EXPECT_EQ(g_pLevelComputerRules, nullptr);
    EXPECT_EQ(GetSideRules(1), &g_level.humanRules);
}

TEST_F(LevelResource, ACutRecordOrATerrainOfAnotherKindFails) {
    const std::string bytes = LevelResourceRecord(Whole()).Bytes();
    // Each cut gets an archive of its own. As the record is the last one, the data file ends at
    // the cut and the reader finds no bytes of another record to go on with.
    for (size_t cut : CutPoints()) {
        Open(ByteWriter().Raw(bytes.substr(0, cut)));
        EXPECT_EQ(LoadLevelRecord(kLevel), nullptr) << cut;
    }
    LevelResourceFields wrong = Whole();
    // The id names a record that exists but is a unit type, so the load has to fail on the kind
    // and not on a missing id.
    wrong.terrainId = static_cast<uint32_t>(fixture::kUnitGrunt);
    Open(LevelResourceRecord(wrong));
    EXPECT_EQ(LoadLevelRecord(kLevel), nullptr);
    EXPECT_EQ(g_pLevel, &g_level);
}

TEST_F(LevelResource, TheTextReaderFillsTheSideRules) {
    QLevel level;
    ASSERT_EQ(level.Init(), 1);
    auto* trooper = dynamic_cast<QUnitType*>(g_kdf.LoadObject(fixture::kUnitTrooper, 1));
    ASSERT_NE(trooper, nullptr);
    // The flags are noted before any parsing, to show that allowing a unit adds it to the side's
    // list and leaves the shared unit type unchanged.
    const DWORD flags = trooper->flags, objFlags = trooper->objFlags;
    const std::string lines[] = {"BASE_2 10 0 20.5",
                                 "ALLOW UNIT UnitTrooper",
                                 "PLAYER_OBJECTS HUMAN",
                                 "ALLOW UNIT UnitTrooper",
                                 "allow unit unittrooper",
                                 "GIVE RES 1 2 3 4 5",
                                 "GIVE RES 9 9 9 9",
                                 "GIVE PROJ_PROD 7",
                                 "GIVE PROJ Small_Round",
                                 "GIVE PROJ No_Such_Round",
                                 "player_objects computer",
                                 "GIVE SLAVES -4",
                                 "PLAYER_OBJECTS NOBODY",
                                 "ALLOW BUILDING BuildingDepot",
                                 "PLAYER_OBJECTS COMPUTER",
                                 "",
                                 "GIVE SLAVES 12"};
    for (const char* end : {"\r\n", "\n"}) {
        std::string text;
        // The last line gets no line end, so its value of 12 shows that the end of the file closes
        // a line as well.
        for (const std::string& l : lines)
            text += l + (&l == &lines[std::size(lines) - 1] ? "" : end);
        h.WriteFile("rules.txt", text);
        host::ClearTrace();
        ASSERT_EQ(level.ParseText("rules.txt"), 1);
        EXPECT_EQ(g_players[2].vBasePos.x, 10.0f);
        EXPECT_EQ(g_players[2].vBasePos.y, 0.0f);
        EXPECT_EQ(g_players[2].vBasePos.z, 20.5f);
        const QSideRules& human = level.humanRules;
        ASSERT_EQ(human.allowedUnits.count, 1) << end;
        EXPECT_EQ(human.allowedUnits.defs[0], trooper);
        EXPECT_EQ(trooper->flags, flags);
        EXPECT_EQ(trooper->objFlags, objFlags);
        for (int i = 0; i < kResourceCount; ++i)
            EXPECT_EQ(human.startRes[i], i + 1);
        EXPECT_EQ(human.projProd, 7);
        ASSERT_EQ(human.giveProjs.count, 1);
        // The rules file writes the name as Small_Round: an underscore there stands for a space in
        // the object's name.
        EXPECT_STREQ(human.giveProjs.defs[0]->name, "Small Round");
        const QSideRules& computer = level.computerRules;
        EXPECT_EQ(computer.slaves, 12);  // the last line, without a line end
        EXPECT_EQ(computer.allowedBuildings.count, 0);
        std::vector<std::string> ignored;
        for (const std::string& l : traced::LogLines())
            if (l.rfind("QLevel::ParseText", 0) == 0) ignored.push_back(l);
        EXPECT_EQ(ignored, (std::vector<std::string>{"QLevel::ParseText: line 2 ignored", "QLevel::ParseText: line 7 ignored",
                                                    "QLevel::ParseText: line 10 ignored", "QLevel::ParseText: line 13 ignored",
                                                    "QLevel::ParseText: line 14 ignored"}));
        // The second pass has to add its entries itself; with the counts left at 1, the entries of
        // the first pass would satisfy the checks.
        level.humanRules.allowedUnits.count = 0;
        level.humanRules.giveProjs.count = 0;
    }
    h.WriteFile("slaves.txt", "PLAYER_OBJECTS COMPUTER\r\nGIVE SLAVES -4\r\n");
    ASSERT_EQ(level.ParseText("slaves.txt"), 1);
    EXPECT_EQ(level.computerRules.slaves, 0);
    level.Release();
}

TEST_F(LevelResource, AFullListTakesNoMoreAndAnEmptyOrMissingFileIsTold) {
    QLevel level;
    ASSERT_EQ(level.Init(), 1);
    QDefList& units = level.humanRules.allowedUnits;
    // Raising the count alone makes the list look full. Its entries are not filled in, so the
    // count goes back to 0 before the level is released.
    units.count = units.capacity;
    h.WriteFile("full.txt", "PLAYER_OBJECTS HUMAN\r\nALLOW UNIT UnitGrunt\r\n" + std::string(600, 'x') + "\r\nGIVE SLAVES 3\r\n");
    EXPECT_EQ(level.ParseText("full.txt"), 1);
    EXPECT_EQ(units.count, units.capacity);
    EXPECT_EQ(level.humanRules.slaves, 3);  // after a line too long to read
    units.count = 0;
    h.WriteFile("empty.txt", "");
    // An empty file is a success with nothing to do, while a file that cannot be found gives 0.
    EXPECT_EQ(level.ParseText("empty.txt"), 1);
    EXPECT_EQ(level.ParseText("missing.txt"), 0);
    level.Release();
}

TEST_F(LevelResource, TheListSearchesLookAtTheFirstCountEntriesOnly) {
    // These addresses belong to no object. They serve as distinct values only, which works as long
    // as the searches compare pointers and do not follow them.
    Q3DObject* a = reinterpret_cast<Q3DObject*>(0x1000);
    Q3DObject* b = reinterpret_cast<Q3DObject*>(0x2000);
    Q3DObject* list[] = {a, b};
    using Search = int (*)(Q3DObject* const*, LONG, const Q3DObject*);
    for (Search s : {QLevel::HasProjectileId, QLevel::HasSpellId, QLevel::HasTIId, QLevel::HasUnitId,
                     QLevel::HasBuildingId}) {
        EXPECT_EQ(s(list, 2, b), 1);
        // The second object is in the array but behind the count, so it must not be found.
        EXPECT_EQ(s(list, 1, b), 0);
        EXPECT_EQ(s(list, 1, a), 1);
        EXPECT_EQ(s(nullptr, 0, a), 0);
        // A negative count is taken as an empty list, and the null list is not read.
        EXPECT_EQ(s(nullptr, -3, a), 0);
    }
}
