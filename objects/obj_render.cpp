// Drawing of game objects: each kind through its renderer.
//
// This form records the drawing of an object; lighting, culling, the render states and the
// kinds' overlays join it later in this file.
#include "objects/game_obj.h"

void QGameObj::Render() {
    if (nNodes == 0) return;
    switch (Kind()) {
        case KIND_PROJECTILE:
        case KIND_WEAPON:
        case KIND_SPELL:
        case KIND_TI:
        case KIND_UNIT:
        case KIND_BUILDING:
        case KIND_STATIC:
            RenderGameObj();
            break;
        default:  // other kinds draw nothing here
            break;
    }
}

void QGameObj::RenderGameObj() {
    Trace("RenderGameObj(%u, %u)", Kind(), poolIndex);
}
