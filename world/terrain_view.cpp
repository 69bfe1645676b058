#include "world/terrain_view.h"

#include "world/light_spot.h"

QTerrainView g_terrainView;

void QTerrainView::Update() {
    Trace("QTerrainView::Update()");
}

void QTerrainView::Render(int pass) {
    Trace("QTerrainView::Render(%d)", pass);
    if (pass == 0) g_nLightSpots = 0;
}

int QTerrainView::PickGround(int x, int y, D3DVECTOR* out, int mode, MapDefEntry*) {
    Trace("QTerrainView::PickGround(%d, %d, %d)", x, y, mode);
    *out = hasPick ? pick : D3DVECTOR{0, 0, 0};
    return hasPick ? 1 : 0;
}

void DrawTerrainCircle(BYTE, BYTE, BYTE, const D3DVECTOR*, float, float, const D3DMATRIX*) {}
