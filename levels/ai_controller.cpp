/*
 * Saves and restores a controller's tick timing, and answers the questions the computer player's
 * decisions rest on: object counts, economy and availability. The timing goes through a four-byte
 * buffer per float, so a record is read back in the order it was written. The queries keep no
 * state of their own; they read the shared counter table, the player array and the object passed
 * in.
 */
#include "levels/ai_controller.h"

#include "objects/le_fields.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"

namespace {

bool WriteF32(host::FILE* f, float v) {
    BYTE b[4];
    PutF32(b, v);
    return host::fwrite(b, 4, 1, f) == 1;
}

bool ReadF32(host::FILE* f, float* v) {
    BYTE b[4];
    if (host::fread(b, 4, 1, f) != 1) return false;
    *v = GetF32(b);
    return true;
}

}  // namespace

int QAIController::SetFlag(DWORD value) {
    flag = value;
    return 1;
}

int QAIController::SaveRaw(host::FILE* f) {
    return WriteF32(f, elapsed) && WriteF32(f, period) ? 1 : 0;
}

int QAIController::LoadRaw(host::FILE* f) {
    // When the second read fails, elapsed already holds the loaded value while period keeps its
    // old one.
    return ReadF32(f, &elapsed) && ReadF32(f, &period) ? 1 : 0;
}

namespace {

// The counter of the id's record, or 0 outside the table.
DWORD ObjInfoCounter(DWORD id, DWORD player, DWORD entry) {
    if (!pObjInfo || id >= static_cast<DWORD>(kObjInfoRecords) || player >= static_cast<DWORD>(kPlayerCount))
        return 0;
    return pObjInfo[static_cast<size_t>(id) * kObjInfoCounters + entry];
}

// A resource amount as its share of the score: nothing up to 1000, all from 9000 on.
float EconomyFraction(LONG amount) {
    if (amount <= 1000) return 0;
    if (amount >= 9000) return 1;
    return static_cast<float>(amount - 1000) * 0.000125f;
}

bool UnitBusy(const QUnit& u) {
    if (u.pEnterBuilding || u.pSite || u.pSpellToCast || u.fstr != 0) return true;
    if (u.poFlags & PO_ATTACKING) return true;
    // A unit walking as part of an attack move still counts as free, unless it has a target.
    if ((u.uFlags & UF_WALKING) && !(u.u2Flags & U2_ATTACK_MOVE)) return true;
    return u.target != nullptr;
}

bool BuildingBusy(const QBuilding& b) {
    return b.pUnitToClone || b.pConstructor;
}

}  // namespace

DWORD AI_LiveCount(DWORD id, DWORD player) {
    return ObjInfoCounter(id, player, player);
}

DWORD AI_LostCount(DWORD id, DWORD player) {
    // The lost counters follow the live ones in a record, so player 2's is entry kPlayerCount + 2.
    return ObjInfoCounter(id, player, static_cast<DWORD>(kPlayerCount) + player);
}

DWORD AI_EconomyScore(QAIController*, const QGameObj* object, float* out) {
    *out = 0;
    if (!object || object->iPlayer >= kPlayerCount) return 0;
    const LONG* amounts = g_players[object->iPlayer].resAmount;
    // The weights add up to 4, hence the quarter: amounts 5000, 1000 and 9000 give (0.5 + 0 + 2) *
    // 0.25 = 0.625, a score of 625.
    const float s = (EconomyFraction(amounts[0]) + EconomyFraction(amounts[1]) + 2 * EconomyFraction(amounts[2])) *
                    0.25f;
    *out = s >= 1 ? 1000.0f : s <= 0 ? 0.0f : s * 1000.0f;
    return 1;
}

DWORD AI_ObjectBusy(const QGameObj* object) {
    // The object must not be null; its kind decides which cast is valid.
    const DWORD kind = object->Kind();
    if (kind == KIND_UNIT) {
        if (UnitBusy(*static_cast<const QUnit*>(object))) return 1;
    } else if (kind == KIND_BUILDING) {
        if (BuildingBusy(*static_cast<const QBuilding*>(object))) return 1;
    } else {
        return 1;
    }
    if (object->owner) return 1;
    return (object->oFlags & OF_INACTIVE) ? 1 : 0;
}
