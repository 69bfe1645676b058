// The item-buy screen's campaign-wide state.
#pragma once

#include "host/api.h"

// The computer side's money left over from its buying, carried to the next campaign level.
extern LONG g_computerMoneyLeft;
