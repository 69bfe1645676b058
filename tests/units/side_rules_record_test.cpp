// The side-rules record of the level file: its layout, a record read back with its flag words,
// and the records that Load refuses.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/level.h"
#include "tests/units/owned_world.h"
#include "units/side_rules.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// Each test saves or loads the human side's record through a file. Save and Load answer 1 for
// success and 0 for failure, while the rule operations answer SIDE_OK.
struct RulesRecord : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    static Q3DObject* Def(LONG id) { return OwnedWorld::Def<Q3DObject>(id); }
    static std::string Save(QSideRules& r) {
        return RecordBytes([&](host::FILE* f) { return r.Save(f); });
    }
    static int Load(QSideRules& r, const std::string& b) {
        return ReadRecord(b, [&](host::FILE* f) { return r.Load(f); });
    }
    // The harness is declared first, so the world is built after it and destroyed before it.
    Harness h;
    OwnedWorld w;
    // The same record that the operations called with side 1 change, so a Save of it shows their
    // effect without a copy.
    QSideRules& human = g_level.humanRules;
};

}  // namespace

TEST_F(RulesRecord, TheRecordIsTheAllowedListsWithTheirFlagsThenTheIdListsThenTheValues) {
    EXPECT_EQ(Save(human).size(), static_cast<size_t>(kSideRulesEmptySize));
    ASSERT_EQ(AllowById(kMurrox, 1), SIDE_OK);
    human.projProd = 300;
    const LONG res[kResourceCount] = {1, 2, 3, 4, 5};
    SetSideRes(res, 1);
    human.slaves = 40;
    human.researchMoney = 7;
    const std::string b = Save(human);
    // An allowed entry takes three words, the id and the type's two flag words, so one unit adds
    // 12 bytes to the 72 of an empty record.
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(U32At(b, 0), 0u);   // buildings
    EXPECT_EQ(U32At(b, 4), 0u);   // projectiles
    EXPECT_EQ(U32At(b, 8), 0u);   // spells
    EXPECT_EQ(U32At(b, 12), 1u);  // units
    EXPECT_EQ(U32At(b, 16), static_cast<DWORD>(kMurrox));
    EXPECT_EQ(U32At(b, 20), OBJ_HUMAN_ALLOWED);
    EXPECT_EQ(U32At(b, 24), 0x1000000u);
    EXPECT_EQ(U32At(b, 28), 0u);  // TIs, then the five id lists
    EXPECT_EQ(U32At(b, 52), 300u);
    for (size_t i = 0; i < kResourceCount; ++i)
        EXPECT_EQ(U32At(b, 56 + 4 * i), i + 1);
    EXPECT_EQ(U32At(b, 76), 40u);
    EXPECT_EQ(U32At(b, 80), 7u);
}

TEST_F(RulesRecord, ARecordReadBackGivesTheListsTheValuesAndTheSavedFlagWords) {
    ASSERT_EQ(AllowById(kMill, 1), SIDE_OK);
    ASSERT_EQ(AllowById(kSlug, 1), SIDE_OK);
    ASSERT_EQ(AllowById(kGlow, 1), SIDE_OK);
    ASSERT_EQ(AllowById(kDemonDog, 1), SIDE_OK);
    ASSERT_EQ(AllowById(kGadget, 1), SIDE_OK);
    ASSERT_EQ(GiveById(kRedFireball, 1), SIDE_OK);
    ASSERT_EQ(GiveById(kBerserk, 1), SIDE_OK);
    ASSERT_EQ(AddResearchableProj("Shell", 1), SIDE_OK);
    ASSERT_EQ(AddResearchableSpell("Berserk", 1), SIDE_OK);
    // A bit that allowing does not set: it comes back only if the record holds the whole flag
    // word.
    Def(kMill)->flags |= 0x4;
    human.projProd = 12;
    human.slaves = 3;
    const std::string b = Save(human);
    // The types' words change; the record brings the saved ones back whole.
    for (LONG id : {kMill, kSlug, kGlow, kDemonDog, kGadget}) {
        // Junk in both words of each allowed type. Load has to replace it, not add to it: the mill
        // ends with 0x1000000 | 0x4 and without the 0x1.
        Def(id)->objFlags = 0x12345;
        Def(id)->flags = 0x1;
    }
    human.projProd = 0;
    g_rulesReleasePlayer = 5;  // Load's release clears no player's bit
    ASSERT_EQ(Load(human, b), 1);
    EXPECT_EQ(Save(human), b);
    EXPECT_EQ(Def(kMill)->flags, 0x1000004u);
    EXPECT_EQ(Def(kMill)->objFlags, OBJ_HUMAN_ALLOWED);
    EXPECT_EQ(human.allowedSpells.defs[0], Def(kGlow));
    EXPECT_EQ(human.giveSpells.defs[0], Def(kBerserk));
    EXPECT_EQ(human.researchProjs.defs[0], Def(kShell));
    EXPECT_EQ(human.projProd, 12);
    EXPECT_EQ(human.slaves, 3);
}

TEST_F(RulesRecord, LoadRefusesCountsBeyondTheListsIdsThatDoNotLoadAndCutRecords) {
    // All ten counts and all values are zero. The allowed counts stand at 0 to 16 and the id
    // lists' counts at 20 to 36, which gives the offsets of the cases below.
    const std::string empty(static_cast<size_t>(kSideRulesEmptySize), '\0');
    ASSERT_EQ(Load(human, empty), 1);
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"65 units", 12, U32Bytes(65)},
        {"513 researchable projectiles", 32, U32Bytes(513)},
        {"33 given TIs", 28, U32Bytes(33)},
        {"a unit id that names no record",
         12, U32Bytes(1) + U32Bytes(999) + U32Bytes(0) + U32Bytes(0)},
        {"a unit type among the projectiles",
         4, U32Bytes(1) + U32Bytes(static_cast<DWORD>(kMurrox)) + U32Bytes(0) + U32Bytes(0)},
        {"a projectile among the given spells", 24, U32Bytes(1) + U32Bytes(static_cast<DWORD>(kShell))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = empty;
        // The four bytes of a count give way to the count and its entry, and the rest moves back.
        // The record stays complete, so a case with an id fails for its id and not for missing
        // bytes.
        b.replace(c.at, 4, c.bytes);
        EXPECT_EQ(Load(human, b), 0);
    }
    ASSERT_EQ(AllowById(kMurrox, 1), SIDE_OK);
    ASSERT_EQ(GiveById(kShell, 1), SIDE_OK);
    // One allowed unit and one given projectile, so that the cuts fall inside a three-word entry
    // as well as inside a lone id.
    const std::string whole = Save(human);
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(Load(human, whole.substr(0, cut)), 0) << cut;
    // The file is open for reading only, so the writes fail and Save has to report it.
    host::FILE* ro = host::fopen("record.raw", "rb");
    EXPECT_EQ(human.Save(ro), 0);
    host::fclose(ro);
}
