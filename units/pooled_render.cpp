// The drawing of the pooled kinds (projectiles draw themselves, units/projectile_draw.cpp): each
// poses its node tree and draws through the game object's renderer (units and buildings through the owned object's, which adds their glow); units,
// buildings and statics are marked spot-lit while a light spot reaches them. An inactive unit (one
// that a building is still cloning) is not drawn, nor an inactive building; a building that is
// being built blinks green.
#include "units/building.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "units/weapon.h"

namespace {

constexpr float kBlinkPeriod = 0.25f;
constexpr DWORD kBlinkShade = 0xFF00FF00;  // opaque green

void RenderPosed(QGameObj* obj) {
    obj->UpdatePose();
    obj->QGameObj::Render();
}

// The static's drawing, or the owned object's with its glow.
template <typename Draw>
void RenderSpotLit(QGameObj* obj, Draw draw) {
    obj->UpdatePose();
    const bool lit = obj->IsInSpotLight() == 1;
    if (lit) obj->oFlags |= OF_SPOT_LIT;
    draw();
    if (lit) obj->oFlags &= ~OF_SPOT_LIT;
}

}  // namespace

void QStatic::Render() {
    RenderSpotLit(this, [this] { QGameObj::Render(); });
}

void QUnit::Render() {
    if (oFlags & OF_INACTIVE) return;
    RenderSpotLit(this, [this] { QPlayerGameObj::Render(); });
}

void QBuilding::Render() {
    if (oFlags & OF_INACTIVE) return;
    const DWORD savedShade = shade;
    const DWORD savedShaded = poFlags & PO_SHADED;
    if (pConstructor) {
        if (blinkTime > kBlinkPeriod) {
            bBlinkOn = bBlinkOn ? 0 : 1;
            blinkTime = 0;
        }
        if (bBlinkOn) {
            shade = kBlinkShade;
            poFlags |= PO_SHADED;
        }
    }
    RenderSpotLit(this, [this] { QPlayerGameObj::Render(); });
    shade = savedShade;
    poFlags = (poFlags & ~PO_SHADED) | savedShaded;
    bFlags &= ~BF_RENDERED;
}

void QWeapon::Render() {
    RenderPosed(this);
}
