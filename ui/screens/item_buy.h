// The item-buy screen before a campaign level, and the campaign-wide state of what each side
// bought: the human player ticks projectiles and spells from the level's research offer and buys
// them with the side's research money; on leaving through the exit button the computer side
// makes ten random purchases of its own.
#pragma once

#include "host/api.h"

class QButton;
class QToggleButton;

// One side's bought items: archive ids of projectile and spell types, the first n of each count.
constexpr int kMaxBoughtItems = 256;
struct QBoughtItems {
    DWORD projs[kMaxBoughtItems];
    DWORD nProjs;
    DWORD spells[kMaxBoughtItems];
    DWORD nSpells;
};

// What each side bought on the screen, carried through the campaign and saved with the level.
extern QBoughtItems g_humanBought;
extern QBoughtItems g_computerBought;

// The computer side's money left over from its buying, carried to the next campaign level.
extern LONG g_computerMoneyLeft;
// The score of the last level won, which the next item-buy screen adds to the player's money.
extern LONG g_score;

// The item-buy screen in its own modal loop; 1 when the player left it, 0 when it could not be
// built (fault point "DoItemBuy"; nothing is shown then, but earlier purchases have been carried
// over into this level's allowed lists).
int DoItemBuy();

// The toggles' callbacks: a ticked item costs its price at once, an unticked one gives it back,
// and the items the money left does not reach are greyed.
void OnItemCheck(void* definition, QToggleButton* item);
void OnItemUncheck(void* definition, QToggleButton* item);
// "Buy": every ticked item is allowed for the human side, remembered and taken off its list.
void OnItemBuy(QButton* button);
// The exit button: the human side's allowed items become the local player's, the computer side
// buys, and the screen ends.
void OnItemBuyExit(QButton* button);
