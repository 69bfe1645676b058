#include "levels/ai_grid.h"

#include "host/api.h"

void AI_ScanPlayersPresent() {
    Trace("AI_ScanPlayersPresent()");
}
