// Placement of game objects: the position, the world matrix's translation, the centre and the
// entry in the cell grid kept in step.
#include "objects/game_obj.h"
#include "objects/proc_man.h"

void QGameObj::SetPosition(const D3DVECTOR& pos, int updateGrid) {
    bMatrixDirty = 1;
    if (updateGrid == 1 && bInGrid) g_procMan.RemoveFromGrid(this);
    vPos = pos;
    if (Kind() == KIND_BUILDING) vPos.y += 0.25f;
    mWorld._41 = vPos.x;
    mWorld._42 = vPos.y;
    mWorld._43 = vPos.z;
    const float h = def->centreHeight;
    vCentre = {vPos.x + mWorld._21 * h, vPos.y + mWorld._22 * h, vPos.z + mWorld._23 * h};
    if (updateGrid == 1) g_procMan.AddToGrid(this);
}
