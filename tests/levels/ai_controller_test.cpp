// The computer controllers' base: its raw record of 8 bytes and its flag; the unit controller's
// period by its type and its tick; the counts, the economy score and the busy test they share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/ai_controller.h"
#include "levels/player_ai.h"
#include "levels/unit_ai.h"
#include "objects/le_fields.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "tests/fixtures/game_archive.h"
#include "tests/levels/grid_world.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"

using host::testkit::Harness;

TEST(AIController, TheRawRecordIsElapsedThenPeriodAndACutFails) {
    Harness h;
    QUnitAI ai;
    ai.elapsed = 0.75f;
    ai.period = 2.0f;
    host::FILE* f = host::fopen("ai.raw", "wb");
    ASSERT_EQ(ai.SaveRaw(f), 1);
    host::fclose(f);
    const std::string b = h.ReadFile("ai.raw");
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(b.data())), 0.75f);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(b.data() + 4)), 2.0f);
    // Tries every length from 0 to 8 bytes. A cut at 4 holds the whole of elapsed and nothing of
    // period, and must still fail.
    for (size_t cut = 0; cut <= b.size(); ++cut) {
        h.WriteFile("cut.raw", b.substr(0, cut));
        QUnitAI back;
        host::FILE* in = host::fopen("cut.raw", "rb");
        EXPECT_EQ(back.LoadRaw(in), cut == b.size() ? 1 : 0) << cut;
        host::fclose(in);
        if (cut == b.size()) {
            EXPECT_EQ(back.elapsed, 0.75f);
            EXPECT_EQ(back.period, 2.0f);
        }
    }
    // A stream that takes nothing: the first write fails and the second is not tried.
    host::FILE* ro = host::fopen("ai.raw", "rb");
    EXPECT_EQ(ai.SaveRaw(ro), 0);
    host::fclose(ro);
    EXPECT_EQ(ai.SetFlag(0x1234), 1);
    EXPECT_EQ(ai.flag, 0x1234u);
}

TEST(AIController, ThePlayersControllerIsOne) {
    // The call goes through a pointer to the base, and the flag must arrive in the player's own
    // controller. The array is global, so the flag is cleared again afterwards.
    QAIController* base = &g_aiCtl[2];
    EXPECT_EQ(base->SetFlag(5), 1);
    EXPECT_EQ(g_aiCtl[2].flag, 5u);
    g_aiCtl[2].flag = 0;
}

TEST(UnitAI, ThePeriodOfAUnitTypeAndTheTick) {
    struct Case {
        // The id sets the period, and an id without one of its own, such as 12, gets 1.0. Bit 0x40
        // of uFlags overrides the id: 463 goes from 0.5 to 2.0. The last row sets every bit except
        // 0x40 and stays at 1.0, so the other bits change nothing for that id.
        LONG id;
        DWORD uFlags;
        float period;
    } cases[] = {{463, 0, 0.5f},  {505, 0, 0.5f},   {689, 0, 0.5f},   {690, 0, 0.5f},     {605, 0, 0.65f},
                 {693, 0, 0.75f}, {1078, 0, 1.25f}, {1082, 0, 2.0f},  {1183, 0, 2.0f},    {1243, 0, 0.55f},
                 {12, 0, 1.0f},   {12, 0x40, 2.0f}, {463, 0x40, 2.0f}, {12, 0xFFFFFFBF, 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitAIPeriod(c.id, c.uFlags), c.period) << c.id << " " << c.uFlags;
    // The tick starts again from 0 at the period.
    QUnitAI ai;
    ai.period = 0.5f;
    ai.elapsed = 0.3f;
    g_frameTime = 0.1f;
    ai.Update();
    EXPECT_FLOAT_EQ(ai.elapsed, 0.4f);
    ai.Update();
    EXPECT_EQ(ai.elapsed, 0.0f);
    g_bEditPlace = 1;
    // 0.45 + 0.1 passes the period by 0.05, yet elapsed goes to exactly 0: the excess is not
    // carried over. The tick runs even while g_bEditPlace is set.
    ai.elapsed = 0.45f;
    ai.Update();
    EXPECT_EQ(ai.elapsed, 0.0f);
    g_bEditPlace = 0;
}

TEST(AIController, TheEconomyScoreOfTheOwnersFoodBioAndMetal) {
    KeepPlayers keep;
    struct Case {
        LONG food, bio, metal;
        // The rows fit a score in which each amount counts from 0 at 1000 to 1 at 9000 and is held
        // to that range, with food and bio worth 250 each and metal 500. In the last row, 3000,
        // 2000 and 8999 give 62.5 + 31.25 + 499.94, about 593.69.
        float score;
    } cases[] = {
        {5000, 5000, 5000, 500},  {9000, 9000, 9000, 1000}, {20000, 9000, 12000, 1000}, {1000, 1000, 1000, 0},
        {0, 0, 0, 0},             {0, 0, 5000, 250},        {3000, 2000, 8999, 593.6876f},
    };
    auto unit = std::make_unique<QUnit>();
    QUnit& owned = *unit;
    owned.iPlayer = 2;
    for (const Case& c : cases) {
        LONG* a = g_players[2].resAmount;
        a[0] = c.food;
        a[1] = c.bio;
        a[2] = c.metal;
        a[3] = a[4] = 123456;  // majik and lumber change nothing
        // Starts at a value that no row expects, so a score that was never written cannot pass.
        float out = -1;
        EXPECT_EQ(AI_EconomyScore(nullptr, &owned, &out), 1u);
        EXPECT_NEAR(out, c.score, 1e-3) << c.food << " " << c.bio << " " << c.metal;
    }
    // The amounts of the last row are still in place, so that row must stay last. The conversion
    // to int cuts 593.69 to 593 and does not round it to 594.
    float out = -1;
    AI_EconomyScore(nullptr, &owned, &out);
    EXPECT_EQ(static_cast<int>(out), 593);
    // Player 5 has no score: the call returns 0 and also overwrites the earlier score in out with
    // 0.
    owned.iPlayer = 5;
    EXPECT_EQ(AI_EconomyScore(nullptr, &owned, &out), 0u);
    EXPECT_EQ(out, 0.0f);
}

TEST(AIController, TheLiveAndLostCountsAreTheCountersOfTheIdsRecord) {
    Harness h;
    std::vector<WORD> table(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters);
    WORD* was = pObjInfo;
    // The global points into a local table from here on, so it must be put back before the test
    // ends.
    pObjInfo = table.data();
    table[505 * kObjInfoCounters + 1] = 3;
    // An id's record holds five live counters, one for each player from 0, and then the lost ones,
    // so the lost count of player 1 stands at 5 + 1.
    table[505 * kObjInfoCounters + 5 + 1] = 7;
    table[2799 * kObjInfoCounters + 4] = 9;
    EXPECT_EQ(AI_LiveCount(505, 1), 3u);
    EXPECT_EQ(AI_LostCount(505, 1), 7u);
    EXPECT_EQ(AI_LiveCount(505, 2), 0u);
    EXPECT_EQ(AI_LiveCount(2799, 4), 9u);
    // Id 2799 still has a record, while id 2800 and player 5 are out of range and count as 0.
    // Without the check, the live count of player 5 would read the lost counter of player 0.
    EXPECT_EQ(AI_LiveCount(2800, 1), 0u);
    EXPECT_EQ(AI_LiveCount(505, 5), 0u);
    EXPECT_EQ(AI_LostCount(505, 5), 0u);
    // Without a table, every count asked for is 0 and nothing is read.
    pObjInfo = nullptr;
    EXPECT_EQ(AI_LiveCount(505, 1), 0u);
    pObjInfo = was;
}

TEST(AIController, TheBusyTestOfUnitsBuildingsAndOtherKinds) {
    GameWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 1, {100, 0, 100});
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 1, {200, 0, 200});
    QStatic* s = GameWorld::Static(fixture::kStaticBox, {300, 0, 300});
    ASSERT_TRUE(u && b && s);
    QBuilding* other = GameWorld::Building(fixture::kBuildingAnt, 1, {300, 0, 100});
    auto spell = std::make_unique<QSpell>();
    // Each case changes an idle unit in one respect, so a wrong answer names its cause. The
    // attack-move case needs two flags, as it is about how they act together.
    struct Case {
        const char* what;
        void (*set)(QUnit*, QBuilding*, QSpell*);
        DWORD busy;
    } unitCases[] = {
        {"nothing", [](QUnit*, QBuilding*, QSpell*) {}, 0},
        {"entering", [](QUnit* x, QBuilding* o, QSpell*) { x->pEnterBuilding = o; }, 1},
        {"a site", [](QUnit* x, QBuilding* o, QSpell*) { x->pSite = o; }, 1},
        {"a spell to cast", [](QUnit* x, QBuilding*, QSpell* sp) { x->pSpellToCast = sp; }, 1},
        {"a drive", [](QUnit* x, QBuilding*, QSpell*) { x->fstr = FSTR_WALK; }, 1},
        {"attacking", [](QUnit* x, QBuilding*, QSpell*) { x->poFlags |= PO_ATTACKING; }, 1},
        {"walking", [](QUnit* x, QBuilding*, QSpell*) { x->uFlags |= UF_WALKING; }, 1},
        {"walking on an attack-move",
         [](QUnit* x, QBuilding*, QSpell*) {
             // Walking alone makes a unit busy, but on an attack-move it still counts as free.
             x->uFlags |= UF_WALKING;
             x->u2Flags |= U2_ATTACK_MOVE;
         },
         0},
        {"a target", [](QUnit* x, QBuilding* o, QSpell*) { x->target = o; }, 1},
        {"carried", [](QUnit* x, QBuilding* o, QSpell*) { x->owner = o; }, 1},
        {"inactive", [](QUnit* x, QBuilding*, QSpell*) { x->oFlags |= OF_INACTIVE; }, 1},
    };
    for (const Case& c : unitCases) {
        // Undoes everything that the setters above can change, so a new case that touches another
        // field needs a line here. It runs before each case for an idle start, and after it so
        // that the unit keeps no pointer to the spell or the other building.
        const auto keep = [&] {
            u->pEnterBuilding = nullptr;
            u->pSite = nullptr;
            u->pSpellToCast = nullptr;
            u->fstr = 0;
            u->poFlags &= ~PO_ATTACKING;
            u->uFlags &= ~UF_WALKING;
            u->u2Flags &= ~U2_ATTACK_MOVE;
            u->target = nullptr;
            u->owner = nullptr;
            u->oFlags &= ~OF_INACTIVE;
        };
        keep();
        c.set(u, other, spell.get());
        EXPECT_EQ(AI_ObjectBusy(u), c.busy) << c.what;
        keep();
    }
    EXPECT_EQ(AI_ObjectBusy(b), 0u);
    // The building's reasons are set one at a time and each is undone before the next; otherwise
    // an earlier one would hide a reason that no longer counts.
    b->pUnitToClone = u;
    EXPECT_EQ(AI_ObjectBusy(b), 1u);
    b->pUnitToClone = nullptr;
    b->pConstructor = u;
    EXPECT_EQ(AI_ObjectBusy(b), 1u);
    b->pConstructor = nullptr;
    b->owner = other;
    EXPECT_EQ(AI_ObjectBusy(b), 1u);
    b->owner = nullptr;
    b->oFlags |= OF_INACTIVE;
    EXPECT_EQ(AI_ObjectBusy(b), 1u);
    b->oFlags &= ~OF_INACTIVE;
    // A static is busy with nothing set on it, where an idle unit or building is free.
    EXPECT_EQ(AI_ObjectBusy(s), 1u);
}
