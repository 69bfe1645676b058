#include "objects/game_obj.h"

#include <algorithm>
#include <new>

#include "objects/archive.h"
#include "objects/proc_man.h"
#include "shell/game_init.h"
#include "world/da.h"

QDA* g_daSysChrome;

namespace {

bool HasFootprint(DWORD kind) {
    return kind == KIND_UNIT || kind == KIND_BUILDING || kind == KIND_STATIC;
}

// Half the footprint's side in cells: (radius + 1) / 2, at least 1 and at most what covers the
// whole grid, so that no radius can ask for more nodes than the grid has cells.
DWORD FootprintHalf(float radius) {
    return static_cast<DWORD>(std::clamp(TruncToInt(radius + 1.0f) / 2, 1, kGridCells / 2));
}

}  // namespace

QGameObj::~QGameObj() {
    g_daSysChrome = nullptr;
    delete[] footprint;
}

int QGameObj::Init(Q3DObject* d) {
    if (Bind(d) != 1) return 0;
    def = d;
    iPlayer = 0;
    colour = 0;
    bMatrixDirty = 1;
    if (!g_daSysChrome) {
        LONG id = g_kdf.FindId("DASysChrome", KIND_DA);
        g_daSysChrome = dynamic_cast<QDA*>(g_kdf.LoadRecord(id, 1, KIND_DA).object);
        if (!g_daSysChrome) return 0;
    }
    if (HasFootprint(Kind())) {
        delete[] footprint;
        halfCellsX = halfCellsZ = FootprintHalf(d->radius);
        footprint = new (std::nothrow) FootprintNode[4 * halfCellsX * halfCellsZ]();
        bInGrid = 0;
        if (!footprint) return 0;
    }
    queryStamp = g_procMan.queryStamp;
    mWorld = g_identityMatrix;
    owner = nullptr;
    vF = {0, 0, 1};
    vU = {0, 1, 0};
    vR = {1, 0, 0};  // up x forward
    vPos = {0, 0, 0};
    oFlags = d->objFlags | ((d->objFlags & OF_FLYING_TYPE) ? OF_FLYING : 0);
    hitpoints = d->hitPoints;
    speed = 0;
    vCentre = {0, d->centreHeight, 0};
    return 1;
}

void QGameObj::SetPlayer(int player) {
    iPlayer = colour = static_cast<BYTE>(player);
}

void QGameObj::SetInView() {
    oFlags |= OF_IN_VIEW;
}
