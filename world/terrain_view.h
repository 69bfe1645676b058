// QTerrainView (the global g_terrainView): the drawing of the current terrain. Every frame it
// advances the liquid animation, recolours the vertices for the fog of war and, when the camera
// has moved, rebuilds up to 16 batches of visible triangles, one per mesh; it draws the sky, the
// moons, the opaque ground and the light spots in a first pass before the objects, and the
// translucent surfaces (water, fog layers) in a second pass after them. It also finds the ground
// point under a screen point among the triangles of its batches.
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QMesh;
class QTerrain;
struct MapDefEntry;
struct TerrainVertexList;

constexpr int kTerrainBatches = 16;
constexpr int kBatchTriangles = 5000;
// The terrain's vertex layout: position, normal, diffuse, two texture sets (44 bytes).
constexpr DWORD kTerrainVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The kept triangles of one mesh.
struct TerrainBatch {
    DWORD meshIndex;
    QMesh* mesh;
    TerrainVertexList* vertices;  // the mesh's drawn vertices
    WORD indices[kBatchTriangles * 3];
    WORD triIds[kBatchTriangles];  // the mesh triangle of each kept triangle
    LONG count;
};

class QTerrainView : public QObject {
public:
    QTerrainView() = default;
    ~QTerrainView() override;

    // Binds the view to the terrain, restarts the liquid phase, allocates the batch store (freeing
    // an older one; no batch is valid until the next rebuild), fills the height cache and bakes
    // the vertex colours; 1, or 0 when the store cannot be allocated.
    int Init(QTerrain* terrain);
    // Once per frame, after the object updates. Without a terrain it does nothing.
    void Update();
    // Pass 0 before the objects are drawn (sky, moons, opaque ground, light spots; the spot queue
    // is emptied even without a terrain), pass 1 after them (the translucent surfaces). Each pass
    // ends with depth writing on, blending off and counter-clockwise culling.
    void Render(int pass);
    // The ground point under the screen point among the batches' triangles (mode 1 passes over
    // meshes with their own alpha): 1 with the point and the entry, or 0 with (0, 0, 0).
    int PickGround(int x, int y, D3DVECTOR* out, int mode, MapDefEntry* entry);
    // Forgets the terrain and its batches (the terrain's Release calls it).
    void Unbind(const QTerrain* released);
    // The triangles of the mesh that a rebuild from the current camera collects before its
    // frustum test (within the terrain distance and facing the camera), not cut at the batch's
    // 5,000; 0 for the sky, a moon or a mesh out of view.
    DWORD TrianglesInReach(LONG mesh) const;

    QTerrain* terrain = nullptr;
    float liquidPhase = 0;  // radians, 0 to 2 pi
    TerrainBatch* batches = nullptr;  // kTerrainBatches of them

private:
    void Recolour(LONG mesh);
    void Animate(LONG mesh, float s, float c);
    void Rebuild();
    void DrawSky();
    void DrawMoons();
    void DrawGround();
    void DrawSpots();
    void DrawTranslucent();
};

extern QTerrainView g_terrainView;
// How many of the view's batches the last rebuild made (0 to 16).
extern int g_nTerrainBatches;

// A circle on the ground, drawn as lines: the offset starts at (radius, 0, 0) and turns about
// the y axis by `stepDegrees` until the angle reaches 360; each end point over ground is lifted to
// the ground height + 1.0. A step that is not above 0 draws nothing.
void DrawTerrainCircle(BYTE red, BYTE green, BYTE blue, const D3DVECTOR* centre, float radius, float stepDegrees,
                       const D3DMATRIX* world);
