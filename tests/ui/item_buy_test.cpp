// The item-buy screen read from its widgets while it runs: the layout at 640 x 480 and 800 x 600,
// the items' texts, prices, icons and the money, a list longer than a scroll list holds, the keys
// and the wheel that scroll it or do not end it, the computer's picks of a pinned seed, and the
// bought lists when they are full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/panel_types.h"
#include "tests/ui/campaign_world.h"
#include "ui/button_def.h"
#include "ui/screens/modal_screen.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/scroll_list.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_button.h"

namespace {

using namespace campaign_world;

// The root's children in the order they were added (the newest child is the first of the list).
std::vector<QWidget*> Children(const QWidget& w) {
    std::vector<QWidget*> c;
    for (QWidget* k = w.firstChild; k; k = k->nextSibling)
        c.insert(c.begin(), k);
    return c;
}

struct ItemBuy : CampaignScreens {
    explicit ItemBuy(const DisplayOptions& d = {}) : CampaignScreens(WithCampaignScreens(), d) {}
    // f sees the running screen at every picture it shows.
    template <typename F>
    void WhileShown(F f) {
        h.Null().SetPresentHook([f](const host::FrameView&) mutable {
            if (ModalScreen* s = RunningScreen()) f(*s);
        });
    }
    static QScrollList* List(ModalScreen& s, size_t i) {
        const std::vector<QWidget*> c = Children(s.root);
        return c.size() > i ? dynamic_cast<QScrollList*>(c[i]) : nullptr;
    }
    // The first row the projectile list shows at each picture, by the fake clock's milliseconds
    // from the script's start.
    void RecordFirstRow(std::vector<std::pair<int, int>>* rows) {
        const double start = NowMs();
        WhileShown([rows, start](ModalScreen& s) {
            if (QScrollList* list = List(s, 0)) rows->push_back({static_cast<int>(NowMs() - start), list->first});
        });
    }
    // The last row recorded at or before the time.
    static int FirstRowAt(const std::vector<std::pair<int, int>>& rows, int ms) {
        int first = -1;
        for (const auto& [at, row] : rows)
            if (at <= ms) first = row;
        return first;
    }
};

// A layout length of 640 x 480 on the screen of the test, by the screens' own scaling (its
// numbers are pinned by the layout test of the modal screens, and at 800 x 600 below).
struct Scale {
    DWORD w, h;
    DDSURFACEDESC2 Desc() const {
        DDSURFACEDESC2 d{};
        d.dwWidth = w;
        d.dwHeight = h;
        return d;
    }
    int X(int x) const { return ScaleX640(x, Desc()); }
    int Y(int y) const { return ScaleY480(y, Desc()); }
};

class ItemBuyLayout : public ItemBuy, public ::testing::WithParamInterface<Scale> {
public:
    ItemBuyLayout() : ItemBuy(DisplayOptions{GetParam().w, GetParam().h}) {}
};

void ExpectPoint(const QWidget* w, int x, int y, const std::string& what) {
    ASSERT_NE(w, nullptr) << what;
    EXPECT_EQ(w->position.x, x) << what;
    EXPECT_EQ(w->position.y, y) << what;
}

void ExpectScrollButton(const QButton* b, const QScrollList* list, int x, int y, DWORD command,
                        const std::string& what) {
    ExpectPoint(b, x, y, what);
    EXPECT_EQ(b->command, command) << what;
    EXPECT_EQ(b->mode, 1u) << what;
    EXPECT_EQ(b->parent, list) << what;
}

// The items of a list: the type's name in the item colour, the price as the second text at its
// offset, the type's button icon and the type as user data, one row of 26 pixels each.
void ExpectItems(const QScrollList* list, const std::vector<Q3DObject*>& defs, int x, int y, int priceX) {
    ASSERT_EQ(list->count, static_cast<int>(defs.size()));
    for (size_t n = 0; n < defs.size(); ++n) {
        auto* item = dynamic_cast<QToggleButton*>(list->items[n]);
        ASSERT_NE(item, nullptr) << n;
        ExpectPoint(item, x, y + 26 * static_cast<int>(n), "item " + std::to_string(n));
        EXPECT_STREQ(item->text, defs[n]->name) << n;
        EXPECT_EQ(item->colour, 0xF0730Eu) << n;
        EXPECT_EQ(item->secondText, std::to_string(defs[n]->yield[2])) << n;
        EXPECT_EQ(item->secondColour, 0x508DA4u) << n;
        EXPECT_EQ(item->secondOffset.x, priceX) << n;
        EXPECT_EQ(item->secondOffset.y, 0) << n;
        ASSERT_NE(defs[n]->button, nullptr) << n;
        EXPECT_NE(item->icon, nullptr) << n;
        EXPECT_EQ(item->icon, defs[n]->button->normal) << n;
        EXPECT_EQ(item->GetUserData(), defs[n]) << n;
        EXPECT_EQ(item->parent, list) << n;
    }
}

TEST_P(ItemBuyLayout, TheWidgetsStandWhereTheLayoutOf640x480PutsThemOnTheScreen) {
    const Scale s = GetParam();
    QSideRules& human = g_level.humanRules;
    human.researchMoney = 250;
    g_score = 30;
    g_level.computerRules.researchMoney = 100;
    g_computerMoneyLeft = 45;
    // Types with command-panel buttons, whose icons the items show.
    const std::vector<Q3DObject*> projs = {Offer(human.researchProjs, fixture::kPanelShellA, 100),
                                           Offer(human.researchProjs, fixture::kPanelShellB, 40),
                                           Offer(human.researchProjs, fixture::kPanelRounds, 300)};
    const std::vector<Q3DObject*> spells = {Offer(human.researchSpells, fixture::kPanelSpellObject, 50),
                                            Offer(human.researchSpells, fixture::kPanelSpellPoint, 281)};
    int looks = 0;
    WhileShown([&](ModalScreen& screen) {
        if (looks++) return;
        EXPECT_EQ(screen.W, s.w);
        EXPECT_EQ(screen.H, s.h);
        const std::vector<QWidget*> c = Children(screen.root);
        ASSERT_EQ(c.size(), 5u);
        auto* projList = dynamic_cast<QScrollList*>(c[0]);
        auto* spellList = dynamic_cast<QScrollList*>(c[1]);
        auto* buy = dynamic_cast<QButton*>(c[2]);
        auto* money = dynamic_cast<QTextLabel*>(c[4]);
        ExpectPoint(projList, s.X(20), s.Y(150), "the projectile list");
        ExpectPoint(spellList, s.X(360), s.Y(150), "the spell list");
        EXPECT_EQ(projList->rows, 10);
        EXPECT_EQ(projList->pitch, 26);
        EXPECT_EQ(spellList->rows, 6);
        EXPECT_EQ(spellList->pitch, 26);
        EXPECT_EQ(projList->box.right, s.X(324));
        EXPECT_EQ(projList->box.bottom, s.Y(470));
        EXPECT_EQ(spellList->box.right, s.X(630));
        EXPECT_EQ(spellList->box.bottom, s.Y(340));
        ExpectScrollButton(projList->upButton, projList, s.X(300), s.Y(140), 3, "projectiles up");
        ExpectScrollButton(projList->downButton, projList, s.X(300), s.Y(450), 4, "projectiles down");
        ExpectScrollButton(spellList->upButton, spellList, s.X(610), s.Y(140), 3, "spells up");
        ExpectScrollButton(spellList->downButton, spellList, s.X(610), s.Y(330), 4, "spells down");
        ExpectItems(projList, projs, s.X(46), s.Y(150), s.X(155));
        ExpectItems(spellList, spells, s.X(386), s.Y(150), s.X(120));
        if (s.w == 800) {
            ExpectPoint(projList->items[0], 57, 187, "the first item at 800 x 600");
            ExpectPoint(buy, 456, 537, "Buy at 800 x 600");
            ExpectPoint(spellList->downButton, 762, 412, "spells down at 800 x 600");
        }
        ExpectPoint(buy, s.X(365), s.Y(430), "Buy");
        EXPECT_EQ(buy->command, 2u);
        EXPECT_EQ(buy->mode, 0u);
        EXPECT_STREQ(buy->bitmap->name, "BMPSysBuy");
        EXPECT_EQ(c[3], &screen.exitButton);
        ExpectPoint(c[3], s.X(365) + 64, s.Y(430), "the exit");
        EXPECT_EQ(screen.exitButton.command, 1u);
        ExpectPoint(money, s.X(365), s.Y(388), "the money");
        EXPECT_STREQ(money->text, "Money Left: 280");
        // What 280 does not reach is greyed from the start.
        EXPECT_FALSE(projList->items[0]->Disabled());
        EXPECT_FALSE(projList->items[1]->Disabled());
        EXPECT_TRUE(projList->items[2]->Disabled());
        EXPECT_FALSE(spellList->items[0]->Disabled());
        EXPECT_TRUE(spellList->items[1]->Disabled());
    });
    Script({{kT, "key 0x01"}});
    ASSERT_EQ(DoItemBuy(), 1);
    EXPECT_EQ(looks > 0, true);
    EXPECT_EQ(g_level.computerRules.researchMoney, 145);
}

INSTANTIATE_TEST_SUITE_P(Screens, ItemBuyLayout, ::testing::Values(Scale{640, 480}, Scale{800, 600}),
                         [](const ::testing::TestParamInfo<Scale>& i) { return std::to_string(i.param.w); });

TEST_F(ItemBuy, ALongerOfferShowsAsManyItemsAsAScrollListHolds) {
    for (int i = 0; i < 130; ++i)
        Offer(g_level.humanRules.researchProjs, kProjs[i % 3], 10);
    int shown = -1;
    WhileShown([&](ModalScreen& s) { shown = List(s, 0) ? List(s, 0)->count : -1; });
    Script({{kT, "key 0x01"}});
    ASSERT_EQ(DoItemBuy(), 1);
    EXPECT_EQ(shown, 128);
}

TEST_F(ItemBuy, TheWheelTheArrowKeysOverTheListAndTheHeldScrollButtonsScrollItAndSpaceDoesNotLeave) {
    g_level.humanRules.researchMoney = 1000;
    for (int i = 0; i < 25; ++i)
        Offer(g_level.humanRules.researchProjs, kProjs[i % 3], 10);
    std::vector<std::pair<int, int>> rows;
    RecordFirstRow(&rows);
    // The list covers x 20 to 344 from y 150 on; its down button is at (300, 450), the up button
    // at (300, 140), 16 pixels square.
    Script({{kT, "move 100 200"}, {kT + 100, "key 0x39"}, {kT + 200, "wheel -1"}, {kT + 300, "wheel -1"},
            {kT + 400, "wheel 1"}, {kT + 500, "key 0xD0"}, {kT + 600, "key 0xD0"}, {kT + 700, "key 0xC8"},
            {kT + 800, "move 500 100"}, {kT + 900, "key 0xD0"}, {kT + 1000, "wheel -1"},
            {kT + 1100, "move 308 458"}, {kT + 1200, "down L"}, {kT + 1700, "up L"},
            {kT + 1800, "move 308 148"}, {kT + 1900, "down L"}, {kT + 2200, "up L"}, {kT + 2600, "key 0x01"}});
    ASSERT_EQ(DoItemBuy(), 1);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.back().first, kT + 2500) << "Space left the screen";
    // Away from the list neither the keys nor the wheel move it. A held button acts on its press
    // and again at every 100 ms tick: six rows down in 500 ms, four up in 300 ms.
    const int expected[][2] = {{kT + 150, 0}, {kT + 250, 1},  {kT + 350, 2},  {kT + 450, 1},  {kT + 550, 2},
                               {kT + 650, 3}, {kT + 750, 2},  {kT + 1050, 2}, {kT + 1750, 8}, {kT + 1850, 8},
                               {kT + 2500, 4}};
    for (const auto& [ms, first] : expected)
        EXPECT_EQ(FirstRowAt(rows, ms), first) << ms;
    // Only the ten rows from the first shown are drawn: the check box of item 3 would stand at
    // y 124, above the list, and that of item 14 at y 410, below its last row.
    const WORD box = Stored({90, 90, 90}), back = Stored(fixture::kScreenMarkers[1]);
    EXPECT_EQ(Shown(54, 132), back);
    EXPECT_EQ(Shown(54, 158), box);
    EXPECT_EQ(Shown(54, 150 + 26 * 9 + 8), box);
    EXPECT_EQ(Shown(54, 150 + 26 * 10 + 8), back);
}

TEST_F(ItemBuy, WhatEachSideBoughtBeforeIsAllowedForItAndNoLongerOffered) {
    QSideRules& human = g_level.humanRules;
    QSideRules& computer = g_level.computerRules;
    human.researchMoney = 1000;
    Q3DObject* p0 = Offer(human.researchProjs, kProjs[0], 10);
    Q3DObject* p1 = Offer(human.researchProjs, kProjs[1], 10);
    Q3DObject* p2 = Offer(human.researchProjs, kProjs[2], 10);
    Q3DObject* s0 = Offer(human.researchSpells, kSpell, 10);
    Q3DObject* s1 = Offer(human.researchSpells, fixture::kPanelSpellObject, 10);
    Q3DObject* c0 = Offer(computer.researchProjs, fixture::kPanelShellA, 10);
    Q3DObject* c1 = Offer(computer.researchProjs, fixture::kPanelShellB, 10);
    g_humanBought.projs[0] = static_cast<DWORD>(p1->id);
    g_humanBought.nProjs = 1;
    g_humanBought.spells[0] = static_cast<DWORD>(s0->id);
    g_humanBought.nSpells = 1;
    g_computerBought.projs[0] = static_cast<DWORD>(c0->id);
    g_computerBought.nProjs = 1;
    std::vector<std::string> projItems, spellItems;
    WhileShown([&](ModalScreen& s) {
        projItems.clear();
        spellItems.clear();
        for (int i = 0; i < List(s, 0)->count; ++i)
            projItems.push_back(dynamic_cast<QToggleButton*>(List(s, 0)->items[i])->text);
        for (int i = 0; i < List(s, 1)->count; ++i)
            spellItems.push_back(dynamic_cast<QToggleButton*>(List(s, 1)->items[i])->text);
    });
    Script({{kT, "key 0x01"}});
    ASSERT_EQ(DoItemBuy(), 1);
    EXPECT_EQ(projItems, (std::vector<std::string>{p0->name, p2->name}));
    EXPECT_EQ(spellItems, std::vector<std::string>{s1->name});
    EXPECT_TRUE(human.allowedProjs.Holds(p1));
    EXPECT_TRUE(human.allowedSpells.Holds(s0));
    EXPECT_TRUE(p1->objFlags & SideBit(1));
    EXPECT_TRUE(s0->objFlags & SideBit(1));
    ASSERT_EQ(human.researchProjs.count, 2);
    EXPECT_EQ(human.researchProjs.defs[1], p2) << "the entries after it moved up";
    EXPECT_EQ(human.researchSpells.count, 1);
    EXPECT_TRUE(computer.allowedProjs.Holds(c0));
    EXPECT_TRUE(c0->objFlags & SideBit(2));
    ASSERT_EQ(computer.researchProjs.count, 1);
    EXPECT_EQ(computer.researchProjs.defs[0], c1);
    EXPECT_FALSE(human.allowedProjs.Holds(c0));
}

TEST_F(ItemBuy, WithoutOneOfItsPicturesTheScreenShowsNothingButEarlierPurchasesAreCarriedOver) {
    for (const char* missing : {"BMPSysItemBuyBack", "BMPSysCheckBox", "BMPSysCheckBoxChecked", "BMPSysCheckBoxG",
                                "BMPSysCheckBoxCheckedG", "BMPSysBuy", "BMPSysExit", "BMPSysScrollUp",
                                "BMPSysScrollDown", "CurSysMenu"}) {
        FixtureOptions o = WithCampaignScreens();
        o.leaveOut = {missing};
        KdfWriter w = FixtureArchive(o);
        screen_fixture::AddScreenPictures(w, false);
        // The rules let go of the types before the archive that holds them is closed.
        QSideRules& human = g_level.humanRules;
        human.Release();
        g_level.computerRules.Release();
        g_kdf.Reset();
        ASSERT_TRUE(w.Write(display->Install() + "/kdf/MRXDEMO"));
        ASSERT_EQ(g_kdf.Open((display->Install() + "/kdf/MRXDEMO").c_str()), 1);
        ASSERT_EQ(g_kdf.FindId(missing, missing[0] == 'C' ? KIND_CURSOR : KIND_BITMAP), 0) << missing;
        ASSERT_EQ(human.Init(), 1);
        ASSERT_EQ(g_level.computerRules.Init(), 1);
        Q3DObject* bought = Offer(human.researchProjs, kProjs[0], 10);
        Q3DObject* offered = Offer(human.researchProjs, kProjs[1], 10);
        ClearCampaign();
        g_humanBought.projs[0] = static_cast<DWORD>(bought->id);
        g_humanBought.nProjs = 1;
        const int presents = Presents();
        EXPECT_EQ(DoItemBuy(), 0) << missing;
        EXPECT_EQ(Presents(), presents) << missing;
        EXPECT_EQ(RunningScreen(), nullptr) << missing;
        EXPECT_TRUE(human.allowedProjs.Holds(bought)) << missing;
        ASSERT_EQ(human.researchProjs.count, 1) << missing;
        EXPECT_EQ(human.researchProjs.defs[0], offered) << missing;
    }
}

// The ids of a bought list.
std::vector<DWORD> Ids(const DWORD* ids, DWORD n) {
    return std::vector<DWORD>(ids, ids + n);
}

TEST_F(ItemBuy, TheComputersTenPicksOfAPinnedSeedBuyWhatCostsLessThanItsBudgetOnce) {
    QSideRules& computer = g_level.computerRules;
    computer.researchMoney = 300;
    g_computerMoneyLeft = 50;  // the budget: 300 + 50 on the screen's start, + 50 again
    Q3DObject* p0 = Offer(computer.researchProjs, kProjs[0], 100);
    Q3DObject* p1 = Offer(computer.researchProjs, kProjs[1], 60);
    Q3DObject* p2 = Offer(computer.researchProjs, kProjs[2], 250);
    Q3DObject* s0 = Offer(computer.researchSpells, kSpell, 80);
    Q3DObject* s1 = Offer(computer.researchSpells, fixture::kPanelSpellObject, 150);
    // Seed 35 draws, as (r mod 1000 >= 600: a spell, then the list's entry): p2 taken (400 left),
    // s1 at 150 of 150 refused, p1 taken (150), s1 refused, p2 already the computer's, s0 taken
    // (90), then s0, p2, p1 and p0 above the 10 left.
    host::srand(35);
    Script({{kT, "move 434 435"}, {kT + 50, "click L"}});
    ASSERT_EQ(DoItemBuy(), 1);
    EXPECT_EQ(Ids(g_computerBought.projs, g_computerBought.nProjs),
              (std::vector<DWORD>{static_cast<DWORD>(p2->id), static_cast<DWORD>(p1->id)}));
    EXPECT_EQ(Ids(g_computerBought.spells, g_computerBought.nSpells), std::vector<DWORD>{static_cast<DWORD>(s0->id)});
    EXPECT_EQ(g_computerMoneyLeft, 10);
    EXPECT_EQ(computer.researchMoney, 350) << "the purchases are paid from the budget alone";
    for (Q3DObject* t : {p1, p2})
        EXPECT_TRUE(computer.allowedProjs.Holds(t)) << t->name;
    EXPECT_TRUE(computer.allowedSpells.Holds(s0));
    for (Q3DObject* t : {p1, p2, s0})
        EXPECT_TRUE(t->flags & MENU_BOUGHT_BY_COMPUTER) << t->name;
    for (Q3DObject* t : {p0, s1})
        EXPECT_FALSE(t->flags & MENU_BOUGHT_BY_COMPUTER) << t->name;
    EXPECT_FALSE(computer.allowedSpells.Holds(s1));
}

// Every id of both kinds taken: a purchase is allowed for this level but not remembered.
void Fill(QBoughtItems& b) {
    for (DWORD i = 0; i < static_cast<DWORD>(kMaxBoughtItems); ++i)
        b.projs[i] = b.spells[i] = 100000 + i;
    b.nProjs = b.nSpells = kMaxBoughtItems;
}

TEST_F(ItemBuy, WhenABoughtListIsFullThePurchaseIsAllowedButNotRemembered) {
    QSideRules& human = g_level.humanRules;
    QSideRules& computer = g_level.computerRules;
    human.researchMoney = 500;
    Q3DObject* proj = Offer(human.researchProjs, kProjs[0], 100);
    Q3DObject* spell = Offer(human.researchSpells, kSpell, 100);
    computer.researchMoney = 1000;
    Q3DObject* cheap = Offer(computer.researchProjs, kProjs[1], 10);
    Q3DObject* cheapSpell = Offer(computer.researchSpells, fixture::kPanelSpellObject, 10);
    Fill(g_humanBought);
    Fill(g_computerBought);
    host::srand(35);
    // Tick both, Buy, then leave by the exit button.
    Script({{kT, ProjItem(0)}, {kT + 50, "click L"}, {kT + 100, "move 390 158"}, {kT + 150, "click L"},
            {kT + 200, "move 370 435"}, {kT + 250, "click L"}, {kT + 400, "move 434 435"}, {kT + 450, "click L"}});
    ASSERT_EQ(DoItemBuy(), 1);
    EXPECT_TRUE(human.allowedProjs.Holds(proj));
    EXPECT_TRUE(human.allowedSpells.Holds(spell));
    EXPECT_TRUE(computer.allowedProjs.Holds(cheap));
    EXPECT_TRUE(computer.allowedSpells.Holds(cheapSpell));
    EXPECT_TRUE(cheap->flags & MENU_BOUGHT_BY_COMPUTER);
    for (const QBoughtItems* b : {&g_humanBought, &g_computerBought}) {
        EXPECT_EQ(b->nProjs, static_cast<DWORD>(kMaxBoughtItems));
        EXPECT_EQ(b->nSpells, static_cast<DWORD>(kMaxBoughtItems));
        EXPECT_EQ(b->projs[kMaxBoughtItems - 1], 100000u + kMaxBoughtItems - 1);
    }
    const std::string log = h.ReadFile("MRXLOG.TXT");
    size_t lines = 0;
    for (size_t at = log.find("DoItemBuy: bought list full"); at != std::string::npos;
         at = log.find("DoItemBuy: bought list full", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << "the human's projectile and spell, the computer's two";
}

}  // namespace
