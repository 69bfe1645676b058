// The drawing of the pooled kinds: each poses its node tree and draws through the game object's
// renderer; units, buildings and statics are marked spot-lit while a light spot reaches them.
#include "units/building.h"
#include "units/projectile.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "units/weapon.h"

namespace {

void RenderPosed(QGameObj* obj) {
    obj->UpdatePose();
    obj->QGameObj::Render();
}

void RenderSpotLit(QGameObj* obj) {
    obj->UpdatePose();
    const bool lit = obj->IsInSpotLight() == 1;
    if (lit) obj->oFlags |= OF_SPOT_LIT;
    obj->QGameObj::Render();
    if (lit) obj->oFlags &= ~OF_SPOT_LIT;
}

}  // namespace

void QStatic::Render() {
    RenderSpotLit(this);
}

void QUnit::Render() {
    RenderSpotLit(this);
}

void QBuilding::Render() {
    RenderSpotLit(this);
}

void QProjectile::Render() {
    RenderPosed(this);
}

void QWeapon::Render() {
    RenderPosed(this);
}
