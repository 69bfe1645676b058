// The unit type: its two templates and its actions bound to the model's sets, the random
// variants of standing, close combat and firing, its start and release, and its broken records.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/fixtures/unit_actions.h"
#include "tests/units/owned_world.h"
#include "tools/writers/ox_writer.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// A model of one frame with the sets of those names, each three keys long.
std::string ModelWith(const std::vector<std::string>& sets) {
    OxModel m;
    OxFrame body;
    body.name = "Body";
    body.id = 1;
    body.baseKeys = {OxKey{}};
    m.frames = {body};
    fixture::AddActionSets(m, sets);
    return WriteOx(m);
}

// A unit type's record with the definition flags, the model and the unit part.
ByteWriter UnitRecord(DWORD flags, const std::string& model, const UnitTypeFields& u) {
    ModelTypeFields t = UnitNumbers();
    t.flags = flags;
    return TypeRecord(KIND_UNIT, t, model, {}, 0, u);
}

UnitTypeFields Names(std::initializer_list<std::pair<int, const char*>> names, DWORD uFlags = 0, DWORD u2Flags = 0) {
    UnitTypeFields u;
    u.uFlagsTemplate = uFlags;
    u.u2FlagsTemplate = u2Flags;
    for (const auto& [action, name] : names)
        u.actionNames[action] = name;
    return u;
}

// The list of an action's variants: the set ids at the first `count` places.
std::vector<int> Variants(const QUnitType* t, int action) {
    std::vector<int> ids;
    for (int i = 0; i < t->variantCounts[action]; ++i)
        ids.push_back(t->variantSets[action][i]);
    return ids;
}

}  // namespace

TEST(UnitTypes, LoadKeepsTheTemplatesAndBindsEachNameWithoutRegardToCase) {
    Harness h;
    KdfWriter a;
    const UnitTypeFields u =
        Names({{0, "stand1"}, {1, "DIE"}, {2, "no such set"}, {5, "Walk"}, {8, "cAsT"}}, 0xFFFFFFFF, 0x123FFF45);
    a.Add(1, KIND_UNIT, "Murrox", "", UnitRecord(0, WriteOx(fixture::ActionModel()), u));
    ASSERT_TRUE(a.Write(h.Path("types")));
    ASSERT_EQ(g_kdf.Open(h.Path("types").c_str()), 1);
    const auto* t = dynamic_cast<QUnitType*>(g_kdf.LoadObject(1, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->uFlagsTemplate, 0xFFFFFFFFu);
    EXPECT_EQ(t->u2FlagsTemplate, 0x123FFF45u);  // the ranks' bits as stored
    // The fixture's sets are 1 (Stand1) to 10 (Stand2); a name of no set leaves its entry at 0.
    const BYTE expected[kUnitActions] = {1, 2, 0, 0, 0, 6, 0, 0, 9};
    for (int a2 = 0; a2 < kUnitActions; ++a2)
        EXPECT_EQ(t->actionAnims[a2], expected[a2]) << a2;
    EXPECT_EQ(std::count(t->variantCounts, t->variantCounts + kActionCount, 0), kActionCount);
    g_kdf.Reset();
}

TEST(UnitTypes, TheVariantsOfActionsZeroThreeAndFour) {
    Harness h;
    const std::string idles = ModelWith({"Idle1", "Idle2", "Idle3"});  // sets 1, 2, 3
    const std::string upper = ModelWith({"Idle1", "IDLE2"});           // sets 1, 2
    struct Case {
        const char* what;
        DWORD flags;
        const std::string& model;
        UnitTypeFields names;
        std::vector<int> action0, action3, action4;
    } cases[] = {
        {"without 0x40 none, whatever the names", 0, idles, Names({{0, "Idle1"}, {3, "Idle2"}}), {}, {}, {}},
        {"Idle1 and Idle2 at places 0 and 1; action 3's own name does not end in 1", OF_VARIANTS, idles,
         Names({{0, "Idle1"}, {3, "Idle2"}}), {1, 2}, {}, {}},
        {"the places go by the digit: Idle3 at place 2, the count 2", OF_VARIANTS, idles,
         Names({{0, "Idle1"}, {3, "Idle3"}}), {1, 0}, {}, {}},
        {"a name of no set is passed over", OF_VARIANTS, idles, Names({{0, "Idle1"}, {3, "Idle4"}}), {1}, {}, {}},
        {"one set is listed once", OF_VARIANTS, idles, Names({{0, "Idle1"}, {4, "Idle1"}}), {1}, {}, {1}},
        {"the stem is compared with case", OF_VARIANTS, idles, Names({{0, "idle1"}, {3, "Idle2"}}), {1}, {}, {}},
        {"a set's name is compared without case", OF_VARIANTS, upper, Names({{0, "Idle1"}, {3, "Idle2"}}), {1, 2},
         {}, {}},
    };
    KdfWriter a;
    LONG id = 1;
    for (const Case& c : cases)
        a.Add(id++, KIND_UNIT, c.what, "", UnitRecord(c.flags, c.model, c.names));
    ASSERT_TRUE(a.Write(h.Path("types")));
    ASSERT_EQ(g_kdf.Open(h.Path("types").c_str()), 1);
    id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* t = dynamic_cast<QUnitType*>(g_kdf.LoadObject(id++, 1));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Variants(t, ACTION_IDLE), c.action0);
        EXPECT_EQ(Variants(t, ACTION_MELEE), c.action3);
        EXPECT_EQ(Variants(t, ACTION_FIRE), c.action4);
    }
    // Idle3 went to place 2: the count is 2, so a pick reads places 0 and 1.
    const auto* byDigit = dynamic_cast<QUnitType*>(g_kdf.LoadObject(3, 1));
    EXPECT_EQ(byDigit->variantSets[ACTION_IDLE][2], 3);
    g_kdf.Reset();
}

TEST(UnitTypes, InitClearsTheFirstTemplateAndReleaseLogsTheType) {
    Harness h;
    QUnitType t;
    ASSERT_EQ(t.Init(), 1);
    t.uFlagsTemplate = 5;
    t.u2FlagsTemplate = 6;
    ASSERT_EQ(t.Init(), 1);
    EXPECT_EQ(t.uFlagsTemplate, 0u);
    EXPECT_EQ(t.u2FlagsTemplate, 6u);
    t.name = QResource::CopyString("Hand");
    t.uFlagsTemplate = 7;
    t.Release();
    EXPECT_EQ(t.uFlagsTemplate, 0u);
    // Every loaded unit type is released with the archive, each with its line.
    KdfWriter a;
    a.Add(1, KIND_UNIT, "Murrox", "", UnitRecord(0, "", {}));
    a.Add(2, KIND_UNIT, "Demon Dog", "", UnitRecord(0, "", {}));
    a.Add(3, KIND_UNIT, "Unloaded", "", UnitRecord(0, "", {}));
    ASSERT_TRUE(a.Write(h.Path("types")));
    ASSERT_EQ(g_kdf.Open(h.Path("types").c_str()), 1);
    ASSERT_NE(g_kdf.LoadObject(1, 1), nullptr);
    ASSERT_NE(g_kdf.LoadObject(2, 1), nullptr);
    g_kdf.Reset();
    const std::vector<std::string> log = LogTexts(h);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Release UNIT : Hand"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Release UNIT : Murrox"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Release UNIT : Demon Dog"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Release UNIT : Unloaded"), 0);
}

TEST(UnitTypes, CutRecordsAndLongNamesFailTheLoadWithoutABoxOfTheirOwn) {
    Harness h;
    KdfWriter a;
    UnitTypeFields u = Names({{0, "Stand1"}, {8, "Cast"}}, 1, 2);
    u.actionNames[4] = std::string(255, 'n');  // the longest name that fits
    a.Add(1, KIND_UNIT, "Longest", "", UnitRecord(0, "", u));
    u.actionNames[4] = std::string(256, 'n');
    a.Add(2, KIND_UNIT, "TooLong", "", UnitRecord(0, "", u));
    u.actionNames[4] = "Fire";
    a.Add(3, KIND_UNIT, "Whole", "", UnitRecord(0, "", u));
    ASSERT_TRUE(a.Write(h.Path("types")));
    ASSERT_EQ(g_kdf.Open(h.Path("types").c_str()), 1);
    EXPECT_NE(g_kdf.LoadObject(1, 1), nullptr);
    EXPECT_EQ(g_kdf.LoadObject(2, 1), nullptr);
    EXPECT_EQ(BoxTexts(h), std::vector<std::string>{"KDFLoad FAILED"});
    g_kdf.Reset();
    // The last record cut at every byte of its unit part (the two templates, then "Stand1", three
    // empty names, "Fire", three empty names and "Cast", each with its terminator): no cut loads,
    // and none shows a box but the archive's.
    const std::string data = a.DataBytes();
    const size_t partAt = data.size() - (8 + 7 + 3 + 5 + 3 + 5);
    for (size_t cut = partAt; cut < data.size(); ++cut) {
        h.WriteFile("cut.DIX", a.IndexBytes());
        h.WriteFile("cut.KDF", data.substr(0, cut));
        ASSERT_EQ(g_kdf.Open(h.Path("cut").c_str()), 1);
        const size_t before = h.Null().Boxes().size();
        EXPECT_EQ(g_kdf.LoadObject(3, 1), nullptr) << cut;
        ASSERT_EQ(h.Null().Boxes().size(), before + 1) << cut;
        EXPECT_EQ(h.Null().Boxes().back().text, "KDFLoad FAILED") << cut;
        g_kdf.Reset();
    }
    h.WriteFile("cut.KDF", data);
    ASSERT_EQ(g_kdf.Open(h.Path("cut").c_str()), 1);
    EXPECT_NE(g_kdf.LoadObject(3, 1), nullptr);
    g_kdf.Reset();
}
