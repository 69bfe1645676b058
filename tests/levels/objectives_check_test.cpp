// The once-a-second check of the objectives: its timer and turn, the level's outcome, and the
// evaluation of each kind.
#include "tests/levels/objective_world.h"

#include "host/api.h"

namespace {

// Drives OBJECTIVES_Update frame by frame and reads the result from g_objectives, the turn index,
// the timer, the message queue and the trace; a few tests call the comparison, name lookup, fail
// text and save functions directly. With frames of 0.25 s, four calls make one check, which first
// decides the level from what is already met and then evaluates the objective whose turn it is. An
// outcome caused by an objective is therefore posted one check after it was met. Parse starts the
// turns at objective 0, so the number of calls tells whose turn is next.
struct ObjectiveCheck : ObjectiveWorld {
    // A unit of the local player and one of player 1, standing in the world, so that neither side
    // decides the level by having nothing left.
    void BothSides() {
        ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
        ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {50, 0, 50}), nullptr);
    }
};

}  // namespace

TEST_F(ObjectiveCheck, TheTimerChecksOnceASecondOneObjectiveAtATurn) {
    BothSides();
    Parse({"PO CALLUNITS WIN 1", "PO CUCOUNT UnitGrunt = 5 WIN 1", "SO HUCOUNT UnitTrooper >= 9 WIN 1"});
    // Three calls add up to 0.75 s, short of the full second, so no objective has had its turn
    // yet.
    Checks(3);
    EXPECT_EQ(g_objectiveNext, 0u);
    EXPECT_EQ(g_objectiveTimer, 0.75f);
    // While the objectives are off the timer stands still: eight calls, two seconds' worth, add
    // nothing, and the single call after switching them on again completes the second begun
    // before.
    g_bObjectivesOff = 1;
    Checks(8);
    EXPECT_EQ(g_objectiveTimer, 0.75f);
    EXPECT_EQ(g_objectiveNext, 0u);
    g_bObjectivesOff = 0;
    Checks(1);
    EXPECT_EQ(g_objectiveTimer, 0.0f);
    // Round robin: each check evaluates the next objective, and after the last the first.
    const DWORD after[] = {1, 2, 0, 1};
    EXPECT_EQ(g_objectiveNext, after[0]);
    for (int i = 1; i < 4; ++i) {
        Checks(4);
        EXPECT_EQ(g_objectiveNext, after[i]) << i;
    }
    // An objective already met gives its turn to the next one at once.
    g_objectives[1].met = 1;
    Checks(4);
    // Skipping a met objective uses up the check but leaves the timer far above one second, so the
    // very next call evaluates objective 2, sets the timer back to 0 and wraps the turn to 0.
    EXPECT_EQ(g_objectiveTimer, 1000.0f);
    EXPECT_EQ(g_objectiveNext, 2u);
    Checks(1);
    EXPECT_EQ(g_objectiveTimer, 0.0f);
    EXPECT_EQ(g_objectiveNext, 0u);
    EXPECT_EQ(Messages(), Ids{});
}

// With g_bScenario at 0 an empty script is won even while both sides are present. With it at 1 the
// side that has nothing left decides, and if neither has anything the local player wins. A
// building alone is enough for a side to count as present.
TEST_F(ObjectiveCheck, ALevelWithoutObjectivesIsDecidedByWhatTheSidesHaveLeft) {
    struct Case {
        DWORD scenario;
        bool local, computer;
        bool won, lost;
    };
    for (Case c : {Case{0, true, true, true, false}, Case{1, true, true, false, false},
                   Case{1, true, false, true, false}, Case{1, false, true, false, true},
                   Case{1, false, false, true, false}}) {
        g_bScenario = c.scenario;
        QUnit* local = c.local ? Placed(fixture::kUnitHero, 0, {10, 0, 10}) : nullptr;
        QBuilding* computer = c.computer ? PlacedBuilding(fixture::kBuildingDepot, 1, {50, 0, 50}) : nullptr;
        Parse({});
        Checks(4);
        Ids want;
        if (c.won) want = Won();
        if (c.lost) want = Lost();
        EXPECT_EQ(Messages(), want) << c.scenario << c.local << c.computer;
        // Released so that the next case's world holds only its own objects; Messages has already
        // emptied the queue.
        if (local) local->Release(0);
        if (computer) computer->Release(0);
    }
}

// The turn index tells a check that decided the level from one that evaluated an objective,
// because the deciding check leaves it alone. The second and third cases show it: the first check
// meets objective 0 and moves the index to 1, and the second posts the win with the index still at
// 1.
TEST_F(ObjectiveCheck, ThePrimaryObjectivesDecideTheLevel) {
    struct Case {
        Lines script;
        bool computerUnit, localUnit, localBuilding;
        // Whole checks, of four calls each. The 8 of the secondary lose case make 32 calls:
        // objective 1 is met at call 8 and skipped at calls 16, 21, 26 and 31, and objective 0 is
        // evaluated at the call after each skip, so the index ends at 1.
        int checks;
        Ids outcome;
        DWORD evaluated;  // the round-robin index after the checks
    };
    const Case cases[] = {
        // All secondary: won at the first check.
        {{"SO CALLUNITS WIN 1", "SO HUCOUNT UnitTrooper >= 9 WIN 1"}, true, true, false, 1, Won(), 0},
        // Every primary win met: won though a secondary one is left.
        {{"PO CALLUNITS WIN 1", "SO HUCOUNT UnitTrooper >= 9 WIN 1"}, false, true, false, 1, {}, 1},
        {{"PO CALLUNITS WIN 1", "SO HUCOUNT UnitTrooper >= 9 WIN 1"}, false, true, false, 2, Won(), 1},
        // A secondary lose objective that is met decides nothing.
        {{"PO CALLUNITS WIN 1", "SO CALLBUILDINGS LOSE 0"}, true, true, false, 8, {}, 1},
        // A primary lose objective: lost at the check after the one that found it met.
        {{"PO HALLBUILDINGS LOSE 0", "PO CALLUNITS WIN 1"}, true, true, false, 1, {}, 1},
        {{"PO HALLBUILDINGS LOSE 0", "PO CALLUNITS WIN 1"}, true, true, false, 2, Lost(), 1},
        // Nothing of the local player's left: lost before any objective is evaluated.
        {{"PO CALLUNITS WIN 1"}, true, false, false, 1, Lost(), 0},
        {{"PO CALLUNITS WIN 1"}, true, false, true, 1, {}, 0},
    };
    for (const Case& c : cases) {
        QUnit* computer = c.computerUnit ? Placed(fixture::kUnitGrunt, 1, {50, 0, 50}) : nullptr;
        QUnit* local = c.localUnit ? Placed(fixture::kUnitHero, 0, {10, 0, 10}) : nullptr;
        QBuilding* home = c.localBuilding ? PlacedBuilding(fixture::kBuildingDepot, 0, {20, 0, 20}) : nullptr;
        Parse(c.script);
        Checks(4 * c.checks);
        // The remainder keeps the index in range: 1 % 2 picks the second line, and 1 % 1 the first
        // again for a script of one line.
        EXPECT_EQ(Messages(), c.outcome) << c.script[0] << " " << c.script[1 % c.script.size()] << " " << c.checks;
        EXPECT_EQ(g_objectiveNext, c.evaluated) << c.script[0] << " " << c.checks;
        for (QGameObj* o : {static_cast<QGameObj*>(computer), static_cast<QGameObj*>(local), static_cast<QGameObj*>(home)})
            if (o) o->Release(0);
    }
}

// CALLUNITS looks for live units, which are set down and have hit points of 0 or more: a grunt at
// 0 leaves it unmet, one at -1 or one not set down lets it be met. CUCOUNT takes a unit that is
// set down whatever its hit points, until its slot is freed, so a grunt at -1 still makes the
// count 1.
TEST_F(ObjectiveCheck, LiveObjectsStandInTheWorldWithHitPointsAndCountsTakeTheDyingToo) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    struct Case {
        const char* line;
        LONG hitpoints;
        bool setDown;
        bool freed;
        DWORD met;
    };
    for (Case c : {Case{"PO CALLUNITS WIN 1", 0, true, false, 0}, Case{"PO CALLUNITS WIN 1", -1, true, false, 1},
                   Case{"PO CALLUNITS WIN 1", 50, false, false, 1},
                   Case{"PO CUCOUNT UnitGrunt = 1 WIN 1", -1, true, false, 1},
                   Case{"PO CUCOUNT UnitGrunt = 1 WIN 1", -1, true, true, 0},
                   Case{"PO CUCOUNT UnitGrunt = 1 WIN 1", 50, false, false, 0}}) {
        // GameWorld::Unit alone leaves the unit standing aside, without the occupancy mark that a
        // unit from Placed has after DropToTerrain.
        QUnit* grunt = c.setDown ? Placed(fixture::kUnitGrunt, 1, {50, 0, 50}) : GameWorld::Unit(fixture::kUnitGrunt, 1, {50, 0, 50});
        ASSERT_NE(grunt, nullptr);
        EXPECT_EQ((grunt->instFlags & OBJ_OCCUPANCY_MARKED) != 0, c.setDown);
        grunt->hitpoints = c.hitpoints;
        if (c.freed) grunt->Release(0);
        Parse({c.line, "SO CALLUNITS WIN 1"});
        Checks(4);
        EXPECT_EQ(g_objectives[0].met, c.met) << c.line << " " << c.hitpoints << c.setDown << c.freed;
        // A grunt freed before the parse must not be released a second time.
        if (!c.freed) grunt->Release(0);
        Messages();
    }
}

TEST_F(ObjectiveCheck, AUnitCountedByItsNameIsPresentWhileItLives) {
    QUnit* hero = Placed(fixture::kUnitHero, 0, {10, 0, 10}, "Hero");
    // This unnamed hero keeps the local player from having nothing left, so the loss below can
    // only come from the objective on the named one.
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {12, 0, 10}), nullptr);
    ASSERT_NE(hero, nullptr);
    Parse({"PO HUCOUNTBYNAME Hero = 0 LOSE 0", "PO CUCOUNT UnitGrunt = 5 WIN 1"});
    Checks(4);
    EXPECT_EQ(g_objectives[0].met, 0u);
    hero->hitpoints = -1;
    // After the first check the turn stands at objective 1, so it takes two checks to come back to
    // the named hero.
    Checks(8);
    EXPECT_EQ(g_objectives[0].met, 1u);
    EXPECT_EQ(Messages(), Ids{});
    Checks(4);
    EXPECT_EQ(Messages(), Lost());

    // The same once the slot is freed.
    QUnit* second = Placed(fixture::kUnitHero, 0, {14, 0, 10}, "Hero");
    ASSERT_NE(second, nullptr);
    // Two units bear the name until this release; after it the parse can only settle on the
    // second.
    hero->Release(0);
    Parse({"PO HUCOUNTBYNAME Hero = 1 WIN 0"});
    EXPECT_EQ(g_objectives[0].objIndex, second->poolIndex);
    second->Release(0);
    Checks(4);
    EXPECT_EQ(g_objectives[0].met, 0u);
}

TEST_F(ObjectiveCheck, AUnitNotFoundAtTheParseIsLookedForInTheWorld) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {30, 0, 30}), nullptr);
    // As the sole objective it has its turn at every check, and while the index is kObjectNotFound
    // each turn searches for the name again.
    Parse({"PO CUCOUNTBYNAME Boss = 1 WIN 0"});
    ASSERT_EQ(g_objectives[0].objIndex, kObjectNotFound);
    Checks(4);
    EXPECT_EQ(g_objectives[0].met, 0u);
    EXPECT_EQ(g_objectives[0].objIndex, kObjectNotFound);
    QUnit* boss = GameWorld::Unit(fixture::kUnitGrunt, 1, {50, 0, 50});
    ASSERT_NE(boss, nullptr);
    // Lower case on purpose, since the search has to match the script's "Boss" whatever the case.
    std::snprintf(boss->name, sizeof boss->name, "boss");
    Checks(4);
    EXPECT_EQ(g_objectives[0].objIndex, kObjectNotFound);  // standing aside, not in the world
    boss->DropToTerrain(1);
    Checks(4);
    EXPECT_EQ(g_objectives[0].objIndex, boss->poolIndex);
    EXPECT_EQ(g_objectives[0].met, 1u);
    // A stored index beyond the pool counts as not found.
    g_objectives[0].met = 0;
    g_objectives[0].objIndex = 600;
    // With met left at 1 this check would post the win for a primary objective already met,
    // without evaluating anything, and the index would stay at 600.
    Checks(4);
    EXPECT_EQ(g_objectives[0].objIndex, boss->poolIndex);
}

TEST_F(ObjectiveCheck, TheComparisonHoldsForItsOperator) {
    QObjective o = {};
    o.count = 5;
    // Each operator over count - 1, count and count + 1.
    const int want[7][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {0, 0, 0}};
    // The value passed in stands on the left of the operator and the objective's count on the
    // right: operator 1 holds for 4 against 5 only, so it is "less than", and operator 4 holds for
    // 5 and 6, so it is "at least". Operator 6 lies past the six known ones and holds for nothing.
    for (DWORD op = 0; op < 7; ++op) {
        o.op = op;
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(OBJECTIVES_Compare(&o, 4 + v), want[op][v]) << op << " " << 4 + v;
    }
}

TEST_F(ObjectiveCheck, AnObjectIsFoundByItsNameInInUseOrderWhateverTheCase) {
    QUnit* a = Placed(fixture::kUnitGrunt, 1, {50, 0, 50}, "Scout");
    QUnit* b = Placed(fixture::kUnitGrunt, 1, {52, 0, 50}, "SCOUT");
    QBuilding* depot = PlacedBuilding(fixture::kBuildingDepot, 1, {30, 0, 30}, "Scout");
    ASSERT_TRUE(a && b && depot);
    // Both grunts match, and the one earlier in the in-use list is taken until its release passes
    // the name on to the other. The kind limits the search, the whole name has to match, and -1
    // means that nothing was found.
    EXPECT_EQ(FindObjectIdByName("scout", KIND_UNIT), a->poolIndex);
    a->Release(0);
    EXPECT_EQ(FindObjectIdByName("Scout", KIND_UNIT), b->poolIndex);
    EXPECT_EQ(FindObjectIdByName("Scout", KIND_BUILDING), depot->poolIndex);
    EXPECT_EQ(FindObjectIdByName("Scouts", KIND_UNIT), -1);
    EXPECT_EQ(FindObjectIdByName("Scout", KIND_STATIC), -1);
}

// A rescue is met when the prisoner belongs to the local player and wears his own colour, 3. Under
// player 3 he has the colour but the wrong owner, and as player 0 with colour 2 the right owner
// but the wrong colour; neither is enough.
TEST_F(ObjectiveCheck, ARescueNeedsThePrisonersColour) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    QUnit* prisoner = Placed(fixture::kUnitHero, 3, {40, 0, 40}, "Prisoner");
    ASSERT_NE(prisoner, nullptr);
    EXPECT_EQ(prisoner->colour, 3);
    Parse({"SO RESCUE Prisoner WIN 10", "PO RESCUE Prisoner WIN 300"});
    Checks(8);
    prisoner->ChangePlayer(0);
    prisoner->SetColor(2);
    Checks(8);
    EXPECT_EQ(g_objectives[0].met + g_objectives[1].met, 0u);
    EXPECT_EQ(Traced("EVSOUND_Play(SNDEvSecondaryComplete)"), 0);
    prisoner->SetColor(3);
    // Each objective needs its own turn although both name the same prisoner: the secondary is met
    // at this check, the primary at the next, and the win is posted at the third.
    Checks(4);
    EXPECT_EQ(g_objectives[0].met, 1u);
    EXPECT_EQ(Traced("EVSOUND_Play(SNDEvSecondaryComplete)"), 1);
    Checks(4);
    EXPECT_EQ(g_objectives[1].met, 1u);
    EXPECT_EQ(g_objectives[1].win, 1u);
    EXPECT_EQ(Traced("EVSOUND_Play(SNDEvPrimaryComplete)"), 1);
    EXPECT_EQ(Messages(), Ids{});
    Checks(4);
    EXPECT_EQ(Messages(), Won());
}

// Freeing the slot makes a primary rescue met with its win flag cleared, which the next check
// treats like a primary lose objective that has come true. A secondary rescue stays unmet and
// keeps its win flag. The hero keeps the local side present, and the grunt keeps the second
// objective from being met.
TEST_F(ObjectiveCheck, APrisonerWhoseSlotIsFreedFailsAPrimaryRescueOnly) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {50, 0, 50}), nullptr);
    for (const char* first : {"PO", "SO"}) {
        QUnit* prisoner = Placed(fixture::kUnitHero, 3, {40, 0, 40}, "Prisoner");
        ASSERT_NE(prisoner, nullptr);
        Parse({std::string(first) + " RESCUE Prisoner WIN 300", "PO CALLUNITS WIN 1"});
        prisoner->Release(0);
        host::ClearTrace();
        Checks(4);
        const bool primary = first[0] == 'P';
        EXPECT_EQ(g_objectives[0].met, primary ? 1u : 0u) << first;
        EXPECT_EQ(g_objectives[0].win, primary ? 0u : 1u) << first;
        EXPECT_EQ(Traced("EVSOUND_Play(SNDEvPrimaryComplete)"), 0);
        EXPECT_EQ(Messages(), Ids{});
        Checks(4);
        EXPECT_EQ(Messages(), primary ? Lost() : Ids{}) << first;
    }
}

// The destroyed building turns the capture into a met objective with win at 0, just as a freed
// prisoner does to a primary rescue. This is noticed only when the capture has its turn, and the
// loss follows one check later.
TEST_F(ObjectiveCheck, ACapturedBuildingThatIsDestroyedLosesTheLevel) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {50, 0, 50}), nullptr);
    QBuilding* depot = PlacedBuilding(fixture::kBuildingDepot, 1, {30, 0, 30}, "Depot");
    ASSERT_NE(depot, nullptr);
    Parse({"PO CALLUNITS WIN 1", "PO CAPTURE Depot WIN 200"});
    // One check for each objective, which leaves the capture open while the depot stands and
    // brings the turn back to objective 0.
    Checks(8);
    EXPECT_EQ(g_objectives[1].met, 0u);
    depot->Release(1);
    Checks(4);  // the first objective's turn
    EXPECT_EQ(g_objectives[1].met, 0u);
    Checks(4);  // the capture's own
    EXPECT_EQ(g_objectives[1].met, 1u);
    EXPECT_EQ(g_objectives[1].win, 0u);
    EXPECT_EQ(Messages(), Ids{});
    Checks(4);
    EXPECT_EQ(Messages(), Lost());
}

TEST_F(ObjectiveCheck, TimedObjectivesFailOnlyOnceTheClockHasPassedTheirLimit) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {50, 0, 50}), nullptr);
    for (const char* first : {"PO", "SO"})
        for (const char* kind : {"RESCUETIMED", "CAPTURETIMED"}) {
            // The unit and the building share a name, so the same script line can be written for
            // the rescue and for the capture.
            QUnit* prisoner = Placed(fixture::kUnitHero, 3, {40, 0, 40}, "Prisoner");
            QBuilding* depot = PlacedBuilding(fixture::kBuildingDepot, 1, {30, 0, 30}, "Prisoner");
            ASSERT_TRUE(prisoner && depot);
            Parse({std::string(first) + " " + kind + " Prisoner 20 WIN 5", "PO CALLUNITS WIN 1"});
            ASSERT_EQ(g_nObjectives, 2u);
            // Their objects gone does not fail them, and a clock at the limit has not passed it.
            prisoner->Release(0);
            depot->Release(0);
            g_gameClock = 20.0f;
            // Two checks bring the turn round to objective 0 again, so the single check past the
            // limit is the timed objective's own.
            Checks(8);
            EXPECT_EQ(g_objectives[0].met, 0u) << first << kind;
            g_gameClock = 20.5f;
            host::ClearTrace();
            Checks(4);
            EXPECT_EQ(g_objectives[0].met, 1u) << first << kind;
            EXPECT_EQ(g_objectives[0].win, 0u) << first << kind;
            EXPECT_EQ(Traced("EVSOUND_Play(SNDEvPrimaryComplete)") + Traced("EVSOUND_Play(SNDEvSecondaryComplete)"), 0);
            // The clock goes back to 0 so that the next pass begins within its limit of 20
            // seconds.
            g_gameClock = 0.0f;
            Messages();
        }
}

TEST_F(ObjectiveCheck, AWinObjectiveThatBecomesMetPlaysItsSound) {
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {10, 0, 10}), nullptr);
    struct Case {
        const char* line;
        const char* sound;  // null: none
    };
    for (Case c : {Case{"PO CALLUNITS WIN 1", "EVSOUND_Play(SNDEvPrimaryComplete)"},
                   Case{"SO CALLUNITS WIN 1", "EVSOUND_Play(SNDEvSecondaryComplete)"},
                   Case{"PO CALLUNITS LOSE 1", nullptr}, Case{"SO CALLUNITS LOSE 1", nullptr}}) {
        // The unmet primary objective keeps the level open. Without it the secondary cases would
        // be won at the first check, before their objective was evaluated. No computer unit is in
        // the world, so CALLUNITS is met in each case.
        Parse({c.line, "PO HUCOUNT UnitTrooper >= 9 WIN 1"});
        host::ClearTrace();
        Checks(4);
        ASSERT_EQ(g_objectives[0].met, 1u) << c.line;
        int sounds = 0;
        // Counts the sounds of every name, so a wrong or additional one shows up too; rfind from
        // position 0 matches at the start of the line only.
        for (const std::string& t : host::TraceLines())
            sounds += t.rfind("EVSOUND_Play(", 0) == 0;
        EXPECT_EQ(sounds, c.sound ? 1 : 0) << c.line;
        if (c.sound) {
            EXPECT_EQ(Traced(c.sound), 1) << c.line;
        }
        Messages();
    }
}

// A primary objective has failed when it is a win still unmet or a lose that is met. One that has
// not failed, or is secondary, gives 0 and leaves the buffer alone. A failed one of a kind without
// a text also gives 0 but writes an empty string.
TEST_F(ObjectiveCheck, TheFailTextSaysWhyAPrimaryObjectiveFailed) {
    struct Case {
        DWORD kind, primary, win, met;
        // Used by the kinds that count a type, whose text adds an "s" to the type's name; the
        // kinds that go by name take the "Hero" set below.
        DWORD defId;
        int size;
        int result;
        const char* text;  // null: nothing written
    };
    constexpr DWORD kGrunt = fixture::kUnitGrunt, kTrooper = fixture::kUnitTrooper, kDepot = fixture::kBuildingDepot;
    const Case cases[] = {
        {OBJ_CALLUNITS, 1, 1, 0, 0, 64, 1, "Failed To Kill All Enemy Units"},
        {OBJ_CALLBUILDINGS, 1, 1, 0, 0, 64, 1, "Failed To Destroy All Enemy Buildings"},
        {OBJ_CUCOUNT, 1, 1, 0, kGrunt, 64, 1, "Failed To Kill Enemy UnitGrunts"},
        {OBJ_CBCOUNT, 1, 1, 0, kDepot, 64, 1, "Failed To Destroy Enemy BuildingDepots"},
        {OBJ_CUCOUNTBYNAME, 1, 1, 0, 0, 64, 1, "Failed To Kill Hero"},
        {OBJ_CBCOUNTBYNAME, 1, 1, 0, 0, 64, 1, "Failed To Destroy Hero"},
        {OBJ_HUCOUNT, 1, 0, 1, kTrooper, 64, 1, "Failed To Protect Your UnitTroopers"},
        {OBJ_HBCOUNT, 1, 0, 1, kDepot, 64, 1, "Failed To Protect Your BuildingDepots"},
        {OBJ_HUCOUNTBYNAME, 1, 0, 1, 0, 64, 1, "Failed To Protect Hero"},
        {OBJ_HBCOUNTBYNAME, 1, 0, 1, 0, 64, 1, "Failed To Protect Hero"},
        {OBJ_RESCUE, 1, 0, 1, 0, 64, 1, "Failed To Rescue Hero"},
        {OBJ_CAPTURE, 1, 1, 0, 0, 64, 1, "Failed To Capture Hero"},
        {OBJ_RESCUETIMED, 1, 0, 1, 0, 64, 1, "Time Ran Out For Rescue Operation"},
        {OBJ_CAPTURETIMED, 1, 0, 1, 0, 64, 1, "Time Ran Out For Capture Operation"},
        {OBJ_CALLUNITS, 1, 1, 1, 0, 64, 0, nullptr},
        {OBJ_CALLUNITS, 0, 1, 0, 0, 64, 0, nullptr},
        {OBJ_HALLUNITS, 1, 0, 1, 0, 64, 0, ""},
        {OBJ_HALLBUILDINGS, 1, 0, 1, 0, 64, 0, ""},
        {0, 1, 1, 0, 0, 64, 0, ""},
        {OBJ_CAPTURETIMED, 1, 0, 1, 0, 9, 1, "Time Ran"},
    };
    for (const Case& c : cases) {
        QObjective o = {};
        o.kind = c.kind;
        o.primary = c.primary;
        o.win = c.win;
        o.met = c.met;
        o.defId = c.defId;
        std::snprintf(o.name, sizeof o.name, "Hero");
        char text[64];
        // The filling tells an empty string that was written from a buffer that was not touched,
        // and the terminator in the last byte keeps the untouched one readable as a string.
        std::memset(text, 'x', sizeof text);
        text[sizeof text - 1] = '\0';
        EXPECT_EQ(OBJECTIVES_FailText(&o, text, c.size), c.result) << c.kind;
        const std::string untouched(sizeof text - 1, 'x');
        EXPECT_EQ(std::string(text), c.text ? c.text : untouched.c_str()) << c.kind;
        // A size of 9 holds the eight characters of "Time Ran" and the terminator, so text[9] must
        // still be an x. At size 64 there is no byte beyond the end to look at.
        if (c.size < static_cast<int>(sizeof text)) {
            EXPECT_EQ(text[c.size], 'x');
        }
    }
}

TEST_F(ObjectiveCheck, SavedObjectivesLoadTheSameAndStartTheirTurnsAgain) {
    QBuilding* depot = PlacedBuilding(fixture::kBuildingDepot, 1, {30, 0, 30}, "Depot");
    ASSERT_NE(depot, nullptr);
    Parse({"PO CALLUNITS WIN 500", "SO CAPTURETIMED Depot 90.5 WIN 50", "PO CBCOUNT BuildingDepot <> 2 LOSE 3"});
    g_objectives[1].met = 1;
    // The whole array is kept, unused entries included, so the load has to give back every record
    // byte for byte, with the met flag set above.
    QObjective before[kMaxObjectives];
    std::memcpy(before, g_objectives, sizeof before);
    host::FILE* f = host::fopen("objectives.bin", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(OBJECTIVES_Save(f), 1);
    host::fclose(f);
    // The empty parse drops the objectives, and the turn and timer are then moved off 0, so the
    // values expected at the end have to come from OBJECTIVES_Load.
    Parse({});
    g_objectiveNext = 2;
    g_objectiveTimer = 0.5f;
    f = host::fopen("objectives.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(OBJECTIVES_Load(f), 1);
    host::fclose(f);
    EXPECT_EQ(g_nObjectives, 3u);
    EXPECT_EQ(std::memcmp(before, g_objectives, sizeof before), 0);
    EXPECT_EQ(g_objectiveNext, 0u);
    EXPECT_EQ(g_objectiveTimer, 0.0f);
}

TEST_F(ObjectiveCheck, StoredRecordsOfNoKindOrOfAnIndexBeyondThePoolAreSafe) {
    BothSides();
    QUnit* prisoner = Placed(fixture::kUnitHero, 3, {40, 0, 40}, "Prisoner");
    ASSERT_NE(prisoner, nullptr);
    // As a damaged file would give them: a kind outside the table, met, primary, not a win; and
    // a rescue whose unit's index lies beyond the pool.
    Parse({"PO CALLUNITS WIN 1", "PO RESCUE Prisoner WIN 1"});
    // Clearing the record sets win to 0; together with primary and met at 1 it looks like a
    // primary lose objective that has come true, which would lose the level if its kind were not
    // looked at.
    g_objectives[0] = {};
    g_objectives[0].kind = 40;
    g_objectives[0].primary = 1;
    g_objectives[0].met = 1;
    // For a count by name the same index only starts a new search, but a rescue does not look for
    // the name again and fails although the prisoner still stands in the world.
    g_objectives[1].objIndex = 600;
    Checks(4);  // the kind outside the table is never met, so it loses nothing
    EXPECT_EQ(Messages(), Ids{});
    Checks(4);
    EXPECT_EQ(g_objectives[1].met, 1u);  // its unit counts as gone
    EXPECT_EQ(g_objectives[1].win, 0u);
    Checks(4);
    EXPECT_EQ(Messages(), Lost());
}
