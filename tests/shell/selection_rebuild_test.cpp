// The frame's part of the selection on a sorted draw list filled by hand: the rebuild after a
// click or a box, the cursor action, the hover target with the pick filter, the hover names, the
// drop after the objects are drawn, and the pruning.
#include "tests/shell/selection_world.h"

#include <algorithm>

namespace {

// The cursor stands at (300, 200); an entry there is under it.
constexpr int kX = 300, kY = 200;

// The helpers drive RebuildSelectionAndHover through the globals it reads: the drag rectangle and
// state, the key table and the cursor action. These outlive a call, so a test that changes one
// sets it back before the next step.
struct Rebuild : SelectionWorld {
    // The selection rebuilt after a release of the given rectangle, the cursor at (kX, kY).
    static void Released(RECT r) {
        // The rectangle goes in together with state 2, which marks a released drag waiting to be
        // used. The rebuild consumes it and leaves the state at 0, so each release needs both set
        // again.
        g_dragRect = r;
        g_dragState = 2;
        RebuildSelectionAndHover(kX, kY);
    }
    // A rectangle without width or height counts as a click, which picks by an entry's screen
    // radius. A real box instead takes the entries strictly inside it.
    static void Clicked() { Released({kX, kY, kX, kY}); }
    // Returns a copy of the first g_nSelected entries, so a comparison checks the count, the
    // members and their order at once.
    static std::vector<QGameObj*> Selected() { return {g_selection, g_selection + g_nSelected}; }
    // 0x2A is DirectInput's scan code for the left Shift key, and the high bit 0x80 of its byte
    // means held down. The key stays down for later clicks until Shift(false).
    static void Shift(bool on) { g_keyState[0x2A] = on ? 0x80 : 0; }
    // The hover step alone (no release), the action set first.
    static void HoverWith(int action) {
        // The action is only a starting value: outside the panels the rebuild may replace it
        // before it looks for a target. State 0 keeps the selection from being rebuilt as well.
        g_cursorAction = action;
        g_dragState = 0;
        RebuildSelectionAndHover(kX, kY);
    }
};

}  // namespace

TEST_F(Rebuild, AnEntryIsUnderTheCursorWithinItsScreenRadius) {
    // UnitBox has radius 1; the camera stands at (32, 20, 32).
    QUnit* u = Unit(1, {32, 0, 42});
    // The camera is 20 above the unit and 10 away along z, so d = sqrt(500), about 22.36. The
    // radius on the screen is then 640 / 22.36 + 2, about 30.62 pixels.
    const float d = std::sqrt(20.0f * 20 + 10 * 10);
    const float r = 640.0f * 1.0f / d + 2.0f;
    // A hundredth of a pixel on both sides of the limit, to the left, right, top and bottom: 30.61
    // pixels off still selects the unit, 30.63 does not.
    for (float off : {r - 0.01f, -(r - 0.01f), r + 0.01f, -(r + 0.01f)}) {
        for (bool horizontal : {true, false}) {
            // The draw list is emptied first, otherwise the entry of the previous round could
            // still be hit.
            g_nDraw = 0;
            Entry(u, kX + (horizontal ? off : 0), kY + (horizontal ? 0 : off));
            Clicked();
            EXPECT_EQ(g_nSelected, std::fabs(off) < r ? 1 : 0) << off << horizontal;
        }
    }
}

TEST_F(Rebuild, AClickTakesTheNearestSelectableObjectUnderTheCursor) {
    // Nearest to the camera at (32, 20, 32): the dying unit, the rock, the enemy unit, the enemy
    // building.
    QUnit* dying = Unit(0, {32, 0, 32});
    // Negative hit points mark a unit as dying. It is first in the list and right under the
    // cursor, yet the click passes over it to the next candidate.
    dying->hitpoints = -1;
    QStatic* rock = GameWorld::Static(fixture::kStaticBox, {32, 0, 32.5f});
    QUnit* enemy = Unit(1, {32, 0, 33});
    QBuilding* enemyHouse = Building(2, {40, 0, 40});
    // The entries are added nearest first, because the rebuild expects a sorted list. The
    // distances are 20, about 20.01, about 20.02 and about 22.98. The casts give the list one
    // common element type.
    for (QGameObj* o : {static_cast<QGameObj*>(dying), static_cast<QGameObj*>(rock), static_cast<QGameObj*>(enemy),
                        static_cast<QGameObj*>(enemyHouse)})
        Entry(o, kX, kY);
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{enemy}));
    EXPECT_NE(enemy->oFlags & OF_SELECTED, 0u);
    EXPECT_EQ(g_dragState, 0);
    EXPECT_EQ(Trace().back(), "QUIMan::Rebuild()");  // SetMode(0) rebuilds
    // In editor placement mode statics count.
    g_bEditPlace = 1;
    // The rock now wins over the enemy unit behind it, while the dying unit in front is still
    // passed over.
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{rock}));
    g_bEditPlace = 0;
    // Nothing under the cursor: an empty selection.
    g_nDraw = 0;
    // The enemy's screen radius at this distance is about 34 pixels, and this entry is 290 pixels
    // to the left of the cursor, so the click hits nothing and clears the selection.
    Entry(enemy, 10, 10);
    Clicked();
    EXPECT_EQ(g_nSelected, 0);
    EXPECT_EQ(enemy->oFlags & OF_SELECTED, 0u);
}

TEST_F(Rebuild, ShiftTogglesAUnitInAUnitSelection) {
    QUnit* a = Unit(0, {30, 0, 30});
    QUnit* b = Unit(0, {31, 0, 30});
    QUnit* c = Unit(0, {32, 0, 30});
    QBuilding* house = Building(0, {40, 0, 40});
    Shift(true);
    // Removing a selected one keeps the others in order.
    Select({a, b, c});
    // This single entry stays in the list for the whole test, so every click below lands on b and
    // only the selection, Shift and mouse-look differ.
    Entry(b, kX, kY);
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{a, c}));
    EXPECT_EQ(b->oFlags & OF_SELECTED, 0u);
    // Appending while fewer than ten are selected.
    Clicked();
    // The unit comes back at the end, not in its old place between a and c: toggling twice changes
    // the order.
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{a, c, b}));
    // Shift on an empty selection appends too.
    g_nSelected = 0;
    // Only the count was set to 0, which is enough to empty the selection, since entries past the
    // count are not read.
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{b}));
    // With a building first the click replaces the selection.
    Select({house});
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{b}));
    EXPECT_EQ(house->oFlags & OF_SELECTED, 0u);
    // In mouse-look too.
    Select({a, c});
    g_bMouseLook = 1;
    // Shift is still held, but in mouse-look it has no effect: the click replaces a and c with b
    // instead of adding b to them.
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{b}));
    g_bMouseLook = 0;
    Shift(false);
    // Without Shift the object alone.
    Select({a, c});
    Clicked();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{b}));
}

TEST_F(Rebuild, AShiftClickOnAnotherObjectWithTenSelectedChangesNothing) {
    std::vector<QGameObj*> ten;
    for (int k = 0; k < 10; ++k) ten.push_back(Unit(0, {10.0f + 2 * k, 0, 30}));
    QUnit* eleventh = Unit(0, {40, 0, 40});
    // The selection is filled by hand, with the mark set on each object, because the list and the
    // OF_SELECTED flags have to agree before the click.
    g_nSelected = 0;
    for (QGameObj* o : ten) {
        o->oFlags |= OF_SELECTED;
        g_selection[g_nSelected++] = o;
    }
    Entry(eleventh, kX, kY);
    Shift(true);
    Clicked();
    // The full selection neither grows nor drops its oldest member, and the click does not fall
    // back to replacing it with the eleventh unit.
    EXPECT_EQ(Selected(), ten);
    for (QGameObj* o : ten) EXPECT_NE(o->oFlags & OF_SELECTED, 0u);
    EXPECT_EQ(eleventh->oFlags & OF_SELECTED, 0u);
}

TEST_F(Rebuild, ABoxTakesOwnObjectsOnlyAndUnitsBeatTheRest) {
    std::vector<QUnit*> units;
    std::vector<QBuilding*> houses;
    // In sorted order: three own buildings nearest, then fifteen own units, an enemy unit, a
    // static and a dying unit, all inside the box; and one own unit outside it.
    for (int k = 0; k < 3; ++k) houses.push_back(Building(0, {10.0f + 8 * k, 0, 50}));
    for (int k = 0; k < 15; ++k) units.push_back(Unit(0, {10.0f + 2 * k, 0, 20}));
    QUnit* enemy = Unit(1, {40, 0, 40});
    QStatic* rock = GameWorld::Static(fixture::kStaticBox, {50, 0, 50});
    QUnit* dying = Unit(0, {45, 0, 45});
    dying->hitpoints = -3;
    QUnit* outside = Unit(0, {5, 0, 5});
    for (QGameObj* o : houses) Entry(o, 150, 150);
    for (QGameObj* o : units) Entry(o, 150, 150);
    for (QGameObj* o : {static_cast<QGameObj*>(enemy), static_cast<QGameObj*>(rock), static_cast<QGameObj*>(dying)})
        Entry(o, 150, 150);
    Entry(outside, 100, 150);  // on the box's edge: not strictly inside
    // Strictly inside means 100 < x < 200 and the same for y, so the entries at 150 count and the
    // one at x = 100 does not.
    Released({100, 100, 200, 200});
    ASSERT_EQ(g_nSelected, 10);
    // Fifteen units qualify but a selection holds ten, so the first ten in list order are taken
    // and the last five are left out.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(g_selection[k], units[k]) << k;
    // The buildings come before the units in the list, so this shows that one unit in the box is
    // enough to rule out all buildings, whatever the order.
    for (QBuilding* h : houses) EXPECT_EQ(h->oFlags & OF_SELECTED, 0u);
    // Buildings alone: the nearest one.
    g_nDraw = 0;
    for (QGameObj* o : houses) Entry(o, 150, 150);
    Released({100, 100, 200, 200});
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{houses[0]}));
    // In editor placement mode a box takes statics and other players' objects.
    g_nDraw = 0;
    Entry(rock, 150, 150);
    Entry(enemy, 150, 150);
    g_bEditPlace = 1;
    Released({100, 100, 200, 200});
    // The rock comes first in the list and is allowed here, but the enemy unit still wins: units
    // go before the rest in this mode too.
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{enemy}));
    g_bEditPlace = 0;
}

TEST_F(Rebuild, ThePreviousSelectionKeepsTenAndLosesItsMarks) {
    std::vector<QUnit*> units;
    for (int k = 0; k < 12; ++k) units.push_back(Unit(0, {10.0f + 2 * k, 0, 30}));
    g_nSelected = 0;
    // Twelve are put in on purpose, two over the limit, to show that the copy into the previous
    // selection is cut at ten while the clearing of marks is not.
    for (QUnit* u : units) {
        u->oFlags |= OF_SELECTED | OF_HIGHLIGHTED;
        g_selection[g_nSelected++] = u;
    }
    g_nDraw = 0;
    Released({0, 0, 10, 10});  // a box over nothing
    EXPECT_EQ(g_nPrevSelected, 10);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(g_prevSelection[k], units[k]);
    // Checks all twelve, including the two that did not fit into the previous selection. A mark
    // left on those would have no list to find it by.
    for (QUnit* u : units) EXPECT_EQ(u->oFlags & (OF_SELECTED | OF_HIGHLIGHTED), 0u);
    EXPECT_EQ(g_nSelected, 0);
}

TEST_F(Rebuild, TheCursorActionFallsBackAndBecomesTheMoveForOwnUnits) {
    QUnit* own = Unit(0, {30, 0, 30});
    QUnit* enemy = Unit(1, {31, 0, 30});
    QBuilding* house = Building(0, {40, 0, 40});
    struct Case {
        const char* what;
        std::vector<QGameObj*> selection;
        // 0 is over no panel, 1 over the command panel and 2 over the projectile panel.
        int overPanel;
        bool placing, shift;
        int before, after;
    };
    // Each row gives the state, the action before and the action expected. Own units turn the
    // action into 2, even an armed 3, unless Shift is held, a building is being placed or the
    // cursor is over a panel. Where nothing applies, some actions such as 3 stay and others such
    // as 2 and 10 fall back to 0.
    const std::vector<Case> cases = {
        {"nothing selected: 2 falls back", {}, 0, false, false, 2, 0},
        {"nothing selected: 3 stays", {}, 0, false, false, 3, 3},
        {"nothing selected: 10 falls back", {}, 0, false, false, 10, 0},
        {"an own unit", {own}, 0, false, false, 0, 2},
        {"an own unit replaces an armed 3", {own}, 0, false, false, 3, 2},
        {"an own unit with Shift", {own}, 0, false, true, 1, 0},
        {"an own unit while placing", {own}, 0, true, false, 1, 0},
        {"an own building", {house}, 0, false, false, 7, 0},
        {"an enemy unit", {enemy}, 0, false, false, 5, 5},
        {"over a panel", {own}, 1, false, false, 2, 0},
        {"over a panel 1 stays", {own}, 2, false, false, 1, 1},
    };
    QBuilding* ghost = Building(0, {10, 0, 10});
    for (const Case& c : cases) {
        g_nSelected = 0;
        for (QGameObj* o : c.selection) g_selection[g_nSelected++] = o;
        g_overPanel = c.overPanel;
        g_pPlacing = c.placing ? ghost : nullptr;
        Shift(c.shift);
        g_cursorAction = c.before;
        // Called directly and not through the rebuild, so the hover step cannot change the action
        // again before it is checked.
        UpdateCursorAction(kX, kY);
        EXPECT_EQ(g_cursorAction, c.after) << c.what;
    }
    g_pPlacing = nullptr;
    Shift(false);
}

TEST_F(Rebuild, ThePickFilterExcludesByEachOfItsBits) {
    QUnit* own = Unit(0, {20, 0, 20});
    Select({own});
    const auto dying = [](QGameObj* o) {
        o->hitpoints = -1;
        return o;
    };
    const auto hurt = [](QGameObj* o) {
        o->hitpoints = o->maxHitPoints / 2;
        return o;
    };
    const auto rock = [](const D3DVECTOR& at) {
        QStatic* s = GameWorld::Static(fixture::kStaticBox, at);
        s->ChangePlayer(4);
        return s;
    };
    // A pair for one filter bit: the first object must be refused and the second, which differs in
    // the tested property, must pass.
    struct Row {
        DWORD bit;
        QGameObj* excluded;
        QGameObj* kept;
    };
    // A set bit shuts objects out. 0x2 refuses the living and 0x100 the dying, 0x4 buildings, 0x8
    // units, 0x10 statics, 0x20 other players' objects, 0x200 own ones and 0x400 undamaged ones.
    // 0x80 refuses buildings whose type lacks 0x80 in bFlags.
    const Row rows[] = {
        {0x2, Unit(1, {30, 0, 30}), dying(Unit(1, {30, 0, 31}))},
        {0x100, dying(Unit(1, {30, 0, 32})), Unit(1, {30, 0, 33})},
        {0x4, Building(1, {40, 0, 40}), Unit(1, {30, 0, 34})},
        {0x8, Unit(1, {30, 0, 35}), Building(1, {40, 0, 48})},
        {0x10, rock({50, 0, 50}), Unit(1, {30, 0, 36})},
        {0x20, Unit(1, {30, 0, 37}), Unit(0, {30, 0, 38})},
        {0x200, Unit(0, {30, 0, 39}), Unit(1, {30, 0, 40})},
        {0x400, Unit(1, {30, 0, 41}), hurt(Unit(1, {30, 0, 42}))},
        {0x80, Building(1, {48, 0, 40}, fixture::kBuildingTarget), Building(1, {48, 0, 48}, fixture::kBuildingAnt)},
    };
    // The flag belongs to the building type and not to this one building, so it is cleared again
    // after the loop.
    auto* pickable = dynamic_cast<QBuildingType*>(rows[8].kept->def);
    ASSERT_NE(pickable, nullptr);
    pickable->bFlags = 0x80;
    // An armed spell over the command panel: whatever the filter keeps becomes the target.
    g_overPanel = 1;
    for (const Row& r : rows) {
        g_pickFilter = r.bit;
        for (QGameObj* o : {r.excluded, r.kept}) {
            const DWORD flags = o->menu->flags;
            // Both objects of the pair are made spell targets, so only the filter can tell them
            // apart. The old flags are put back after the check.
            o->menu->flags |= 0x8;
            g_nDraw = 0;
            Entry(o, kX, kY);
            HoverWith(3);
            EXPECT_EQ(g_pHover, o == r.kept ? o : nullptr) << std::hex << r.bit << (o == r.kept ? " kept" : " excluded");
            o->menu->flags = flags;
        }
    }
    pickable->bFlags = 0;
    g_pickFilter = 0;
}

TEST_F(Rebuild, AnOwnBuildingIsEnteredWhenEverySelectedUnitMayEnter) {
    QUnit* a = Unit(0, {20, 0, 20});
    QUnit* b = Unit(0, {22, 0, 20});
    QBuilding* house = Building(0, {40, 0, 40});
    Entry(house, kX, kY);
    Select({a, b});
    // With only one of the two allowed in, the building is no target and the action remains the
    // move, 2. One unit without the flag is enough to block entering for the whole selection.
    a->uFlags |= UF_MAY_ENTER;
    HoverWith(2);
    EXPECT_EQ(g_cursorAction, 2);  // b may not: passed over
    EXPECT_EQ(g_pHover, nullptr);
    b->uFlags |= UF_MAY_ENTER;
    HoverWith(2);
    EXPECT_EQ(g_cursorAction, 5);
    EXPECT_EQ(g_pHover, house);
    EXPECT_NE(house->oFlags & OF_HIGHLIGHTED, 0u);
    // A building first, or a pick filter: no entering.
    Select({house, a});
    HoverWith(0);
    EXPECT_EQ(g_pHover, nullptr);
    Select({a, b});
    // This bit shuts out statics, not buildings, so the house itself would pass. Entering is off
    // because a filter is set at all, and the action stays 0 even with own units selected.
    g_pickFilter = 0x10;
    HoverWith(0);
    EXPECT_EQ(g_cursorAction, 0);
    EXPECT_EQ(g_pHover, nullptr);
    g_pickFilter = 0;
}

TEST_F(Rebuild, AnotherPlayersObjectChoosesTheActionAndMayBecomeTheTarget) {
    QUnit* own = Unit(0, {20, 0, 20});
    struct Case {
        const char* what;
        // The object is made when its row is run, not when the table is built, so a row can also
        // prepare it, for example by making it dying.
        std::function<QGameObj*()> make;
        int before, action;
        bool hover;
    };
    // An action of 2 after the call means that nothing matched and the move for the selected unit
    // remains. Player 3's objects give 8 even when attackable, so that check goes before the
    // attack. A dying attackable unit still gives 1 but does not become the target.
    const std::vector<Case> cases = {
        {"an attackable unit", [] { return Unit(1, {30, 0, 30}, fixture::kUnitTarget); }, 2, 1, true},
        {"an attackable building", [] { return Building(1, {40, 0, 40}, fixture::kBuildingTarget); }, 2, 1, true},
        {"a dying attackable unit",
         [] {
             QUnit* u = Unit(1, {30, 0, 31}, fixture::kUnitTarget);
             u->hitpoints = -2;
             return u;
         },
         2, 1, false},
        {"a resource",
         [] {
             QStatic* s = GameWorld::Static(fixture::kStaticYield, {50, 0, 50});
             s->ChangePlayer(4);
             return s;
         },
         2, 7, true},
        {"a unit of player 3", [] { return Unit(3, {30, 0, 32}); }, 2, 8, true},
        {"an attackable unit of player 3", [] { return Unit(3, {30, 0, 33}, fixture::kUnitTarget); }, 2, 8, true},
        {"an enemy without the bits", [] { return Unit(1, {30, 0, 34}); }, 2, 2, false},
        {"a building without the bits", [] { return Building(2, {40, 0, 48}); }, 2, 2, false},
    };
    for (const Case& c : cases) {
        QGameObj* o = c.make();
        ASSERT_NE(o, nullptr) << c.what;
        g_nDraw = 0;
        Entry(o, kX, kY);
        Select({own});
        HoverWith(c.before);
        EXPECT_EQ(g_cursorAction, c.action) << c.what;
        EXPECT_EQ(g_pHover, c.hover ? o : nullptr) << c.what;
        EXPECT_EQ((o->oFlags & OF_HIGHLIGHTED) != 0, c.hover) << c.what;
    }
}

TEST_F(Rebuild, ABuildingWithoutWeaponsRefusesAnAttackableTarget) {
    QBuilding* tower = Building(0, {20, 0, 20});
    QUnit* enemy = Unit(1, {30, 0, 30}, fixture::kUnitTarget);
    Entry(enemy, kX, kY);
    Select({tower});
    // With no damage in either slot the building cannot attack, so the enemy changes neither the
    // action nor the target.
    tower->attackDamage[0] = tower->attackDamage[1] = 0;
    HoverWith(0);
    EXPECT_EQ(g_cursorAction, 0);
    EXPECT_EQ(g_pHover, nullptr);
    // Damage in the second slot alone is enough to make the enemy a target.
    tower->attackDamage[1] = 5;
    HoverWith(0);
    EXPECT_EQ(g_cursorAction, 1);
    EXPECT_EQ(g_pHover, enemy);
}

TEST_F(Rebuild, NoTargetIsChosenWithTheMoveOrTheMinimapsSpellAction) {
    QUnit* own = Unit(0, {20, 0, 20});
    QUnit* enemy = Unit(1, {30, 0, 30}, fixture::kUnitTarget);
    Entry(enemy, kX, kY);
    Select({own});
    g_overPanel = 1;  // over the command panel the action is not chosen
    for (int action : {2, 4}) {
        HoverWith(action);
        EXPECT_EQ(g_cursorAction, action);
        EXPECT_EQ(g_pHover, nullptr) << action;
    }
    // The same scene with action 1 does find the enemy, which shows that the missing target above
    // came from the actions and not from the entry or the panel.
    HoverWith(1);
    EXPECT_EQ(g_pHover, enemy);
}

TEST_F(Rebuild, AnArmedSpellOverTheCommandPanelTakesItsTargetAndKeepsIt) {
    QUnit* own = Unit(0, {20, 0, 20});
    QUnit* enemy = Unit(1, {30, 0, 30});
    enemy->menu->flags |= 0x8;  // a spell target
    Entry(enemy, kX, kY);
    Select({own});
    // The panel's held button answers the hit test over the whole screen.
    static int button;
    uiMan.pressed = reinterpret_cast<QUIButton*>(&button);
    g_overPanel = uiMan.HitTest(kX, kY);
    // The steps below rely on the value 1 for the command panel: there the armed action 3 is kept,
    // and the target survives the drop after drawing.
    ASSERT_EQ(g_overPanel, 1);
    // The filter refuses own objects, so the enemy unit passes it.
    g_pickFilter = 0x200;
    HoverWith(3);
    EXPECT_EQ(g_cursorAction, 3);
    EXPECT_EQ(g_pHover, enemy);
    DropHoverAfterDraw();
    EXPECT_EQ(g_pHover, enemy);
    EXPECT_NE(enemy->oFlags & OF_HIGHLIGHTED, 0u);
    // Over no panel an action that aims at no target drops it after the objects are drawn.
    g_overPanel = 0;
    for (int action : {0, 2, 3, 4, 6, 9}) {
        // The target and its highlight are set anew in every round, because the round before has
        // dropped both.
        g_pHover = enemy;
        enemy->oFlags |= OF_HIGHLIGHTED;
        g_cursorAction = action;
        DropHoverAfterDraw();
        EXPECT_EQ(g_pHover, nullptr) << action;
        EXPECT_EQ(enemy->oFlags & OF_HIGHLIGHTED, 0u);
    }
    // These are the actions that the hover step pairs with a target: 1 for an attack, 5 for
    // entering, 7 for a resource and 8 for player 3's objects. They keep it after the drawing.
    for (int action : {1, 5, 7, 8}) {
        g_pHover = enemy;
        g_cursorAction = action;
        DropHoverAfterDraw();
        EXPECT_EQ(g_pHover, enemy) << action;
    }
    enemy->menu->flags &= ~0x8u;
    uiMan.pressed = nullptr;
    g_pickFilter = 0;
}

TEST_F(Rebuild, TheNearestObjectUnderTheCursorDecides) {
    QUnit* own = Unit(0, {20, 0, 20});
    QUnit* near = Unit(1, {30, 0, 30}, fixture::kUnitTarget);
    QUnit* far = Unit(1, {34, 0, 34}, fixture::kUnitTarget);
    // The order of the entries decides here: both units stand sqrt(408), about 20.2, from a camera
    // at (32, 20, 32).
    Entry(near, kX, kY);
    Entry(far, kX, kY);
    Select({own});
    HoverWith(2);
    EXPECT_EQ(g_pHover, near);
    EXPECT_NE(near->oFlags & OF_HIGHLIGHTED, 0u);
    EXPECT_EQ(far->oFlags & OF_HIGHLIGHTED, 0u);
    // A nearer own building that may not be entered is passed over.
    QBuilding* house = Building(0, {26, 0, 26});
    g_nDraw = 0;
    Entry(house, kX, kY);
    Entry(near, kX, kY);
    // The house is first in the list but the selected unit lacks UF_MAY_ENTER, so the search goes
    // on to the enemy behind it instead of ending without a target.
    HoverWith(2);
    EXPECT_EQ(g_pHover, near);
}

TEST_F(Rebuild, HoverNamesListTheUnitsAndBuildingsUnderTheCursorWithNothingSelected) {
    std::vector<QGameObj*> objects;
    for (int k = 0; k < 18; ++k) objects.push_back(Unit(1, {10.0f + k, 0, 30}));
    QBuilding* house = Building(1, {40, 0, 40});
    QStatic* rock = GameWorld::Static(fixture::kStaticBox, {50, 0, 50});
    QUnit* away = Unit(1, {5, 0, 5});
    Entry(house, kX, kY);
    Entry(rock, kX, kY);
    Entry(away, 10, 10);
    for (QGameObj* o : objects) Entry(o, kX, kY);
    // Every object starts with the flag set, so the counts below also show that the hover step
    // clears old flags and does not only set new ones.
    for (int i = 0; i < g_nDraw; ++i) g_drawObjs[i]->instFlags |= OBJ_NAME_LISTED;
    HoverWith(0);
    ASSERT_EQ(g_nHoverNames, 16);
    // From the farthest: the last sixteen units; the building and the rest miss out.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(g_hoverNames[k], g_nDraw - 1 - k);
    int listed = 0;
    for (int i = 0; i < g_nDraw; ++i) listed += (g_drawObjs[i]->instFlags & OBJ_NAME_LISTED) != 0;
    EXPECT_EQ(listed, 16);
    EXPECT_EQ(rock->instFlags & OBJ_NAME_LISTED, 0u);
    EXPECT_EQ(away->instFlags & OBJ_NAME_LISTED, 0u);
    // Not with a selection, in mouse-look, with another action, or over the projectile panel.
    const auto none = [] {
        // Runs the hover step with the action already set, so a caller prepares the state first
        // and then asks whether the list came out empty.
        HoverWith(g_cursorAction);
        return g_nHoverNames == 0;
    };
    // The selected unit belongs to player 1, so it does not turn the action into the move. The
    // list is empty because of the selection itself.
    Select({objects[0]});
    g_cursorAction = 0;
    EXPECT_TRUE(none());
    g_nSelected = 0;
    g_bMouseLook = 1;
    EXPECT_TRUE(none());
    g_bMouseLook = 0;
    g_cursorAction = 3;
    EXPECT_TRUE(none());
    g_cursorAction = 0;
    g_overPanel = 2;
    EXPECT_TRUE(none());
    g_overPanel = 1;
    // Over the command panel the names are listed, unlike over the projectile panel. It also shows
    // that the scene could still produce names after the empty results.
    EXPECT_FALSE(none());
}

TEST_F(Rebuild, PruningDropsTheDeadTheUnusedAndTheDocked) {
    QUnit* alive = Unit(0, {20, 0, 20});
    QUnit* dead = Unit(0, {22, 0, 20});
    QUnit* gone = Unit(0, {24, 0, 20});
    QUnit* docked = Unit(0, {26, 0, 20});
    QBuilding* carrier = Building(0, {40, 0, 40});
    QBuilding* ghost = Building(0, {10, 0, 10});
    QUnit* target = Unit(1, {30, 0, 30});
    // The one survivor stands between units that must go, so the pruning has to close the gaps on
    // both sides.
    Select({dead, alive, gone, docked});
    docked->oFlags |= OF_HIGHLIGHTED;
    dead->hitpoints = -1;
    gone->Release(1);
    docked->owner = carrier;
    // A drag, a highlighted target and a building being placed are set up to show what a changed
    // selection count resets along with the selection.
    g_dragState = 3;
    g_pHover = target;
    target->oFlags |= OF_HIGHLIGHTED;
    g_pPlacing = ghost;
    // Reading the trace also empties it, so the check below sees only calls made by the pruning.
    Trace();
    PruneSelection();
    EXPECT_EQ(Selected(), (std::vector<QGameObj*>{alive}));
    EXPECT_EQ(docked->oFlags & (OF_SELECTED | OF_HIGHLIGHTED), 0u);
    EXPECT_EQ(g_dragState, 0);
    // Only the highlight is taken from the target; the pointer to it stays. The building being
    // placed, in contrast, is released and its pointer cleared.
    EXPECT_EQ(g_pHover, target);
    EXPECT_EQ(target->oFlags & OF_HIGHLIGHTED, 0u);
    EXPECT_EQ(g_pPlacing, nullptr);
    EXPECT_FALSE(ghost->inUse);
    EXPECT_EQ(Trace().back(), "QUIMan::Rebuild()");
    // An unchanged count leaves the rest alone.
    g_dragState = 3;
    g_pPlacing = Building(0, {12, 0, 12});
    // The only selected unit is still alive, so the count stays at 1 and the interface is not
    // rebuilt either.
    PruneSelection();
    EXPECT_EQ(g_dragState, 3);
    EXPECT_NE(g_pPlacing, nullptr);
    EXPECT_TRUE(Trace().empty());
    // The docking link was set by hand, so it is taken off by hand before the world is torn down.
    docked->owner = nullptr;
}
