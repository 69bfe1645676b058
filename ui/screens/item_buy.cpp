#include "ui/screens/item_buy.h"

LONG g_computerMoneyLeft;
