/*
 * Loads and releases the definition shared by all units of a type. Load reads the base part first,
 * then the flag templates and the action names, and binds each name to an animation as it arrives.
 * Only when all names are known can FindVariants compare them with each other and fill the variant
 * lists in the definition.
 */
#include "units/unit_type.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "objects/archive.h"
#include "shell/log.h"

namespace {

// The definition flag that gives actions 0, 3 and 4 their random variants.
constexpr DWORD kVariantsFlag = 0x40;

}  // namespace

int QUnitType::Init() {
    if (QPlayerObj::Init() != 1) return 0;
    uFlagsTemplate = 0;
    return 1;
}

void QUnitType::Release() {
    char line[kResourceStringSize + 32];
    std::snprintf(line, sizeof line, "Release UNIT : %s", name ? name : "");
    Log(line);
    uFlagsTemplate = 0;
    QPlayerObj::Release();
}

int QUnitType::Load(KdfRecord& rec) {
    if (QPlayerObj::Load(rec) != 1) {
        ErrorBox("QPlayerObj Load FAILED");
        return 0;
    }
    QFile& f = *rec.file;
    if (f.ReadU32(&uFlagsTemplate) != 0 || f.ReadU32(&u2FlagsTemplate) != 0) return 0;
    // The names are all kept until the loop ends, because the variant search for one action looks
    // through the names of every action.
    char names[kUnitActions][kUnitActionNameSize] = {};
    for (int action = 0; action < kUnitActions; ++action) {
        if (f.ReadString(names[action], kUnitActionNameSize) != 0) return 0;
        BindActionAnim(names[action], action);
    }
    if (objFlags & kVariantsFlag)
        for (int action : {ACTION_IDLE, ACTION_MELEE, ACTION_FIRE})
            FindVariants(names, kUnitActions, this, action);
    return 1;
}

void QUnitType::FindVariants(const char (*names)[kUnitActionNameSize], int count, Q3DObject* def, int action) {
    const char* own = names[action];
    const size_t ownLength = std::strlen(own);
    // Only an action whose own name ends in 1 starts a variant series, so "idle1" does and "idle"
    // or "idle2" does not.
    if (count < 1 || ownLength == 0 || own[ownLength - 1] != '1') return;
    const QFrame* top = def->root.TopFrame();
    if (!top) return;
    BYTE* list = def->variantSets[action];
    BYTE& listed = def->variantCounts[action];
    for (int i = 0; i < count; ++i) {
        const char* n = names[i];
        const size_t length = std::strlen(n);
        if (length == 0 || n[length - 1] < '1' || n[length - 1] > '9') continue;
        const std::string stem(n, length - 1);
        // "idle3" has the stem "idle", which lies inside "idle1", so it counts as a variant. The
        // test is for a part of the name, not its beginning, and it heeds case, unlike the track
        // comparison below.
        if (std::strstr(own, stem.c_str()) == nullptr) continue;
        for (const QAnimTrack* t = top->pTracks; t; t = t->pNext) {
            if (stricmp(t->setName, n) != 0) continue;
            const BYTE id = static_cast<BYTE>(t->trackNumber);
            // When the id is already listed, the search goes on to the next track with the same
            // name, so a name that occurs twice can add two different tracks.
            if (std::memchr(list, id, listed < kVariantCount ? listed : kVariantCount)) continue;
            // The digit picks the slot: "idle3" goes to slot 2.
            list[n[length - 1] - '1'] = id;
            if (listed < kVariantCount) listed += 1;
            break;
        }
    }
}
