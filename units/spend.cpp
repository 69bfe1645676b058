// SpendResources: the one road by which buildings, units and weapons pay their costs.
#include <cstdint>

#include "shell/edit_place.h"
#include "units/player.h"

int SpendResources(const LONG cost[kResourceCount], LONG multiplier, int player) {
    if (g_bEditPlace) return 1;
    if (player < 0 || player >= kPlayerCount) return 0;
    QPlayer& p = g_players[player];
    // In 64 bits: amounts and costs from level files may be anything, and no product or sum of
    // two 32-bit values overflows there.
    for (int i = 0; i < kResourceCount; ++i)
        if (int64_t{cost[i]} > int64_t{p.resAmount[i]} * multiplier) return 0;
    for (int i = 0; i < kResourceCount; ++i) {
        const int64_t paid = int64_t{cost[i]} * multiplier;
        p.resAmount[i] = static_cast<LONG>(p.resAmount[i] - paid);
        p.resSpent[i] = static_cast<LONG>(p.resSpent[i] + paid);
    }
    return 1;
}
