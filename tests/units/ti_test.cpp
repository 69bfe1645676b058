// TIs: the TI type's part, its cut records, its set-up and release; the TI's tick on its host
// through the host's frames, its limits, and its end with the host or a replaced dock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/record_io.h"
#include "tests/units/static_world.h"
#include "tools/writers/definition_writer.h"
#include "units/ti.h"

using host::testkit::Harness;

namespace {

// Every field its own value.
TITypeFields Numbered() {
    // Few values repeat and none is 0, so a field that the loader skips, or reads from its
    // neighbour's place, shows up in the comparison.
    TITypeFields t;
    t.flags = 0x3;
    t.speedAir = 1.5f;
    t.speedLand = 2.5f;
    t.speedLiquid = 3.5f;
    t.armour = 4;
    t.attackRange[0] = 5;
    t.attackRange[1] = 6;
    t.attackDamage[0] = 7;
    t.attackDamage[1] = 8;
    t.attackVar[0] = 9;
    t.attackVar[1] = 10;
    t.endurance = 11;
    t.hitPoints = 12;
    t.lifetime = 4.5f;
    t.strength = 13;
    // Negative, so that a lost sign would show; the byte test compares it as a DWORD, the load
    // test as -14.
    t.vision = -14;
    t.weight = 15;
    t.reserved = 16;
    t.period = 2.5f;
    return t;
}

// A TI type's record whose own part is cut after `keep` bytes; a model of "bad" bytes fails.
ByteWriter TIRecord(const TITypeFields& t, size_t keep = kTITypePartSize, const std::string& model = "") {
    // The order is the record's: menu part, model-type part, then the TI's own. The cut falls on
    // the last one, so the two before it stay whole.
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, model);
    ByteWriter part;
    WriteTITypePart(part, t);
    // A keep of 0 leaves no TI part at all; the default, the part's full size, leaves it uncut.
    w.Raw(part.Bytes().substr(0, keep));
    return w;
}

// A types file opened as the global archive for the object's lifetime. Because g_kdf is shared,
// two of these must not overlap. Tests assert `ok` before they load.
struct Archive {
    // The file is not opened if writing it failed, so `ok` covers both steps.
    Archive(Harness& h, const KdfWriter& w) { ok = w.Write(h.Path("types")) && g_kdf.Open(h.Path("types").c_str()) == 1; }
    // Leaves the global archive empty, so that the next one can write and open the same path
    // again.
    ~Archive() { g_kdf.Reset(); }
    // Null stands for two results: the record did not load, or it loaded as an object that is no
    // QTIType.
    static QTIType* Load(LONG id) {
        const KdfRecord r = g_kdf.LoadRecord(id, 1, KIND_TI);
        return r.ok == 1 ? dynamic_cast<QTIType*>(r.object) : nullptr;
    }
    bool ok = false;
};

}  // namespace

// Checks the written bytes first and the loaded fields second, so a mistake shared by writer and
// loader cannot hide behind a matching round trip.
TEST(TITypes, ThePartIs76BytesAndLoadsEveryFieldInFileOrder) {
    ByteWriter part;
    WriteTITypePart(part, Numbered());
    const std::string b = part.Bytes();
    ASSERT_EQ(b.size(), 76u);
    // There are 19 values of 4 bytes, 76 in all. The three attack pairs take two places each:
    // range at 20 and 24, damage at 28 and 32, variance at 36 and 40; so endurance follows at 44
    // and hit points at 48.
    EXPECT_EQ(F32At(b, 4), 1.5f);     // air speed
    EXPECT_EQ(U32At(b, 20), 5u);      // the attack range
    EXPECT_EQ(U32At(b, 48), 12u);     // hit points
    EXPECT_EQ(U32At(b, 60), static_cast<DWORD>(-14));  // vision
    EXPECT_EQ(F32At(b, 72), 2.5f);    // period
    // The default part must have the same 76 bytes, all zero, or a record written without fields
    // would be too short to load.
    ByteWriter empty;
    WriteDefaultKindPart(empty, KIND_TI);
    EXPECT_EQ(empty.Bytes(), std::string(76, '\0'));

    Harness h;
    KdfWriter w;
    w.Add(1, KIND_TI, "Charm", "", TIRecord(Numbered()));
    Archive a(h, w);
    ASSERT_TRUE(a.ok);
    const QTIType* t = Archive::Load(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tiFlags, 0x3u);
    EXPECT_EQ(t->tiSpeedAir, 1.5f);
    EXPECT_EQ(t->tiSpeedLand, 2.5f);
    EXPECT_EQ(t->tiSpeedLiquid, 3.5f);
    EXPECT_EQ(t->tiArmour, 4);
    EXPECT_EQ(t->tiAttackRange[0], 5);
    EXPECT_EQ(t->tiAttackRange[1], 6);
    EXPECT_EQ(t->tiAttackDamage[0], 7);
    EXPECT_EQ(t->tiAttackDamage[1], 8);
    EXPECT_EQ(t->tiAttackVar[0], 9);
    EXPECT_EQ(t->tiAttackVar[1], 10);
    EXPECT_EQ(t->tiEndurance, 11);
    EXPECT_EQ(t->tiHitPoints, 12);
    EXPECT_EQ(t->tiLifetime, 4.5f);
    EXPECT_EQ(t->tiStrength, 13);
    EXPECT_EQ(t->tiVision, -14);
    EXPECT_EQ(t->tiWeight, 15);
    EXPECT_EQ(t->tiReserved, 16u);
    EXPECT_EQ(t->tiPeriod, 2.5f);
    // A complete load leaves the step empty; after a failure it names the read that stopped.
    EXPECT_STREQ(g_tiLoadStep, "");
}

TEST(TITypes, ARecordCutAtAnyFieldOrWithAFailingModelDoesNotLoad) {
    Harness h;
    // The boundaries of the 19 reads and the field each cut stops at.
    const struct {
        // Bytes kept of the TI part. A cut on a boundary stops at the field that starts there: 48
        // bytes end after endurance, so hit points fail. The two values of an attack pair share
        // one name, hence the jump from 20 to 28. The 74 cuts inside the last value and still
        // reports the period.
        size_t keep;
        const char* step;
    } cuts[] = {{0, "flags"},           {4, "air speed"},        {8, "ground speed"},   {12, "water speed"},
                {16, "armour"},         {20, "attack range"},    {28, "attack damage"}, {36, "attack variance"},
                {44, "endurance"},      {48, "hit points"},      {52, "lifetime"},      {56, "strength"},
                {60, "vision"},         {64, "weight"},          {68, "reserved"},      {72, "period"},
                {74, "period"}};
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.keep);
        KdfWriter w;
        w.Add(1, KIND_TI, "Cut", "", TIRecord(Numbered(), c.keep));
        // Destroyed at the end of each pass, which closes the archive before the next pass writes
        // the same file.
        Archive a(h, w);
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(Archive::Load(1), nullptr);
        EXPECT_STREQ(g_tiLoadStep, c.step);
    }
    KdfWriter w;
    // Here the TI part is whole, so the failure can come only from the model bytes.
    w.Add(1, KIND_TI, "BadModel", "", TIRecord(Numbered(), kTITypePartSize, "not an object file"));
    Archive a(h, w);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(Archive::Load(1), nullptr);
    EXPECT_STREQ(g_tiLoadStep, "model");
    // The step is a global and outlives the test, so the failure is wiped for whoever reads it
    // next.
    g_tiLoadStep = "";
}

TEST(TITypes, InitClearsTheFlagsAndReleaseLogsAndClearsThem) {
    Harness h;
    QTIType t;
    // A value other than 0, to show that Init() writes the field.
    t.tiFlags = 7;
    ASSERT_EQ(t.Init(), 1);
    EXPECT_EQ(t.tiFlags, 0u);
    KdfWriter w;
    w.Add(1, KIND_TI, "Charm", "", TIRecord(Numbered()));
    Archive a(h, w);
    ASSERT_TRUE(a.ok);
    QTIType* loaded = Archive::Load(1);
    ASSERT_NE(loaded, nullptr);
    loaded->Release();
    // The record loaded 0x3 here, so the 0 comes from Release().
    EXPECT_EQ(loaded->tiFlags, 0u);
    EXPECT_EQ(loaded->name, nullptr) << "the model-type part is released with it";
    // The line holds the type's name although `name` is null by now, so the log must be written
    // before the model-type part is released.
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("Release TI : Charm"), std::string::npos);
}

namespace {

// A unit of "UnitCharmed" with its TI in dock 0, frames of 0.25 s.
struct CharmWorld : StaticWorld {
    CharmWorld() {
        if (!ok) return;
        // 0.25 is exact in binary, so frame times add up without error: eight frames make exactly
        // 2 s.
        g_frameTime = 0.25f;
        unit = Unit(fixture::kUnitCharmed, 0, {100, 0, 100});
        // An empty dock, or one that holds something other than a TI, gives null and so a false
        // `ok`.
        ti = unit && unit->docks[0].object ? dynamic_cast<QTI*>(unit->docks[0].object) : nullptr;
        ok = ti != nullptr;
    }
    // The unit's frames for that many seconds.
    void Run(float seconds) const {
        // The 0.5 rounds to the nearest frame: 1.75 s gives 7 and 2 s gives 8.
        for (int i = 0; i < static_cast<int>(seconds / 0.25f + 0.5f); ++i)
            unit->Update();
    }
    QUnit* unit = nullptr;
    QTI* ti = nullptr;
};

}  // namespace

TEST(TIs, ATIHoldsItsTypesFlagsAndATimerOf0AndRunsAnimation0) {
    CharmWorld w;
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.ti->type, w.ti->def);
    EXPECT_EQ(w.ti->tiFlags, w.ti->type->tiFlags);
    EXPECT_EQ(w.ti->timer, 0.0f);
    EXPECT_EQ(w.ti->iAction, 0);
    EXPECT_EQ(w.ti->owner, w.unit);
    EXPECT_EQ(w.ti->type->tiPeriod, fixture::kCharmPeriod);
}

TEST(TIs, TheTickHealsTheHostUpToItsMaximumEveryPeriod) {
    CharmWorld w;
    ASSERT_TRUE(w.ok);
    // Turns the vision change off so that the tick only heals. The field belongs to the type and
    // not to this TI, so it is put back at the end.
    w.ti->type->tiVision = 0;
    w.unit->maxHitPoints = 100;
    w.unit->hitpoints = 50;
    // Seven frames, one short of the period; the eighth brings the tick and its 5 hit points.
    w.Run(1.75f);
    EXPECT_EQ(w.unit->hitpoints, 50) << "not before the period";
    w.Run(0.25f);
    EXPECT_EQ(w.unit->hitpoints, 55);
    w.Run(2.0f);
    EXPECT_EQ(w.unit->hitpoints, 60);
    // 98 + 5 would be 103, so the heal is cut to the maximum of 100.
    w.unit->hitpoints = 98;
    w.Run(2.0f);
    EXPECT_EQ(w.unit->hitpoints, 100);
    w.Run(2.0f);
    EXPECT_EQ(w.unit->hitpoints, 100);
    w.ti->type->tiVision = fixture::kCharmVision;
}

namespace {

struct TickCase {
    std::string name;
    // Runs after the world is built and the maximum is set to 100, just before the frames.
    std::function<void(CharmWorld&)> set;
    // Eight frames are one period of 2 s, 16 are two.
    int frames;  // of 0.25 s
    std::function<void(const CharmWorld&)> check;
};

}  // namespace

TEST(TIs, TheTicksEdgeCases) {
    const std::vector<TickCase> cases = {
        {"a host below 0 hit points",
         [](CharmWorld& w) { w.unit->hitpoints = -1; }, 12,
         [](const CharmWorld& w) {
             // Twelve frames are 3 s, longer than the period, yet the timer has not moved: the
             // check for a dead host comes before the clock.
             EXPECT_EQ(w.ti->timer, 0.0f);
             EXPECT_EQ(w.unit->hitpoints, -1);
             EXPECT_EQ(w.unit->vision, 10);
         }},
        {"a negative vision", [](CharmWorld& w) { w.ti->type->tiVision = -3; w.unit->vision = 7; }, 8,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->vision, 4); }},
        {"a negative vision, twice", [](CharmWorld& w) { w.ti->type->tiVision = -3; w.unit->vision = 7; }, 16,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->vision, 1); }},
        {"a negative vision, to 0 and there", [](CharmWorld& w) { w.ti->type->tiVision = -3; w.unit->vision = 7; },
         40, [](const CharmWorld& w) { EXPECT_EQ(w.unit->vision, 0); }},
        {"a period of 0", [](CharmWorld& w) { w.ti->type->tiPeriod = 0; w.unit->hitpoints = 50; }, 3,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->hitpoints, 65); }},
        {"a period of 0, to the maximum", [](CharmWorld& w) { w.ti->type->tiPeriod = 0; w.unit->hitpoints = 50; }, 20,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->hitpoints, 100); }},
        {"pools paused",
         [](CharmWorld& w) {
             w.unit->hitpoints = 50;
             g_procMan.bPaused = 1;
         },
         12,
         [](const CharmWorld& w) {
             EXPECT_EQ(w.ti->timer, 0.0f);
             EXPECT_EQ(w.unit->hitpoints, 50);
         }},
        {"a vision at the top", [](CharmWorld& w) { w.unit->vision = INT32_MAX - 2; }, 8,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->vision, INT32_MAX); }},
        {"a vision at the top, twice", [](CharmWorld& w) { w.unit->vision = INT32_MAX - 2; }, 16,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->vision, INT32_MAX); }},
        {"the largest heal", [](CharmWorld& w) { w.ti->type->tiHitPoints = INT32_MAX; w.unit->hitpoints = 50; }, 8,
         [](const CharmWorld& w) { EXPECT_EQ(w.unit->hitpoints, 100); }},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        CharmWorld w;
        ASSERT_TRUE(w.ok);
        w.unit->maxHitPoints = 100;
        QTIType& type = *w.ti->type;
        const TITypeFields defaults;
        c.set(w);
        // A host below 0 starts its death in its own update: the TI's own check is run directly.
        for (int i = 0; i < c.frames; ++i)
            if (w.unit->hitpoints < 0)
                w.ti->Update();
            else
                w.unit->Update();
        // The pause is global and would stop the pools in the cases that follow.
        g_procMan.bPaused = 0;
        c.check(w);
        // The cases change these three fields on the type, so they are restored after the check,
        // which may still depend on them.
        type.tiVision = fixture::kCharmVision;
        type.tiHitPoints = fixture::kCharmHitPoints;
        type.tiPeriod = fixture::kCharmPeriod;
        (void)defaults;
    }
}

TEST(TIs, AKilledHostReleasesItsTIAndANewTIInTheDockReleasesTheOld) {
    CharmWorld w;
    ASSERT_TRUE(w.ok);
    const LONG count = g_procMan.tis.count;
    // Marks the first TI. The new one may sit in the same slot, so its address proves nothing, but
    // a timer of 0 does.
    w.ti->timer = 1.0f;
    ASSERT_EQ(w.unit->CreateDocked(0, static_cast<DWORD>(fixture::kTICharm)), 1);
    // The first went back to the pool (whose slot the new one may take again).
    EXPECT_EQ(g_procMan.tis.count, count);
    // Read from the dock again, since w.ti refers to the TI that was released.
    auto* second = dynamic_cast<QTI*>(w.unit->docks[0].object);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->timer, 0.0f);
    EXPECT_EQ(second->owner, w.unit);
    w.unit->Release(1);
    // The count was taken with one TI docked; the host takes that one with it.
    EXPECT_EQ(g_procMan.tis.count, count - 1);
}
