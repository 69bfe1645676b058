/*
 * Holds the keys of one animation track and the differences between neighbours. AllocKeys reserves
 * the array, AddKey fills it in call order, and ComputeDeltas comes last, since each difference
 * needs the following key in place.
 */
#include "objects/anim_track.h"

#include <cstring>
#include <new>

QAnimKey::~QAnimKey() {
    delete[] pEvents;
}

QAnimTrack::~QAnimTrack() {
    delete[] pKeys;
}

int QAnimTrack::Init() {
    setName[0] = '\0';
    trackFlags = 0;
    nKeys = 0;
    pKeys = nullptr;
    pLastKey = nullptr;
    pNext = nullptr;
    allocated_ = 0;
    return 1;
}

void QAnimTrack::Clear() {
    delete[] pKeys;
    pKeys = nullptr;
    pLastKey = nullptr;
    pNext = nullptr;
    nKeys = 0;
    allocated_ = 0;
    setName[0] = '\0';
}

int QAnimTrack::AllocKeys(DWORD n) {
    delete[] pKeys;
    pKeys = nullptr;
    pLastKey = nullptr;
    nKeys = 0;
    allocated_ = 0;
    // The old keys are already freed here, so a refused count leaves the track without keys.
    if (n == 0 || n > kMaxTrackKeys) return 0;
    pKeys = new (std::nothrow) QAnimKey[n];
    if (!pKeys) return 0;
    allocated_ = n;
    // The last key reserved, however few AddKey has stored.
    pLastKey = &pKeys[n - 1];
    return 1;
}

int QAnimTrack::AddKey(float time, float sx, float sy, float sz, float tx, float ty, float tz, float rx,
                       float ry, float rz) {
    // With at most 255 keys allocated, this test also keeps the byte nKeys from wrapping.
    if (!pKeys || nKeys >= allocated_) return 0;
    QAnimKey& k = pKeys[nKeys++];
    k.keyTime = time;
    k.vScale = {sx, sy, sz};
    k.vTrans = {tx, ty, tz};
    k.vRot = {rx, ry, rz};
    return 1;
}

namespace {

D3DVECTOR Difference(const D3DVECTOR& to, const D3DVECTOR& from) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

}  // namespace

void QAnimTrack::ComputeDeltas() {
    if (!pKeys) return;
    // The first key's differences are cleared even before any key is stored.
    DWORD n = nKeys ? nKeys : 1;
    for (DWORD i = 0; i < n; ++i) {
        QAnimKey& k = pKeys[i];
        if (i + 1 < n) {
            const QAnimKey& next = pKeys[i + 1];
            k.vScaleDelta = Difference(next.vScale, k.vScale);
            k.vTransDelta = Difference(next.vTrans, k.vTrans);
            // Plain subtraction, with no wrap at 360: rotations of 350 and then 10 degrees give
            // -340.
            k.vRotDelta = Difference(next.vRot, k.vRot);
        } else {
            k.vScaleDelta = k.vTransDelta = k.vRotDelta = {0, 0, 0};
        }
    }
}

void QAnimTrack::SetName(const char* name) {
    // strncpy adds no terminator to a name of 31 or more characters, hence the explicit one.
    std::strncpy(setName, name ? name : "", kSetNameSize - 1);
    setName[kSetNameSize - 1] = '\0';
}
