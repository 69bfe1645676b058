// The mouse handlers: their gates, the panels' turns, the drag, the orders of a click with their
// formation byte for byte, the building placement, a full queue, and the right button.
#include "tests/shell/selection_world.h"

#include <algorithm>
#include <cmath>

#include "shell/key_commands.h"
#include "shell/overlay.h"
#include "units/building_site.h"

namespace {

struct MouseOrders : SelectionWorld {
    // A left click at (x, y): press and release.
    static void Click(int x, int y) {
        OnLButtonDown(x, y, 0);
        OnLButtonUp(x, y, 0);
    }
    static D3DVECTOR Offset(const D3DVECTOR& p, float x, float z) { return {p.x + x, p.y, p.z + z}; }
};

}  // namespace

TEST_F(MouseOrders, WithTheInputDisabledNoHandlerChangesAnythingOrCallsAnyone) {
    g_bInputEnabled = 0;
    QUnit* u = Unit(0, {32, 0, 32});
    Select({u});
    g_cursorAction = 2;
    g_dragState = 0;
    Trace();
    OnLButtonDown(100, 100, 1);
    OnMouseMove(200, 200, 1);
    OnLButtonUp(200, 200, 0);
    OnRButtonDown(10, 10, 2);
    OnRButtonUp(10, 10, 0);
    OnMButtonDown(0);
    OnMButtonUp(0);
    EXPECT_EQ(Trace(), (Lines{"OnLButtonDown(100, 100, 0x1)", "OnMouseMove(200, 200, 0x1)", "OnLButtonUp(200, 200, 0x0)",
                              "OnRButtonDown(10, 10, 0x2)", "OnRButtonUp(10, 10, 0x0)"}));
    EXPECT_EQ(g_dragState, 0);
    EXPECT_EQ(g_nSelected, 1);
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(MouseOrders, WhileTheCommandCentreIsOpenEachEventGoesToItAlone) {
    batchMapMan.open = 1;
    QUnit* u = Unit(0, {32, 0, 32});
    Select({u});
    struct Case {
        std::function<void()> event;
        Lines calls;
    };
    const Case cases[] = {
        {[] { OnLButtonDown(1, 2, 0); }, {"OnLButtonDown(1, 2, 0x0)", "QBatchMapMan::IsOpen()", "QBatchMapMan::OnLButtonDown(1, 2)"}},
        {[] { OnLButtonUp(1, 2, 0); }, {"OnLButtonUp(1, 2, 0x0)", "QBatchMapMan::IsOpen()", "QBatchMapMan::OnLButtonUp(1, 2)"}},
        {[] { OnMouseMove(1, 2, 0); }, {"OnMouseMove(1, 2, 0x0)", "QBatchMapMan::IsOpen()", "QBatchMapMan::OnMouseMove(1, 2)"}},
        {[] { OnRButtonDown(1, 2, 0); },
         {"OnRButtonDown(1, 2, 0x0)", "QBatchMapMan::IsOpen()", "QBatchMapMan::OnRButtonDown(1, 2)"}},
        {[] { OnRButtonUp(1, 2, 0); }, {"OnRButtonUp(1, 2, 0x0)", "QBatchMapMan::IsOpen()"}},
    };
    Trace();
    for (const Case& c : cases) {
        c.event();
        EXPECT_EQ(Trace(), c.calls);
    }
    EXPECT_EQ(g_dragState, 0);
    EXPECT_EQ(g_nSelected, 1);
}

TEST_F(MouseOrders, APressGoesToThePanelsInTheirOrderOutsideMouseLook) {
    // Each panel takes the press through a state of its own: the command panel by a press on
    // its strip with a unit selected, the projectile panel by its set answer, the minimap by a press on its map area, the event
    // strip by a Shift press on its text with an event listed.
    struct Case {
        POINT at;
        std::function<void()> arrange, undo;
    };
    const Case cases[] = {
        {{5, 470},
         [] {
             g_selection[0] = Unit(0, {20, 0, 20});
             g_nSelected = 1;
         },
         [] {
             g_selection[0]->Release(0);
             g_nSelected = 0;
         }},
        {{5, 6}, [] { projMan.lButtonDownResult = 1; }, [] { projMan.lButtonDownResult = 0; }},
        {{580, 420}, [] {}, [] { LookDown(); }},
        {{320, 45},
         [] {
             QEvent e;
             e.kind = kEventBuildingsUnderAttack;
             eventMan.Add(e);
             g_keyState[0x2A] = 0x80;
         },
         [] { g_keyState[0x2A] = 0; }},
    };
    const char* const panels[] = {"QUIMan", "QProjMan", "QMiniMapMan", "QEventMan"};
    for (int taker = 0; taker < 4; ++taker) {
        const Case& c = cases[taker];
        c.arrange();
        Trace();
        OnLButtonDown(c.at.x, c.at.y, 0);
        Lines calls;
        for (const std::string& l : Trace())
            if (l.find("OnLButtonDown(") != std::string::npos) calls.push_back(l);
        const std::string args = "(" + std::to_string(c.at.x) + ", " + std::to_string(c.at.y) + ")";
        Lines want = {"OnLButtonDown" + args.substr(0, args.size() - 1) + ", 0x0)"};
        for (int k = 0; k <= taker; ++k)
            want.push_back(std::string(panels[k]) + "::OnLButtonDown" + args);
        EXPECT_EQ(calls, want) << panels[taker];
        EXPECT_EQ(g_dragState, 0) << panels[taker];  // taken: no drag
        c.undo();
    }
    EXPECT_EQ(eventMan.count, 0);  // the strip's jump forgot the event
    OnLButtonDown(5, 6, 0);
    EXPECT_EQ(g_dragState, 1);
    EXPECT_EQ(g_dragRect.left, 5);
    EXPECT_EQ(g_dragRect.bottom, 6);
    // In mouse-look no panel is asked and no drag starts.
    g_dragState = 0;
    g_bMouseLook = 1;
    Trace();
    OnLButtonDown(5, 6, 0);
    for (const std::string& l : Trace()) EXPECT_EQ(l.find("::OnLButtonDown"), std::string::npos) << l;
    EXPECT_EQ(g_dragState, 0);
    g_bMouseLook = 0;
    // Nor while a building is placed, nor while a drag state is set.
    g_pPlacing = Building(0, {20, 0, 20});
    OnLButtonDown(5, 6, 0);
    EXPECT_EQ(g_dragState, 0);
    g_pPlacing = nullptr;
    g_dragState = 3;
    OnLButtonDown(5, 6, 0);
    EXPECT_EQ(g_dragState, 3);
}

TEST_F(MouseOrders, ADragFollowsTheCursorAndItsReleaseIsAClickOrABox) {
    struct Case {
        int x0, y0, x1, y1;
        RECT result;
    };
    const Case cases[] = {
        {100, 100, 103, 97, {100, 100, 100, 100}},   // within 4 pixels both ways: a click at (left, bottom)
        {100, 100, 97, 103, {97, 103, 97, 103}},
        {100, 100, 104, 100, {100, 100, 104, 100}},  // 4 pixels in one direction: a box
        {100, 100, 100, 96, {100, 96, 100, 100}},
        {200, 250, 100, 150, {100, 150, 200, 250}},  // ordered on release
    };
    for (const Case& c : cases) {
        g_dragState = 0;
        OnLButtonDown(c.x0, c.y0, 0);
        OnMouseMove(c.x1 + 50, c.y1 + 50, 0);
        OnMouseMove(c.x1, c.y1, 0);
        EXPECT_EQ(g_dragRect.right, c.x1);
        EXPECT_EQ(g_dragRect.bottom, c.y1);
        g_pickFilter = 0x20;
        OnLButtonUp(c.x1, c.y1, 0);
        EXPECT_EQ(g_dragState, 2);
        EXPECT_EQ(g_pickFilter, 0u);
        EXPECT_EQ(g_dragRect.left, c.result.left) << c.x1;
        EXPECT_EQ(g_dragRect.top, c.result.top) << c.x1;
        EXPECT_EQ(g_dragRect.right, c.result.right) << c.x1;
        EXPECT_EQ(g_dragRect.bottom, c.result.bottom) << c.x1;
    }
}

TEST_F(MouseOrders, TheSwallowedReleaseMouseLookAndThePanelsEndTheRelease) {
    QUnit* u = Unit(0, {32, 0, 32});
    Select({u});
    g_cursorAction = 2;
    g_swallowLUp = 1;
    Click(320, 240);
    EXPECT_EQ(g_swallowLUp, 0u);
    EXPECT_EQ(g_dragState, 1);  // the press began a drag; only the release was eaten
    EXPECT_EQ(netMan.fill, 0u);
    OnLButtonUp(320, 240, 0);  // the next one is not
    EXPECT_EQ(Queued().size(), 1u);
    // In mouse-look the release does nothing.
    g_dragState = 1;
    g_bMouseLook = 1;
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(g_dragState, 1);
    g_bMouseLook = 0;
    // A panel that takes the release ends the handler: the command panel lets go of a button
    // released away from it.
    QUnit* held = Unit(0, {20, 0, 20});
    g_selection[0] = held;
    g_nSelected = 1;
    uiMan.nButtons = 1;
    uiMan.buttons[0] = QUIButton{};
    uiMan.pressed = &uiMan.buttons[0];
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(g_dragState, 1);
    EXPECT_EQ(uiMan.pressed, nullptr);
    g_nSelected = 0;
    held->Release(0);
    // Over a panel a drag still ends, but no order is given.
    g_overPanel = 1;
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(g_dragState, 2);
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(MouseOrders, TenGroundUnitsGoToTheFormationAroundThePoint) {
    std::vector<QUnit*> units;
    for (int k = 0; k < 10; ++k) units.push_back(Unit(0, {20.0f + k, 0, 20}));
    g_nSelected = 0;
    for (QUnit* u : units) g_selection[g_nSelected++] = u;
    g_cursorAction = 2;
    Click(300, 200);
    const D3DVECTOR p = Pick(300, 200);
    const std::vector<Bytes> sent = Queued();
    ASSERT_EQ(sent.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        const D3DVECTOR& o = g_moveOffsets[k];
        EXPECT_EQ(sent[k], Of(MoveOrder(units[k]->poolIndex, {p.x + 3 * o.x, p.y + 3 * o.y, p.z + 3 * o.z}, 0))) << k;
    }
    EXPECT_EQ(sent[9], Of(MoveOrder(units[9]->poolIndex, Offset(p, -6, 0), 0)));
    EXPECT_EQ(g_dragState, 0);
    EXPECT_EQ(g_pickFilter, 0u);
}

TEST_F(MouseOrders, FlyersFormAWedgeWhoseArmsPointBackTowardThem) {
    const D3DVECTOR p = Pick(320, 240);
    // Three flyers whose centres average P + (0, 0, 10).
    std::vector<QUnit*> flyers;
    for (float x : {-2.0f, 0.0f, 2.0f}) flyers.push_back(Unit(0, {p.x + x, 0, p.z + 10}, fixture::kUnitFlyer));
    for (QUnit* f : flyers) ASSERT_NE(f->oFlags & OF_FLYING, 0u);
    const float dy = flyers[0]->vCentre.y;  // their centres stand above the ground
    for (QUnit* f : flyers) f->vCentre = {f->vPos.x, dy, f->vPos.z};
    QUnit* ground = Unit(0, {10, 0, 10});
    QUnit* fourth = Unit(0, {p.x, 0, p.z + 10}, fixture::kUnitFlyer);
    fourth->vCentre = {p.x, dy, p.z + 10};
    Select({flyers[0], ground, flyers[1], flyers[2], fourth});
    g_cursorAction = 2;
    Click(320, 240);
    const std::vector<Bytes> sent = Queued();
    ASSERT_EQ(sent.size(), 5u);
    const float h = std::sqrt(0.5f) * 3;
    const auto near = [&](const Bytes& b, const QGameObj* o, const D3DVECTOR& to) {
        ASSERT_EQ(b.size(), 20u);
        float v[3];
        std::memcpy(v, b.data() + 4, 12);
        EXPECT_NEAR(v[0], to.x, 1e-5f);
        EXPECT_NEAR(v[1], to.y, 1e-5f);
        EXPECT_NEAR(v[2], to.z, 1e-5f);
        EXPECT_EQ(b[16] | b[17] << 8, o->poolIndex);
        EXPECT_EQ(b[18], 0);  // keep-group 0
    };
    // Flyers first, in selection order; then the ground unit, counted from 0 of its own.
    near(sent[0], flyers[0], p);
    near(sent[1], flyers[1], Offset(p, h, h));
    near(sent[2], flyers[2], Offset(p, -h, h));
    near(sent[3], fourth, Offset(p, 2 * h, 2 * h));
    EXPECT_EQ(sent[4], Of(MoveOrder(ground->poolIndex, p, 0)));
}

TEST_F(MouseOrders, AMoveWhereThereIsNoGroundSendsNothingAndEndsTheDrag) {
    QUnit* u = Unit(0, {32, 0, 32});
    Select({u});
    g_cursorAction = 2;
    g_pickFilter = 0x4;
    GameWorld::PlaceCamera({32, 20, 32}, {0, 1, 0});  // looking up
    g_terrainView.Update();
    Click(320, 240);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(g_dragState, 0);
    // Without a selection a click is left to the selection.
    g_nSelected = 0;
    Click(320, 240);
    EXPECT_EQ(g_dragState, 2);
}

TEST_F(MouseOrders, TargetActionsSendOneMessagePerObjectAndDropTheTarget) {
    QUnit* a = Unit(0, {30, 0, 30});
    QUnit* b = Unit(0, {31, 0, 30});
    QBuilding* target = Building(1, {40, 0, 40});
    struct Case {
        int action;
        BYTE kind;
    };
    for (const Case& c : {Case{1, ORDER_ATTACK}, Case{7, ORDER_COLLECT}, Case{8, ORDER_RESCUE}, Case{5, ORDER_ENTER}}) {
        Select({a, b});
        g_cursorAction = c.action;
        g_pHover = target;
        target->oFlags |= OF_HIGHLIGHTED;
        g_pickFilter = 0x8;
        Click(100, 100);
        const std::vector<Bytes> sent = Queued();
        ASSERT_EQ(sent.size(), 2u) << c.action;
        for (int i = 0; i < 2; ++i) {
            const QGameObj* o = i ? b : a;
            const Bytes want = c.action == 1 ? Of(AttackOrder(o->poolIndex, 12, target->poolIndex, 13, 1))
                                             : Of(TargetOrder(c.kind, o->poolIndex, 12, target->poolIndex, 13));
            EXPECT_EQ(sent[i], want) << c.action;
        }
        EXPECT_EQ(target->oFlags & OF_HIGHLIGHTED, 0u);
        EXPECT_EQ(g_pHover, nullptr);
        EXPECT_EQ(g_dragState, 0);
        EXPECT_EQ(g_pickFilter, 0u);
    }
    // Other actions, or no target: the click is left to the selection.
    for (int action : {0, 3, 4, 6, 9}) {
        Select({a});
        g_cursorAction = action;
        g_pHover = target;
        Click(100, 100);
        EXPECT_EQ(g_dragState, 2) << action;
        EXPECT_EQ(netMan.fill, 0u);
    }
    g_cursorAction = 1;
    g_pHover = nullptr;
    Click(100, 100);
    EXPECT_EQ(g_dragState, 2);
}

TEST_F(MouseOrders, ARefusedOrderIsLostAndTheNextObjectsOrderIsStillTried) {
    QUnit* a = Unit(0, {30, 0, 30});
    QUnit* b = Unit(0, {31, 0, 30});
    QUnit* c = Unit(0, {32, 0, 30});
    QBuilding* target = Building(1, {40, 0, 40});
    Select({a, b, c});
    g_cursorAction = 1;
    g_pHover = target;
    netMan.fill = 4076;
    Click(100, 100);
    EXPECT_EQ(netMan.fill, 4090u);  // the first attack fits
    const Lines t = Trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "QNetMan::QueueCommand refused 14 bytes at 4090"), 2);
    EXPECT_STREQ(g_msgMiddle, "bufpos=4090 - OVERFLOW!!!");
    // A move of 20 bytes does not fit after 4076.
    netMan.fill = 4076;
    Select({a});
    g_cursorAction = 2;
    g_msgMiddleTime = 0;
    Click(320, 240);
    EXPECT_EQ(netMan.fill, 4076u);
    EXPECT_STREQ(g_msgMiddle, "bufpos=4076 - OVERFLOW!!!");
    EXPECT_EQ(g_msgMiddleTime, 0.25f);
    netMan.fill = 0;
    // With the queue switched off nothing is queued and nothing shows.
    g_sysInfo.commandQueueOn = 0;
    g_msgMiddleTime = 0;
    Click(320, 240);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(g_msgMiddleTime, 0.0f);
}

TEST_F(MouseOrders, ABuildingIsPlacedWhereTheGroundMayCarryIt) {
    QUnit* builder = Unit(0, {20, 0, 20});
    QBuilding* b = Building(0, {10, 0, 10});
    b->owner = builder;
    g_pPlacing = b;
    const D3DVECTOR p = Pick(320, 240);
    ASSERT_EQ(CanBuildAt(p), 1);
    // Something in the way: nothing is sent and the placement goes on.
    QStatic* rock = GameWorld::Static(fixture::kStaticBox, {p.x + 2, 0, p.z});
    ASSERT_NE(rock, nullptr);
    g_dragState = 5;
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(g_pPlacing, b);
    EXPECT_EQ(g_dragState, 5);
    rock->Release(1);
    // A cell that may not carry a building.
    const POINT cell = {static_cast<LONG>(p.x), static_cast<LONG>(p.z)};
    WORD& flags = g_pTerrain->cellFlags[cell.y * 512 + cell.x];
    const WORD kept = flags;
    flags = 0x808;
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(netMan.fill, 0u);
    flags = kept;
    // A full queue refuses it: the placement goes on.
    netMan.fill = 4080;
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(g_pPlacing, b);
    EXPECT_EQ(g_dragState, 0);
    netMan.fill = 0;
    OnLButtonUp(320, 240, 0);
    const std::vector<Bytes> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Of(BuildOrder(builder->poolIndex, b->poolIndex, p)));
    EXPECT_EQ(g_pPlacing, nullptr);
    b->owner = nullptr;
}

TEST_F(MouseOrders, APlacementClickWithoutGroundIsIgnored) {
    QBuilding* b = Building(0, {10, 0, 10});
    g_pPlacing = b;
    GameWorld::PlaceCamera({32, 20, 32}, {0, 1, 0});
    g_terrainView.Update();
    g_dragState = 1;
    OnLButtonUp(320, 240, 0);
    EXPECT_EQ(g_pPlacing, b);
    EXPECT_EQ(g_dragState, 1);
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(MouseOrders, TheRightButtonClearsTheSelectionAndTheTarget) {
    QUnit* a = Unit(0, {30, 0, 30});
    QUnit* b = Unit(0, {31, 0, 30});
    QBuilding* target = Building(1, {40, 0, 40});
    const auto arrange = [&] {
        Select({a, b});
        a->oFlags |= OF_HIGHLIGHTED;
        g_pHover = target;
        target->oFlags |= OF_SELECTED | OF_HIGHLIGHTED;
        g_dragState = 3;
        g_pickFilter = 0x20;
    };
    arrange();
    OnRButtonDown(50, 60, 0);
    EXPECT_EQ(g_nSelected, 0);
    EXPECT_EQ(a->oFlags & (OF_SELECTED | OF_HIGHLIGHTED), 0u);
    EXPECT_EQ(b->oFlags & OF_SELECTED, 0u);
    EXPECT_EQ(target->oFlags & (OF_SELECTED | OF_HIGHLIGHTED), 0u);
    EXPECT_EQ(g_pHover, nullptr);
    EXPECT_EQ(g_dragState, 0);
    EXPECT_EQ(g_pickFilter, 0u);
    // With a command-panel button held the selection stays; the rest is cleared.
    static int button;
    arrange();
    uiMan.pressed = reinterpret_cast<QUIButton*>(&button);
    OnRButtonDown(50, 60, 0);
    EXPECT_EQ(g_nSelected, 2);
    EXPECT_NE(a->oFlags & OF_SELECTED, 0u);
    EXPECT_EQ(g_pHover, nullptr);
    EXPECT_EQ(g_dragState, 0);
    EXPECT_EQ(uiMan.pressed, nullptr);  // SetMode(0) lets it go
    // Not while the frame runs; the minimap and the event strip see it first.
    arrange();
    g_bInFrame = 1;
    OnRButtonDown(50, 60, 0);
    EXPECT_EQ(g_nSelected, 2);
    g_bInFrame = 0;
    // A press on the minimap's map area with units selected sends them there and keeps them.
    Trace();
    OnRButtonDown(580, 420, 0);
    EXPECT_EQ(g_nSelected, 2);
    const Lines t = Trace();
    EXPECT_NE(std::find(t.begin(), t.end(), "QMiniMapMan::OnRButtonDown(580, 420)"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "QEventMan::OnRButtonDown(580, 420)"), t.end());
    netMan.fill = 0;
    // In mouse-look nothing.
    g_bMouseLook = 1;
    OnRButtonDown(50, 60, 0);
    EXPECT_EQ(g_nSelected, 2);
}

TEST_F(MouseOrders, WithOneUnitSelectedTheRightButtonCancelsOnlyThePlacement) {
    QUnit* u = Unit(0, {30, 0, 30});
    QBuilding* b = Building(0, {10, 0, 10});
    Select({u});
    g_pPlacing = b;
    OnRButtonDown(50, 60, 0);
    EXPECT_FALSE(b->inUse);
    EXPECT_EQ(g_pPlacing, nullptr);
    EXPECT_EQ(g_nSelected, 1);
    EXPECT_NE(u->oFlags & OF_SELECTED, 0u);
    EXPECT_NE(std::find(host::TraceLines().begin(), host::TraceLines().end(), "QUIMan::SetMode(0)"),
              host::TraceLines().end());
}

TEST_F(MouseOrders, InEditorPlacementModeWithNothingSelectedTheRightButtonSpawns) {
    g_bEditPlace = 1;
    g_editBrush.kind = 13;
    g_editBrush.buildingSpawn.defId = fixture::kBuildingAnt;
    OnRButtonDown(50, 60, 0);
    ASSERT_EQ(g_procMan.buildings.count, 1);
    const QGameObj& placed = g_procMan.buildings.objects[g_procMan.buildings.active[0]];
    const D3DVECTOR p = Pick(50, 60);
    EXPECT_EQ(placed.vPos.x, p.x);
    EXPECT_EQ(placed.vPos.z, p.z);
    // With something selected the press empties the selection and places nothing.
    Select({Unit(0, {30, 0, 30})});
    OnRButtonDown(50, 60, 0);
    EXPECT_EQ(g_procMan.buildings.count, 1);
    EXPECT_EQ(g_nSelected, 0);
    g_editBrush = {};
}

TEST_F(MouseOrders, GroupKeysSelectMoreThanTenAndTheFormationRepeatsItsOffsets) {
    std::vector<QUnit*> units;
    for (int k = 0; k < 12; ++k) {
        units.push_back(Unit(0, {10.0f + 2 * k, 0, 20}));
        units.back()->groupID = 3;
    }
    OnChar('3', 0);  // the group key
    ASSERT_EQ(g_nSelected, 12);
    g_cursorAction = 2;
    Click(320, 240);
    const D3DVECTOR p = Pick(320, 240);
    const std::vector<Bytes> sent = Queued();
    ASSERT_EQ(sent.size(), 12u);
    for (int k = 10; k < 12; ++k) {
        const D3DVECTOR& o = g_moveOffsets[k % 10];
        EXPECT_EQ(sent[k], Of(MoveOrder(units[k]->poolIndex, {p.x + 3 * o.x, p.y, p.z + 3 * o.z}, 0))) << k;
    }
    // A Shift-click keeps ten of the previous selection at most.
    g_keyState[0x2A] = 0x80;
    g_nDraw = 0;
    Entry(units[11], 100, 100);
    g_dragState = 2;
    g_dragRect = {100, 100, 100, 100};
    RebuildSelectionAndHover(100, 100);
    EXPECT_EQ(g_nPrevSelected, 10);
    EXPECT_EQ(g_nSelected, 10);
    for (QUnit* u : units) EXPECT_EQ((u->oFlags & OF_SELECTED) != 0, u->poolIndex <= units[9]->poolIndex);
}
