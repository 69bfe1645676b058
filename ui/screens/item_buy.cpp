/*
 * Lets the human side spend research money on projectile and spell types before a level, then
 * spends the computer side's budget at random. DoItemBuy first allows earlier purchases again and
 * takes them out of the research lists, and the toggles are built from what remains. Money moves
 * when an item is ticked or unticked; the Buy button only turns ticks into allowed types and
 * remembered ids. The exit button marks the human side's types for the local player, runs the
 * computer's picks and posts the message that ends the loop. Side 1 is the human, side 2 the
 * computer.
 */
#include "ui/screens/item_buy.h"

#include <cstdio>

#include "objects/archive.h"
#include "objects/model_type.h"
#include "shell/log.h"
#include "shell/startup.h"
#include "ui/button_def.h"
#include "ui/screens/modal_screen.h"
#include "ui/screens/splash.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/scroll_list.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_button.h"
#include "units/player.h"
#include "units/side_rules.h"

LONG g_computerMoneyLeft;
LONG g_score;
QBoughtItems g_humanBought;
QBoughtItems g_computerBought;

namespace {

constexpr COLORREF kItemColour = 0xF0730E;
constexpr COLORREF kPriceColour = 0x508DA4;
constexpr COLORREF kMoneyColour = 0x76948D;
constexpr int kPitch = 26;
constexpr int kComputerPicks = 10;
constexpr int kSpellChance = 600;  // of 1000: a pick of the computer tries a spell

// An item's price on the screen: the third yield amount of its definition.
LONG Price(const Q3DObject* def) {
    return def->yield[2];
}

// The id appended to a bought list; a full list keeps the purchase for this level only.
void Remember(DWORD* ids, DWORD* n, LONG id) {
    if (*n >= static_cast<DWORD>(kMaxBoughtItems)) {
        Log("DoItemBuy: bought list full");
        return;
    }
    ids[(*n)++] = static_cast<DWORD>(id);
}

// Takes the entry out of the list; the later entries move up.
void RemoveEntry(QDefList& list, LONG at) {
    // The order is kept: taking entry 1 out of four moves entries 2 and 3 to places 1 and 2 and
    // leaves a count of 3.
    for (LONG i = at; i + 1 < list.count; ++i)
        list.defs[i] = list.defs[i + 1];
    list.count -= 1;
}

// Every researchable type of an id that was bought before is allowed for the side again and no
// longer offered.
void CarryOver(const DWORD* ids, DWORD n, QDefList& research, int (*allow)(const char*, int), int side) {
    for (DWORD b = 0; b < n; ++b)
        for (LONG i = 0; i < research.count;) {
            Q3DObject* def = research.defs[i];
            // A bought id that this level does not offer changes nothing here and stays in the
            // bought list for later levels.
            if (def && static_cast<DWORD>(def->id) == ids[b]) {
                allow(def->name, side);
                // The index stays put after a removal, because the next entry has just moved into
                // place i and would otherwise be skipped.
                RemoveEntry(research, i);
            } else {
                ++i;
            }
        }
}

// Has to run before the screen is built, since AddItems makes its toggles from whatever is left in
// the research lists. A side without rules is passed over.
void CarryOverPurchases() {
    QSideRules* human = GetSideRules(1);
    QSideRules* computer = GetSideRules(2);
    if (human) {
        CarryOver(g_humanBought.projs, g_humanBought.nProjs, human->researchProjs, AllowProj, 1);
        CarryOver(g_humanBought.spells, g_humanBought.nSpells, human->researchSpells, AllowSpell, 1);
    }
    if (computer) {
        CarryOver(g_computerBought.projs, g_computerBought.nProjs, computer->researchProjs, AllowProj, 2);
        CarryOver(g_computerBought.spells, g_computerBought.nSpells, computer->researchSpells, AllowSpell, 2);
    }
}

const ScreenDesc& ItemBuyDesc() {
    static const ScreenDesc desc = [] {
        ScreenDesc d;
        d.exitMessage = "IB_EXIT";
        d.background = "BMPSysItemBuyBack";
        // 27 is the Escape key. It ends the loop without a call of OnItemBuyExit, so the player
        // marks and the computer's picks belong to the exit button alone.
        d.exitKeys = {27};
        d.addExitButton = false;  // the screen's own, beside "Buy"
        return d;
    }();
    return desc;
}

class ItemBuyScreen;
// The callbacks are free functions and reach the screen through this pointer. It is set for the
// lifetime of the object, and they do nothing while it is null.
ItemBuyScreen* g_itemBuy = nullptr;

class ItemBuyScreen : public ModalScreen {
public:
    ItemBuyScreen() : ModalScreen(ItemBuyDesc()) { g_itemBuy = this; }
    ~ItemBuyScreen() override {
        // Needed here because a virtual call from the base destructor no longer reaches this
        // class. After a normal Run the lists have already been released once, so their Release
        // has to bear a second call.
        ReleaseOwn();
        g_itemBuy = nullptr;
    }

    QScrollList projList, spellList;
    QButton projUp, projDown, spellUp, spellDown;
    QButton buy;
    QTextLabel money;

    void ShowMoney() {
        char text[64];
        const QSideRules* human = GetSideRules(1);
        std::snprintf(text, sizeof text, "Money Left: %d", human ? static_cast<int>(human->researchMoney) : 0);
        money.SetText(text);
    }
    // Every item that has a definition and passes the test is disabled (or enabled).
    template <typename F>
    void ForEachItem(F f) {
        // Only chooses the items; the test and the action are both in f. List entries that are not
        // toggles or carry no definition are passed over.
        for (QScrollList* list : {&projList, &spellList})
            for (int i = 0; i < list->count; ++i)
                if (auto* item = dynamic_cast<QToggleButton*>(list->items[i]))
                    if (item->GetUserData()) f(*item, *static_cast<Q3DObject*>(item->GetUserData()));
    }
    void DisableUnaffordable() {
        const LONG left = GetSideRules(1) ? GetSideRules(1)->researchMoney : 0;
        ForEachItem([left](QToggleButton& item, const Q3DObject& def) {
            // A ticked item is already paid for and must stay usable so that it can be unticked.
            // With 300 left, an unticked item at 300 stays enabled and one at 301 is greyed.
            if (!item.checked && Price(&def) > left) item.Disable();
        });
    }

protected:
    int BuildOwn() override {
        static const char* const kBoxNames[4] = {"BMPSysCheckBox", "BMPSysCheckBoxChecked", "BMPSysCheckBoxG",
                                                 "BMPSysCheckBoxCheckedG"};
        for (int i = 0; i < 4; ++i)
            if (!(boxes_[i] = LoadSystemResource<QBitmap>(kBoxNames[i]))) return 0;
        QBitmap* buyBitmap = LoadSystemResource<QBitmap>("BMPSysBuy");
        QBitmap* up = LoadSystemResource<QBitmap>("BMPSysScrollUp");
        QBitmap* down = LoadSystemResource<QBitmap>("BMPSysScrollDown");
        QSideRules* human = GetSideRules(1);
        QSideRules* computer = GetSideRules(2);
        if (!buyBitmap || !up || !down || !human || !computer) return 0;
        const RECT upBox{0, 0, up->width, up->height};
        projUp.Create({X(300), Y(140)}, upBox, 3, up, 1);
        projDown.Create({X(300), Y(450)}, upBox, 4, down, 1);
        spellUp.Create({X(610), Y(140)}, upBox, 3, up, 1);
        spellDown.Create({X(610), Y(330)}, upBox, 4, down, 1);
        projList.Create({X(20), Y(150)}, {0, 0, X(324), Y(470)}, &projUp, &projDown, 10, kPitch);
        spellList.Create({X(360), Y(150)}, {0, 0, X(630), Y(340)}, &spellUp, &spellDown, 6, kPitch);
        projList.AddChild(&projUp);
        projList.AddChild(&projDown);
        spellList.AddChild(&spellUp);
        spellList.AddChild(&spellDown);
        AddItems(projList, human->researchProjs, X(46), X(155));
        AddItems(spellList, human->researchSpells, X(386), X(120));
        // Money is touched only after the last return of 0, so a failed build adds nothing. It
        // must also come before ShowMoney and DisableUnaffordable, which read the new sum.
        human->researchMoney += g_score;
        computer->researchMoney += g_computerMoneyLeft;
        buy.Create({X(365), Y(430)}, {0, 0, 32, 16}, 2, buyBitmap, 0);
        buy.SetCallback(OnItemBuy);
        // The base has already created this button in the corner with its own callback. It is set
        // up again beside "Buy" with OnItemBuyExit, and added to the root below because
        // addExitButton is false.
        exitButton.Create({X(365) + 64, Y(430)}, {0, 0, 32, 16}, 1, exitBitmap, 0);
        exitButton.SetCallback(OnItemBuyExit);
        money.Create({X(365), Y(388)}, {0, 0, 0, 0}, "", kMoneyColour);
        ShowMoney();
        for (QWidget* w : {static_cast<QWidget*>(&projList), static_cast<QWidget*>(&spellList),
                           static_cast<QWidget*>(&buy), static_cast<QWidget*>(&exitButton), static_cast<QWidget*>(&money)})
            root.AddChild(w);
        DisableUnaffordable();
        return 1;
    }
    void ReleaseOwn() override {
        projList.Release();
        spellList.Release();
    }
    bool Loop(int* quitCode) override {
        // Run calls Loop only after a successful build, so a screen that cannot be shown does not
        // darken the picture. The fade takes about two seconds, and no message is handled
        // meanwhile.
        FadeOutScreen(2000);
        return ModalScreen::Loop(quitCode);
    }

private:
    int X(int x) const { return ScaleX640(x, surfaceDesc); }
    int Y(int y) const { return ScaleY480(y, surfaceDesc); }

    // One item per type of the list, as many as the list can hold, in list order.
    void AddItems(QScrollList& list, const QDefList& defs, int x, int priceX) {
        for (LONG i = 0; i < defs.count && list.count < kScrollListItems; ++i) {
            Q3DObject* def = defs.defs[i];
            if (!def) continue;
            auto* item = new QToggleButton;
            // The row comes from list.count and not from i, so a null definition leaves no gap.
            // The pitch is in unscaled pixels: on a screen 480 high the third item starts at 150 +
            // 26 * 2 = 202.
            item->Create(def->name, kItemColour, {x, Y(150) + kPitch * list.count}, {0, 0, 64, 16}, boxes_[0],
                         boxes_[1], boxes_[2], boxes_[3]);
            // Room for any 32-bit value: at most 11 characters with the sign, and the NUL.
            char price[16];
            std::snprintf(price, sizeof price, "%d", static_cast<int>(Price(def)));
            item->SetSecondText({priceX, 0}, price);
            item->SetSecondColour(kPriceColour);
            if (def->button) item->SetIcon(def->button->normal);
            // This pointer is how ForEachItem and BuyChecked get from a toggle back to its type.
            item->SetUserData(def);
            item->SetOnCallback(OnItemCheck);
            item->SetOffCallback(OnItemUncheck);
            list.AddItem(item);
        }
        list.ScrollUp();  // places the items
    }

    QBitmap* boxes_[4] = {};
};

// The checked items of a list, bought from the last to the first so that none is skipped while
// the later ones move up.
void BuyChecked(QScrollList& list) {
    for (int i = list.count - 1; i >= 0; --i) {
        auto* item = dynamic_cast<QToggleButton*>(list.items[i]);
        if (!item || !item->checked || !item->GetUserData()) continue;
        auto* def = static_cast<Q3DObject*>(item->GetUserData());
        // No money moves here, since OnItemCheck took the price when the item was ticked. The kind
        // decides which allow function and which bought list apply.
        if (def->kind == KIND_PROJECTILE) {
            AllowProj(def->name, 1);
            Remember(g_humanBought.projs, &g_humanBought.nProjs, def->id);
        } else if (def->kind == KIND_SPELL) {
            AllowSpell(def->name, 1);
            Remember(g_humanBought.spells, &g_humanBought.nSpells, def->id);
        }
        list.RemoveItem(item);
    }
}

// One of the computer side's ten picks: taken when the type is not yet the computer's and costs
// strictly less than what is left of the budget.
void ComputerPick(QSideRules& computer, LONG* budget) {
    // Remainders 0 to 599 lead to the projectiles and 600 to 999 to the spells.
    const bool spell = host::rand() % 1000 >= kSpellChance;
    QDefList& offer = spell ? computer.researchSpells : computer.researchProjs;
    if (offer.count <= 0) return;
    Q3DObject* def = offer.defs[host::rand() % offer.count];
    // The offer is not shortened here, so the flag is what stops a second purchase of the same
    // type. A refused pick is not repeated and still uses up one of the ten. With a budget of 500,
    // a price of 500 is refused and one of 499 leaves 1.
    if (!def || (def->flags & MENU_BOUGHT_BY_COMPUTER) || Price(def) >= *budget) return;
    if (spell) {
        AllowSpell(def->name, 2);
        Remember(g_computerBought.spells, &g_computerBought.nSpells, def->id);
    } else {
        AllowProj(def->name, 2);
        Remember(g_computerBought.projs, &g_computerBought.nProjs, def->id);
    }
    *budget -= Price(def);
    def->flags |= MENU_BOUGHT_BY_COMPUTER;
}

}  // namespace

void OnItemCheck(void* definition, QToggleButton*) {
    QSideRules* human = GetSideRules(1);
    if (!g_itemBuy || !human || !definition) return;
    // The price goes off first, because both calls below work from the reduced sum: with 500 and a
    // price of 200, unticked items above 300 are greyed.
    human->researchMoney -= Price(static_cast<Q3DObject*>(definition));
    g_itemBuy->ShowMoney();
    g_itemBuy->DisableUnaffordable();
}

void OnItemUncheck(void* definition, QToggleButton*) {
    QSideRules* human = GetSideRules(1);
    if (!g_itemBuy || !human || !definition) return;
    human->researchMoney += Price(static_cast<Q3DObject*>(definition));
    g_itemBuy->ShowMoney();
    // The sum has just grown, so items can only come back within reach and none needs disabling.
    const LONG left = human->researchMoney;
    g_itemBuy->ForEachItem([left](QToggleButton& item, const Q3DObject& def) {
        if (Price(&def) <= left) item.Enable();
    });
}

void OnItemBuy(QButton*) {
    if (!g_itemBuy) return;
    BuyChecked(g_itemBuy->projList);
    BuyChecked(g_itemBuy->spellList);
}

void OnItemBuyExit(QButton*) {
    QSideRules* human = GetSideRules(1);
    QSideRules* computer = GetSideRules(2);
    if (human && g_pCurPlayer) {
        // The pointer difference is the player's index in g_players, so g_pCurPlayer must point
        // into that array. Index 2 gives bit MENU_PLAYER_SHIFT + 2.
        const DWORD localBit = 1u << (MENU_PLAYER_SHIFT + static_cast<int>(g_pCurPlayer - g_players));
        for (QDefList* list : {&human->allowedProjs, &human->allowedSpells})
            for (LONG i = 0; i < list->count; ++i)
                if (list->defs[i]) list->defs[i]->flags |= localBit;
    }
    if (computer) {
        LONG budget = computer->researchMoney + g_computerMoneyLeft;
        for (int i = 0; i < kComputerPicks; ++i)
            ComputerPick(*computer, &budget);
        g_computerMoneyLeft = budget;
    }
    // The message is only queued, for the thread and not for a window. The loop ends when it takes
    // it, after this callback has returned.
    if (g_itemBuy) PostMessageA(nullptr, g_itemBuy->exitMessage, 0, 0);
}

int DoItemBuy() {
    Trace("DoItemBuy()");
    if (Fault("DoItemBuy")) return 0;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    // Tested before the carry-over, so this return leaves the side lists untouched, whereas a 0
    // from Run comes after they have changed.
    if (!g_pBackSurf || FAILED(g_pBackSurf->GetSurfaceDesc(&desc))) return 0;
    CarryOverPurchases();
    ItemBuyScreen screen;
    return screen.Run();
}
