// The projectile type: its record, its sounds and attached effect, and the flight routine its
// flags choose.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "platform/sound.h"
#include "shell/log.h"
#include "shell/startup_sound.h"
#include "units/projectile.h"
#include "world/da.h"

namespace {

// Fills a projectile type from its archive record and picks the routine that will move its
// projectiles. Load reads the base part first, then a fixed run of 4-byte words, and only then
// resolves what those words refer to: sounds, attached effect and flight routine. Init and Release
// share ClearOwn, so a type has the same blank state before loading and after release. The size
// checks matter because Load copies each word's bits directly into a member.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(float) == 4);

}  // namespace

// Resets only what this class adds and drops the sound and effect pointers without freeing what
// they point to. A new member belongs here as well, or it would keep an old value after Release.
void QProjectileType::ClearOwn() {
    prjFlags = attachedDAId = hitExplosionId = groundExplosionId = secondSoundId = launchSoundId = 0;
    damage = damageRadius = damageSpread = maxRange = minRange = 0;
    rechargeTime = acceleration = reloadTime = flightTime = 0;
    smokeDAId = 0;
    smokePeriod = smokeOffset = 0;
    boltCount = 0;
    boltJitter = pitchAngle = icbmTime = 0;
    reserved88 = particleKindA = particleKindB = 0;
    price = 0;
    clusterId = 0;
    clusterCount = 0;
    clusterDistance = clusterAngle = 0;
    reserved120 = reserved124 = 0;
    homingDelay = 0;
    launchSound = secondSound = nullptr;
    pAttachedDA = nullptr;
    moveFn = nullptr;
}

int QProjectileType::Init() {
    const int rc = Q3DObject::Init();
    ClearOwn();
    return rc;
}

void QProjectileType::Release() {
    char line[kResourceStringSize + 32];
    // The name is read before the base class is released, and a null name prints as an empty
    // string.
    std::snprintf(line, sizeof line, "Release PROJECTILE : %s", name ? name : "");
    Log(line);
    ClearOwn();
    Q3DObject::Release();
}

int QProjectileType::Load(KdfRecord& rec) {
    if (Q3DObject::Load(rec) != 1) return 0;
    // The words in record order; each is a u32, an i32 or an f32 of 4 little-endian bytes.
    void* const words[kProjectileWords] = {
        &prjFlags,      &attachedDAId, &hitExplosionId, &groundExplosionId, &secondSoundId, &launchSoundId,
        &damage,        &damageRadius, &damageSpread,   &maxRange,          &minRange,      &rechargeTime,
        &acceleration,  &reloadTime,   &flightTime,     &smokeDAId,         &smokePeriod,   &smokeOffset,
        &boltCount,     &boltJitter,   &pitchAngle,     &icbmTime,          &reserved88,    &particleKindA,
        &particleKindB, &price,        &clusterId,      &clusterCount,      &clusterDistance, &clusterAngle,
        &reserved120,   &reserved124,  &homingDelay};
    for (void* w : words) {
        DWORD v;
        if (rec.file->ReadU32(&v) != 0) return 0;
        // Copying the bits lets one loop serve integers and floats: the word 0x3F800000 becomes
        // 1.0 in a float member. A failed read leaves the earlier words in place.
        std::memcpy(w, &v, sizeof v);
    }
    // A beam has room for kMaxBolts bolts.
    boltCount = std::clamp<LONG>(boltCount, 0, kMaxBolts);
    launchSound = secondSound = nullptr;
    // Without a sound device both pointers stay null, though the ids are kept.
    if (g_pDS) {
        launchSound = LoadRefById<QSound>(rec, static_cast<LONG>(launchSoundId));
        secondSound = LoadRefById<QSound>(rec, static_cast<LONG>(secondSoundId));
    }
    // Id 0 means no attached effect, so nothing is looked up for it.
    pAttachedDA = attachedDAId != 0 ? LoadRefById<QDA>(rec, static_cast<LONG>(attachedDAId)) : nullptr;
    moveFn = ChooseRoutine(prjFlags);
    return 1;
}

// The order of the tests is the priority when several flags are set: PRJ_LOBBED with PRJ_BEAM
// gives PROJ_MoveBounce. The beam routine needs PRJ_BEAM with none of the first three, and no flag
// at all gives the default.
ProjMoveFn QProjectileType::ChooseRoutine(DWORD flags) {
    if (flags & PRJ_INSTANT) return PROJ_MoveInstant;
    if (flags & PRJ_LOBBED) return PROJ_MoveBounce;
    if (flags & PRJ_ARC) return PROJ_MoveArc;
    if (!(flags & PRJ_BEAM)) return PROJ_MoveDefault;
    return PROJ_MoveBeam;
}
