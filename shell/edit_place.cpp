#include "shell/edit_place.h"

#include "levels/player_ai.h"
#include "objects/game_obj.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "units/building.h"
#include "units/occupancy.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

DWORD g_bEditPlace;
QEditBrush g_editBrush;

namespace {

constexpr float kMessageSeconds = 1.0f;
constexpr int kComputerSides = 3;  // players 0 to 2 have a computer controller
constexpr DWORD kScanLeftShift = 0x2A;
constexpr DWORD kScanRightShift = 0x36;
constexpr float kQuarterTurn = 1.5707964f;  // radians per second of the turning keys

// The new object of the brush's record for the kind. Null with *result 1 for a kind that is not
// placed; null with *result 0, and the pool's refusal on the middle line, when it refused.
QGameObj* CreateFromBrush(DWORD kind, int* result) {
    QGameObj* o = nullptr;
    const char* refusal = nullptr;
    *result = 1;
    if (kind == KIND_UNIT) {
        o = g_procMan.CreateUnit(g_editBrush.unitSpawn);
        refusal = "Could not spawn UNIT.";
    } else if (kind == KIND_BUILDING) {
        o = g_procMan.CreateBuilding(g_editBrush.buildingSpawn);
        refusal = "Could not spawn BUILDING.";
    } else if (kind == KIND_STATIC) {
        o = g_procMan.CreateStatic(g_editBrush.staticSpawn);
        refusal = "Could not spawn STATIC.";
    } else {
        return nullptr;
    }
    if (!o) {
        ShowMessageMiddle(refusal, kMessageSeconds);
        *result = 0;
    }
    return o;
}

// A static placed with a Shift key held lies flat and leaves no footprint; its ground is found
// with option 1. The option for the object.
int FlatOption(QGameObj* o) {
    if (o->Kind() != KIND_STATIC || !(KeyDown(kScanLeftShift) || KeyDown(kScanRightShift))) return 0;
    o->instFlags |= OBJ_FLAT_STATIC;
    return 1;
}

// The object brought into the world at the point; units and buildings go down onto the ground.
void PutAt(QGameObj* o, const D3DVECTOR& at) {
    o->SetInView();
    o->Update();
    o->SetPosition(at, 1);
    if (o->Kind() != KIND_STATIC) o->DropToTerrain(1);
}

// Statics, resources and the units of a type that travels under the surface belong to nobody.
bool BelongsToNobody(const QGameObj* o, const QUnit* unit) {
    if (o->Kind() == KIND_STATIC || (o->def->flags & MENU_YIELDS)) return true;
    const QUnitType* type = unit ? unit->UnitType() : nullptr;
    return type && (type->uFlagsTemplate & UF_SUBMERGED);
}

// What follows the placement and the turn: the standing animation, the owner, the unit's cell,
// the footprint and the computer controller of the owner. Always 1, the result of a placement
// that went through or that the cell refused.
int Settle(QGameObj* o, const D3DVECTOR& at, int flat) {
    auto* unit = o->Kind() == KIND_UNIT ? dynamic_cast<QUnit*>(o) : nullptr;
    if (unit) unit->PlayIdleAnimation();
    if (BelongsToNobody(o, unit)) o->ChangePlayer(kPlayerNobody);
    if (unit) {
        unit->vStartPos = unit->vPos;
        if (!unit->IsCellPassable(at)) {
            ShowMessageMiddle("Can't place here!", kMessageSeconds);
            unit->Release(1);
            return 1;
        }
    }
    if (flat) return 1;
    if (o->Kind() != KIND_UNIT) {
        o->instFlags |= OBJ_OCCUPANCY_MARKED;
        MarkOccupancy(o->vPos.x, o->vPos.y, o->vPos.z, o->def->occupancyRadius);
    }
    const int owner = o->iPlayer;
    if (o->Kind() != KIND_STATIC && owner != g_sysInfo.localPlayer && owner < kComputerSides)
        g_aiPlayerActive[owner] = 1;
    return 1;
}

}  // namespace

int SpawnAtCursor(int x, int y, DWORD kind) {
    // Drawn before anything else, so that every call takes one value of the generator.
    const float heading = RandomHeading();
    int result;
    QGameObj* o = CreateFromBrush(kind, &result);
    if (!o) return result;
    const int option = FlatOption(o);
    D3DVECTOR at;
    if (g_terrainView.PickGround(x, y, &at, option, nullptr) != 1) {
        o->Release(1);
        return 1;
    }
    PutAt(o, at);
    o->Yaw(heading);
    return Settle(o, at, option);
}

int SpawnAtPoint(float x, float y, float z, float fx, float fy, float fz, DWORD kind) {
    int result;
    QGameObj* o = CreateFromBrush(kind, &result);
    if (!o) return result;
    const int option = FlatOption(o);
    const bool isStatic = o->Kind() == KIND_STATIC;
    const D3DVECTOR at = {x, y, z};
    float height;
    MapDefEntry ground{};
    if (!g_pTerrain || g_pTerrain->GetHeight(at, &height, isStatic ? &ground : nullptr, option, nullptr) != 1) {
        o->Release(1);
        return 1;
    }
    PutAt(o, at);
    o->SetBasis({fx, fy, fz}, {0, 1, 0});
    if (isStatic) SetShadeFromTerrain(ground, o);
    return Settle(o, at, option);
}

void EditTurnSelection() {
    // The first held key of this order turns; its turn about the axis and the direction.
    struct TurnKey {
        DWORD scan;
        void (QGameObj::*turn)(float);
        float sign;
    };
    static constexpr TurnKey kKeys[] = {
        {0xCB, &QGameObj::Yaw, 1.0f},    // left arrow
        {0xCD, &QGameObj::Yaw, -1.0f},   // right arrow
        {0xC8, &QGameObj::Pitch, 1.0f},  // up arrow
        {0xD0, &QGameObj::Pitch, -1.0f}, // down arrow
    };
    for (const TurnKey& k : kKeys) {
        if (!KeyDown(k.scan)) continue;
        const float angle = k.sign * g_frameTime * kQuarterTurn;
        for (int i = 0; i < g_nSelected; ++i)
            (g_selection[i]->*k.turn)(angle);
        return;
    }
}
