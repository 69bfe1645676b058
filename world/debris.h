// Debris: the flying chunks of a destroyed object's model, each one object of the debris pool of
// g_procMan.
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

class QDebris : public QObject {
public:
    // Sets the chunk up from the record; 1.
    int Init(DebrisSpawn* spawn);
    // Flies the chunk for the frame and draws it; this form does neither.
    void Update();
    void Render();

    D3DVECTOR vPos = {};
    QMesh* mesh = nullptr;
};

// Turns the object's model into flying chunks; `direction` is the push without an attacker, the
// third word is not used. This form only traces the call.
void ShatterObject(QGameObj* obj, const D3DVECTOR* direction, DWORD unused);
