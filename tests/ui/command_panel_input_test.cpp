// The command panel's input, driven through the shell's mouse handlers as a person would: the
// press, hover and release protocol, the armed commands' target clicks, the commands on release,
// create and cancel, and the auto-repeat of the slave market.
#include <cmath>

#include "host/testkit/testkit.h"
#include "tests/ui/panel_world.h"
#include "units/projectile.h"
#include "units/weapon.h"

namespace {

constexpr DWORD kFoodToLumber = 5;

float Ground(const D3DVECTOR& a, const D3DVECTOR& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The screen point of the ground under the camera's middle and its world point.
D3DVECTOR PickAt(int x, int y) {
    D3DVECTOR p{};
    EXPECT_EQ(g_terrainView.PickGround(x, y, &p, 0, nullptr), 1);
    return p;
}

}  // namespace

TEST_F(PanelWorld, APressHoldsTheButtonAndAReleaseOutsideLetsItGo) {
    QUnit* u = Unit(fixture::kPanelRanked);
    QUnit* target = Unit(fixture::kPanelRanked, 1, {36, 0, 32});
    Select({u});
    uiMan.SetMode(0);
    g_pHover = target;
    target->oFlags |= OF_HIGHLIGHTED;
    const QUIButton* hold = Find(CMD_HOLD);
    ASSERT_NE(hold, nullptr);
    const POINT p = Middle(hold);
    host::ClearTrace();
    OnLButtonDown(p.x, p.y, 0);
    EXPECT_EQ(uiMan.pressed, hold);
    EXPECT_EQ(hold->state, 1);
    EXPECT_EQ(g_pHover, nullptr);
    EXPECT_EQ(target->oFlags & OF_HIGHLIGHTED, 0u);
    // Hover: another button lights, the held one stays pressed.
    const QUIButton* stop = Find(CMD_STOP);
    EXPECT_EQ(uiMan.OnMouseMove(Middle(stop).x, Middle(stop).y), 1);
    EXPECT_EQ(stop->state, 2);
    EXPECT_EQ(uiMan.hovered, stop);
    EXPECT_EQ(hold->state, 1);
    EXPECT_EQ(uiMan.OnMouseMove(p.x, p.y), 1);
    EXPECT_EQ(stop->state, 0);
    EXPECT_EQ(hold->state, 1);
    // Released away from it: nothing is sent.
    OnLButtonUp(p.x, 200, 0);
    EXPECT_EQ(uiMan.pressed, nullptr);
    EXPECT_TRUE(Queued().empty());
    // Released on it: one hold order.
    ClickAt(p.x, p.y);
    const auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Kind(), ORDER_HOLD);
    // A click on the strip with no button under it is taken: no drag, no order.
    OnLButtonDown(100, 470, 0);
    EXPECT_EQ(g_dragState, 0);
    OnLButtonUp(100, 470, 0);
    EXPECT_TRUE(Queued().empty());
    // In mode 0 outside placement mode the weapon-dock icon does not press.
    const QUIButton* dock = nullptr;
    for (int i = 0; i < uiMan.nButtons; ++i)
        if (uiMan.buttons[i].kind == BTN_DOCK_WEAPON) dock = &uiMan.buttons[i];
    ASSERT_NE(dock, nullptr);
    OnLButtonDown(Middle(dock).x, Middle(dock).y, 0);
    EXPECT_EQ(uiMan.pressed, nullptr);
    OnLButtonUp(Middle(dock).x, Middle(dock).y, 0);
    EXPECT_EQ(uiMan.OnRButtonUp(0, 0), 1);
    g_nSelected = 0;
    EXPECT_EQ(uiMan.OnRButtonUp(0, 0), 0);
    target->Release(0);
}

TEST_F(PanelWorld, HitTestCoversThePanelPictureAHeldButtonAndThePageBoxes) {
    const LONG pw = uiMan.panelPicture->width, ph = uiMan.panelPicture->height;
    EXPECT_EQ(uiMan.HitTest(0, 480 - ph), 1);
    EXPECT_EQ(uiMan.HitTest(pw - 1, 479), 1);
    EXPECT_EQ(uiMan.HitTest(pw, 479), 0);
    EXPECT_EQ(uiMan.HitTest(0, 480 - ph - 1), 0);
    QBuilding* mine = Building(fixture::kBuildingMine);
    Select({mine});
    uiMan.SetMode(11);
    EXPECT_EQ(uiMan.HitTest(128, 480 - 94), 1);
    EXPECT_EQ(uiMan.HitTest(327, 480 - 63), 1);
    EXPECT_EQ(uiMan.HitTest(328, 480 - 63), 0);
    uiMan.mode = 6;
    EXPECT_EQ(uiMan.HitTest(132, 480 - 94), 1);
    EXPECT_EQ(uiMan.HitTest(268, 480 - 94), 0);
    uiMan.mode = 0;
    EXPECT_EQ(uiMan.HitTest(200, 400), 0);
    uiMan.pressed = &uiMan.buttons[0];
    EXPECT_EQ(uiMan.HitTest(600, 10), 1);
    uiMan.pressed = nullptr;
    mine->Release(0);
}

TEST_F(PanelWorld, MoveSendsTheFarthestUnitToThePointAndTheOthersAroundIt) {
    std::vector<QUnit*> units;
    for (int i = 0; i < 5; ++i) units.push_back(Unit(fixture::kPanelRanked, 0, {20.0f + 2 * i, 0, 20}));
    Select({units[0], units[1], units[2], units[3], units[4]});
    uiMan.SetMode(0);
    Click(CMD_MOVE);
    ASSERT_NE(uiMan.pressed, nullptr);
    EXPECT_EQ(uiMan.armedClicks, 1);
    const D3DVECTOR p = PickAt(320, 240);
    ClickAt(320, 240);
    const auto q = Queued();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].U16(16), units[0]->poolIndex);  // the farthest from the point
    const D3DVECTOR first = q[0].Point(4);
    EXPECT_EQ(first.x, p.x);
    EXPECT_EQ(first.z, p.z);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(q[i].Kind(), ORDER_MOVE);
        EXPECT_EQ(q[i].U16(16), units[i]->poolIndex);
        EXPECT_LE(Ground(q[i].Point(4), p), 5.0f + 1e-4f);
    }
    for (const QOrderMsg& m : q) EXPECT_EQ(m.U8(18), 0);
    EXPECT_EQ(uiMan.mode, 0);
    EXPECT_EQ(uiMan.pressed, nullptr);
    EXPECT_EQ(g_swallowLUp, 0u);  // the release was swallowed
    // One unit goes to the point exactly.
    Select({units[2]});
    uiMan.SetMode(0);
    Click(CMD_MOVE);
    ClickAt(320, 240);
    const auto one = Queued();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Point(4).x, p.x);
    for (QUnit* u : units) u->Release(0);
}

TEST_F(PanelWorld, AttackCallsTheUnitsDirectlyAndABuildingsAttackDoesNothing) {
    QUnit* a = Unit(fixture::kPanelRanked, 0, {30, 0, 30});
    QUnit* enemy = Unit(fixture::kPanelRanked, 1, {34, 0, 32});
    Select({a});
    uiMan.SetMode(0);
    Click(CMD_ATTACK);
    EXPECT_EQ(g_pickFilter, PICK_ANY);
    EXPECT_EQ(g_cursorAction, 1);
    EXPECT_EQ(g_dragState, 3);
    g_pHover = enemy;
    ClickAt(320, 240);
    EXPECT_EQ(a->target, enemy);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(uiMan.mode, 0);
    // A building's attack arms and takes the click, and nothing attacks.
    QBuilding* b = Building(fixture::kPanelPlant);
    b->oFlags |= 0;
    Select({b});
    uiMan.SetMode(0);
    uiMan.nButtons = 0;
    uiMan.AddButton(g_pGameInfo->buttonImages[CMD_ATTACK], nullptr, 0, 0, 0, CMD_OWN);
    Click(CMD_ATTACK);
    EXPECT_NE(uiMan.pressed, nullptr);
    g_pHover = enemy;
    ClickAt(320, 240);
    EXPECT_EQ(uiMan.pressed, nullptr);
    EXPECT_EQ(enemy->target, nullptr);
    EXPECT_TRUE(Queued().empty());
    b->Release(0);
    enemy->Release(0);
    a->Release(0);
}

TEST_F(PanelWorld, EachArmedCommandSetsItsTargetFilter) {
    QUnit* caster = Unit(fixture::kPanelCaster);
    QSpellType* spell = SpellType(fixture::kPanelSpellObject, 0);
    struct Case {
        DWORD command;
        DWORD spellFlags;
        DWORD filter;
        int action;
        int drag;
    };
    const Case cases[] = {
        {CMD_ATTACK, 0, 0x40, 1, 3},      {CMD_SACRIFICE, 0, 0x40, 1, 3}, {CMD_TELEPORT, 0, 0x40, 1, 3},
        {CMD_REPAIR, 0, 0x38, 5, 3},      {CMD_CAPTURE, 0, 0x618, 6, 3},  {CMD_LINK, 0, 0xB8, 9, 3},
        {CMD_SPELL, 0, 0x40, 3, 3},       {CMD_SPELL, 0x8000, 0x42, 3, 3}, {CMD_SPELL, 0x100000, 0x144, 3, 3},
        {CMD_SPELL, 0x400004, 0x44, 3, 3}, {CMD_SPELL, 0x4000, 0x10, 4, 0}, {CMD_SPELL, 0x2, 0x164, 3, 3},
    };
    Select({caster});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + std::to_string(c.spellFlags));
        spell->spellFlags = c.spellFlags;
        uiMan.SetMode(0);
        g_dragState = 0;
        uiMan.nButtons = uiMan.gridCount = 0;
        ASSERT_EQ(uiMan.AddButton(uiMan.sacrificeDef, c.command == CMD_SPELL ? spell : nullptr,
                                  c.command == CMD_SPELL ? BTN_SPELL_TYPE : BTN_PLAIN, 1, 0, c.command), 1);
        if (c.command == CMD_ATTACK) uiMan.buttons[0].clicks = 2;
        Click(c.command);
        EXPECT_EQ(g_pickFilter, c.filter);
        EXPECT_EQ(g_cursorAction, c.action);
        EXPECT_EQ(g_dragState, c.drag);
    }
    caster->Release(0);
}

TEST_F(PanelWorld, SpellsAreCastAtAnObjectAPointOrTheMinimapsPoint) {
    QUnit* caster = Unit(fixture::kPanelCaster);
    QUnit* friendUnit = Unit(fixture::kPanelRanked, 0, {36, 0, 30});
    SpellType(fixture::kPanelSpellObject, 0);
    SpellType(fixture::kPanelSpellPoint, 0x4000);
    SpellType(fixture::kPanelSpellTwo, 0x2);
    Select({caster});
    uiMan.SetMode(12);
    const int spells = g_procMan.spells.count;
    // An object spell on the hover object.
    Click(CMD_SPELL, 0);
    g_pHover = friendUnit;
    ClickAt(320, 240);
    auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Kind(), ORDER_CAST);
    EXPECT_EQ(q[0].U16(4), caster->poolIndex);
    EXPECT_EQ(q[0].U16(6), KIND_UNIT);
    EXPECT_EQ(q[0].U16(10), friendUnit->poolIndex);
    EXPECT_EQ(q[0].U16(12), KIND_UNIT);
    EXPECT_EQ(q[0].Point(16).x, friendUnit->vPos.x);
    EXPECT_EQ(g_procMan.spells.count, spells + 1);
    EXPECT_EQ(uiMan.mode, 0);
    // A point spell on the ground.
    uiMan.SetMode(12);
    Click(CMD_SPELL, 1);
    const D3DVECTOR p = PickAt(300, 200);
    ClickAt(300, 200);
    q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].U16(10), 0xFFFF);
    EXPECT_EQ(q[0].Point(16).x, p.x);
    EXPECT_EQ(q[0].Point(16).z, p.z);
    // On the minimap: the point under the pixel, 1.5 over the ground.
    miniMapMan.left = 520;
    miniMapMan.top = 360;
    miniMapMan.scale = 1.25f;
    uiMan.SetMode(12);
    Click(CMD_SPELL, 1);
    ClickAt(580, 420);
    q = Queued();
    ASSERT_EQ(q.size(), 1u);
    const D3DVECTOR m = q[0].Point(16);
    EXPECT_NEAR(m.x, 256.0f, 1e-3f);
    EXPECT_NEAR(m.z, 256.0f, 1e-3f);
    EXPECT_NEAR(m.y, 1.5f, 1e-3f);  // the flat ground lies at 0 there, or none: 0
    // A two-click spell: the first click keeps it pending, the second sends it.
    uiMan.SetMode(12);
    Click(CMD_SPELL, 2);
    g_pHover = friendUnit;
    ClickAt(320, 240);
    ASSERT_NE(g_pPendingSpell, nullptr);
    EXPECT_TRUE(Queued().empty());
    ClickAt(300, 200);
    q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].U16(10), friendUnit->poolIndex);
    EXPECT_EQ(g_pPendingSpell, nullptr);
    // A second click with no ground cancels and the rebuild releases the spell.
    const int before = g_procMan.spells.count;
    uiMan.SetMode(12);
    Click(CMD_SPELL, 2);
    g_pHover = friendUnit;
    ClickAt(320, 240);
    ASSERT_NE(g_pPendingSpell, nullptr);
    EXPECT_EQ(g_procMan.spells.count, before + 1);
    GameWorld::PlaceCamera({32, 20, 32}, {0, 1, 0});  // looking up: no ground under any pixel
    g_terrainView.Update();
    ClickAt(300, 200);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(g_pPendingSpell, nullptr);
    EXPECT_EQ(g_procMan.spells.count, before);
    friendUnit->Release(0);
    caster->Release(0);
}

// One conversion for both: a point spell cast on the minimap and a right click there send the
// caster to the same x and z, pixel for pixel (its edges included).
TEST_F(PanelWorld, APointSpellAndARightClickOnTheMinimapTakeTheSamePointAtEachPixel) {
    QUnit* caster = Unit(fixture::kPanelCaster);
    ASSERT_NE(caster, nullptr);
    SpellType(fixture::kPanelSpellObject, 0);
    SpellType(fixture::kPanelSpellPoint, 0x4000);
    SpellType(fixture::kPanelSpellTwo, 0x2);
    miniMapMan.left = 520;
    miniMapMan.top = 360;
    miniMapMan.scale = 1.25f;
    miniMapMan.shown = 1;
    // Inside, and the first and the last pixel of the map area (its corner at 523.75, 363.75,
    // its side 112.5).
    const POINT pixels[] = {{580, 420}, {561, 377}, {600, 466}, {524, 364}, {636, 476}};
    for (const POINT& at : pixels) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        Select({caster});
        uiMan.SetMode(12);
        Click(CMD_SPELL, 1);
        ClickAt(at.x, at.y);
        std::vector<QOrderMsg> q = Queued();
        ASSERT_EQ(q.size(), 1u);
        ASSERT_EQ(q[0].Kind(), ORDER_CAST);
        const D3DVECTOR cast = q[0].Point(16);
        Select({caster});
        OnRButtonDown(at.x, at.y, 0);
        OnRButtonUp(at.x, at.y, 0);
        q = Queued();
        ASSERT_EQ(q.size(), 1u);
        ASSERT_EQ(q[0].Kind(), ORDER_MOVE);
        const D3DVECTOR move = q[0].Point(4);
        EXPECT_EQ(move.x, cast.x);
        EXPECT_EQ(move.z, cast.z);
    }
    caster->Release(0);
}

TEST_F(PanelWorld, TargetCommandsNeedTheirTargetOrReturnToModeZero) {
    QBuilding* altar = Building(fixture::kPanelPlant);
    QUnit* own = Unit(fixture::kPanelRanked, 0, {30, 0, 30});
    QUnit* foreign = Unit(fixture::kPanelRanked, 1, {34, 0, 30});
    QBuilding* foreignHall = Building(fixture::kPanelHall, 1, {10, 0, 10});
    QBuilding* ownHall = Building(fixture::kPanelHall, 0, {50, 0, 10});
    struct Case {
        QGameObj* selected;
        DWORD command;
        QGameObj* hover;
        BYTE kind;  // of the one order, 0 for none
    };
    const Case cases[] = {
        {altar, CMD_SACRIFICE, own, ORDER_SACRIFICE}, {altar, CMD_SACRIFICE, foreign, 0},
        {altar, CMD_TELEPORT, foreign, ORDER_TELEPORT}, {own, CMD_REPAIR, ownHall, ORDER_ENTER},
        {own, CMD_REPAIR, foreignHall, 0},              {altar, CMD_LINK, ownHall, ORDER_LINK_FF},
        {own, CMD_CAPTURE, foreignHall, ORDER_CAPTURE}, {own, CMD_CAPTURE, ownHall, 0},
        {altar, CMD_SACRIFICE, nullptr, 0},            {own, CMD_CAPTURE, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Select({c.selected});
        uiMan.SetMode(0);
        uiMan.nButtons = uiMan.gridCount = 0;
        uiMan.AddButton(uiMan.sacrificeDef, nullptr, 0, 0, 0, c.command);
        Click(c.command);
        g_pHover = c.hover;
        ClickAt(320, 240);
        const auto q = Queued();
        ASSERT_EQ(q.size(), c.kind ? 1u : 0u);
        if (c.kind) { EXPECT_EQ(q[0].Kind(), c.kind); }
        EXPECT_EQ(uiMan.mode, 0);
        EXPECT_EQ(uiMan.pressed, nullptr);
    }
    for (QGameObj* o : std::initializer_list<QGameObj*>{altar, own, foreign, foreignHall, ownHall}) o->Release(0);
}

TEST_F(PanelWorld, ReleasedCommandsActAtOnce) {
    QUnit* a = Unit(fixture::kPanelRanked, 0, {30, 0, 30});
    QUnit* b = Unit(fixture::kPanelRanked, 0, {34, 0, 30});
    QBuilding* plant = Building(fixture::kPanelPlant);
    // Stop and hold, one order per selected object; defend calls the units.
    Select({a, b, plant});
    uiMan.SetMode(0);
    uiMan.nButtons = uiMan.gridCount = 0;
    uiMan.AddButton(g_pGameInfo->buttonImages[CMD_STOP], nullptr, 0, 0, 0, CMD_OWN);
    uiMan.AddButton(g_pGameInfo->buttonImages[CMD_HOLD], nullptr, 0, 0, 0, CMD_OWN);
    Click(CMD_STOP);
    auto q = Queued();
    ASSERT_EQ(q.size(), 3u);
    for (const QOrderMsg& m : q) {
        EXPECT_EQ(m.Kind(), ORDER_STOP);
        for (int i = 4; i < 16; ++i) EXPECT_EQ(m.U8(i), 0);
    }
    EXPECT_EQ(q[2].U16(16), plant->poolIndex);
    uiMan.nButtons = uiMan.gridCount = 0;
    uiMan.AddButton(g_pGameInfo->buttonImages[CMD_HOLD], nullptr, 0, 0, 0, CMD_OWN);
    Click(CMD_HOLD);
    EXPECT_EQ(Queued().size(), 2u);
    // The plant: production opens the market, its arrows scroll within bounds, the keys too.
    Select({plant});
    uiMan.SetMode(0);
    Click(CMD_PRODUCTION);
    EXPECT_EQ(uiMan.mode, 11);
    Click(CMD_LIST_RIGHT);
    EXPECT_EQ(g_listScroll, 1);
    Click(CMD_LIST_RIGHT);
    EXPECT_EQ(g_listScroll, 1);
    Click(CMD_LIST_LEFT);
    Click(CMD_LIST_LEFT);
    EXPECT_EQ(g_listScroll, 0);
    EXPECT_EQ(uiMan.OnKeyDown(205, 0), 1);
    EXPECT_EQ(g_listScroll, 1);
    EXPECT_EQ(uiMan.OnKeyDown(203, 0), 1);
    EXPECT_EQ(g_listScroll, 0);
    EXPECT_EQ(uiMan.OnKeyDown(0x3B, 0), 0);
    uiMan.SetMode(0);
    EXPECT_EQ(uiMan.OnKeyDown(205, 0), 0);
    // Clone opens the list and zeroes the sliders; a listed type makes an inactive preview.
    uiMan.sliders[0].knobOffset = 9;
    Click(CMD_CLONE);
    EXPECT_EQ(uiMan.mode, 3);
    EXPECT_EQ(g_pPanelObject, plant);
    EXPECT_EQ(uiMan.sliders[0].knobOffset, 0);
    const int units = g_procMan.units.count;
    Click(0, 1);  // the caster's icon, after back
    ASSERT_NE(g_pPreviewUnit, nullptr);
    EXPECT_NE(g_pPreviewUnit->oFlags & OF_INACTIVE, 0u);
    EXPECT_EQ(uiMan.mode, 4);  // it has docks
    EXPECT_EQ(g_procMan.units.count, units + 1);
    // Its tab frames the tab; the rank tab opens the ranks; a disallowed rank does nothing.
    Click(CMD_TAB_DOCK);
    EXPECT_EQ(uiMan.mode, 4);
    EXPECT_EQ(g_bPanelFrame, 1u);
    Click(CMD_TAB_RANK);
    EXPECT_EQ(uiMan.mode, 8);
    Click(CMD_RANK_FIRST);  // Recon: the caster allows every rank
    EXPECT_EQ(uiMan.currentRankDef, uiMan.rankDefs[0]);
    Click(CMD_NORMAL);
    EXPECT_EQ(uiMan.currentRankDef, uiMan.normalDef);
    // A round of the dock page re-arms the preview and keeps the mode.
    uiMan.SetMode(4);
    const QUIButton* round = nullptr;
    for (int i = 0; i < uiMan.nButtons; ++i)
        if (uiMan.buttons[i].kind == BTN_PROJ_TYPE) round = &uiMan.buttons[i];
    ASSERT_NE(round, nullptr);
    ClickAt(Middle(round).x, Middle(round).y);
    EXPECT_EQ(uiMan.mode, 4);
    auto* weapon = dynamic_cast<QWeapon*>(g_pPreviewUnit->docks[0].object);
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->pProjType, nullptr);
    EXPECT_EQ(weapon->pProjType->id, fixture::kPanelShellA);
    // Cancel releases the preview.
    Click(CMD_CANCEL);
    EXPECT_EQ(g_pPreviewUnit, nullptr);
    EXPECT_EQ(g_procMan.units.count, units);
    EXPECT_EQ(uiMan.mode, 0);
    // The ranked unit allows Recon and Elite only.
    uiMan.SetMode(0);
    Click(CMD_CLONE);
    Click(0, 2);
    ASSERT_NE(g_pPreviewUnit, nullptr);
    uiMan.SetMode(8);
    Click(CMD_RANK_FIRST + 1);  // Mage
    EXPECT_EQ(uiMan.currentRankDef, uiMan.normalDef);
    Click(CMD_RANK_FIRST + 2);  // Elite
    EXPECT_EQ(uiMan.currentRankDef, uiMan.rankDefs[2]);
    // Sell calls the building.
    uiMan.SetMode(0);
    const LONG metal = g_players[0].resAmount[2];
    Click(CMD_SELL);
    EXPECT_GT(g_players[0].resAmount[2], metal);
    a->Release(0);
    b->Release(0);
}

TEST_F(PanelWorld, IconClicksNarrowTheSelection) {
    QUnit* a = Unit(fixture::kPanelRanked, 0, {30, 0, 30});
    QUnit* b = Unit(fixture::kPanelRanked, 0, {32, 0, 30});
    QUnit* c = Unit(fixture::kPanelRanked, 0, {34, 0, 30});
    Select({a, b, c});
    uiMan.SetMode(0);
    Click(CMD_ICON_UNIT, 1);
    ASSERT_EQ(g_nSelected, 1);
    EXPECT_EQ(g_selection[0], b);
    EXPECT_EQ(a->oFlags & OF_SELECTED, 0u);
    Select({a, b, c});
    uiMan.SetMode(0);
    g_keyState[0x2A] = 0x80;
    Click(CMD_ICON_UNIT, 0);
    g_keyState[0x2A] = 0;
    ASSERT_EQ(g_nSelected, 2);
    EXPECT_EQ(g_selection[0], b);
    EXPECT_EQ(g_selection[1], c);
    // In placement mode the icon opens the object's sheet.
    std::vector<std::string> tabs;
    host::testkit::OnDialog("PanelRanked Properties", [&](host::testkit::DialogDriver& d) {
        tabs = d.Tabs();
        d.Cancel();
    });
    g_bEditPlace = 1;
    Select({a});
    uiMan.SetMode(0);
    Click(CMD_ICON_UNIT, 0);
    EXPECT_EQ(tabs.size(), 4u);
    QStatic* box = GameWorld::Static(fixture::kStaticBox, {20, 0, 20});
    tabs.clear();
    host::testkit::OnDialog("StaticBox Properties", [&](host::testkit::DialogDriver& d) {
        tabs = d.Tabs();
        d.Cancel();
    });
    const int sheets = static_cast<int>(tabs.size());
    EXPECT_EQ(sheets, 0);
    // The static has no icon of its own in the fixture: its sheet opens from a button made for it.
    Select({box});
    uiMan.nButtons = uiMan.iconCount = 0;
    uiMan.AddButton(uiMan.normalDef, box, BTN_STATIC, 0, 0, 0);
    uiMan.buttons[0].command = CMD_ICON_STATIC;
    Click(CMD_ICON_STATIC);
    EXPECT_EQ(tabs.size(), 2u);
    g_bEditPlace = 0;
    box->Release(0);
    a->Release(0);
    b->Release(0);
    c->Release(0);
}

TEST_F(PanelWorld, CreateQueuesTheCloneOrPlacesTheBuilding) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    uiMan.SetMode(0);
    Click(CMD_CLONE);
    Click(0, 1);
    ASSERT_NE(g_pPreviewUnit, nullptr);
    const WORD unit = g_pPreviewUnit->poolIndex;
    Click(CMD_CREATE);
    auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Kind(), ORDER_CLONE);
    EXPECT_EQ(q[0].U16(4), plant->poolIndex);
    EXPECT_EQ(q[0].U16(6), unit);
    EXPECT_EQ(q[0].F32(8), fixture::kPanelCloneTime);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(q[0].I32(12 + 4 * i), fixture::kPanelCloneCost[i]);
    EXPECT_EQ(q[0].I32(32), 0);
    EXPECT_EQ(g_pPreviewUnit, nullptr);
    EXPECT_EQ(uiMan.mode, 4);
    // Six at once: five times the time and each cost.
    uiMan.SetMode(0);
    Click(CMD_CLONE);
    Click(0, 1);
    Click(CMD_CREATE_SIX);
    q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].F32(8), fixture::kPanelCloneTime * 5.0f);
    EXPECT_EQ(q[0].I32(12), fixture::kPanelCloneCost[0] * 5);
    EXPECT_EQ(q[0].I32(32), 1);
    // A refused order gives the unit back to its pool.
    uiMan.SetMode(0);
    Click(CMD_CLONE);
    Click(0, 1);
    const int units = g_procMan.units.count;
    netMan.fill = kOrderQueueSize - 8;
    Click(CMD_CREATE);
    EXPECT_EQ(g_procMan.units.count, units - 1);
    EXPECT_EQ(uiMan.mode, 0);
    netMan.fill = 0;
    // A builder's create makes the ghost that the next world click places.
    QUnit* builder = Unit(fixture::kPanelBuilder, 0, {20, 0, 20});
    Select({builder});
    uiMan.SetMode(0);
    Click(CMD_BUILD);
    EXPECT_EQ(uiMan.mode, 2);
    Click(0, 1);
    ASSERT_NE(g_pPreviewBuilding, nullptr);
    EXPECT_EQ(uiMan.mode, 8);
    QBuilding* ghost = g_pPreviewBuilding;
    Click(CMD_CREATE);
    EXPECT_EQ(g_pPlacing, ghost);
    EXPECT_EQ(ghost->owner, builder);
    EXPECT_EQ(ghost->oFlags & OF_INACTIVE, 0u);
    EXPECT_EQ(uiMan.mode, 8);
    // Cancel on the unit releases the ghost.
    Click(CMD_CANCEL);
    EXPECT_EQ(g_pPlacing, nullptr);
    plant->Release(0);
    builder->Release(0);
}

TEST_F(PanelWorld, HoldingBuyRepeatsEveryFrameAfterAQuarterSecond) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    QPlayer& p = g_players[0];
    p.resAmount[2] = 1000;
    const LONG slaves = p.nSlavesTotal;
    uiMan.SetMode(11);
    Click(CMD_BUY_SLAVE);
    EXPECT_EQ(p.resAmount[2], 900);
    EXPECT_EQ(p.nSlavesTotal, slaves + 1);
    // Held for a second at 30 frames a second: one a frame from the quarter second on.
    p.resAmount[2] = 1000;
    const POINT at = Middle(Find(CMD_BUY_SLAVE));
    OnLButtonDown(at.x, at.y, 0);
    for (int f = 0; f < 30; ++f) {
        g_frameTime = 1.0f / 30;
        uiMan.Update();
    }
    OnLButtonUp(at.x, at.y, 0);
    EXPECT_EQ(p.resAmount[2], 0);
    EXPECT_EQ(p.nSlavesTotal, slaves + 11);
    // Selling gives back 50 each.
    Click(CMD_SELL_SLAVE);
    EXPECT_EQ(p.resAmount[2], 50);
    EXPECT_EQ(p.nSlavesTotal, slaves + 10);
    plant->Release(0);
}
