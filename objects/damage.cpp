// Damage taken by game objects: the hit weighed against the damage reduction and the armour.
#include <cstdint>

#include "objects/game_obj.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "units/player_game_obj.h"

namespace {

constexpr int kVoiceEvery = 101;   // a unit under fire speaks at hit points that are multiples
constexpr LONG kArmourCap = 1290;  // the cube of armour that still fits 32 bits
constexpr DWORD DMG_ARMOUR_ONLY = 0x20000;
constexpr DWORD DMG_CUBED = 0x8000;

LONG Clamp32(int64_t v) {
    return static_cast<LONG>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// The voice line of a unit of the local player that is hit.
void PlayVoiceLine(const QGameObj& o) {
    int line = EVSND_BRING_IT_ON + (host::rand() & 0xFFFF) % 3;
    if (const QSound* s = g_evSounds[line]) SOUND3D_Play(s->buffer, &o.vCentre);
}

}  // namespace

void QGameObj::TakeDamage(int damage, int spread, int kill, int armourMode, int pierce, DWORD damageFlags) {
    Trace("TakeDamage(%u, %d, %d, %d, %d, %d, 0x%X)", poolIndex, damage, spread, kill, armourMode, pierce,
          damageFlags);
    if (owner || damage == 0) return;
    const DWORD kind = Kind();
    if (kind == KIND_UNIT || kind == KIND_BUILDING)
        if (auto* po = dynamic_cast<QPlayerGameObj*>(this)) po->poFlags |= PO_UNDER_ATTACK;
    if (kind == KIND_UNIT && iPlayer == g_sysInfo.localPlayer && hitpoints % kVoiceEvery == 0)
        PlayVoiceLine(*this);
    if (oFlags & OF_INVULNERABLE) return;

    // 64 bits in between, so that no hit or reduction from a file can overflow; the values that
    // stay are kept within 32 bits.
    int64_t d = static_cast<int64_t>(damage) - damageReduction;
    if (d < 0) return;
    d -= spread / 2;
    if (spread > 0) d += (host::rand() & 0xFFFF) % spread;
    if (d < 1) return;

    if ((damageFlags & DMG_ARMOUR_ONLY) && !(damageFlags & DMG_CUBED) && armor > 0) {
        armor = static_cast<LONG>(armor - d < 0 ? 0 : armor - d);
        return;
    }
    if (armor > 0) {
        const int64_t a = armor;
        if (damageFlags & DMG_CUBED) {
            const int64_t c = a < kArmourCap ? a : kArmourCap;  // its cube fits 32 bits
            d = d - c * c * c / d;
            if (d < 0) d = host::rand() % 10 + 1;
        } else {
            int64_t wear = d * d / (2 * a);
            if (wear < 1) wear = 1;
            if (pierce == 0) d = armourMode != 0 ? d * d / (a + d) : d * d / (d + 2 * a);
            armor = static_cast<LONG>(armor - wear < 0 ? 0 : armor - wear);
        }
    }
    hitpoints = Clamp32(hitpoints - d);
    if (hitpoints < 1 && (kill != 0 || (oFlags & OF_FLYING))) oFlags |= OF_DEAD;
    recentDamage = Clamp32(recentDamage + 2 * d);
}
