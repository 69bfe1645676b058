#include "world/debris.h"

#include "objects/game_obj.h"

int QDebris::Init(DebrisSpawn* spawn) {
    vPos = spawn->position;
    mesh = spawn->mesh;
    return 1;
}

void QDebris::Update() {}

void QDebris::Render() {}

void ShatterObject(QGameObj* obj, const D3DVECTOR* direction, DWORD) {
    Trace("ShatterObject(%u, %g, %g, %g)", obj->poolIndex, direction->x, direction->y, direction->z);
}
