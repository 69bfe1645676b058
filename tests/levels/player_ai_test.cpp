// The computer player's controller: its timers, its record, and the garrison, release, free,
// attack and cleared-cell steps over one cell of a hand-set grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "levels/player_ai_steps.h"
#include "objects/raw_stream.h"
#include "shell/edit_place.h"
#include "tests/fixtures/record_io.h"
#include "tests/levels/ai_units_world.h"
#include "units/building.h"
#include "units/spell.h"

namespace {

// Cells count along rows of 16 and are 32 wide, so 20 = 1 x 16 + 4 and the corner is 4 x 32, 1 x
// 32. A unit's groupID holds its cell plus one, here 21, which leaves 0 to mean no cell.
constexpr DWORD kCell = 20;  // column 4, row 1: corner (128, 0, 32)
constexpr DWORD kNextCell = 21;

// The controller under test is player 1's, while player 0 is the local player. Most tests call
// Think(k) directly, so no timer has to run out: 0 sends defenders, 1 releases one, 2 frees units,
// 3 sends a wave, 4 marks assault units as cleared, and 6 lists damaged buildings and sends
// cleared attackers on.
struct PlayerAITest : ::testing::Test {
    AIUnitsWorld w;
    QPlayerAI ai;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        ASSERT_NE(gridMan.localUnits, nullptr);
        ai.Init(1);
    }
    // The flag is a global. Left at 1 it would keep the steps from running in the tests that
    // follow.
    void TearDown() override { g_bEditPlace = 0; }

    // The power of the unit's own strength, as a garrison sum of it alone.
    static LONG PowerOf(QUnit* u) {
        // AddStrength adds to what the record holds, so the sum has to start at zero to be this
        // unit's alone.
        GridCellRecord sum = {};
        u->AddStrength(&sum);
        return QGridMan::UnitPower(sum);
    }
};

TEST_F(PlayerAITest, InitDrawsEachTimerAShareOfItsPeriodInTimerOrder) {
    // The same seed is used twice, once for the expected values and once for Init. They agree only
    // if Init makes one draw per timer, in index order, with no other draw before or between them.
    host::srand(77);
    float expected[kPlayerAITimers];
    for (int k = 0; k < kPlayerAITimers; ++k)
        expected[k] = static_cast<float>(host::rand()) / 32767.0f * kPlayerAIPeriods[k];
    host::srand(77);
    QPlayerAI fresh;
    // The fields are filled with wrong values first, so the zeros checked below can only come from
    // Init.
    fresh.defendCursor = fresh.releaseCursor = fresh.attackCursor = 9;
    fresh.repairCount = 3;
    fresh.repairList[0] = &g_procMan.buildings.objects[0];
    fresh.Init(1);
    for (int k = 0; k < kPlayerAITimers; ++k)
        EXPECT_EQ(fresh.timers[k], expected[k]) << k;
    EXPECT_EQ(fresh.defendCursor, 0);
    EXPECT_EQ(fresh.releaseCursor, 0);
    EXPECT_EQ(fresh.attackCursor, 0);
    EXPECT_EQ(fresh.repairCount, 0);
    EXPECT_EQ(fresh.repairList[0], nullptr);
    EXPECT_EQ(fresh.playerRecord, &g_players[1]);
}

TEST_F(PlayerAITest, UpdateFiresATimerAtItsPeriodAndStartsItAgain) {
    // The timers Init drew are random, so they are zeroed to make the outcome of one 0.05 frame
    // exact.
    for (float& t : ai.timers)
        t = 0.0f;
    // One frame short of its period. A timer that fires starts again from zero.
    ai.timers[6] = 3.95f;
    g_frameTime = 0.05f;
    ai.Update();
    // 0.05 reaches timer 3's period and timer 6's 4.0; the others go on counting.
    EXPECT_EQ(ai.timers[3], 0.0f);
    EXPECT_EQ(ai.timers[6], 0.0f);
    EXPECT_EQ(ai.timers[0], 0.05f);
    EXPECT_EQ(ai.timers[2], 0.05f);
    // Timer 3 ran: the attack cursor moved on.
    EXPECT_EQ(ai.attackCursor, 1);
}

TEST_F(PlayerAITest, WhileTheEditorPlacesTheTimersResetButNoStepRuns) {
    // A cell with local power at the head of aiOrder and twelve idle units give the attack step
    // something to do, so a cursor still at 0 means that it was held back.
    w.SetCell(kCell, {.localPower = 100});
    gridMan.aiOrder[0] = kCell;
    for (int i = 0; i < 12; ++i)
        w.Computer(1, {200.0f + i * 3, 0, 200});
    g_bEditPlace = 1;
    // Ten seconds is past the period of each timer, so all of them fall due in this one frame.
    for (float& t : ai.timers)
        t = 10.0f;
    g_frameTime = 0.05f;
    ai.Update();
    for (int k = 0; k < kPlayerAITimers; ++k)
        EXPECT_EQ(ai.timers[k], 0.0f) << k;
    EXPECT_EQ(ai.attackCursor, 0);
    EXPECT_TRUE(w.Queued().empty());
}

TEST_F(PlayerAITest, TheLocalPlayersControllerThinksNothing) {
    QPlayerAI local;
    // Player 0 is the local player, so this controller has to stay idle. The cell is given both
    // local power and importance to the other side, to offer work to the defence and attack steps
    // alike.
    local.Init(0);
    w.SetCell(kCell, {.localPower = 100, .otherImportance = 10});
    gridMan.otherOrder[0] = kCell;
    gridMan.aiOrder[0] = kCell;
    for (int i = 0; i < 12; ++i)
        w.Computer(0, {200.0f + i * 3, 0, 200});
    for (DWORD k = 0; k < kPlayerAITimers; ++k)
        local.Think(k);
    // The cursors stand still too, so the steps return before they look at a cell.
    EXPECT_EQ(local.defendCursor, 0);
    EXPECT_EQ(local.attackCursor, 0);
    EXPECT_TRUE(w.Queued().empty());
}

TEST_F(PlayerAITest, DefenceSendsTheNearestIdleUnitWithAMoveToARandomPointOfTheCell) {
    w.SetCell(kCell, {.localPower = 100000, .otherImportance = 10});
    // Gives the next place in otherOrder some importance. Without it the cursor would go back to 0
    // instead of on to 1.
    w.SetCell(kNextCell, {.otherImportance = 5});
    gridMan.otherOrder[0] = kCell;
    gridMan.otherOrder[1] = kNextCell;
    QUnit* far = w.Computer(1, {300, 0, 300});
    QUnit* near = w.Computer(1, {150, 0, 60});
    near->uFlags |= UF_AIFREE;
    // The expected point is worked out from the seed before the step draws its own, so nothing
    // that draws a random number may come between these two lines.
    const D3DVECTOR point = w.PointAfterSeed(5, kCell, near->vPos.y);
    ai.Think(0);
    ASSERT_EQ(w.Queued().size(), 1u);
    EXPECT_EQ(w.Queued()[0], BytesOf(MoveOrder(near->poolIndex, point, 0)));
    EXPECT_EQ(near->groupID, kCell + 1);
    // A unit given a cell is no longer free, so the next steps do not count it as one to hand out.
    EXPECT_FALSE(near->uFlags & UF_AIFREE);
    // One step sends one unit, and the farther one stays without a cell.
    EXPECT_EQ(far->groupID, 0u);
    EXPECT_EQ(ai.defendCursor, 1);
}

// The unit is tagged 41 and so belongs to cell 40, where local power is 50. With 49 on its own
// side the cell is being lost and the unit stays. With 50 the two are even and it may be taken for
// cell 20.
TEST_F(PlayerAITest, DefenceTakesNoUnitOutOfACellItIsLosing) {
    struct Case {
        LONG otherMinusLocal;
        bool taken;
    };
    for (const Case c : {Case{-1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.otherMinusLocal);
        w.Drop();
        w.SetCell(kCell, {.localPower = 100000, .otherImportance = 10});
        w.SetCell(40, {.localPower = 50, .otherPower = 50 + c.otherMinusLocal, .otherImportance = 1});
        gridMan.otherOrder[0] = kCell;
        ai.defendCursor = 0;
        QUnit* u = w.Computer(1, {150, 0, 60});
        u->groupID = 41;
        ai.Think(0);
        EXPECT_EQ(w.Queued().size(), c.taken ? 1u : 0u);
        EXPECT_EQ(u->groupID, c.taken ? kCell + 1 : 41u);
        // Released at the end of the round, so that the next one has a single candidate again.
        u->Release(0);
    }
}

TEST_F(PlayerAITest, ABusyUnitIsNoCandidate) {
    w.SetCell(kCell, {.localPower = 100000, .otherImportance = 10});
    gridMan.otherOrder[0] = kCell;
    QBuilding* hall = w.Placed(fixture::kBuildingAnt, 1, {300, 0, 300});
    ASSERT_NE(hall, nullptr);
    QUnit* other = w.Computer(2, {400, 0, 400});
    // Each entry spoils a fresh unit in one way only, so each condition has to be enough by itself
    // to keep the unit out. Apart from that, the unit and the cell are set up as one that would be
    // sent.
    const std::vector<std::pair<const char*, std::function<void(QUnit*)>>> busy = {
        {"carried", [&](QUnit* u) { u->owner = hall; }},
        {"attacking", [](QUnit* u) { u->poFlags |= PO_ATTACKING; }},
        {"assault", [](QUnit* u) { u->uFlags |= UF_AIASSAULT; }},
        {"return to start", [](QUnit* u) { u->uFlags |= UF_AIRETURNTOSTART; }},
        {"no attack", [](QUnit* u) { u->uFlags |= UF_NOAIATTACK; }},
        {"walking", [](QUnit* u) { u->uFlags |= UF_WALKING; }},
        {"ignore bit", [](QUnit* u) { u->uFlags |= UF_AI_IGNORE; }},
        {"a target", [&](QUnit* u) { u->target = other; }},
        {"a site", [&](QUnit* u) { u->pSite = hall; }},
        {"a building to enter", [&](QUnit* u) { u->pEnterBuilding = hall; }},
        {"a spell to cast", [](QUnit* u) { u->pSpellToCast = &g_procMan.spells.objects[0]; }},
        {"inactive", [](QUnit* u) { u->oFlags |= OF_INACTIVE; }},
    };
    for (const auto& [name, make] : busy) {
        SCOPED_TRACE(name);
        w.Drop();
        ai.defendCursor = 0;
        QUnit* u = w.Computer(1, {150, 0, 60});
        make(u);
        ai.Think(0);
        EXPECT_TRUE(w.Queued().empty());
        EXPECT_EQ(u->groupID, 0u);
        // The links to the hall and the other unit are cut before the release, whichever of them
        // the entry had set.
        u->owner = nullptr;
        u->target = nullptr;
        u->pSite = nullptr;
        u->pEnterBuilding = nullptr;
        u->pSpellToCast = nullptr;
        u->Release(0);
    }
}

// With a total power of 4p the garrison's share is 1/4. A total importance of 4 gives the cell 1/4
// as well, and equal is not below, so nothing is sent. A total of 5 gives 1/5, again nothing. A
// total of 3 gives 1/3, and one unit goes.
TEST_F(PlayerAITest, AGarrisonGrowsOnlyWhileItsPowerShareIsBelowTheCellsImportanceShare) {
    QUnit* guard = w.Computer(1, {130, 0, 40});
    guard->groupID = kCell + 1;
    const LONG p = PowerOf(guard);
    // The shares are fractions of a total built from p, so they mean nothing unless the guard has
    // some power.
    ASSERT_GT(p, 0);
    struct Case {
        LONG totalImportance;
        bool sends;
    };
    // The garrison holds a quarter of the power; the cell holds 1 of the importance total.
    for (const Case c : {Case{4, false}, Case{5, false}, Case{3, true}}) {
        SCOPED_TRACE(c.totalImportance);
        w.Drop();
        w.SetCell(kCell, {.otherImportance = 1});
        gridMan.otherOrder[0] = kCell;
        gridMan.otherImportance = c.totalImportance;
        gridMan.otherUnitPower = 4 * p;
        ai.defendCursor = 0;
        QUnit* free = w.Computer(1, {300, 0, 300});
        free->uFlags |= UF_AIFREE;
        // Nearer to the cell than the free unit but without UF_AIFREE. It is passed over in all
        // three cases, since with no local power in the cell only a free unit is taken.
        QUnit* notFree = w.Computer(1, {140, 0, 40});
        ai.Think(0);
        EXPECT_EQ(w.Queued().size(), c.sends ? 1u : 0u);
        EXPECT_EQ(free->groupID, c.sends ? kCell + 1 : 0u);
        EXPECT_EQ(notFree->groupID, 0u);
        free->Release(0);
        notFree->Release(0);
    }
}

TEST_F(PlayerAITest, TheCursorGoesBackToTheStartAfterTheLastCellOrAnUnimportantOne) {
    w.SetCell(3, {.otherImportance = 2});
    // The cursor is a place in otherOrder, not a cell number, so the same cell 3 can stand at
    // several places. The step handles the cell at the cursor, then looks at the next place: past
    // 255, or at a cell of no importance, it goes back to 0.
    gridMan.otherOrder[255] = 3;
    gridMan.otherOrder[6] = 3;
    gridMan.otherOrder[7] = 9;  // no importance
    ai.defendCursor = 255;
    ai.Think(0);
    EXPECT_EQ(ai.defendCursor, 0);
    ai.defendCursor = 6;
    ai.Think(0);
    EXPECT_EQ(ai.defendCursor, 0);
    // Now the next place holds an important cell, so both the defence and the release cursor go on
    // to 7.
    gridMan.otherOrder[7] = 3;
    ai.defendCursor = 6;
    ai.releaseCursor = 6;
    ai.Think(0);
    ai.Think(1);
    EXPECT_EQ(ai.defendCursor, 7);
    EXPECT_EQ(ai.releaseCursor, 7);
}

TEST_F(PlayerAITest, AReleaseFreesTheFirstGarrisonUnitOnlyAboveTheQuota) {
    // Made first and tagged with the same cell, so it would be the first one found if assault
    // units counted. It is left out of the choice and of the garrison's power.
    QUnit* assault = w.Computer(1, {120, 0, 40});
    assault->groupID = kCell + 1;
    assault->uFlags |= UF_AIASSAULT;
    QUnit* first = w.Computer(1, {130, 0, 40});
    QUnit* second = w.Computer(1, {135, 0, 40});
    first->groupID = second->groupID = kCell + 1;
    const LONG p = PowerOf(first) + PowerOf(second);
    struct Case {
        LONG totalImportance;
        bool releases;
    };
    // The garrison (the assault unit left out) holds half the power; the cell 1 of the total.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        // A total of 2 makes the quota 1/2, which is not exceeded. A total of 3 makes it 1/3, and
        // the first unit goes. The releasing case has to come last, because the units are kept
        // from one round to the next.
        SCOPED_TRACE(c.totalImportance);
        w.SetCell(kCell, {.otherImportance = 1});
        gridMan.otherOrder[0] = kCell;
        gridMan.otherImportance = c.totalImportance;
        gridMan.otherUnitPower = 2 * p;
        ai.releaseCursor = 0;
        // Set in each round so that a release can be seen to stop the unit, and the round without
        // one to leave it walking.
        first->uFlags |= UF_WALKING;
        ai.Think(1);
        EXPECT_EQ(first->groupID, c.releases ? 0u : kCell + 1);
        EXPECT_EQ((first->uFlags & UF_AIFREE) != 0, c.releases);
        EXPECT_EQ((first->uFlags & UF_WALKING) == 0, c.releases);  // stopped
        // One step frees one unit, though the second is in the same garrison.
        EXPECT_EQ(second->groupID, kCell + 1);
        EXPECT_EQ(assault->groupID, kCell + 1);
    }
    // The stop is made on the unit itself and sends no order through the queue.
    EXPECT_TRUE(w.Queued().empty());
}

// Cell 30 matters and cell 31 does not, so tag 31 stays and tag 32 is cleared. A unit is then
// freed if it has no tag and nothing to do: the kept unit fails the first condition and the
// walking one the second. Assault units keep their tag even for an unimportant cell.
TEST_F(PlayerAITest, FreeingUntagsUnitsOfUnimportantCellsAndFreesIdleOnes) {
    w.SetCell(30, {.otherImportance = 3});
    QUnit* kept = w.Computer(1, {100, 0, 100});
    kept->groupID = 31;
    QUnit* untagged = w.Computer(1, {110, 0, 100});
    untagged->groupID = 32;
    QUnit* assault = w.Computer(1, {120, 0, 100});
    assault->groupID = 32;
    assault->uFlags |= UF_AIASSAULT;
    QUnit* busy = w.Computer(1, {130, 0, 100});
    busy->uFlags |= UF_WALKING;
    ai.Think(2);
    EXPECT_EQ(kept->groupID, 31u);
    EXPECT_FALSE(kept->uFlags & UF_AIFREE);
    EXPECT_EQ(untagged->groupID, 0u);
    EXPECT_TRUE(untagged->uFlags & UF_AIFREE);
    EXPECT_EQ(assault->groupID, 32u);
    EXPECT_FALSE(assault->uFlags & UF_AIFREE);
    EXPECT_FALSE(busy->uFlags & UF_AIFREE);
}

// The share depends on whether the draw gives a small or a large wave. Ten idle units in a small
// wave have a share of two and one goes; twenty in a large one have a share of twelve and eleven
// go. Nine and three are the largest counts here that send nobody.
TEST_F(PlayerAITest, AWaveSendsOneLessThanItsShareOfTheIdleUnits) {
    struct Case {
        int idle;
        bool large;
        size_t sent;
    };
    for (const Case c : {Case{9, false, 0}, Case{10, false, 1}, Case{3, true, 0}, Case{4, true, 1}, Case{20, true, 11}}) {
        SCOPED_TRACE(c.idle);
        w.Drop();
        w.SetCell(kCell, {.localImportance = 5});
        gridMan.aiOrder[0] = kCell;
        ai.attackCursor = 0;
        std::vector<QUnit*> units;
        for (int i = 0; i < c.idle; ++i) {
            // Steps of 8 along x put each unit at its own distance from the corner, so the order
            // of the wave is not left to a tie.
            units.push_back(w.Computer(1, {300.0f - 8 * i, 0, 300}));
            // Walking units count as idle for a wave.
            if (i % 2) units.back()->uFlags |= UF_WALKING;
        }
        // Stands closest to the corner, yet takes no part: a unit marked as cleared is neither
        // counted nor sent by this step.
        QUnit* cleared = w.Computer(1, {130, 0, 40});
        cleared->uFlags |= UF_AICLEARED;
        // Pool order (released slots are taken again first).
        std::sort(units.begin(), units.end(), [](QUnit* a, QUnit* b) { return a->poolIndex < b->poolIndex; });
        // The wave, nearest to the corner first (no two at the same distance).
        std::vector<QUnit*> wave(units.begin(), units.begin() + static_cast<long>(c.sent));
        const D3DVECTOR corner = w.Corner(kCell);
        auto dist = [&](QUnit* u) { return std::hypot(u->vPos.x - corner.x, u->vPos.z - corner.z); };
        std::sort(wave.begin(), wave.end(), [&](QUnit* a, QUnit* b) { return dist(a) < dist(b); });
        // The step's first draw decides the size of the wave, so the seed is chosen for the size
        // wanted and set right before Think, after everything else that might draw.
        host::srand(w.SeedForDraw(c.large));
        ai.Think(3);
        const auto sent = w.QueuedOf(ORDER_ATTACK_MOVE);
        ASSERT_EQ(sent.size(), c.sent);
        // The cursor moves on even in the cases where the wave is too small to send anyone.
        EXPECT_EQ(ai.attackCursor, 1);
        EXPECT_EQ(cleared->groupID, 0u);
        // The first units in pool order go, the nearest to the corner first.
        for (size_t k = 0; k < c.sent; ++k) {
            QUnit* u = wave[k];
            // The unit's pool index is the word at offset 4 of the message, right after the size
            // and the kind.
            EXPECT_EQ(QOrderMsg::Of(sent[k].data(), static_cast<DWORD>(sent[k].size())).U16(4), u->poolIndex);
            EXPECT_EQ(u->groupID, kCell + 1);
            EXPECT_TRUE(u->uFlags & UF_AIASSAULT);
            EXPECT_FALSE(u->uFlags & (UF_AIFREE | UF_AICLEARED));
        }
        for (size_t k = c.sent; k < units.size(); ++k)
            EXPECT_EQ(units[k]->groupID, 0u);
        for (QUnit* u : units)
            u->Release(0);
        cleared->Release(0);
    }
}

TEST_F(PlayerAITest, AWavesOrderIsAnAttackMoveToARandomPointOfTheCell) {
    // Only local power is set here, and only local importance in the test before. Either one marks
    // the cell as holding the local player.
    w.SetCell(kCell, {.localPower = 7});
    gridMan.aiOrder[0] = kCell;
    std::vector<QUnit*> units;
    for (int i = 0; i < 10; ++i)
        units.push_back(w.Computer(1, {300.0f, 0, 300.0f + 8 * i}));
    const unsigned seed = w.SeedForDraw(false);
    // The draws are replayed in the step's order: one for the size of the wave, then x, then z.
    // Each of the last two adds 0 to 32 to the corner, the width of a cell. The seed is set again
    // afterwards so that Think sees the same numbers.
    host::srand(seed);
    host::rand();
    const D3DVECTOR corner = w.Corner(kCell);
    const float x = corner.x + static_cast<float>(host::rand()) / 32767.0f * 32.0f;
    const float z = corner.z + static_cast<float>(host::rand()) / 32767.0f * 32.0f;
    host::srand(seed);
    ai.Think(3);
    ASSERT_EQ(w.Queued().size(), 1u);
    // Of ten units a small wave sends one, the first in the pool. The point takes the unit's own
    // height, not one drawn or read from the cell.
    EXPECT_EQ(w.Queued()[0], BytesOf(AttackMoveOrder(units[0]->poolIndex, {x, units[0]->vPos.y, z}, 0)));
}

TEST_F(PlayerAITest, ACellWithoutTheLocalPlayerSendsNoWaveAndTheCursorWrapsAt256) {
    // Twenty units are enough for a wave of either size, so the empty queue is due to the cell and
    // not to a lack of units.
    for (int i = 0; i < 20; ++i)
        w.Computer(1, {300.0f - 8 * i, 0, 300});
    ai.attackCursor = 255;
    ai.Think(3);
    EXPECT_TRUE(w.Queued().empty());
    EXPECT_EQ(ai.attackCursor, 0);
}

TEST_F(PlayerAITest, AnAssaultUnitWithoutATargetIsClearedOnlyWhenItsCellIsEmpty) {
    QUnit* enemy = w.Computer(0, {400, 0, 400});
    struct Case {
        CellValues cell;
        bool withTarget;
        bool cleared;
    };
    // Local power and local importance each keep the cell from counting as empty, so 1 of either
    // leaves the unit uncleared. In the last case the cell is empty but the unit still has a
    // target.
    for (const Case c : {Case{{}, false, true}, Case{{.localPower = 1}, false, false},
                         Case{{.localImportance = 1}, false, false}, Case{{}, true, false}}) {
        w.SetCell(kCell, c.cell);
        QUnit* u = w.Computer(1, {130, 0, 40});
        u->groupID = kCell + 1;
        u->uFlags |= UF_AIASSAULT;
        if (c.withTarget) u->target = enemy;
        ai.Think(4);
        EXPECT_EQ((u->uFlags & UF_AICLEARED) != 0, c.cleared);
        u->target = nullptr;
        u->Release(0);
    }
}

// A building is listed when its hitpoints are below three quarters of its maximum: 75 of 100 is
// not, 74 of 100 is, and so is 7 of 10. The list covers the whole computer side, so player 2's
// building appears in player 1's list.
TEST_F(PlayerAITest, TheRepairListHoldsTheDamagedBuildingsOfTheComputerSide) {
    struct Case {
        const char* name;
        BYTE player;
        LONG hp, max;
        std::function<void(QBuilding*)> make;
        bool listed;
    };
    QUnit* worker = w.Computer(1, {50, 0, 50});
    const std::vector<Case> cases = {
        {"75 of 100", 1, 75, 100, {}, false},
        {"74 of 100", 1, 74, 100, {}, true},
        {"7 of 10", 1, 7, 10, {}, true},
        {"other computer player", 2, 10, 100, {}, true},
        {"human owner", 0, 10, 100, {}, false},
        {"carried", 1, 10, 100, [&](QBuilding* b) { b->owner = worker; }, false},
        {"under construction", 1, 10, 100, [&](QBuilding* b) { b->pConstructor = worker; }, false},
        {"five passengers", 1, 10, 100, [](QBuilding* b) { b->nPassengers = 5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuilding* b = w.Placed(fixture::kBuildingAnt, c.player, {200, 0, 200});
        ASSERT_NE(b, nullptr);
        b->hitpoints = c.hp;
        b->maxHitPoints = c.max;
        // Rows with {} hold an empty std::function, and calling one would throw.
        if (c.make) c.make(b);
        ai.Think(6);
        // The count is 1 at most although several rows in a row are listed, so the step builds the
        // list afresh each time instead of adding to it.
        EXPECT_EQ(ai.repairCount, c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(ai.repairList[0], b);
        }
        b->owner = nullptr;
        b->pConstructor = nullptr;
        b->nPassengers = 0;
        b->Release(0);
    }
}

TEST_F(PlayerAITest, ClearedAttackersGoOnToTheFirstCellThatHoldsTheLocalPlayer) {
    // Cell 70 has only importance and cell 90 only power. Both hold the local player, and the
    // lower number is taken.
    w.SetCell(70, {.localImportance = 4});
    w.SetCell(90, {.localPower = 4});
    QUnit* a = w.Computer(1, {130, 0, 40});
    QUnit* b = w.Computer(1, {140, 0, 40});
    QUnit* untagged = w.Computer(1, {150, 0, 40});
    for (QUnit* u : {a, b, untagged}) {
        // UF_AIFREE is set as well so that its removal can be seen when the attackers are sent on.
        u->uFlags |= UF_AIASSAULT | UF_AICLEARED | UF_AIFREE;
        u->groupID = kCell + 1;
    }
    // Without a tag the unit belongs to no cell's attack, so it is passed over and keeps its
    // cleared mark.
    untagged->groupID = 0;
    ai.Think(6);
    ASSERT_EQ(w.QueuedOf(ORDER_ATTACK_MOVE).size(), 2u);
    for (QUnit* u : {a, b}) {
        EXPECT_EQ(u->groupID, 71u);
        EXPECT_TRUE(u->uFlags & UF_AIASSAULT);
        EXPECT_FALSE(u->uFlags & (UF_AIFREE | UF_AICLEARED));
    }
    EXPECT_TRUE(untagged->uFlags & UF_AICLEARED);
}

TEST_F(PlayerAITest, WithTheQueueFullTheStepsStillSetTagsAndBits) {
    const QOrderMsg filler = StopOrder(0, 12);
    // Runs until the queue refuses. From an empty queue, 204 messages of 20 bytes make 4080, and
    // the 15 bytes left up to 4095 hold neither a move of 20 nor an attack-move of 24.
    while (netMan.QueueCommand(&filler, 0)) {
    }
    const DWORD fill = netMan.fill;
    w.SetCell(kCell, {.localPower = 100000, .localImportance = 3, .otherImportance = 10});
    gridMan.otherOrder[0] = kCell;
    gridMan.aiOrder[0] = kCell;
    std::vector<QUnit*> units;
    for (int i = 0; i < 20; ++i)
        units.push_back(w.Computer(1, {300.0f - 8 * i, 0, 300}));
    ai.Think(0);
    EXPECT_EQ(units[19]->groupID, kCell + 1);  // the nearest
    host::srand(w.SeedForDraw(true));
    ai.Think(3);
    EXPECT_TRUE(units[0]->uFlags & UF_AIASSAULT);
    // Made to look like an attacker whose cell, number 0, has been cleared, so that step 6 has one
    // to send on. Cell 20 is the only one with the local player, so its tag comes back.
    units[0]->uFlags |= UF_AICLEARED;
    units[0]->groupID = 1;
    ai.Think(6);
    EXPECT_EQ(units[0]->groupID, kCell + 1);
    EXPECT_EQ(netMan.fill, fill);
    // The tags and bits changed although the orders were refused. Walking is not among them, as
    // the steps leave that to the order itself.
    for (QUnit* u : units)
        EXPECT_FALSE(u->uFlags & UF_WALKING);
}

TEST_F(PlayerAITest, ATagBeyondTheGridIsReadAsNone) {
    QUnit* u = w.Computer(1, {130, 0, 40});
    // Tag 300 would be cell 299, past the last cell, 255. Each step gets to see it, and the
    // freeing step treats the unit as having no cell.
    u->groupID = 300;
    w.SetCell(kCell, {.localPower = 5, .localImportance = 5, .otherImportance = 5});
    for (DWORD k = 0; k < kPlayerAITimers; ++k)
        ai.Think(k);
    EXPECT_TRUE(u->uFlags & UF_AIFREE);
}

TEST_F(PlayerAITest, TheRepairListAndTheCursorsComeBackFromTheRecord) {
    QBuilding* b = w.Placed(fixture::kBuildingAnt, 1, {200, 0, 200});
    b->hitpoints = 1;
    ai.Think(6);
    ASSERT_EQ(ai.repairCount, 1);
    // Three different values, so that cursors mixed up between saving and loading would show. 255
    // is the highest one a record may hold.
    ai.defendCursor = 4;
    ai.releaseCursor = 5;
    ai.attackCursor = 255;
    const std::string bytes = RecordBytes([&](host::FILE* f) { return ai.SaveRaw(f); });
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kPlayerAIRecordSize));
    QPlayerAI back;
    back.Init(1);
    // The timers Init drew are kept for comparison, because loading must leave them as they are:
    // they do not come from the record.
    float timers[kPlayerAITimers];
    std::copy(back.timers, back.timers + kPlayerAITimers, timers);
    ASSERT_EQ(ReadRecord(bytes, [&](host::FILE* f) { return back.LoadRaw(f); }), 1);
    EXPECT_EQ(back.repairCount, 1);
    // The list comes back as a pointer to the same building, which is still in its place in the
    // pool.
    EXPECT_EQ(back.repairList[0], b);
    EXPECT_EQ(back.defendCursor, 4);
    EXPECT_EQ(back.releaseCursor, 5);
    EXPECT_EQ(back.attackCursor, 255);
    for (int k = 0; k < kPlayerAITimers; ++k)
        EXPECT_EQ(back.timers[k], timers[k]);
}

TEST_F(PlayerAITest, ARecordWithACursorOutsideTheCellsIsRefused) {
    for (const int at : {0, 1, 2}) {
        // The nearest values outside 0 to 255 on either side.
        for (const LONG bad : {256, -1}) {
            QPlayerAI ai2;
            ai2.Init(1);
            // Lets the loop spoil one cursor at a time while the other two stay valid, so each
            // must be checked for itself.
            LONG* cursors[] = {&ai2.defendCursor, &ai2.releaseCursor, &ai2.attackCursor};
            *cursors[at] = bad;
            // SaveRaw writes the bad cursor as it is, which yields a full-sized record with a
            // single wrong value and no need to know its offset.
            const std::string bytes = RecordBytes([&](host::FILE* f) { return ai2.SaveRaw(f); });
            QPlayerAI back;
            EXPECT_EQ(ReadRecord(bytes, [&](host::FILE* f) { return back.LoadRaw(f); }), 0) << at << " " << bad;
        }
    }
}

}  // namespace
