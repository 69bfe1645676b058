/*
 * Turns a left click in the world into order messages queued on netMan. ClickOrder branches on
 * g_cursorAction: action 2 picks the ground point and spreads flyers and ground objects around it
 * separately, while actions 1, 5, 7 and 8 aim the whole selection at g_pHover. Both branches end
 * by clearing the drag state and the pick filter. PlaceBuildingAt is the separate path for
 * g_pPlacing and sends a single build order after its ground checks.
 */
#include "shell/mouse_orders.h"

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/selection.h"
#include "shell/yaw.h"
#include "units/building_site.h"
#include "world/terrain_view.h"

namespace {

constexpr float kSpacing = 3.0f;  // units between neighbours of a formation
constexpr float kQuarterPi = 3.1415927f / 4.0f;
constexpr WORD kNoObject = 0xFFFF;

// True only when the queue returns exactly 1. PlaceBuildingAt depends on the result; the move and
// target orders ignore it.
bool Send(const QOrderMsg& m) {
    return netMan.QueueCommand(&m, 0) == 1;
}

BYTE KindCode(const QGameObj* o) {
    return static_cast<BYTE>(KindOf(o));
}

D3DVECTOR Offset(const D3DVECTOR& p, const D3DVECTOR& d, float scale) {
    return {p.x + d.x * scale, p.y + d.y * scale, p.z + d.z * scale};
}

bool Flying(const QGameObj* o) {
    return (o->oFlags & OF_FLYING) != 0;
}

// Flyers form a wedge at P whose arms point back toward their present centre, each turned 45
// degrees aside.
void MoveFlyers(const D3DVECTOR& p) {
    D3DVECTOR c = {0, 0, 0};
    int n = 0;
    for (int i = 0; i < g_nSelected; ++i)
        if (Flying(g_selection[i])) {
            const D3DVECTOR& v = g_selection[i]->vCentre;
            c = {c.x + v.x, c.y + v.y, c.z + v.z};
            n += 1;
        }
    if (n == 0) return;
    c = {c.x / static_cast<float>(n), c.y / static_cast<float>(n), c.z / static_cast<float>(n)};
    // The height difference is dropped, so the arms run level and each flyer's target keeps the
    // height of p.
    D3DVECTOR d = {c.x - p.x, 0, c.z - p.z};
    VecNormalize(&d);
    const D3DVECTOR d1 = TurnAboutVertical(d, kQuarterPi), d2 = TurnAboutVertical(d, -kQuarterPi);
    int k = 0;
    for (int i = 0; i < g_nSelected; ++i) {
        const QGameObj* o = g_selection[i];
        if (!Flying(o)) continue;
        // The first flyer takes the tip at p. After it k = 1 and 2 give arm 1, 3 units out on d2
        // and d1, and k = 3 and 4 give arm 2, 6 units out.
        const int arm = (k + 1) / 2;
        const D3DVECTOR to = k == 0 ? p : Offset(p, k % 2 ? d2 : d1, kSpacing * static_cast<float>(arm));
        Send(MoveOrder(o->poolIndex, to, 0));
        k += 1;
    }
}

// Ground objects take the formation offsets in selection order (again from the start after
// ten).
void MoveGround(const D3DVECTOR& p) {
    // Counts ground objects only, so flyers mixed into the selection leave no gaps in the
    // formation.
    int k = 0;
    for (int i = 0; i < g_nSelected; ++i) {
        const QGameObj* o = g_selection[i];
        if (Flying(o)) continue;
        Send(MoveOrder(o->poolIndex, FormationPoint(p, k), 0));
        k += 1;
    }
}

void MoveClick(int x, int y) {
    D3DVECTOR p;
    if (g_terrainView.PickGround(x, y, &p, 0, nullptr)) {
        MoveFlyers(p);
        MoveGround(p);
    }
    // Reached even when the pick finds no ground, so such a click still ends the drag.
    g_dragState = 0;
    g_pickFilter = 0;
}

QOrderMsg TargetMessage(int action, const QGameObj* o, const QGameObj* target) {
    if (action == 1) return AttackOrder(o->poolIndex, KindCode(o), target->poolIndex, KindCode(target), 1);
    // Action 5 is the remaining case here, since ClickOrder lets only 1, 5, 7 and 8 through.
    const BYTE kind = action == 7 ? ORDER_COLLECT : (action == 8 ? ORDER_RESCUE : ORDER_ENTER);
    return TargetOrder(kind, o->poolIndex, KindCode(o), target->poolIndex, KindCode(target));
}

void TargetClick(int action) {
    QGameObj* target = g_pHover;
    // Must happen before g_pHover is cleared below, while the target is still at hand.
    target->oFlags &= ~OF_HIGHLIGHTED;
    for (int i = 0; i < g_nSelected; ++i)
        Send(TargetMessage(action, g_selection[i], target));
    g_pHover = nullptr;
    g_dragState = 0;
    g_pickFilter = 0;
}

}  // namespace

void PlaceBuildingAt(int x, int y) {
    QGameObj* b = g_pPlacing;
    D3DVECTOR p;
    if (!b || !g_terrainView.PickGround(x, y, &p, 0, nullptr)) return;
    // Truncated to whole units: a radius of 3.7 gives 5, and a building without a definition gets
    // 2.
    const LONG size = static_cast<LONG>((b->def ? b->def->radius : 0.0f) + 2.0f);
    if (g_procMan.IsAreaBlocked(p, size, b, b->owner, 0) || !CanBuildAt(p)) return;
    const WORD builder = b->owner ? b->owner->poolIndex : kNoObject;
    // A refused message keeps the building in hand, so a later call can try again. The early
    // returns above also leave the drag state as it was.
    if (Send(BuildOrder(builder, b->poolIndex, p))) g_pPlacing = nullptr;
    g_dragState = 0;
}

void ClickOrder(int x, int y) {
    if (g_nSelected == 0) return;
    const int a = g_cursorAction;
    // TargetClick dereferences g_pHover without a test, so the check for a target belongs here.
    if (a == 2)
        MoveClick(x, y);
    else if ((a == 1 || a == 5 || a == 7 || a == 8) && g_pHover)
        TargetClick(a);
}
