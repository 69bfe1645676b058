#include "ui/screens/item_buy.h"

LONG g_computerMoneyLeft;
QBoughtItems g_humanBought;
QBoughtItems g_computerBought;

int DoItemBuy() {
    Trace("DoItemBuy()");
    return Fault("DoItemBuy") ? 0 : 1;
}
