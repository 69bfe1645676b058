// The command panel's drawing: the blit pass read back from the 16-bit back buffer, where each
// button's pictures are of colours of their own, and the GDI pass compared over each text's
// region with the same text drawn by hand in its place and colour.
#include "tests/ui/panel_world.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "host/null/null_driver.h"

#include "platform/surface_util.h"
#include "shell/startup.h"
#include "units/projectile.h"

namespace {

void Fill() {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0;
    g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

DWORD Pixel(int x, int y) {
    return SurfGetPixelRGB(g_pBackSurf, x, y) & 0xFFFFFF;
}

// The colour as the 16-bit buffer keeps it: each channel within 8 of the picture's.
bool Near(DWORD got, Rgb want) {
    const int r = static_cast<int>(got >> 16 & 0xFF), g = static_cast<int>(got >> 8 & 0xFF), b = static_cast<int>(got & 0xFF);
    return std::abs(r - want.r) <= 8 && std::abs(g - want.g) <= 8 && std::abs(b - want.b) <= 8;
}

Rgb StateColour(const QUIButton& b, int state) {
    return fixture::ButtonColour(b.def->id, state);
}

// The pixels of the bar's row at y from x on that are drawn in the colour: the bar's width.
int RunOf(int x, int y, Rgb c) {
    int n = 0;
    while (x + n < 640 && Near(Pixel(x + n, y), c)) ++n;
    return n;
}

struct PanelDraw : PanelWorld {
    static std::vector<DWORD> Capture(const RECT& r) {
        std::vector<DWORD> pixels;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
    static void OnDC(const std::function<void(HDC)>& draw) {
        HDC dc = nullptr;
        ASSERT_EQ(g_pBackSurf->GetDC(&dc), DD_OK);
        draw(dc);
        g_pBackSurf->ReleaseDC(dc);
    }
    // The panel's GDI pass over the region is the hand-drawn reference, which draws something.
    static void ExpectTexts(const RECT& r, const std::function<void(HDC)>& draw) {
        ExpectDrawn(r, [](HDC dc) { uiMan.DrawOverlay(dc); }, draw);
    }
    static void ExpectDrawn(const RECT& r, const std::function<void(HDC)>& panel, const std::function<void(HDC)>& draw) {
        Fill();
        OnDC([&](HDC dc) {
            SetBkMode(dc, TRANSPARENT);
            SelectObject(dc, *uiMan.font);
            panel(dc);
        });
        const std::vector<DWORD> got = Capture(r);
        Fill();
        OnDC([&](HDC dc) {
            SetBkMode(dc, TRANSPARENT);
            SelectObject(dc, *uiMan.font);
            draw(dc);
        });
        const std::vector<DWORD> want = Capture(r);
        int drawn = 0;
        for (DWORD p : want) drawn += p != 0;
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(got, want);
    }
    static void Text(HDC dc, int x, int y, COLORREF c, const char* text) {
        SetTextColor(dc, c);
        TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
    }
};

}  // namespace

TEST_F(PanelDraw, TheBlitPassDrawsTheButtonsByStateAndTheBarsByTheirShare) {
    QUnit* a = Unit(fixture::kPanelRanked, 0, {30, 0, 30});
    QUnit* b = Unit(fixture::kPanelRanked, 0, {32, 0, 30});
    QUnit* c = Unit(fixture::kPanelRanked, 0, {34, 0, 30});
    a->hitpoints = 100, b->hitpoints = 50, c->hitpoints = 0;
    Select({a, b, c});
    uiMan.SetMode(0);
    Fill();
    uiMan.Draw(1);
    EXPECT_EQ(Pixel(1, 406), 0u);  // layer 1 draws nothing
    uiMan.Draw(0);
    const int widths[3] = {25, 12, 0};
    for (int i = 0; i < 3; ++i) {
        const QUIButton* icon = Find(CMD_ICON_UNIT, i);
        EXPECT_TRUE(Near(Pixel(icon->left + 3, icon->top + 3), StateColour(*icon, 0)));
        // The bars start at the icon's last row, which the icon covers: their rows below it show.
        EXPECT_EQ(RunOf(icon->left, icon->bottom + 1, fixture::kBarColours[0]), widths[i]) << i;
        if (widths[i] < 24) {
            EXPECT_EQ(RunOf(icon->left + widths[i], icon->bottom + 1, fixture::kBarColours[1]), 24 - widths[i]) << i;
        }
    }
    // Bars of a dying object or a zero maximum draw nothing.
    a->hitpoints = -5;
    b->maxHitPoints = 0;
    Fill();
    uiMan.Draw(0);
    EXPECT_EQ(RunOf(Find(CMD_ICON_UNIT, 0)->left, Find(CMD_ICON_UNIT, 0)->bottom + 1, fixture::kBarColours[0]), 0);
    EXPECT_EQ(RunOf(Find(CMD_ICON_UNIT, 1)->left, Find(CMD_ICON_UNIT, 1)->bottom + 1, fixture::kBarColours[0]), 0);
    // Hovered and pressed buttons show the highlighted picture, a pressed one a pixel down.
    const QUIButton* move = Find(CMD_MOVE);
    const QUIButton* hold = Find(CMD_HOLD);
    uiMan.OnMouseMove(Middle(hold).x, Middle(hold).y);
    OnLButtonDown(Middle(move).x, Middle(move).y, 0);
    uiMan.OnMouseMove(Middle(hold).x, Middle(hold).y);
    Fill();
    uiMan.Draw(0);
    EXPECT_TRUE(Near(Pixel(hold->left, hold->top), StateColour(*hold, 2)));
    EXPECT_EQ(Pixel(move->left, move->top), 0u);
    EXPECT_TRUE(Near(Pixel(move->left + 1, move->top + 1), StateColour(*move, 2)));
    OnLButtonUp(Middle(move).x, 100, 0);
    a->Release(0);
    b->Release(0);
    c->Release(0);
}

TEST_F(PanelDraw, DisallowedRanksTheDockIconTheProgressAndTheCooldownDrawTheirPictures) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    g_pPreviewUnit = Unit(fixture::kPanelRanked);
    g_pPreviewUnit->oFlags |= OF_INACTIVE;
    uiMan.SetMode(8);
    const QUIButton* mage = Find(CMD_RANK_FIRST + 1);
    const QUIButton* elite = Find(CMD_RANK_FIRST + 2);
    OnLButtonDown(Middle(mage).x, Middle(mage).y, 0);
    Fill();
    uiMan.Draw(0);
    EXPECT_TRUE(Near(Pixel(mage->left, mage->top), StateColour(*mage, 1)));  // disabled, in place
    EXPECT_TRUE(Near(Pixel(elite->left, elite->top), StateColour(*elite, 0)));
    // The preview's picture at (104, H - 29).
    EXPECT_TRUE(Near(Pixel(104 + 3, 451 + 3), fixture::ButtonColour(g_pPreviewUnit->picture->id, 0)));
    OnLButtonUp(Middle(mage).x, 100, 0);
    uiMan.SetMode(0);
    // A clone a quarter grown: a quarter of the progress bar.
    QUnit* clone = Unit(fixture::kPanelCaster);
    plant->pUnitToClone = clone;
    plant->cloneTime = 1.0f;
    plant->maxCloneTime = 4.0f;
    uiMan.SetMode(0);
    Fill();
    uiMan.Draw(0);
    EXPECT_EQ(RunOf(147, 453, fixture::kBarColours[4]), 6);
    EXPECT_EQ(RunOf(153, 453, fixture::kBarColours[5]), 19);
    plant->maxCloneTime = 0.0f;  // no share, no bar
    Fill();
    uiMan.Draw(0);
    EXPECT_EQ(RunOf(147, 453, fixture::kBarColours[4]), 0);
    plant->pUnitToClone = nullptr;
    // A cooldown half run: 12 pixels of the spell bar; the weapon dock shows its round.
    Select({clone});
    clone->toNextCastTime = 1.0f;
    clone->toNextCastTimeMax = 2.0f;
    uiMan.SetMode(0);
    Fill();
    uiMan.Draw(0);
    EXPECT_EQ(RunOf(1, 454, fixture::kBarColours[2]), 12);
    const QUIButton* dock = nullptr;
    for (int i = 0; i < uiMan.nButtons; ++i)
        if (uiMan.buttons[i].kind == BTN_DOCK_WEAPON) dock = &uiMan.buttons[i];
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(Near(Pixel(dock->left + 2, dock->top + 2),
                     fixture::ButtonColour(fixture::kTypeIcons + (fixture::kPanelShellA - fixture::kPanelCaster), 0)));
    // Two held spells' small icons at (326, H - 62) and (342, H - 62).
    SpawnInfo s;
    s.defId = static_cast<DWORD>(fixture::kPanelSpellObject);
    clone->spells[0] = g_procMan.CreateSpell(s);
    s.defId = static_cast<DWORD>(fixture::kPanelSpellPoint);
    clone->spells[2] = g_procMan.CreateSpell(s);
    Fill();
    uiMan.Draw(0);
    EXPECT_TRUE(Near(Pixel(326, 418), fixture::ButtonColour(clone->spells[0]->type->button->id, 0)));
    EXPECT_TRUE(Near(Pixel(342, 418), fixture::ButtonColour(clone->spells[2]->type->button->id, 0)));
    EXPECT_EQ(Pixel(358, 418), 0u);
    for (QSpell*& sp : clone->spells)
        if (sp) sp->Release(0), sp = nullptr;
    clone->Release(0);
    plant->Release(0);
}

TEST_F(PanelDraw, TheInformationLinesOfASingleObject) {
    QUnit* u = Unit(fixture::kPanelRanked);
    u->hitpoints = 40;
    u->u2Flags |= 0x100;
    Select({u});
    uiMan.SetMode(0);
    ExpectTexts({0, 400, 130, 470}, [u](HDC dc) {
        Text(dc, 31, 410, 0xFFFFFF, u->name);
        Text(dc, 31, 420, 0xC8C8C8, "(Recon)");
        Text(dc, 31, 430, 0xFF8080, "Hitpoints: 40/100");
        Text(dc, 31, 440, 0xFF8080, "Armor: 50/50");
        Text(dc, 31, 450, 0xFF8080, "Vision: 12/12");
        Text(dc, 31, 460, 0xFF8080, "Speed: 20 5");
    });
    u->u2Flags &= ~0x100u;
    u->oFlags |= OF_FLYING;
    u->speedAir = 6.0f;
    ExpectTexts({0, 400, 130, 470}, [u](HDC dc) {
        Text(dc, 31, 410, 0xFFFFFF, u->name);
        Text(dc, 31, 430, 0xFF8080, "Hitpoints: 40/100");
        Text(dc, 31, 440, 0xFF8080, "Armor: 50/50");
        Text(dc, 31, 450, 0xFF8080, "Vision: 12/12");
        Text(dc, 31, 460, 0xFF8080, "Speed: 30");
    });
    u->Release(0);
}

TEST_F(PanelDraw, TheCloneListShowsItsPromptAndTheHoveredCost) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    g_pPanelObject = plant;
    uiMan.SetMode(3);
    const QUIButton* caster = Find(0, 1);
    uiMan.OnMouseMove(Middle(caster).x, Middle(caster).y);
    g_players[0].resAmount[0] = 100;  // FOOD enough, the rest short
    for (int i = 1; i < 5; ++i) g_players[0].resAmount[i] = 0;
    ExpectTexts({0, 0, 640, 30}, [](HDC dc) {
        for (int i = 0; i < 5; ++i) {
            char t[8];
            snprintf(t, sizeof t, "%06d", static_cast<int>(fixture::kPanelCloneCost[i]));
            Text(dc, 26 + i * 128 + 1, 13, 0x404040, t);
            Text(dc, 26 + i * 128, 12, i == 0 ? 0x80FF80 : 0x8080FF, t);
        }
    });
    // The prompt, and the hovered type's name.
    ExpectTexts({320, 440, 640, 480}, [](HDC dc) {
        Text(dc, 325, 465, 0x00FF00, "Select Unit ...");
        Text(dc, 325, 452, 0x80FF80, "PanelCaster");
    });
    // Seven digits show their first six; a zero amount shows nothing.
    const LONG big[5] = {1234567, 0, 0, 0, 0};
    ExpectDrawn({0, 0, 640, 30}, [&big](HDC dc) { uiMan.DrawCost(dc, big); },
                [](HDC dc) {
                    Text(dc, 27, 13, 0x404040, "123456");
                    Text(dc, 26, 12, 0x8080FF, "123456");
                });
    plant->Release(0);
}

TEST_F(PanelDraw, TheSlaveMarketsPageTexts) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    uiMan.SetMode(11);
    const QPlayer& p = g_players[0];
    ExpectTexts({128, 410, 320, 470}, [&p](HDC dc) {
        auto shadowed = [dc](int y, COLORREF c, const char* t) {
            Text(dc, 139, y + 1, 0x000000, t);
            Text(dc, 138, y, c, t);
        };
        char line[64];
        snprintf(line, sizeof line, "Slaves Not Working: %d", static_cast<int>(p.nSlavesTotal - p.nSlavesWorking));
        shadowed(448, 0x00A6BA, line);
        snprintf(line, sizeof line, "Slaves Owned: %d", static_cast<int>(p.nSlavesTotal));
        shadowed(458, 0x00A6BA, line);
        shadowed(417, 0xBAC4C4, "Buy/Sell Slaves");
        shadowed(428, 0x64A664, "Buy For $100 Each");
        shadowed(438, 0x64A664, "Sell For $50 Each");
    });
    plant->Release(0);
}

// A whole frame with a unit selected: the strip the frame draws, the icon with its bar, the
// commands and the information lines, kept with the test pictures for a person to look at.
TEST_F(PanelDraw, AFrameShowsThePanelOfTheSelectedUnit) {
    QUnit* u = Unit(fixture::kPanelCaster);
    u->hitpoints = 70;
    Select({u});
    uiMan.SetMode(0);
    SetCursorPos(200, 300);
    GameWorld::Frame(0.05);
    const QUIButton* icon = Find(CMD_ICON_UNIT);
    ASSERT_NE(icon, nullptr);
    const host::null::NullDriver* n = host::null::Current();
    ASSERT_NE(n, nullptr);
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(n->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/panel_unit.png"));
    u->Release(0);
}

// The research pages list the types the player may not use yet; the hovered entry's name and
// progress come from that entry's own place in the building's list, whatever the page shows
// before it.
TEST_F(PanelDraw, TheResearchPagesListWhatIsNotYetAllowedWithTheHoveredEntrysProgress) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    Select({plant});
    QBuildingType* t = plant->BuildingType();
    ASSERT_NE(t, nullptr);
    auto* shellA = dynamic_cast<QProjectileType*>(g_kdf.LoadObject(fixture::kPanelShellA, 1));
    auto* shellB = dynamic_cast<QProjectileType*>(g_kdf.LoadObject(fixture::kPanelShellB, 1));
    QSpellType* point = SpellType(fixture::kPanelSpellPoint, 0x4000);
    QSpellType* object = SpellType(fixture::kPanelSpellObject, 0);
    ASSERT_TRUE(shellA && shellB && point && object);
    QProjectileType* shells[2] = {shellA, shellB};  // A is allowed for the player, B is not
    QSpellType* spells[2] = {object, point};
    const DWORD pointFlags = point->flags;
    point->flags &= ~(1u << MENU_PLAYER_SHIFT);  // the point spell not yet allowed for player 0
    QProjectileType** keptShells = t->resProjList;
    QSpellType** keptSpells = t->resSpellList;
    const LONG keptShellCount = t->nResProjList, keptSpellCount = t->nResSpellList;
    t->resProjList = shells;
    t->nResProjList = 2;
    t->resSpellList = spells;
    t->nResSpellList = 2;
    const DWORD shellValue = shellB->value2, pointValue = point->value2;
    shellB->value2 = (120u << 16) | (shellValue & 0xFFFF);  // the research amount
    point->value2 = (200u << 16) | (pointValue & 0xFFFF);
    plant->nResProjSlavesAcc[1] = 30;
    plant->nResSpellSlavesAcc[1] = 150;

    uiMan.SetMode(13);
    EXPECT_EQ(Buttons(), (Commands{0, 19, 1008, 1009, 1010, 1011, 1016}));
    const QUIButton* entry = Find(1016);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->object, shellB);
    EXPECT_EQ(entry->left, 151);
    uiMan.OnMouseMove(Middle(entry).x, Middle(entry).y);
    ExpectTexts({320, 440, 640, 470}, [](HDC dc) { Text(dc, 325, 452, 0x80FF80, "PanelShellB - 25%"); });

    uiMan.SetMode(14);
    EXPECT_EQ(Buttons(), (Commands{0, 19, 1008, 1009, 1010, 1011, 1017}));
    entry = Find(1017);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->object, point);
    uiMan.OnMouseMove(Middle(entry).x, Middle(entry).y);
    ExpectTexts({320, 440, 640, 470}, [](HDC dc) { Text(dc, 325, 452, 0x80FF80, "PanelSpellPoint - 75%"); });

    uiMan.SetMode(0);
    t->resProjList = keptShells;
    t->nResProjList = keptShellCount;
    t->resSpellList = keptSpells;
    t->nResSpellList = keptSpellCount;
    point->flags = pointFlags;
    shellB->value2 = shellValue;
    point->value2 = pointValue;
    point->spellFlags = 0;
    plant->Release(0);
}

// The line of what a building grows, the hovered button's name by its kind, and the frame
// around the configuration page's chosen tab.
TEST_F(PanelDraw, TheProductLineTheHoveredNamesAndThePagesFrame) {
    QBuilding* plant = Building(fixture::kPanelPlant);
    QUnit* clone = Unit(fixture::kPanelCaster);
    clone->oFlags |= OF_INACTIVE;
    plant->pUnitToClone = clone;
    plant->cloneTime = 1.0f;
    plant->maxCloneTime = 4.0f;
    Select({plant});
    uiMan.SetMode(0);
    const std::string product = std::string(dynamic_cast<QMenu*>(clone->definition)->caption) + " " + clone->name + " ...";
    ExpectTexts({140, 430, 320, 452}, [&product](HDC dc) { Text(dc, 146, 440, 0xFF8080, product.c_str()); });
    // The building's icon: its own name.
    const QUIButton* icon = Find(CMD_ICON_BUILDING);
    ASSERT_NE(icon, nullptr);
    uiMan.OnMouseMove(Middle(icon).x, Middle(icon).y);
    ExpectTexts({320, 440, 640, 470}, [plant](HDC dc) { Text(dc, 325, 452, 0x80FF80, plant->name); });
    plant->pUnitToClone = nullptr;
    clone->Release(0);

    // The slave market: a listed round by its name and the count the player holds; another
    // building's queue buttons and the arrows have none.
    uiMan.SetMode(11);
    const QUIButton* round = Find(CMD_LIST_PROD);
    ASSERT_NE(round, nullptr);
    const auto* def = static_cast<const Q3DObject*>(round->object);
    const std::string entry = std::string(def->name) + " - " + std::to_string(def->CountOwned(0));
    uiMan.OnMouseMove(Middle(round).x, Middle(round).y);
    ExpectTexts({320, 440, 640, 470}, [&entry](HDC dc) { Text(dc, 325, 452, 0x80FF80, entry.c_str()); });
    QBuilding* mine = Building(fixture::kBuildingMine);
    Select({mine});
    uiMan.SetMode(11);
    for (DWORD command : {CMD_QUEUE_PLUS, CMD_QUEUE_MINUS, CMD_LIST_LEFT, CMD_LIST_RIGHT}) {
        const QUIButton* b = Find(command);
        ASSERT_NE(b, nullptr) << command;
        uiMan.OnMouseMove(Middle(b).x, Middle(b).y);
        Fill();
        OnDC([](HDC dc) { uiMan.DrawOverlay(dc); });
        const std::vector<DWORD> hover = Capture({320, 440, 640, 470});
        EXPECT_EQ(std::count(hover.begin(), hover.end(), 0u), static_cast<long>(hover.size())) << command;
    }

    mine->Release(0);

    // The configuration page's frame, in its pen's colour.
    Select({plant});
    g_pPreviewUnit = Unit(fixture::kPanelRanked);
    g_pPreviewUnit->oFlags |= OF_INACTIVE;
    uiMan.SetMode(8);
    uiMan.OnMouseMove(600, 100);
    g_bPanelFrame = 1;
    g_panelFrameRect = {150, 388, 176, 414};
    Fill();
    OnDC([](HDC dc) { uiMan.DrawOverlay(dc); });
    const Rgb pen = {0xC4, 0x80, 0x40};
    for (int x = 150; x < 176; ++x) {
        EXPECT_TRUE(Near(Pixel(x, 388), pen)) << x;
        EXPECT_TRUE(Near(Pixel(x, 413), pen)) << x;
    }
    for (int y = 388; y < 414; ++y) {
        EXPECT_TRUE(Near(Pixel(150, y), pen)) << y;
        EXPECT_TRUE(Near(Pixel(175, y), pen)) << y;
    }
    EXPECT_FALSE(Near(Pixel(160, 400), pen));
    uiMan.SetMode(0);
    plant->Release(0);
}
