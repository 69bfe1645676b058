// The command panel's model: its start-up, the placement of its buttons, the buttons of each
// mode for a table of selections, and SetMode and Refresh.
#include "tests/ui/panel_world.h"

#include "objects/archive.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/shell/game_display.h"
#include "units/game_info.h"
#include "units/weapon.h"

namespace {

// Init's lookups by name, in their order.
std::vector<std::string> InitLookups() {
    // The index order of PanelResourceName is the order Init asks for its resources, so a name's
    // place in this list tells how far Init gets before it misses that one.
    std::vector<std::string> names;
    for (int i = 0; i < fixture::kPanelResourceNames; ++i) names.push_back(fixture::PanelResourceName(i));
    return names;
}

}  // namespace

// The test calls Init nowhere before its first checks, so it relies on the fixture having started
// the panel. It then takes the panel through Release and a second Init, so the pointers checked at
// the end come from the second start.
TEST_F(PanelWorld, InitLoadsItsResourcesAndStartsEmpty) {
    EXPECT_EQ(uiMan.mode, 0);
    EXPECT_EQ(uiMan.nButtons, 0);
    // An ASSERT, because the next checks read normalDef's name: if both pointers were null, the
    // comparison alone would pass and the name would be read through null.
    ASSERT_NE(uiMan.currentRankDef, nullptr);
    EXPECT_EQ(uiMan.currentRankDef, uiMan.normalDef);
    EXPECT_STREQ(uiMan.normalDef->name, "Normal");
    EXPECT_EQ(uiMan.backDef->command, 0u);  // the fixture's record says 7
    EXPECT_EQ(uiMan.advancedBuildDef->command, 1041u);
    ASSERT_NE(uiMan.clickSound, nullptr);
    EXPECT_EQ(uiMan.clickSound->id, fixture::kButtonClick);
    EXPECT_EQ(uiMan.panelPicture, g_pGameInfo->panelBmp);
    // The rank definitions carry consecutive commands, so a rank's index is its command less 1020:
    // rank 3 answers to 1023. The mode 8 page below shows the same codes in another order.
    for (int r = 0; r < kRankCount; ++r) EXPECT_EQ(uiMan.rankDefs[r]->command, 1020u + r);
    for (int k = 0; k < 4; ++k) {
        // The four boxes stack 10 apart and are 8 high, which leaves a gap of 2: tops 438, 448,
        // 458 and 468, bottoms 446, 456, 466 and 476. Each slider also points back at the panel
        // that owns it.
        const RECT& b = uiMan.sliders[k].box;
        EXPECT_EQ(b.left, 195);
        EXPECT_EQ(b.top, 480 - 42 + 10 * k);
        EXPECT_EQ(b.right, 255);
        EXPECT_EQ(b.bottom, 480 - 34 + 10 * k);
        EXPECT_EQ(uiMan.sliders[k].owner, &uiMan);
    }
    // Release forgets everything, the panel's objects too (the pools go with the game); a second
    // Init works.
    QUnit* preview = Unit(fixture::kPanelRanked);
    // Both globals point at the same unit, so that clearing just one of them in Release would be
    // noticed.
    g_pPreviewUnit = preview;
    g_pPanelObject = preview;
    uiMan.Release();
    EXPECT_EQ(g_pPreviewUnit, nullptr);
    EXPECT_EQ(g_pPanelObject, nullptr);
    // The panel's Release only forgot the unit and did not free it, so the test still owns it and
    // hands it back here.
    preview->Release(0);
    EXPECT_EQ(uiMan.font, nullptr);
    EXPECT_EQ(uiMan.penGreen, nullptr);
    EXPECT_EQ(uiMan.penFrame, nullptr);
    EXPECT_EQ(uiMan.hpBar, nullptr);
    EXPECT_EQ(uiMan.windowPicture, nullptr);
    EXPECT_EQ(uiMan.clickSound, nullptr);
    ASSERT_EQ(uiMan.Init(), 1);
    EXPECT_NE(uiMan.penFrame, nullptr);
    EXPECT_STREQ(uiMan.hpBarBack->name, "BMPSysHitpointBarBack");
}

TEST(PanelInit, WithoutAnyOfItsResourcesGameInitialisationFailsAtThePanel) {
    const std::vector<std::string> names = InitLookups();
    // Without the count an empty list would let the loop below pass without testing a single name.
    ASSERT_EQ(names.size(), 33u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each name gets a new harness and display, so nothing that a failed start leaves behind
        // reaches the next round. The display is declared after the harness it is built on and so
        // is destroyed before it.
        host::testkit::Harness h;
        FixtureOptions o;
        o.leaveOut = {name};
        auto display = std::make_unique<GameDisplay>(h, o, DisplayOptions{});
        ASSERT_TRUE(display->ok);
        EXPECT_EQ(GameInit(), 0);
        const auto log = traced::LogLines();
        // The two searches together pin down the place of the failure: the step before the panel
        // has been logged and the panel's own has not. A start that failed earlier would also
        // return 0, but would miss the first entry.
        EXPECT_NE(std::find(log.begin(), log.end(), "projMan.Init"), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), "uiMan.Init"), log.end());
        GameQuit();
    }
}

TEST(PanelInit, GameInitialisationLogsThePanel) {
    host::testkit::Harness h;
    auto display = std::make_unique<GameDisplay>(h, FixtureOptions{}, DisplayOptions{});
    ASSERT_TRUE(display->ok);
    ASSERT_EQ(GameInit(), 1);
    const auto lines = traced::LoadingLines();
    // The search compares whole lines, so the step's name and its outcome must stand in one entry
    // exactly as written here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "uiMan.Init()... OK"), lines.end());
    GameQuit();
}

// AddButton is given 0, 0 as the position in each call, yet the buttons land in fixed places: the
// command, or for icons the kind, picks the row, and the number of buttons already in that row
// picks the column.
TEST_F(PanelWorld, AddButtonPlacesEachRowAndCountsItsClicks) {
    QButtonDef* button0 = g_pGameInfo->buttonImages[0];
    QButtonDef* move = g_pGameInfo->buttonImages[1];
    QButtonDef* def6 = g_pGameInfo->buttonImages[6];
    QButtonDef* plain = g_pGameInfo->buttonImages[4];
    QSpellType* two = SpellType(fixture::kPanelSpellTwo, 0x2);
    QSpellType* one = SpellType(fixture::kPanelSpellObject, 0);
    QUnit* u = Unit(fixture::kPanelCaster);
    QButtonDef* icon = u->picture;  // a type icon, command 0
    struct Case {
        QButtonDef* def;
        void* object;
        BYTE kind;
        // CMD_OWN leaves the choice to AddButton: a plain definition gives its own command, such
        // as 4 for image 4, while an object's icon gets 18, 19 or 20 for a unit, a building or a
        // static. Any other value replaces the definition's command.
        DWORD command;
        int before;  // buttons of the same row added first
        LONG x, y;
        DWORD command2;  // the button's command
        BYTE clicks;
    };
    // Columns are 26 apart. The command grid holds six to a row: after 5 others a button stands at
    // 138 + 5 * 26 = 268, after 6 it wraps to 138 on the row at 448. Icons go five to a row: after
    // 4 the place is 1 + 4 * 26 = 105, after 5 it is 1 on the row at 440.
    const Case cases[] = {
        {button0, nullptr, 0, CMD_OWN, 0, 296, 452, 0, 1},
        {plain, nullptr, 0, 1015, 0, 151, 389, 1015, 1},
        {plain, nullptr, 0, 1016, 1, 177, 389, 1016, 1},
        {plain, nullptr, 0, 1017, 0, 151, 389, 1017, 1},
        {plain, nullptr, 0, 1001, 0, 151, 389, 1001, 1},
        {plain, nullptr, 0, 1007, 1, 177, 389, 1007, 1},
        {plain, nullptr, 0, 1010, 0, 131, 395, 1010, 1},
        {plain, nullptr, 0, 1011, 0, 308, 395, 1011, 1},
        {plain, nullptr, 0, 1008, 0, 268, 420, 1008, 1},
        {plain, nullptr, 0, 1012, 0, 268, 420, 1012, 1},
        {plain, nullptr, 0, 1009, 0, 268, 436, 1009, 1},
        {plain, nullptr, 0, 1013, 0, 268, 436, 1013, 1},
        {plain, nullptr, 0, CMD_OWN, 0, 138, 422, 4, 1},
        {plain, nullptr, 0, CMD_OWN, 5, 268, 422, 4, 1},
        {plain, nullptr, 0, CMD_OWN, 6, 138, 448, 4, 1},
        {plain, nullptr, 0, CMD_OWN, 11, 268, 448, 4, 1},
        {move, nullptr, 0, CMD_OWN, 0, 138, 422, 1, 2},
        {def6, nullptr, 0, CMD_OWN, 0, 138, 422, 6, 4},
        {plain, nullptr, 0, 1018, 0, 138, 422, 1018, 2},
        {plain, nullptr, 0, 1019, 0, 138, 422, 1019, 2},
        {plain, nullptr, 0, 1032, 0, 138, 422, 1032, 2},
        {plain, nullptr, 0, 1034, 0, 138, 422, 1034, 2},
        {plain, nullptr, 0, 1038, 0, 138, 422, 1038, 2},
        {plain, nullptr, 0, 1039, 0, 138, 422, 1039, 1},
        {plain, one, BTN_SPELL_TYPE, 1014, 0, 138, 422, 1014, 2},
        {plain, two, BTN_SPELL_TYPE, 1014, 0, 138, 422, 1014, 3},
        {icon, u, BTN_UNIT, CMD_OWN, 0, 1, 406, 18, 1},
        {icon, u, BTN_BUILDING, CMD_OWN, 4, 105, 406, 19, 1},
        {icon, u, BTN_STATIC, CMD_OWN, 5, 1, 440, 20, 1},
        {icon, u, BTN_UNIT, CMD_OWN, 9, 105, 440, 18, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " after " + std::to_string(c.before));
        // The row counters must go back to zero along with the button count. Otherwise a case
        // would start where the one before it stopped: after the case with 11 buttons before it,
        // the next grid button would not be at 138, 422.
        uiMan.nButtons = uiMan.iconCount = uiMan.gridCount = uiMan.tabCount = uiMan.listCount = 0;
        for (int i = 0; i < c.before; ++i) ASSERT_EQ(uiMan.AddButton(c.def, c.object, c.kind, 0, 0, c.command), 1);
        ASSERT_EQ(uiMan.AddButton(c.def, c.object, c.kind, 0, 0, c.command), 1);
        // The last entry is the button under test; those before it only filled the row.
        const QUIButton& b = uiMan.buttons[uiMan.nButtons - 1];
        EXPECT_EQ(b.left, c.x);
        EXPECT_EQ(b.top, c.y);
        // The right and bottom edges are inclusive, hence the - 1: a picture 20 wide placed at 138
        // ends at 157.
        EXPECT_EQ(b.right, c.x + c.def->normal->width - 1);
        EXPECT_EQ(b.bottom, c.y + c.def->normal->height - 1);
        EXPECT_EQ(b.command, c.command2);
        EXPECT_EQ(b.clicks, c.clicks);
    }
    // A full table takes no 257th button; a definition without a picture adds none but answers 1.
    uiMan.nButtons = 0;
    // Only the button count was reset, and all calls share one row, so what ends the run is the
    // size of the table and not the room in a row.
    for (int i = 0; i < kPanelButtons; ++i) ASSERT_EQ(uiMan.AddButton(plain, nullptr, 0, 0, 0, 1015), 1);
    EXPECT_EQ(uiMan.AddButton(plain, nullptr, 0, 0, 0, 1015), 0);
    EXPECT_EQ(uiMan.nButtons, kPanelButtons);
    uiMan.nButtons = 0;
    // The answer 1 sets a skipped button apart from a full table, which answers 0; the count shows
    // that nothing was stored.
    EXPECT_EQ(uiMan.AddButton(nullptr, nullptr, 0, 0, 0, 1015), 1);
    EXPECT_EQ(uiMan.nButtons, 0);
    u->Release(0);
}

// SetMode(0) rebuilds the table even when the mode is 0 already, so each block changes the
// selection or a flag, calls it again and compares the whole list of commands. Order counts as
// much as content.
TEST_F(PanelWorld, RebuildListsTheSelectionsCommandsInTableOrder) {
    const Commands walker = {0, 18, 1, 2, 5, 1039, 4, 0};  // the last: its weapon dock (kind 4)
    QUnit* ranked = Unit(fixture::kPanelRanked);
    Select({ranked});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), walker);
    // Command 0 stands both first and last in this list, so only the kind and the dock index tell
    // the weapon dock from the cancel button.
    EXPECT_EQ(uiMan.buttons[7].kind, BTN_DOCK_WEAPON);
    EXPECT_EQ(uiMan.buttons[7].dock, 0);
    // A foreign unit: its icon only; in placement mode the cancel button and its commands.
    QUnit* foreign = Unit(fixture::kPanelRanked, 1);
    Select({foreign});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), Commands{18});
    g_bEditPlace = 1;
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), walker);
    g_bEditPlace = 0;
    // The caster casts while no cooldown runs and it may act where it stands.
    QUnit* caster = Unit(fixture::kPanelCaster);
    Select({caster});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 1, 2, 5, 1039, 14, 4, 0}));
    caster->toNextCastTimeMax = 2.0f;
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), walker);
    caster->toNextCastTimeMax = 0.0f;
    // This flag stays set to the end of the caster's checks. Command 14 therefore comes back
    // further down because of the 0x20 bit in poFlags, which outweighs the liquid, and not because
    // the unit has left it.
    caster->oFlags |= OF_IN_LIQUID;
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), walker);
    caster->poFlags |= 0x20;
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 1, 2, 5, 1039, 14, 4, 0}));
    // The builder builds; repairers repair and the elite capture.
    QUnit* builder = Unit(fixture::kPanelBuilder);
    Select({builder});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 1, 2, 5, 1039, 10, 1041, 4, 0}));
    ranked->uFlags |= 0x2;
    ranked->u2Flags |= 0x400;
    Select({ranked});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 1, 2, 5, 1039, 1032, 1038, 4, 0}));
    // Two selected: no per-unit commands, no docks.
    Select({ranked, builder});
    // The ranked unit still has the two flags set above and the builder can still build, so 1032,
    // 1038, 10 and 1041 are missing because two are selected, not because the units have lost
    // them.
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 18, 1, 2, 5, 1039, 4}));
    // Ten fill two rows of five icons.
    std::vector<QUnit*> ten;
    // The selection is filled by hand, so the count has to start at zero or the units would be
    // added behind the two selected before.
    g_nSelected = 0;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(Unit(fixture::kPanelRanked, 0, {20.0f + i, 0, 20}));
        g_selection[g_nSelected++] = ten.back();
    }
    uiMan.SetMode(0);
    for (int i = 0; i < 10; ++i) {
        const QUIButton* icon = Find(18, i);
        ASSERT_NE(icon, nullptr);
        // The unit at index 7 is the third of the second row: left 1 + 26 * 2 = 53, top 440.
        EXPECT_EQ(icon->left, 1 + 26 * (i % 5));
        EXPECT_EQ(icon->top, i < 5 ? 406 : 440);
    }
    // A unit with a building site: cancel and its icon.
    QBuilding* site = Building(fixture::kPanelHall);
    builder->pSite = site;
    Select({builder});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 18}));
    // The link is cut before the site is released, so the builder is not left pointing at a
    // building that is gone.
    builder->pSite = nullptr;
    site->Release(0);
}

TEST_F(PanelWorld, RebuildListsABuildingsCommandsByItsState) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 19, 11, 17, 1036}));
    plant->bFlags |= BF_ALTAR | BF_TELEPORTER | BF_FORCE_FIELD;
    // The three flags and the slave count together add 1018, 1019, 1034 and 1037. They go in
    // before 1036, which stays last.
    plant->nSlaves = 2;
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 19, 11, 17, 1018, 1019, 1034, 1037, 1036}));
    // A clone in progress: cancel and the icon.
    QUnit* clone = Unit(fixture::kPanelCaster);
    plant->pUnitToClone = clone;
    // The flags and the slaves are still set here, so the short list shows that a running clone
    // hides the other commands whatever the building can do.
    uiMan.SetMode(0);
    EXPECT_EQ(Buttons(), (Commands{0, 19}));
    plant->pUnitToClone = nullptr;
    plant->nSlaves = 0;
    clone->Release(0);
}

TEST_F(PanelWorld, TheListModesShowWhatTheSideIsOffered) {
    QUnit* builder = Unit(fixture::kPanelBuilder);
    Select({builder});
    g_pPanelObject = builder;
    uiMan.SetMode(2);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 0}));
    // The second button with command 0 is the list entry; the first is cancel. Entries are
    // therefore told apart by their kind and object, not by their command.
    ASSERT_NE(Find(0, 1), nullptr);
    const QUIButton* entry = &uiMan.buttons[2];
    EXPECT_EQ(entry->kind, BTN_BUILDING_TYPE);
    EXPECT_EQ(static_cast<QMenu*>(entry->object)->id, fixture::kPanelHall);
    uiMan.SetMode(15);
    // The count is asserted first because buttons[2] was also filled by mode 2, and an entry left
    // over from there could be read by mistake.
    ASSERT_EQ(uiMan.nButtons, 3);
    EXPECT_EQ(static_cast<QMenu*>(uiMan.buttons[2].object)->id, fixture::kPanelAdvancedHall);
    // The clone list: the off-side type is missing.
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    g_pPanelObject = plant;
    uiMan.SetMode(3);
    ASSERT_EQ(uiMan.nButtons, 4);
    EXPECT_EQ(static_cast<QMenu*>(uiMan.buttons[2].object)->id, fixture::kPanelCaster);
    EXPECT_EQ(static_cast<QMenu*>(uiMan.buttons[3].object)->id, fixture::kPanelRanked);
    EXPECT_EQ(uiMan.buttons[3].kind, BTN_UNIT_TYPE);
    // The slave market: buy and sell, the arrows and six of its seven rounds.
    uiMan.SetMode(11);
    EXPECT_EQ(Buttons(), (Commands{0, 19, 1012, 1013, 1010, 1011, 1015, 1015, 1015, 1015, 1015, 1015}));
    // The count covers the whole list and not just the six entries with a button, which is what
    // leaves room to scroll by one.
    EXPECT_EQ(g_listCount, 7);
    EXPECT_EQ(static_cast<QMenu*>(Find(1015)->object)->id, fixture::kPanelRounds);
    // Scrolling by one moves the window from entries 0 to 5 to entries 1 to 6, so the sixth button
    // now shows the seventh and last round. SetMode keeps the scroll position when it builds the
    // same page again.
    g_listScroll = 1;
    uiMan.SetMode(11);
    EXPECT_EQ(static_cast<QMenu*>(Find(1015)->object)->id, fixture::kPanelRounds + 1);
    EXPECT_EQ(static_cast<QMenu*>(Find(1015, 5)->object)->id, fixture::kPanelRounds + 6);
    g_listScroll = 0;
    // Another building queues slaves.
    QBuilding* mine = Building(fixture::kBuildingMine);
    Select({mine});
    // The same mode gives 1008 and 1009 here where the plant had 1012 and 1013. The panel object
    // is not set to the mine, so the selected building decides.
    uiMan.SetMode(11);
    EXPECT_EQ(Buttons(), (Commands{0, 1008, 1009, 1010, 1011}));  // no icon: the mine has no picture
    plant->Release(0);
    mine->Release(0);
}

TEST_F(PanelWorld, TheConfigurationAndSpellPagesListTheirEntries) {
    QSpellType* two = SpellType(fixture::kPanelSpellTwo, 0x2);
    ASSERT_NE(two, nullptr);
    QUnit* caster = Unit(fixture::kPanelCaster);
    Select({caster});
    uiMan.SetMode(12);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 1014, 1014, 1014}));
    EXPECT_EQ(uiMan.buttons[2].kind, BTN_SPELL_TYPE);
    // Three clicks identify the spell type made above with flag 0x2; AddButton gives the plain one
    // two.
    EXPECT_EQ(uiMan.buttons[4].clicks, 3);
    // A preview unit on a plant: the tab of its loaded round, the rank tab, create and six, then
    // the ranks in their order.
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    g_pPreviewUnit = Unit(fixture::kPanelRanked);
    g_pPreviewUnit->oFlags |= OF_INACTIVE;
    uiMan.SetMode(8);
    // The ten codes from 1025 on are the rank buttons 1020 to 1029, each once and in display
    // order, not in the order of their numbers.
    EXPECT_EQ(Buttons(), (Commands{0, 19, 1001, 1005, 1006, 1007, 1031, 1025, 1023, 1020, 1027, 1029, 1024, 1026,
                                   1022, 1021, 1028}));
    // Mode 4: the dock's rounds allowed for the owner (PanelShellB is not).
    uiMan.SetMode(4);
    EXPECT_EQ(Buttons(), (Commands{0, 19, 1001, 1005, 1006, 1007, 0}));
    EXPECT_EQ(uiMan.buttons[6].kind, BTN_PROJ_TYPE);
    EXPECT_EQ(static_cast<QMenu*>(uiMan.buttons[6].object)->id, fixture::kPanelShellA);
    // A round's button also carries the id of the weapon it is meant for, since the round's type
    // alone does not name the weapon.
    EXPECT_EQ(uiMan.buttons[6].weaponId, static_cast<DWORD>(fixture::kPanelWeapon));
    // Going from mode 8 to mode 4 kept the preview unit, as its tabs were still listed; mode 0
    // ends the preview and releases it. That is why the test does not release the unit itself.
    uiMan.SetMode(0);
    EXPECT_EQ(g_pPreviewUnit, nullptr);  // released
    // A preview building on a unit: no rank, no six.
    QUnit* builder = Unit(fixture::kPanelBuilder);
    Select({builder});
    g_pPreviewBuilding = Building(fixture::kPanelHall);
    uiMan.SetMode(8);
    EXPECT_EQ(Buttons(), (Commands{0, 18, 1006}));
    plant->Release(0);
}

TEST_F(PanelWorld, SetModeAndRefreshKeepOrDropThePagesState) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    g_pPreviewUnit = Unit(fixture::kPanelRanked);
    // Counted with the preview unit in the pool. One fewer after SetMode(0) proves that the unit
    // was really released, where a null pointer alone could also mean a leak.
    const int units = g_procMan.units.count;
    g_bPanelFrame = 1;
    uiMan.SetMode(5);
    EXPECT_EQ(g_bPanelFrame, 1u);
    uiMan.SetMode(11);
    EXPECT_EQ(g_bPanelFrame, 1u);
    uiMan.SetMode(12);
    EXPECT_EQ(g_bPanelFrame, 0u);
    uiMan.SetMode(0);
    EXPECT_EQ(g_pPreviewUnit, nullptr);
    EXPECT_EQ(g_procMan.units.count, units - 1);
    // Refresh: only for the first selected object; 16 rebuilds in mode 0 only; 3 sets mode 3.
    QUnit* other = Unit(fixture::kPanelCaster);
    uiMan.Refresh(other, 3);
    EXPECT_EQ(uiMan.mode, 0);
    // The mode is written directly, so the page is not built and Refresh meets a panel in mode 11.
    // Reason 16 must leave that mode alone.
    uiMan.mode = 11;
    uiMan.Refresh(plant, 16);
    EXPECT_EQ(uiMan.mode, 11);
    g_pPanelObject = plant;
    uiMan.Refresh(plant, 3);
    EXPECT_EQ(uiMan.mode, 3);
    // A page that no longer fits the first selected object falls back to mode 0.
    Select({other});
    // The panel is in mode 3, the clone list of the plant, but a unit is now selected first, so
    // Rebuild drops to mode 0.
    uiMan.Rebuild();
    EXPECT_EQ(uiMan.mode, 0);
    Select({plant});
    // A rebuild releases a pending spell and clears the target picking.
    QSpellType* two = SpellType(fixture::kPanelSpellTwo, 0x2);
    SpawnInfo s;
    s.defId = static_cast<DWORD>(two->id);
    g_pPendingSpell = g_procMan.CreateSpell(s);
    ASSERT_NE(g_pPendingSpell, nullptr);
    const int spells = g_procMan.spells.count;
    // Any values other than zero would do for these two; they only make the clearing by Rebuild
    // visible.
    g_pickFilter = 0x40;
    g_cursorAction = 3;
    uiMan.Rebuild();
    EXPECT_EQ(g_pPendingSpell, nullptr);
    EXPECT_EQ(g_procMan.spells.count, spells - 1);
    EXPECT_EQ(g_pickFilter, 0u);
    EXPECT_EQ(g_cursorAction, 0);
    other->Release(0);
    plant->Release(0);
}
