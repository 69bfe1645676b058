// What the command panel's buttons do: the armed commands' target clicks, the commands on
// release, create and cancel, the icon clicks and the slave steps.
#include <algorithm>
#include <cmath>

#include "editor/object_pages.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/game_obj_node.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "ui/minimap.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/unit_ranks.h"
#include "units/unit_type.h"
#include "units/weapon.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

namespace {

// Sent as the target index when a spell is cast at a point instead of an object.
constexpr WORD kNoTarget = 0xFFFF;
constexpr float kPointSpellLift = 1.5f;

// Only a result of 1 counts as queued. Callers that hand over a spell or unit need this answer,
// because a refused object is still theirs to release.
bool Send(const QOrderMsg& m) {
    return netMan.QueueCommand(&m, 0) == 1;
}

bool ShiftDown() {
    return KeyDown(0x2A) || KeyDown(0x36);
}

void DropHover() {
    if (g_pHover) g_pHover->oFlags &= ~OF_HIGHLIGHTED;
    g_pHover = nullptr;
}

bool PickGround(int x, int y, D3DVECTOR* p) {
    return g_terrainView.PickGround(x, y, p, 0, nullptr) == 1;
}

// Height is left out, and the square root too, since the result only serves to compare distances.
float GroundDistanceSq(const QGameObj* o, const D3DVECTOR& p) {
    const float dx = o->vPos.x - p.x, dz = o->vPos.z - p.z;
    return dx * dx + dz * dz;
}

// The next spot of the move spread: the last direction turned by a drawn whole number of
// degrees, at a drawn whole length (the angle drawn first).
D3DVECTOR SpreadOffset(D3DVECTOR* direction) {
    const D3DVECTOR up = {0, 1, 0};
    const float degrees = static_cast<float>(host::rand() % 360);
    // The direction is changed in place, so each turn starts from the previous one. Turning about
    // the vertical axis keeps the spots level, and the length of 0 to 5 may put one on the
    // destination itself.
    VecRotateAxis(direction, &up, degrees * kDegToRad);
    const float length = static_cast<float>(host::rand() % 6);
    return {direction->x * length, direction->y * length, direction->z * length};
}

using RankSet = void (*)(QUnit*, float*, LONG[5]);
// The entries follow the rank index shared with kRankCosts and rankDefs. Besides the cost, a
// setter is handed the unit and the build time to work on.
constexpr RankSet kRankSets[kRankCount] = {
    UnitMod_SetRecon,       UnitMod_SetMage,      UnitMod_SetElite,     UnitMod_SetEngineer, UnitMod_SetWarrior,
    UnitMod_SetUndeveloped, UnitMod_SetGladiator, UnitMod_SetBerserker, UnitMod_SetConjurer, UnitMod_SetRabid,
};

// The pointer is cleared whether or not the object was in use, so a global never keeps pointing at
// a pool slot that may be handed out again.
void ReleaseIfInUse(QGameObj*& obj) {
    if (obj && obj->inUse) obj->Release(0);
    obj = nullptr;
}

template <typename T>
void ReleasePreview(T*& obj) {
    // A reference to QGameObj* cannot bind to a pointer of a derived type, so the work goes
    // through a local and the original is cleared separately.
    QGameObj* o = obj;
    ReleaseIfInUse(o);
    obj = nullptr;
}

// The editor's property sheet of the object, on the GDI surface with the system cursor.
void RunPropertySheet(QGameObj* obj) {
    // Page flipping can leave a surface on screen that GDI does not draw to; the flip makes the
    // dialog visible. ShowCursor keeps a counter, so its two calls must stay paired.
    if (g_pDD4) g_pDD4->FlipToGDISurface();
    ShowCursor(TRUE);
    RunObjectSheet(obj);
    ShowCursor(FALSE);
}

}  // namespace

// Sends the click to the handler of the armed command. A click that fits none is still taken and
// leaves the command armed.
int QUIMan::TakeArmedClick(int x, int y) {
    const DWORD c = pressed->command;
    if (c == CMD_MOVE && armedClicks == 1) return MoveClick(x, y);
    if (c == CMD_ATTACK && armedClicks == 1) return AttackClick(x, y);
    // A spell may take two clicks; the second counts only while the spell made by the first is
    // still pending.
    if (c == CMD_SPELL && (armedClicks == 1 || (armedClicks == 2 && g_pPendingSpell))) return SpellClick(x, y);
    if (armedClicks == 1 && (c == CMD_SACRIFICE || c == CMD_TELEPORT || c == CMD_REPAIR || c == CMD_LINK ||
                             c == CMD_CAPTURE))
        return TargetClick(c);
    return 1;
}

int QUIMan::MoveClick(int x, int y) {
    D3DVECTOR p;
    if (!PickGround(x, y, &p)) return Abort();
    g_cursorAction = 2;
    // The sort's lambda captures nothing and reads the destination from this global, so it has to
    // be set before the sort.
    g_moveDest = p;
    QGameObj* order[kMaxSelected];
    const int n = std::min(g_nSelected, kMaxSelected);
    // Sorts a copy, because the order of g_selection matters elsewhere: its first entry is the one
    // the panel shows.
    std::copy(g_selection, g_selection + n, order);
    // Farthest first, so the object with the longest way gets the exact point and the others spots
    // around it. The stable sort keeps equal distances in selection order.
    std::stable_sort(order, order + n, [](const QGameObj* a, const QGameObj* b) {
        return GroundDistanceSq(a, g_moveDest) > GroundDistanceSq(b, g_moveDest);
    });
    D3DVECTOR direction = {1, 0, 0};
    for (int i = 0; i < n; ++i) {
        D3DVECTOR to = p;
        if (i > 0) {
            const D3DVECTOR offset = SpreadOffset(&direction);
            // The offset is added to the clicked point, not to the previous spot, so the group
            // stays around the destination instead of wandering off.
            VecAdd(&to, &p, &offset);
        }
        Send(MoveOrder(order[i]->poolIndex, to, 0));
    }
    return Abort();
}

// With an object under the mouse, each selected unit attacks it; otherwise the units attack-move
// to the ground point. Without an object or a ground point the command is dropped.
int QUIMan::AttackClick(int x, int y) {
    D3DVECTOR p = {};
    QGameObj* target = g_pHover;
    if (target) target->oFlags &= ~OF_HIGHLIGHTED;
    else if (!PickGround(x, y, &p)) return Abort();
    g_cursorAction = 1;
    for (int i = 0; i < g_nSelected; ++i) {
        auto* u = dynamic_cast<QUnit*>(g_selection[i]);
        if (!u) continue;
        if (target) u->Attack(target, 1, 0);
        else u->AttackMoveTo(p);
    }
    DropHover();
    return Abort();
}

int QUIMan::SpellClick(int x, int y) {
    QGameObj* caster = g_selection[0];
    const auto* type = static_cast<const QSpellType*>(pressed->object);
    // The pending spell's own flags win over its type's, because Arm adds 0x4000 to that spell to
    // make the second click pick a point.
    const DWORD flags = g_pPendingSpell ? g_pPendingSpell->splFlags : (type ? type->spellFlags : 0);
    D3DVECTOR point = {};
    QGameObj* target = nullptr;
    g_cursorAction = 3;
    // With 0x4000 set the spell goes to a point. The minimap is asked first, and its point gets
    // the terrain height plus 1.5; only a click outside it is picked in the world view.
    if (flags & 0x4000) {
        g_cursorAction = 4;
        if (miniMapMan.ScreenToWorld(x, y, &point)) {
            float h = 0;
            if (g_pTerrain) g_pTerrain->GetHeight(point, &h, nullptr, 0, nullptr);
            point.y = h + kPointSpellLift;
        } else if (!PickGround(x, y, &point)) {
            return Abort();
        }
        // On a second click the point is read back from here further down, so this line is what
        // replaces the first click's point with the new one.
        g_pendingPoint = point;
    } else {
        if (!g_pHover) return Abort();
        g_pHover->oFlags &= ~OF_HIGHLIGHTED;
        target = g_pHover;
        point = target->vPos;
    }
    QSpell* spell = nullptr;
    if (armedClicks == 1) {
        SpawnInfo s;
        s.defId = type ? static_cast<DWORD>(type->id) : 0;
        s.player = caster->iPlayer;
        spell = g_procMan.CreateSpell(s);
        if (!spell) return Abort();
        // A spell with this flag needs a second click. Spell, target and point are kept, and the
        // button stays pressed; the following release runs Arm, which raises armedClicks to 2.
        if (spell->splFlags & 0x2) {
            g_pPendingSpell = spell;
            g_pendingTarget = target;
            g_pendingPoint = point;
            g_dragState = 0;
            g_swallowLUp = 0;
            return 1;
        }
    } else {
        // The second click adds only the point: spell and target come from the first. The pending
        // pointer is cleared before sending, so the spell has a single holder from here on.
        spell = g_pPendingSpell;
        target = g_pendingTarget;
        point = g_pendingPoint;
        g_pPendingSpell = nullptr;
    }
    const WORD targetIndex = target ? target->poolIndex : kNoTarget;
    const WORD targetKind = target ? static_cast<WORD>(KindOf(target)) : 0;
    if (!Send(CastOrder(caster->poolIndex, static_cast<WORD>(KindOf(caster)), spell->poolIndex, targetIndex,
                        targetKind, point)))
        spell->Release(0);  // refused: the spell would stay in its pool for good
    DropHover();
    return Abort();
}

// Handles the commands that need an object under the mouse. Sacrifice, repair and link want one of
// the same player, capture one of another player, and teleport takes either; a wrong target sends
// nothing and still ends the command.
int QUIMan::TargetClick(DWORD command) {
    QGameObj* first = g_selection[0];
    QGameObj* hover = g_pHover;
    if (!hover) return Abort();
    hover->oFlags &= ~OF_HIGHLIGHTED;
    const bool same = hover->iPlayer == first->iPlayer;
    const WORD a = first->poolIndex, b = hover->poolIndex;
    switch (command) {
        case CMD_SACRIFICE:
            if (same) Send(SacrificeOrder(a, b));
            break;
        case CMD_TELEPORT:
            Send(TeleportOrder(a, b));
            break;
        case CMD_REPAIR:
            if (same) {
                g_cursorAction = 5;
                Send(TargetOrder(ORDER_ENTER, a, static_cast<BYTE>(KindOf(first)), b, static_cast<BYTE>(KindOf(hover))));
            }
            break;
        case CMD_LINK:
            if (same) {
                g_cursorAction = 9;
                Send(LinkOrder(a, b));
            }
            break;
        default:  // capture
            if (!same) {
                g_cursorAction = 6;
                Send(TargetOrder(ORDER_CAPTURE, a, static_cast<BYTE>(KindOf(first)), b,
                                 static_cast<BYTE>(KindOf(hover))));
            }
            break;
    }
    DropHover();
    return Abort();
}

// Returns 1 when the kind settles the release and 0 to let ReleaseByCommand handle it.
int QUIMan::ReleaseByKind(QUIButton& b) {
    switch (b.kind) {
        case BTN_PROJ_TYPE: {
            g_dragState = 0;
            // The projectile goes to the preview building, else the preview unit, else the object
            // whose dock list is open.
            QGameObj* preview = g_pPreviewBuilding ? static_cast<QGameObj*>(g_pPreviewBuilding) : g_pPreviewUnit;
            QGameObj* obj = preview ? preview : g_pPanelObject;
            const auto* proj = static_cast<const QMenu*>(b.object);
            // The dock's object is read only after CreateDocked reports 1, and the cast skips a
            // dock that does not hold a weapon.
            if (obj && obj->CreateDocked(b.dock, b.weaponId) == 1)
                if (auto* w = dynamic_cast<QWeapon*>(obj->docks[b.dock].object)) w->SetProjectile(static_cast<DWORD>(proj->id));
            // A preview keeps its configuration page open so that more docks can be filled; for an
            // existing object the list closes.
            SetMode(preview ? mode : MODE_NONE);
            return 1;
        }
        case BTN_TI_TYPE:
            g_dragState = 0;
            if (g_pPanelObject) g_pPanelObject->CreateDocked(b.dock, static_cast<DWORD>(static_cast<QMenu*>(b.object)->id));
            SetMode(MODE_NONE);
            return 1;
        case BTN_UNIT_TYPE: case BTN_BUILDING_TYPE: {
            SpawnInfo s;
            s.defId = static_cast<DWORD>(static_cast<QMenu*>(b.object)->id);
            s.player = static_cast<BYTE>(g_sysInfo.localPlayer);
            QPlayerGameObj* made = nullptr;
            if (b.kind == BTN_UNIT_TYPE) {
                // The earlier preview is released before the new one is made, so trying several
                // types does not pile up objects in the pool.
                ReleasePreview(g_pPreviewUnit);
                g_pPreviewUnit = g_procMan.CreateUnit(s);
                made = g_pPreviewUnit;
            } else {
                ReleasePreview(g_pPreviewBuilding);
                g_pPreviewBuilding = g_procMan.CreateBuilding(s);
                made = g_pPreviewBuilding;
            }
            if (!made) {
                SetMode(MODE_NONE);
                return 1;
            }
            // The object already exists in the pool while it is being configured, so it is marked
            // inactive. Create takes the mark off a building before placing it.
            made->oFlags |= OF_INACTIVE;
            g_dragState = 0;
            // A type without docks has nothing to equip and goes straight to the rank page.
            SetMode(made->nDocks > 0 ? MODE_CONFIG_FIRST : MODE_RANKS);
            return 1;
        }
        case BTN_DOCK_WEAPON: case BTN_DOCK_TI:
            g_pPanelObject = g_selection[0];
            g_panelDock = b.dock;
            g_dragState = 0;
            SetMode(MODE_DOCK_LIST);
            return 1;
        default:
            return 0;
    }
}

int QUIMan::ReleaseByCommand(QUIButton& b) {
    QGameObj* obj = g_selection[0];
    auto* building = dynamic_cast<QBuilding*>(obj);
    const DWORD c = b.command;
    const bool listMode = mode == MODE_PRODUCTION || mode == MODE_RES_PROJ || mode == MODE_RES_SPELL;
    if (c >= CMD_RANK_FIRST && c <= CMD_RANK_LAST) {
        // Only the choice is stored here. DrawConfigCost prices it and Create applies it to the
        // unit, so the player can change ranks freely before that.
        currentRankDef = rankDefs[c - CMD_RANK_FIRST];
        g_dragState = 0;
        SetMode(MODE_RANKS);
        return 1;
    }
    switch (c) {
        case CMD_NORMAL:
            currentRankDef = normalDef;
            g_dragState = 0;
            SetMode(MODE_RANKS);
            return 1;
        case CMD_STOP_REPAIR:
            Send(UnloadOrder(obj->poolIndex));
            return Abort();
        case CMD_STOP_LINK:
            Send(UnlinkOrder(obj->poolIndex));
            return Abort();
        case CMD_SELL:
            if (building) building->Sell();
            return Abort();
        case CMD_DUMP:
            if (building) building->ReleaseSlaves();
            return Abort();
        case CMD_CREATE: case CMD_CREATE_SIX:
            Create();
            return 1;
        case CMD_LIST_PROD: case CMD_LIST_RES_PROJ: case CMD_LIST_RES_SPELL: {
            g_dragState = 0;
            // Cleared first, so an entry that is not found in the list leaves nothing chosen.
            g_listSel = -1;
            const int newMode = c == CMD_LIST_PROD ? MODE_PRODUCTION : c == CMD_LIST_RES_PROJ ? MODE_RES_PROJ : MODE_RES_SPELL;
            const QBuildingType* t = building ? building->BuildingType() : nullptr;
            // The button carries the type, not its place, so the list is searched for the index
            // that the slave counters and DrawPageTexts use.
            for (LONG i = 0; i < PageListLength(t, newMode); ++i) {
                if (PageListEntry(t, newMode, i) != b.object) continue;
                g_listSel = static_cast<int>(i);
                g_panelFrameRect = RECT{b.left, b.top, b.right, b.bottom};
                g_bPanelFrame = 1;
                break;
            }
            SetMode(newMode);
            return 1;
        }
        case CMD_LIST_LEFT: case CMD_LIST_RIGHT: {
            // Scrolling drops the choice, so the frame around the chosen button has to go with it.
            g_bPanelFrame = 0;
            g_dragState = 0;
            if (listMode) {
                g_listSel = -1;
                const LONG n = PageListLength(building ? building->BuildingType() : nullptr, mode);
                if (c == CMD_LIST_LEFT && n > 0) g_listScroll = std::max(0, g_listScroll - 1);
                // More than six left is the same limit as the right arrow key's: with 9 entries
                // and position 3, six remain and the list stays.
                if (c == CMD_LIST_RIGHT && g_listCount != 0 && g_listCount - g_listScroll > 6) ++g_listScroll;
            }
            SetMode(mode);
            return 1;
        }
        case CMD_PRODUCTION: case CMD_PROJ_RESEARCH: case CMD_SPELL_RESEARCH: case CMD_CAST:
            g_dragState = 0;
            SetMode(c == CMD_PRODUCTION ? MODE_PRODUCTION : c == CMD_PROJ_RESEARCH ? MODE_RES_PROJ
                    : c == CMD_SPELL_RESEARCH ? MODE_RES_SPELL : MODE_SPELLS);
            return 1;
        case CMD_STOP:
            for (int i = 0; i < g_nSelected; ++i)
                Send(StopOrder(g_selection[i]->poolIndex, static_cast<BYTE>(KindOf(g_selection[i]))));
            return Abort();
        case CMD_HOLD:
            for (int i = 0; i < g_nSelected; ++i)
                if (KindOf(g_selection[i]) == KIND_UNIT) Send(HoldOrder(g_selection[i]->poolIndex));
            return Abort();
        case CMD_DEFEND:
            for (int i = 0; i < g_nSelected; ++i)
                if (auto* u = dynamic_cast<QUnit*>(g_selection[i])) u->Defend();
            return Abort();
        case CMD_BUY_SLAVE: case CMD_SELL_SLAVE:
            // The release makes one step itself; Update adds further ones while the button is
            // held.
            if (c == CMD_BUY_SLAVE) BuyStep();
            else SellStep();
            g_dragState = 0;
            SetMode(MODE_PRODUCTION);
            return 1;
        case CMD_QUEUE_PLUS: case CMD_QUEUE_MINUS:
            g_dragState = 0;
            // Outside the list pages there is no list for the step to work on, so the release is
            // taken and ignored.
            if (!listMode) return 1;
            if (c == CMD_QUEUE_PLUS) PlusStep();
            else MinusStep();
            SetMode(mode);
            return 1;
        case CMD_BUILD: case CMD_ADVANCED_BUILD: case CMD_CLONE:
            g_pPanelObject = obj;
            if (c == CMD_CLONE)
                for (QPanelSlider& s : sliders) s.knobOffset = 0;
            g_dragState = 0;
            SetMode(c == CMD_BUILD ? MODE_BUILD_LIST : c == CMD_CLONE ? MODE_CLONE_LIST : MODE_ADVANCED_BUILD);
            return 1;
        case CMD_CANCEL:
            Cancel();
            return 1;
        case CMD_ICON_UNIT: case CMD_ICON_BUILDING: case CMD_ICON_STATIC:
            IconClick(b);
            return 1;
        default:
            Arm(b);
            return 1;
    }
}

// Counts the releases of a command that needs further clicks. At b.clicks the command ends; before
// that it stays pressed, and the pick filter is set so that the next click finds a suitable
// target. With clicks = 2 the first release arms and the second ends it.
void QUIMan::Arm(QUIButton& b) {
    armedClicks = static_cast<BYTE>(armedClicks + 1);
    if (armedClicks >= b.clicks) {
        Unpress();
        g_dragState = 0;
        SetMode(MODE_NONE);
        return;
    }
    // The spell case adds bits with |=, so leftovers from an earlier command must be cleared
    // first.
    g_pickFilter = 0;
    switch (b.command) {
        case CMD_ATTACK: case CMD_SACRIFICE: case CMD_TELEPORT:
            g_pickFilter = PICK_ANY;
            g_cursorAction = 1;
            g_dragState = 3;
            break;
        case CMD_REPAIR:
            g_pickFilter = 0x38;
            g_dragState = 3;
            g_cursorAction = 5;
            break;
        case CMD_CAPTURE:
            g_pickFilter = 0x618;
            g_dragState = 3;
            g_cursorAction = 6;
            break;
        case CMD_LINK:
            g_pickFilter = 0xB8;
            g_dragState = 3;
            g_cursorAction = 9;
            break;
        case CMD_SPELL: {
            const auto* type = static_cast<const QSpellType*>(b.object);
            DWORD flags = type ? type->spellFlags : 0;
            // Two-stage spell: the first stage picks an object, the second a point. The flag is
            // also written to the pending spell, because SpellClick reads its flags from there.
            if (flags & 0x2) {
                if (armedClicks == 2) {
                    flags |= 0x4000;
                    if (g_pPendingSpell) g_pPendingSpell->splFlags |= 0x4000;
                    g_dragState = 0;
                } else {
                    g_pickFilter = 0x124;
                }
            }
            // This tests the local copy, which already includes the bit added above for the second
            // stage.
            if (flags & 0x4000) {
                g_cursorAction = 4;
                g_pickFilter |= PICK_NO_STATICS;
            } else {
                g_cursorAction = 3;
                g_dragState = 3;
                g_pickFilter |= PICK_ANY;
            }
            if (flags & 0x8000) g_pickFilter |= PICK_NOT_DYING;
            if (flags & 0x100000) g_pickFilter |= 0x104;
            if (flags & 0x400004) g_pickFilter |= PICK_NO_BUILDINGS;
            break;
        }
        default:
            break;
    }
}

// A selected building clones the configured preview unit; a selected unit starts placing the
// configured preview building. For other objects the pressed button is armed.
void QUIMan::Create() {
    QGameObj* obj = g_selection[0];
    if (auto* building = dynamic_cast<QBuilding*>(obj)) {
        QUnit* unit = g_pPreviewUnit;
        const QUnitType* t = unit ? unit->UnitType() : nullptr;
        if (!t) {
            Abort();
            return;
        }
        // Time and cost are copied from the type, so the rank setter and the multiplication below
        // change this order only.
        float time = t->buildTime;
        LONG cost[5];
        std::copy(t->cost, t->cost + 5, cost);
        // Now the rank is applied to the unit itself, not just to the price. With the normal
        // definition chosen no setter runs.
        for (int r = 0; r < kRankCount; ++r)
            if (currentRankDef != normalDef && currentRankDef == rankDefs[r]) kRankSets[r](unit, &time, cost);
        const bool six = pressed && pressed->command == CMD_CREATE_SIX;
        if (six) {
            time *= 5.0f;
            for (LONG& c : cost) c *= 5;
        }
        g_dragState = 0;
        g_pPreviewUnit = nullptr;  // the order owns the unit now
        if (!Send(CloneOrder(building->poolIndex, unit->poolIndex, time, cost, six ? 1 : 0))) {
            unit->Release(0);  // refused: the inactive unit would stay in its pool for good
            SetMode(MODE_NONE);
        }
        return;
    }
    if (auto* unit = dynamic_cast<QUnit*>(obj)) {
        if (!g_pPreviewBuilding) {
            Abort();
            return;
        }
        // The building moves from preview to placing and the preview pointer is cleared, so that
        // ReleasePreview cannot release it through both pointers.
        g_pPlacing = g_pPreviewBuilding;
        g_pPlacing->owner = unit;
        g_pPlacing->oFlags &= ~OF_INACTIVE;
        g_pPreviewBuilding = nullptr;
        g_dragState = 0;
        SetMode(MODE_RANKS);
        return;
    }
    if (pressed) Arm(*pressed);
}

// Stops running work of a single selected object, then drops whatever was being configured or
// placed, and returns the panel to its idle state.
void QUIMan::Cancel() {
    if (g_nSelected == 1) {
        QGameObj* obj = g_selection[0];
        if (auto* b = dynamic_cast<QBuilding*>(obj)) {
            // The build belongs to the constructor, so cancelling from the unfinished building
            // goes through that unit; the clone is the building's own.
            if (b->pConstructor) b->pConstructor->CancelBuild();
            else if (b->pUnitToClone) b->CancelClone();
        } else if (auto* u = dynamic_cast<QUnit*>(obj)) {
            if (u->pSite) u->CancelBuild();
        }
    }
    ReleasePreview(g_pPreviewUnit);
    ReleasePreview(g_pPreviewBuilding);
    ReleasePreview(g_pPlacing);
    DropHover();
    pressed = hovered = nullptr;
    armedClicks = 0;
    g_dragState = 0;
    SetMode(MODE_NONE);
}

void QUIMan::IconClick(QUIButton& b) {
    auto* obj = static_cast<QGameObj*>(b.object);
    // The flag is taken off the whole selection first and set again on those that remain, so a
    // removed object does not keep it.
    for (int i = 0; i < g_nSelected; ++i) g_selection[i]->oFlags &= ~OF_SELECTED;
    // When the object is not in the selection, the result equals g_nSelected, which both tests
    // below rely on.
    const int at = static_cast<int>(std::find(g_selection, g_selection + g_nSelected, obj) - g_selection);
    if (ShiftDown()) {
        if (at < g_nSelected) {
            // Closes the gap by moving the rest down one place: with A, B, C, D and B clicked, at
            // is 1 and A, C, D remain.
            std::copy(g_selection + at + 1, g_selection + g_nSelected, g_selection + at);
            --g_nSelected;
        }
        for (int i = 0; i < g_nSelected; ++i) g_selection[i]->oFlags |= OF_SELECTED;
        Rebuild();
        g_dragState = 0;
        return;
    }
    if (at >= g_nSelected) {
        Arm(b);
        return;
    }
    // A plain click on a selected object's icon narrows the selection to that object.
    g_selection[0] = obj;
    g_nSelected = 1;
    obj->oFlags |= OF_SELECTED;
    Rebuild();
    // In edit mode the click also opens the property sheet, after the panel has been rebuilt for
    // the new selection.
    if (g_bEditPlace) RunPropertySheet(obj);
}

void QUIMan::BuyStep() {
    QPlayer* p = dynamic_cast<QBuilding*>(g_selection[0]) ? static_cast<QBuilding*>(g_selection[0])->Owner() : nullptr;
    // Checked on each step, so a held button stops buying once the owner cannot pay the full
    // price.
    if (!p || p->resAmount[kSlaveResource] < kSlaveBuyPrice) return;
    p->resAmount[kSlaveResource] -= kSlaveBuyPrice;
    p->nSlavesTotal += 1;
}

void QUIMan::SellStep() {
    QPlayer* p = dynamic_cast<QBuilding*>(g_selection[0]) ? static_cast<QBuilding*>(g_selection[0])->Owner() : nullptr;
    // Only slaves that are not working can be sold: with 8 owned and 8 working the difference is 0
    // and nothing happens.
    if (!p || p->nSlavesTotal - p->nSlavesWorking <= 0) return;
    p->resAmount[kSlaveResource] += kSlaveSellPrice;
    p->nSlavesTotal -= 1;
}

void QUIMan::PlusStep() {
    auto* b = dynamic_cast<QBuilding*>(g_selection[0]);
    if (!b) return;
    // Without a chosen entry the step concerns the building's slaves as a whole; with one it
    // assigns a slave to that entry.
    if (g_listSel < 0) {
        b->TakeSlaves(1);
        return;
    }
    const Q3DObject* entry = PageListEntry(b->BuildingType(), mode, g_listSel);
    // An entry can only get a slave while the building has an idle one.
    if (!entry || b->IdleSlaves() <= 0) return;
    const DWORD id = static_cast<DWORD>(entry->id);
    if (mode == MODE_PRODUCTION) b->AddProdProjSlaves(id, 1);
    else if (mode == MODE_RES_PROJ) b->AddResProjSlaves(id, 1);
    else b->AddResSpellSlaves(id, 1);
}

void QUIMan::MinusStep() {
    auto* b = dynamic_cast<QBuilding*>(g_selection[0]);
    if (!b) return;
    if (g_listSel < 0) {
        b->GiveBackSlaves(1);
        return;
    }
    const Q3DObject* entry = PageListEntry(b->BuildingType(), mode, g_listSel);
    // The index is checked against kSlaveTable because the counters below are read with it; the
    // list itself may be longer.
    if (!entry || g_listSel >= kSlaveTable) return;
    const DWORD id = static_cast<DWORD>(entry->id);
    // A slave is taken off only when the entry has one, so the count cannot go below zero. Each
    // branch tests the mode as well, so an empty entry does not fall through to another list.
    if (mode == MODE_PRODUCTION && b->nProdProjSlaves[g_listSel]) b->RemoveProdProjSlaves(id, 1);
    else if (mode == MODE_RES_PROJ && b->nResProjSlaves[g_listSel]) b->RemoveResProjSlaves(id, 1);
    else if (mode == MODE_RES_SPELL && b->nResSpellSlaves[g_listSel]) b->RemoveResSpellSlaves(id, 1);
}
