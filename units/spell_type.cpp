// The spell type: its record after the model part, the objects its ids name, and its release.
#include <cstdio>
#include <cstring>
#include <new>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "platform/sound.h"
#include "shell/log.h"
#include "shell/startup_sound.h"
#include "units/spell.h"
#include "world/explosion.h"

namespace {

// The record's words are copied bit for bit into DWORD, LONG and float fields alike, so each of
// these types must be exactly four bytes wide.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(float) == 4);

// Reads 4-byte little-endian words into the fields in order: false at the first short read.
bool ReadWords(QFile& f, void* const* words, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        DWORD v;
        if (f.ReadU32(&v) != 0) return false;
        // Copying the bytes rather than assigning the value lets one loop fill integer and float
        // fields: a float's bit pattern arrives unconverted.
        std::memcpy(words[i], &v, sizeof v);
    }
    return true;
}

}  // namespace

// Only the id list is owned here. The sounds, the explosion and the spare object are references
// and are left alone.
QSpellType::~QSpellType() {
    delete[] summonIds;
}

// Works on a fresh, loaded or half-loaded type, because deleting a null list does nothing and the
// pointer is nulled after the delete. Objects found through ids are only forgotten, not released.
void QSpellType::ClearOwn() {
    spellFlags = carrierId = 0;
    aimHeight = splSpeedAir = splSpeedLiquid = splSpeedLand = 0;
    splArmour = splEndurance = splHitPoints = splStrength = splVision = splWeight = 0;
    for (int i = 0; i < 2; ++i) attackRange[i] = attackDamage[i] = attackVar[i] = 0;
    splLifetime = range = castingTime = cooldown = 0;
    delete[] summonIds;
    summonIds = nullptr;
    nSummons = 0;
    summonsPerId = 0;
    spareId = castEffectId = castSoundId = explosionId = applyEffectId = applySoundId = 0;
    transformUnit = secondProjectileId = reserved = 0;
    spare = nullptr;
    castSound = applySound = nullptr;
    explosion = nullptr;
    spreadX = spreadZ = period = appliedTime = 0;
}

// The own fields are cleared even when the base Init fails, and the base's result is passed on.
int QSpellType::Init() {
    const int rc = Q3DObject::Init();
    ClearOwn();
    return rc;
}

void QSpellType::Release() {
    char line[kResourceStringSize + 32];
    std::snprintf(line, sizeof line, "Release SPELL : %s", name ? name : "");
    Log(line);
    ClearOwn();
    Q3DObject::Release();
}

// Reads 22 words, a counted id list and 13 more words, then turns ids into objects. A failure
// returns 0 and keeps what was read so far; a list already allocated stays in summonIds for the
// next ClearOwn or the destructor to free.
int QSpellType::Load(KdfRecord& rec) {
    if (Q3DObject::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    ClearOwn();
    // The order of this array is the order in the file, so land speed comes before liquid speed
    // here. Moving an entry shifts the meaning of the words.
    void* const head[] = {&spellFlags,      &carrierId,     &aimHeight,       &splSpeedAir,    &splSpeedLand,
                          &splSpeedLiquid,  &splArmour,     &attackRange[0],  &attackRange[1], &attackDamage[0],
                          &attackDamage[1], &attackVar[0],  &attackVar[1],    &splEndurance,   &splHitPoints,
                          &splLifetime,     &splStrength,   &splVision,       &splWeight,      &range,
                          &castingTime,     &cooldown};
    if (!ReadWords(f, head, std::size(head))) return 0;
    // The count is checked against the bytes left before anything is allocated.
    DWORD count = 0;
    if (f.ReadCount(&count, 4, 0x7FFFFFFF / 4) != 0) return 0;
    if (count) {
        summonIds = new (std::nothrow) DWORD[count];
        if (!summonIds) return 0;
        nSummons = count;
        for (DWORD i = 0; i < count; ++i)
            if (f.ReadU32(&summonIds[i]) != 0) return 0;
    }
    void* const tail[] = {&summonsPerId,  &spareId,       &castEffectId,       &castSoundId, &explosionId,
                          &applyEffectId, &applySoundId,  &transformUnit,      &secondProjectileId,
                          &spreadX,       &reserved,      &spreadZ,            &period};
    if (!ReadWords(f, tail, std::size(tail))) return 0;
    // A reference to a record of another kind loads as none.
    spare = spareId ? LoadById(rec, static_cast<LONG>(spareId)) : nullptr;
    // Without a sound device the pointer stays null from ClearOwn, while castSoundId still holds
    // the id that was read.
    if (g_pDS) castSound = LoadRefById<QSound>(rec, static_cast<LONG>(castSoundId));
    explosion = LoadRefById<QExplosionType>(rec, static_cast<LONG>(explosionId));
    if (g_pDS) applySound = LoadRefById<QSound>(rec, static_cast<LONG>(applySoundId));
    return 1;
}
