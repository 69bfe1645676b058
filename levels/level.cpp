/*
 * Reads a level record from the archive, makes that level the current one, and moves the two
 * side-rules records to and from a level file. Load publishes the level through g_pLevel and the
 * two rules pointers. Release and the destructor call LeaveCurrent first, so those globals stop
 * naming this object before its contents go. LoadSides and ReleaseSides set g_rulesReleasePlayer
 * before they touch each record, so the order of those lines matters.
 */
#include "levels/level.h"

#include <cstring>

#include "objects/archive.h"
#include "platform/sysinfo.h"
#include "shell/log.h"
#include "shell/startup.h"
#include "world/terrain.h"

QLevel g_level;
QLevel* g_pLevel;
QSideRules* g_pLevelHumanRules;
QSideRules* g_pLevelComputerRules;
DWORD g_rulesReleasePlayer;

namespace {

// The fields of the record that the game reads and does not keep.
constexpr int kSkippedValues = 7;

}  // namespace

void QLevel::LeaveCurrent() {
    // g_level never gives up its own place, so g_pLevel falls back to it and is not set to null
    // here.
    if (g_pLevel == this && this != &g_level) g_pLevel = &g_level;
    if (g_pLevelHumanRules == &humanRules) g_pLevelHumanRules = nullptr;
    if (g_pLevelComputerRules == &computerRules) g_pLevelComputerRules = nullptr;
}

void QLevel::Release() {
    LeaveCurrent();
    QResource::Release();
    delete[] recordText;
    delete[] catalogueText;
    // The destructor deletes both texts again, so they must be null by then.
    recordText = catalogueText = nullptr;
    terrain = nullptr;
    humanRules.Release();
    computerRules.Release();
}

int QLevel::Init() {
    QResource::Init();
    recordText = catalogueText = nullptr;
    terrain = nullptr;
    return humanRules.Init() && computerRules.Init() ? 1 : 0;
}

QLevel::~QLevel() {
    LeaveCurrent();
    delete[] recordText;
    delete[] catalogueText;
}

int QLevel::Load(KdfRecord& rec) {
    if (!QResource::Load(rec)) return 0;
    Log("loading level...");
    char text[kResourceStringSize];
    DWORD terrainId;
    if (rec.file->ReadU32(&number) != 0 || rec.file->ReadString(text, sizeof text) != 0 ||
        rec.file->ReadU32(&terrainId) != 0)
        return 0;
    // Freed only after all three reads succeed, so a short record leaves the earlier text in
    // place. The copy comes before the buffer is reused for the second text.
    delete[] recordText;
    recordText = CopyString(text);
    Log("loading terrain...");
    terrain = dynamic_cast<QTerrain*>(LoadById(rec, static_cast<LONG>(terrainId), KIND_TERRAIN));
    if (!terrain) return 0;
    g_pTerrain = terrain;
    Log("loading terrain...OK");
    // Steps over 7 * 4 = 28 bytes so that the closing text is read from its right place.
    for (int i = 0; i < kSkippedValues; ++i) {
        DWORD skipped;
        if (rec.file->ReadU32(&skipped) != 0) return 0;
    }
    if (rec.file->ReadString(text, sizeof text) != 0) return 0;

    g_pLevelHumanRules = g_pLevelComputerRules = nullptr;
    QLevelEntry* entry = g_pCurLevelRec;
    if (!entry || entry->resource[0] == '\0') return 1;
    // The catalogue name may fill its whole array without a terminator; the extra zeroed byte ends
    // the copy.
    char resource[sizeof entry->resource + 1] = {};
    std::memcpy(resource, entry->resource, strnlen(entry->resource, sizeof entry->resource));
    delete[] catalogueText;
    catalogueText = CopyString(resource);
    if (!catalogueText) return 1;
    entry->levelId = id;
    g_pLevel = this;
    g_pLevelHumanRules = &humanRules;
    g_pLevelComputerRules = &computerRules;
    return 1;
}

int QLevel::SaveSides(host::FILE* f, long* secondAt) {
    if (!humanRules.Save(f)) return 0;
    if (secondAt) *secondAt = host::ftell(f);
    return computerRules.Save(f) ? 1 : 0;
}

int QLevel::LoadSides(host::FILE* f, long* secondAt) {
    g_rulesReleasePlayer = static_cast<DWORD>(g_sysInfo.localPlayer);
    if (!humanRules.Load(f)) return 0;
    // Left untouched when the human record fails, so a caller that starts it at 0 can tell whether
    // the second record was reached.
    if (secondAt) *secondAt = host::ftell(f);
    g_rulesReleasePlayer = 1;
    return computerRules.Load(f) ? 1 : 0;
}

void QLevel::ReleaseSides() {
    g_rulesReleasePlayer = static_cast<DWORD>(g_sysInfo.localPlayer);
    humanRules.Release();
    g_rulesReleasePlayer = 1;
    computerRules.Release();
}

// Matches object addresses, not id numbers, as do the four searches below.
int QLevel::HasProjectileId(Q3DObject* const* list, LONG count, const Q3DObject* value) {
    return ListHolds<const Q3DObject*>(list, count, value);
}

int QLevel::HasSpellId(Q3DObject* const* list, LONG count, const Q3DObject* value) {
    return ListHolds<const Q3DObject*>(list, count, value);
}

int QLevel::HasTIId(Q3DObject* const* list, LONG count, const Q3DObject* value) {
    return ListHolds<const Q3DObject*>(list, count, value);
}

int QLevel::HasUnitId(Q3DObject* const* list, LONG count, const Q3DObject* value) {
    return ListHolds<const Q3DObject*>(list, count, value);
}

int QLevel::HasBuildingId(Q3DObject* const* list, LONG count, const Q3DObject* value) {
    return ListHolds<const Q3DObject*>(list, count, value);
}
