// The item-buy screen's campaign-wide state.
#pragma once

#include "host/api.h"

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

// The item-buy screen in its own modal loop; 1, or 0 when it fails (fault point "DoItemBuy").
int DoItemBuy();
