// Animation tracks and keys: the keys of one animation set for one model frame. A key holds a
// scale, a translation and a rotation in degrees, the differences to the next key with which the
// game object's nodes interpolate, and the animation events that the key carries.
#pragma once

#include "host/api.h"

class QFrame;

// One animation event, the same 12 bytes in the archive and in memory: the number of the key
// that carries it, the event code (0 none) and its parameter.
struct AnimEventRecord {
    float time;
    DWORD code;
    DWORD param;
};

// A track holds at most this many keys (its count is a byte).
constexpr DWORD kMaxTrackKeys = 255;
// The set name's buffer: 31 characters and the terminator.
constexpr int kSetNameSize = 32;

class QAnimKey {
public:
    QAnimKey() = default;
    QAnimKey(const QAnimKey&) = delete;
    QAnimKey& operator=(const QAnimKey&) = delete;
    // Frees the key's event list.
    virtual ~QAnimKey();

    float keyTime = 0;
    D3DVECTOR vScale{};
    D3DVECTOR vTrans{};
    D3DVECTOR vRot{};  // degrees about x, y and z
    D3DVECTOR vScaleDelta{};
    D3DVECTOR vTransDelta{};
    D3DVECTOR vRotDelta{};
    AnimEventRecord* pEvents = nullptr;  // owned (new[]), or null
    BYTE nEvents = 0;
};

class QAnimTrack {
public:
    QAnimTrack() = default;
    QAnimTrack(const QAnimTrack&) = delete;
    QAnimTrack& operator=(const QAnimTrack&) = delete;
    virtual ~QAnimTrack();

    // Empty name, no flags, no keys, no links; 1.
    int Init();
    // Frees the keys; the name, the key pointers and the link become empty.
    void Clear();
    // Frees earlier keys and allocates n new ones, the last of which becomes pLastKey. 1, or 0
    // when n is 0 or above 255 (a byte counts the keys) or memory runs out (pKeys is then null).
    int AllocKeys(DWORD n);
    // Stores the next key; 0 when there are no keys or all allocated keys are stored.
    int AddKey(float time, float sx, float sy, float sz, float tx, float ty, float tz, float rx, float ry,
               float rz);
    // Each key's differences to the next; the last key's are zero.
    void ComputeDeltas();
    // Copies a set name, cut to 31 characters.
    void SetName(const char* name);
    // The keys allocated by AllocKeys.
    DWORD KeysAllocated() const { return allocated_; }

    char setName[kSetNameSize] = {};
    DWORD trackNumber = 0;
    BYTE trackFlags = 0;  // bit 0: the animation loops
    BYTE nKeys = 0;
    QAnimKey* pKeys = nullptr;
    QAnimKey* pLastKey = nullptr;
    QFrame* pFrame = nullptr;
    QAnimTrack* pNext = nullptr;

private:
    DWORD allocated_ = 0;
};

constexpr BYTE TRACK_LOOP = 0x1;
