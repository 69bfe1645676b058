/*
 * Defines the buffers and per-frame lists that culling, sorting and drawing share, and manages the
 * heap blocks among them. Entries are valid only below each list's count, so emptying a list sets
 * its count to 0 and leaves the old pointers in place.
 */
#include "shell/draw_lists.h"

DrawRecord* g_drawList;
int g_nDrawList;
D3DHVERTEX* g_drawHVerts;
QGameObj** g_drawObjs;
DrawScreen* g_drawScreen;
int g_nDraw;

DWORD* g_sphereResults;
float* g_sphereRadii;
D3DVECTOR* g_sphereCentres;

QProjectile* g_visProjectiles[kMaxVisProjectiles];
int g_nVisProjectiles;
QExplosion* g_visExplosions[kMaxVisExplosions];
int g_nVisExplosions;
QDebris* g_visDebris[kMaxVisDebris];
int g_nVisDebris;
QDAObj* g_visDAs[kMaxVisDAs];
int g_nVisDAs;
QEmitter* g_visEmitters[kMaxVisEmitters];
int g_nVisEmitters;

namespace {

template <typename T>
bool Alloc(T*& p) {
    return AllocWorkBlock(p, kMaxDrawn);
}

}  // namespace

bool AllocDrawBuffers() {
    // Stops at the first block that fails; since existing blocks are kept, a second call makes
    // just the missing ones.
    return Alloc(g_drawList) && Alloc(g_drawHVerts) && Alloc(g_drawObjs) && Alloc(g_drawScreen);
}

bool AllocSphereBuffers() {
    return Alloc(g_sphereResults) && Alloc(g_sphereRadii) && Alloc(g_sphereCentres);
}

void FreeDrawBuffers() {
    FreeWorkBlock(g_drawList);
    FreeWorkBlock(g_drawHVerts);
    FreeWorkBlock(g_drawObjs);
    FreeWorkBlock(g_drawScreen);
    FreeWorkBlock(g_sphereResults);
    FreeWorkBlock(g_sphereRadii);
    FreeWorkBlock(g_sphereCentres);
    g_nDrawList = 0;
    g_nDraw = 0;
}

void ClearDrawLists() {
    g_nDrawList = 0;
    g_nVisProjectiles = 0;
    g_nVisExplosions = 0;
    g_nVisDebris = 0;
    g_nVisDAs = 0;
    g_nVisEmitters = 0;
}
