/*
 * Loads an object type: the definition part, a block of numbers, the animation events and then the
 * model, unless a marker says there is none. Load runs these in file order, derives a few values,
 * and once the model is there copies the events onto its animation keys and takes the dock
 * positions from marker triangles. The type keeps its own event arrays beside the copies in the
 * keys. The last methods work on the shared pObjInfo table, which holds a row of 16-bit counters
 * for each definition id.
 */
#include "objects/model_type.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "objects/archive.h"
#include "objects/float_int.h"
#include "objects/mesh.h"
#include "objects/ox_reader.h"
#include "objects/vec_math.h"
#include "platform/texture_man.h"
#include "shell/log.h"
#include "units/player.h"

namespace {

// A float time, a u32 code and a u32 parameter, 4 bytes each.
constexpr DWORD kEventRecordSize = 12;
constexpr const char* kNoModel = "NULLOX";
constexpr DWORD kNoModelSize = 7;  // the six letters and one more byte

int ReadVector(QFile& f, D3DVECTOR* v) {
    return f.ReadF32(&v->x) == 0 && f.ReadF32(&v->y) == 0 && f.ReadF32(&v->z) == 0 ? 0 : -1;
}

}  // namespace

void Q3DObject::ClearNumbers() {
    objFlags = 0;
    hitPoints = armour = 0;
    valueA = 0;
    vision = 0;
    speedAir = speedLiquid = speedLand = 0;
    valueB = valueC = 0;
    radius = centreHeight = lifetime = 0;
    sinkTime = 0;
    std::memset(actionAnims, 0, sizeof actionAnims);
}

// Pointers and counts are reset together, so this can run again on a type that has no arrays, as
// it does when the destructor follows Release.
void Q3DObject::FreeEventArrays() {
    for (int i = 0; i < kEventArrayCount; ++i) {
        delete[] eventArrays[i];
        eventArrays[i] = nullptr;
        eventCounts[i] = 0;
    }
    eventArraysRead_ = 0;
}

// Overwrites the event pointers without freeing them, so a loaded type has to be released before
// it is initialised again.
int Q3DObject::Init() {
    if (QMenu::Init() != 1) return 0;
    root.Init();
    ClearNumbers();
    for (int i = 0; i < kEventArrayCount; ++i) {
        eventArrays[i] = nullptr;
        eventCounts[i] = 0;
    }
    eventArraysRead_ = 0;
    std::memset(variantSets, 0, sizeof variantSets);
    std::memset(variantCounts, 0, sizeof variantCounts);
    return 1;
}

void Q3DObject::Release() {
    ClearNumbers();
    FreeEventArrays();
    root.Unload();
    QMenu::Release();
}

Q3DObject::~Q3DObject() {
    FreeEventArrays();
}

int Q3DObject::ReadFields(QFile& f) {
    // The chain reads in file order and stops at the first failure, leaving the later fields as
    // they were. The order differs from what one might expect (armour before hit points, land
    // before liquid), and moving a read would shift all that follow.
    const bool ok = f.ReadU32(&objFlags) == 0 && f.ReadI32(&armour) == 0 && f.ReadU32(&valueB) == 0 &&
                    f.ReadI32(&hitPoints) == 0 && f.ReadF32(&lifetime) == 0 && f.ReadF32(&sinkTime) == 0 &&
                    f.ReadF32(&radius) == 0 && f.ReadF32(&centreHeight) == 0 && f.ReadF32(&speedAir) == 0 &&
                    f.ReadF32(&speedLand) == 0 && f.ReadF32(&speedLiquid) == 0 && f.ReadU32(&valueC) == 0 &&
                    f.ReadI32(&vision) == 0 && f.ReadU32(&valueA) == 0 && ReadVector(f, &vLightColor) == 0 &&
                    f.ReadF32(&flyHeight) == 0 && ReadVector(f, &vHalfExtents) == 0 &&
                    f.ReadI32(&airAttack) == 0 && f.ReadI32(&airDefend) == 0 && f.ReadI32(&grndAttack) == 0 &&
                    f.ReadI32(&importance) == 0 && f.ReadU32(&fireKinds[0]) == 0 &&
                    f.ReadU32(&fireKinds[1]) == 0 && f.ReadU32(&fireKinds[2]) == 0 &&
                    f.ReadF32(&fireIntervals[0]) == 0 && f.ReadF32(&fireIntervals[1]) == 0 &&
                    f.ReadF32(&fireIntervals[2]) == 0;
    return ok ? 1 : 0;
}

void Q3DObject::DeriveValues() {
    radiusSq = radius * radius;
    const float x = vHalfExtents.x, y = vHalfExtents.y, z = vHalfExtents.z;
    // The largest of the three (ties give the same value whichever axis wins).
    float m = x;
    if (y > m) m = y;
    if (z > m) m = z;
    // A type without any extent gets 1, so the value is not zero when all three are.
    maxHalfExtent = m == 0.0f ? 1.0f : m;
    float o = z > x ? z : x;
    if (o < 1.0f) o = 1.0f;
    // Only the ground axes x and z count, with a minimum of 1, and the product is cut to an
    // integer: an extent of 3 gives 4, and 0.4 is raised to 1 and gives 1.
    occupancyRadius = TruncToInt(o * 1.5f);
}

int Q3DObject::ReadEventArrays(QFile& f) {
    DWORD n;
    if (f.ReadU32(&n) != 0) return 0;
    if (n > static_cast<DWORD>(kEventArrayCount)) {
        char line[kResourceStringSize + 64];
        std::snprintf(line, sizeof line, "%s: %u event arrays, only the first %d kept", name ? name : "",
                      static_cast<unsigned>(n), kEventArrayCount);
        Log(line);
    }
    for (DWORD i = 0; i < n; ++i) {
        DWORD count;
        // The count has no table limit, but ReadCount still refuses one whose records would pass
        // the end of the file, which bounds the allocation below.
        if (f.ReadCount(&count, kEventRecordSize, 0xFFFFFFFFu) != 0) return 0;
        if (i >= static_cast<DWORD>(kEventArrayCount)) {
            // Beyond the ten arrays a type holds: skipped, so the record stays in step.
            if (f.Seek(static_cast<LONG>(count * kEventRecordSize), 1) != 0) return 0;
            continue;
        }
        auto* records = new (std::nothrow) AnimEventRecord[count ? count : 1];
        if (!records) return 0;
        eventArrays[i] = records;
        eventCounts[i] = count;
        // Raised as soon as the array is stored, so AttachEvents sees exactly the arrays that have
        // been allocated.
        eventArraysRead_ = i + 1;
        for (DWORD k = 0; k < count; ++k)
            if (f.ReadF32(&records[k].time) != 0 || f.ReadU32(&records[k].code) != 0 ||
                f.ReadU32(&records[k].param) != 0)
                return 0;
    }
    return 1;
}

int Q3DObject::Load(KdfRecord& rec) {
    if (QMenu::Load(rec) != 1) {
        ErrorBox("QMenu Load FAILED");
        return 0;
    }
    QFile& f = *rec.file;
    if (ReadFields(f) != 1) return 0;
    DeriveValues();
    // Drops the arrays of an earlier load, which the new pointers would otherwise overwrite.
    FreeEventArrays();
    if (ReadEventArrays(f) != 1) return 0;
    for (DockRecord& d : docks)
        d = {};

    char peek[kNoModelSize + 1] = {};
    // Peek keeps the position, so a real model is still read from its first byte. The seventh byte
    // is replaced by the terminator, so only six letters are compared, in either case. If fewer
    // than seven bytes are left, the model loader gets to decide.
    if (f.Peek(peek, kNoModelSize) == 0) {
        peek[6] = '\0';
        if (stricmp(peek, kNoModel) == 0) {
            f.Seek(kNoModelSize, 1);
            return 1;
        }
    }
    if (root.LoadOX(&f) != 1) {
        char text[kResourceStringSize + 64];
        std::snprintf(text, sizeof text, "%s: OX LOAD FAILED (%d, %d, %x)", name ? name : "",
                      static_cast<int>(g_oxLoadStep), static_cast<int>(g_texLoadError),
                      static_cast<unsigned>(g_texLoadError));
        ErrorBox(text);
        return 0;
    }
    // Both steps need the frames that LoadOX has just built.
    AttachEvents();
    if (root.TopFrame()) FindDockMarkers(root.TopFrame());
    return 1;
}

// Event array i belongs to track i of the top frame. A key takes the records whose time has the
// same whole part: a key at 12.7 matches a record at 12.2. Records with code 0 are left out.
void Q3DObject::AttachEvents() {
    const QFrame* top = root.TopFrame();
    if (!top) return;
    for (DWORD i = 0; i < eventArraysRead_; ++i) {
        QAnimTrack* track = top->Track(i);
        if (!track) continue;  // the model has no such animation set
        const AnimEventRecord* records = eventArrays[i];
        // This limit also keeps `matched` from overflowing, as it has room for one entry per
        // record looked at.
        const DWORD considered = eventCounts[i] < kEventsAttached ? eventCounts[i] : kEventsAttached;
        for (DWORD k = 0; k < track->nKeys; ++k) {
            QAnimKey& key = track->pKeys[k];
            const int32_t keyNumber = TruncToInt(key.keyTime);
            AnimEventRecord matched[kEventsAttached];
            BYTE n = 0;
            for (DWORD r = 0; r < considered; ++r)
                if (records[r].code != 0 && TruncToInt(records[r].time) == keyNumber)
                    matched[n++] = records[r];
            if (n == 0) continue;
            auto* list = new (std::nothrow) AnimEventRecord[n];
            // When memory runs out the key keeps its former events and the load goes on.
            if (!list) continue;
            std::memcpy(list, matched, n * sizeof *list);
            delete[] key.pEvents;
            key.pEvents = list;
            key.nEvents = n;
        }
    }
}

// Visits the siblings in a loop and the children by recursion. If several meshes mark the same
// dock, the last one visited that has a usable triangle wins.
void Q3DObject::FindDockMarkers(const QFrame* first) {
    for (const QFrame* f = first; f; f = f->pSibling) {
        for (const QMesh* m = f->pMeshes; m; m = m->pNext)
            if (int d = MeshDock(m->meshFlags); d >= 0) SetMarker(d, *m);
        FindDockMarkers(f->pChild);
    }
}

// Reads a marker from the first three vertices. The corner between the shortest and the middle
// edge is the position, the middle edge gives the direction and the shortest the up vector. With A
// (0,0,0), B (3,0,0), C (0,4,0) the squared lengths are 9, 25 and 16, so the mark sits at A,
// points to C and has B as up.
void Q3DObject::SetMarker(int dock, const QMesh& mesh) {
    if (mesh.nVerts < 3 || !mesh.pVerts) return;
    const D3DVECTOR* v = mesh.pVerts;
    // Edge e runs from corner e to corner e + 1: AB, BC, CA.
    float len[3];
    for (int e = 0; e < 3; ++e) {
        D3DVECTOR d;
        VecSub(&d, &v[e], &v[(e + 1) % 3]);
        // Squared lengths are enough, as they are only compared.
        len[e] = VecLengthSq(&d);
    }
    int shortest = -1;
    for (int e = 0; e < 3; ++e)
        if (len[e] < len[(e + 1) % 3] && len[e] < len[(e + 2) % 3]) shortest = e;
    if (shortest < 0) return;  // two shortest edges of one length
    const int next = (shortest + 1) % 3, other = (shortest + 2) % 3;
    const int middle = len[other] < len[next] ? other : next;
    // The corner the two edges share, and the far ends of each.
    const int corner = middle == next ? next : shortest;
    // Edge `next` starts where the shortest ends, so they share corner `next`; edge `other` ends
    // where the shortest starts, so they share corner `shortest`.
    const int shortEnd = middle == next ? shortest : next;
    const int middleEnd = middle == next ? (next + 1) % 3 : other;
    DockRecord& r = docks[dock];
    r.vMarkPos = v[corner];
    VecSub(&r.vMarkDir, &v[middleEnd], &v[corner]);
    VecSub(&r.vMarkUp, &v[shortEnd], &v[corner]);
    VecNormalize(&r.vMarkDir);
    VecNormalize(&r.vMarkUp);
}

// Needs a loaded model. The first track of that name wins, without regard to case; an unknown name
// leaves the action's number unchanged.
void Q3DObject::BindActionAnim(const char* setName, int action) {
    const QFrame* top = root.TopFrame();
    if (!top || !setName || action < 0 || action >= kActionCount) return;
    for (const QAnimTrack* t = top->pTracks; t; t = t->pNext)
        if (stricmp(t->setName, setName) == 0) {
            actionAnims[action] = static_cast<BYTE>(t->trackNumber);
            return;
        }
}

namespace {

// The player's counter of the definition id, or null.
WORD* OwnedCounter(LONG id, int player) {
    if (!pObjInfo || id < 0 || id >= kObjInfoRecords || player < 0 || player >= kPlayerCount) return nullptr;
    // The row of a definition starts at id * kObjInfoCounters, and its first entries are the
    // players'.
    return &pObjInfo[id * kObjInfoCounters + player];
}

}  // namespace

int Q3DObject::CountOwned(int player) const {
    const WORD* c = OwnedCounter(id, player);
    return c ? *c : 0;
}

void Q3DObject::SetOwnedCount(int player, LONG count) {
    // The count is limited to what a WORD holds: -3 is stored as 0 and 70000 as 65535.
    if (WORD* c = OwnedCounter(id, player)) *c = static_cast<WORD>(std::clamp<LONG>(count, 0, 0xFFFF));
}

void Q3DObject::AddOwned(int player, LONG count) {
    AddToCounter(player, player, count);
}

// `player` is only checked here; `entry` picks the counter in the row. The sum is made in 64 bits
// so that a large count cannot wrap before the limit applies: 65530 + 10 gives 65535, and 3 - 5
// gives 0.
void Q3DObject::AddToCounter(int player, int entry, LONG count) {
    if (!OwnedCounter(id, player) || entry < 0 || entry >= kObjInfoCounters) return;
    WORD* c = &pObjInfo[id * kObjInfoCounters + entry];
    *c = static_cast<WORD>(std::clamp<int64_t>(int64_t{*c} + count, 0, 0xFFFF));
}
