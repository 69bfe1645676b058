// Debris: the flying chunks of a destroyed object's model, each one object of the debris pool of
// g_procMan. A chunk is one mesh of the model, drawn at its own place and turn: thrown up and
// away from the last attacker, it spins and falls with a pull that grows as it falls; parts of
// buildings and statics vanish on touching the ground, unit parts bounce twice, rest, sink and
// vanish, trailing puffs while they fly.
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QGameObj;
class QMesh;

struct DebrisSpawn {
    DWORD flags = 0;
    D3DVECTOR position = {};
    D3DVECTOR angles = {};  // radians
    D3DVECTOR velocity = {};
    QMesh* mesh = nullptr;
};

// debrisFlags.
constexpr DWORD DEBRIS_RESTING = 0x1;

class QDebris : public QObject {
public:
    // Sets the chunk up from the record: the identity matrix, a random spin of up to 360 degrees
    // a second about each axis, the pull at -1; 1. The puff clock stays as the slot had it.
    int Init(DebrisSpawn* spawn);
    // One step of flight or rest; nothing while the world is paused.
    void Update();
    // Draws the mesh with its flags' states at mWorld.
    void Render();
    // Returns the slot to the pool.
    void Kill();

    DWORD debrisFlags = 0;
    D3DMATRIX mWorld = {};
    D3DVECTOR vPos = {};
    D3DVECTOR vAngles = {};    // radians about x, y and z
    D3DVECTOR vVelocity = {};  // units per second
    QMesh* mesh = nullptr;     // the destroyed object's mesh (its definition's)
    D3DVECTOR vSpin = {};      // radians per second
    float timer = 0;           // flying: ground contacts so far; resting: seconds at rest
    float gravity = 0;
    float puffTime = 0;
    DWORD ownerKind = 0;  // 12 unit, 13 building, 14 static
    DWORD tint = 0;       // the destroyed object's colour index
    float size = 0;       // the mesh's box radius

private:
    void Rest();
    void Fly();
    void Puff();
    // mWorld = T(-box centre) x R(vAngles) x T(vPos).
    void RebuildMatrix();
};

// Turns every mesh of the object's model but the dock markers and BASE into a chunk, thrown away
// from a living attacker by the damage it did. `direction` is the push without an attacker; the
// third word is not used. Stops at the first mesh the full pool refuses.
void ShatterObject(QGameObj* obj, const D3DVECTOR* direction, DWORD unused);
