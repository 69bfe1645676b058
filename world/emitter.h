// Effect emitters: timed effects in the world (waves, force-field walls, skulls, lightning
// bursts, pillars of light), each one object of the emitter pool of g_procMan. All of them share
// the emitter definition of g_procMan, so their handles carry kind 30.
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QGameObj;

struct EmitterSpawn {
    D3DVECTOR start = {};
    D3DVECTOR end = {};
    DWORD kind = 0;  // 1 to 6
    QObject* attached = nullptr;
    QGameObj* source = nullptr;
    QGameObj* linkA = nullptr;
    QGameObj* linkB = nullptr;
    DWORD generation = 0;
};

class QEmitter : public QObject {
public:
    // Sets the emitter up from the record with the shared definition; 1, or 0 when refused.
    int Init(EmitterSpawn* spawn, QResource* def);
    // Runs the emitter for the frame and draws it; this form does neither.
    void Update();
    void Render();

    DWORD kind = 0;
    D3DVECTOR start = {};
    QGameObj* source = nullptr;
};
