// The visibility and draw structures of the object pass and the scene drawing. Game
// initialisation allocates the 1024-entry buffers and frees them at shutdown (null otherwise);
// the effect lists are fixed arrays, refilled every frame.
#pragma once

#include <cstddef>
#include <new>

#include "host/api.h"

class QGameObj;
class QProjectile;
class QExplosion;
class QDebris;
class QDAObj;
class QEmitter;

constexpr int kMaxDrawn = 1024;

// One entry of the draw list: the object's point in the layout TransformVertices reads (x, y, z
// first) and writes (sx, sy, sz, rhw over the same 16 bytes), then the object.
struct DrawRecord {
    D3DLVERTEX point;
    QGameObj* obj;
};
static_assert(sizeof(DrawRecord) == 40);

// One entry of the sorted arrays: the clip word, the screen point and the homogeneous z.
struct DrawScreen {
    DWORD clip;
    float sx;
    float sy;
    float hz;
};
static_assert(sizeof(DrawScreen) == 16);

extern DrawRecord* g_drawList;
extern int g_nDrawList;       // entries appended this frame
extern D3DHVERTEX* g_drawHVerts;
extern QGameObj** g_drawObjs;  // sorted nearest first
extern DrawScreen* g_drawScreen;
extern int g_nDraw;            // entries of the sorted arrays

// The sphere lists of the culling pass.
extern DWORD* g_sphereResults;
extern float* g_sphereRadii;
extern D3DVECTOR* g_sphereCentres;

// The effect lists of this frame.
constexpr int kMaxVisProjectiles = 256;
constexpr int kMaxVisExplosions = 256;
constexpr int kMaxVisDebris = 512;
constexpr int kMaxVisDAs = 256;
constexpr int kMaxVisEmitters = 64;
extern QProjectile* g_visProjectiles[kMaxVisProjectiles];
extern int g_nVisProjectiles;
extern QExplosion* g_visExplosions[kMaxVisExplosions];
extern int g_nVisExplosions;
extern QDebris* g_visDebris[kMaxVisDebris];
extern int g_nVisDebris;
extern QDAObj* g_visDAs[kMaxVisDAs];
extern int g_nVisDAs;
extern QEmitter* g_visEmitters[kMaxVisEmitters];
extern int g_nVisEmitters;

// A cleared block of `count` elements for a work buffer that is still null (a buffer already
// there stays); false when it cannot be had.
template <typename T>
bool AllocWorkBlock(T*& p, size_t count) {
    if (!p) p = new (std::nothrow) T[count]();
    return p != nullptr;
}
template <typename T>
void FreeWorkBlock(T*& p) {
    delete[] p;
    p = nullptr;
}

// Allocates the 1024-entry buffers; false when one cannot be had (what was made stays for
// FreeDrawBuffers).
bool AllocDrawBuffers();
bool AllocSphereBuffers();
// Frees every buffer; each pointer becomes null.
void FreeDrawBuffers();
// Empties the draw list and every effect list.
void ClearDrawLists();
