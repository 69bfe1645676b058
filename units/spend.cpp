// SpendResources: the one road by which buildings, units and weapons pay their costs; and the
// roads by which resources come back.
#include <algorithm>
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

void GainResource(int player, int resource, LONG amount) {
    if (player < 0 || player >= kPlayerCount || resource < 0 || resource >= kResourceCount) return;
    LONG& have = g_players[player].resAmount[resource];
    have = static_cast<LONG>(std::clamp<int64_t>(int64_t{have} + amount, INT32_MIN, INT32_MAX));
}

void RefundHalfCost(const LONG cost[kResourceCount], int player) {
    for (int r = 0; r < kResourceCount; ++r)
        GainResource(player, r, cost[r] / 2);
}
