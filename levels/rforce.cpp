#include "levels/rforce.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "objects/archive.h"
#include "objects/float_int.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/player.h"
#include "units/player_obj.h"
#include "units/unit.h"

QRForceBlock g_rforce[kMaxRForceBlocks];
DWORD g_nRForce;

namespace {

constexpr int kSndRForce = 19;  // "SNDEvRForce"
constexpr float kArrivalRadius = 200.0f;

// The units made by one attempt of a block, so that a failed one-shot attempt can take them back.
class Arrivals {
public:
    void Add(QUnit* u) {
        if (count_ < kUnitPool) made_[count_++] = u;
    }
    void ReleaseAll() {
        while (count_ > 0)
            made_[--count_]->Release(0);
    }

private:
    QUnit* made_[kUnitPool];
    int count_ = 0;
};

// A free spot around the block's point for the unit, and the unit set down on it: on the
// ground, in view, stopped and free for garrison duty. False when there is no spot.
bool SetDown(QUnit* u, const QRForceBlock& b) {
    D3DVECTOR spot;
    if (FindFreeSpotAt(&spot, b.pos.x, b.pos.y, b.pos.z, kArrivalRadius, u) <= 0) return false;
    u->SetPosition(spot, 1);
    u->DropToTerrain(1);
    u->SetInView();
    u->Stop();
    u->uFlags |= UF_AIFREE;
    return true;
}

// The whole-number part of value x percent x 0.01, kept finite.
float Scaled(float value, float percent) {
    const float v = std::trunc(value * percent * 0.01f);
    return std::isfinite(v) ? v : std::copysign(FLT_MAX, v);
}

// Steps 5 to 7: the docks, the colour, the name and the entry's values.
void Equip(QUnit* u, const QRForceEntry& e, const QRForceBlock& b) {
    for (int d = 0; d < 4; ++d) {
        const LONG id = e.projNames[d][0] ? g_kdf.FindId(e.projNames[d], KIND_PROJECTILE) : 0;
        if (id) ArmDockSlot(u, d, static_cast<DWORD>(id));
    }
    u->SetColor(static_cast<BYTE>(b.colour));
    if (e.unitName[0]) {
        std::memset(u->name, 0, sizeof u->name);
        std::memcpy(u->name, e.unitName, strnlen(e.unitName, sizeof e.unitName));
    }
    if (e.hitPoints != -1) u->hitpoints = u->maxHitPoints = e.hitPoints;
    if (e.armour != -1) u->armor = u->maxArmor = e.armour;
    if (e.speed != 100.0f) {
        u->speedAir = Scaled(u->speedAir, e.speed);
        u->speedLiquid = Scaled(u->speedLiquid, e.speed);
        u->speedLand = Scaled(u->speedLand, e.speed);
    }
    if (e.vision != 100.0f) u->vision = TruncToIntClamped(static_cast<float>(u->vision) * e.vision * 0.01f);
}

// One entry: false when its first unit could not be made or set down, or a copy not made.
bool SpawnEntry(const QRForceEntry& e, const QRForceBlock& b, Arrivals& made) {
    const LONG id = g_kdf.FindId(e.typeName, KIND_UNIT);
    if (!id) return true;
    SpawnInfo spawn;
    spawn.defId = static_cast<DWORD>(id);
    spawn.player = static_cast<BYTE>(b.player);
    QUnit* first = g_procMan.CreateUnit(spawn);
    if (!first) return false;
    if (!SetDown(first, b)) {
        first->Release(0);
        return false;
    }
    made.Add(first);
    Equip(first, e, b);
    // No more units than the pool holds can stand at once, and a copy that finds no spot is
    // released: a larger count (from a script or a file) would only repeat failed searches.
    const LONG count = std::min<LONG>(e.count, kUnitPool);
    for (LONG i = 1; i < count; ++i) {
        QUnit* copy = CloneUnit(first);
        if (!copy) return false;
        if (!SetDown(copy, b)) {
            copy->Release(0);
            continue;
        }
        made.Add(copy);
        copy->SetColor(first->colour);
    }
    return true;
}

}  // namespace

int RFORCE_Spawn(QRForceBlock* b) {
    if (!b) return 0;
    if (b->player < 0 || b->player >= kPlayerCount) {
        char line[48];
        std::snprintf(line, sizeof line, "RFORCE: no player %d", b->player);
        Log(line);
        return 1;
    }
    Arrivals made;
    const DWORD n = b->nEntries < kMaxRForceEntries ? b->nEntries : kMaxRForceEntries;
    for (DWORD i = 0; i < n; ++i) {
        if (SpawnEntry(b->entries[i], *b, made)) continue;
        // A one-shot block tries again from its first entry: what this attempt placed goes.
        if (!b->repeat) made.ReleaseAll();
        return 0;
    }
    return 1;
}

void RFORCE_Update() {
    const DWORD n = g_nRForce < kMaxRForceBlocks ? g_nRForce : kMaxRForceBlocks;
    for (DWORD i = 0; i < n; ++i) {
        QRForceBlock& b = g_rforce[i];
        if (b.state & RFORCE_SPENT) continue;
        b.time += g_frameTime;
        if (b.time < b.interval && !(b.state & RFORCE_RETRY)) continue;
        b.time = 0.0f;
        b.state &= ~RFORCE_RETRY;
        const int placed = RFORCE_Spawn(&b);
        if (!placed && !b.repeat) {
            b.state |= RFORCE_RETRY;
            continue;
        }
        if (!b.repeat) b.state |= RFORCE_SPENT;
        if (b.player == g_sysInfo.localPlayer) EVSOUND_Play(g_evSounds[kSndRForce]);
    }
}

namespace {

template <typename Stream>
bool Name(Stream& s, char (&name)[kRForceNameSize]) {
    return s.Bytes(reinterpret_cast<BYTE*>(name), kRForceNameSize);
}

template <typename Stream>
bool EntryFields(QRForceEntry& e, Stream& s) {
    if (!Name(s, e.typeName) || !Name(s, e.unitName) || !s.I32(e.count)) return false;
    for (auto& proj : e.projNames)
        if (!Name(s, proj)) return false;
    return s.I32(e.hitPoints) && s.I32(e.armour) && s.F32(e.vision) && s.F32(e.speed);
}

template <typename Stream>
bool BlockFields(QRForceBlock& b, Stream& s) {
    if (!s.U32(b.repeat) || !s.U32(b.nEntries)) return false;
    for (QRForceEntry& e : b.entries)
        if (!EntryFields(e, s)) return false;
    return s.F32(b.interval) && s.F32(b.time) && s.Vec(b.pos) && s.U32(b.state) && s.I32(b.player) &&
           s.I32(b.colour);
}

}  // namespace

int RFORCE_Save(host::FILE* f) {
    RawWriter w(f);
    if (!w.U32(g_nRForce)) return 0;
    for (QRForceBlock& b : g_rforce)
        if (!BlockFields(b, w)) return 0;
    return 1;
}

int RFORCE_Load(host::FILE* f) {
    RawReader r(f);
    // The countdown and the spawning walk the counted blocks and entries: more than the arrays
    // hold is a damaged block.
    if (!r.U32(g_nRForce) || g_nRForce > kMaxRForceBlocks) return 0;
    for (DWORD i = 0; i < kMaxRForceBlocks; ++i) {
        QRForceBlock& b = g_rforce[i];
        if (!BlockFields(b, r)) return 0;
        if (i < g_nRForce && b.nEntries > kMaxRForceEntries) return 0;
        // The spawning reads the names as strings.
        for (QRForceEntry& e : b.entries) {
            e.typeName[kRForceNameSize - 1] = e.unitName[kRForceNameSize - 1] = '\0';
            for (auto& proj : e.projNames)
                proj[kRForceNameSize - 1] = '\0';
        }
    }
    return 1;
}
