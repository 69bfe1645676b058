// Lightning bolts: the storm's and the spells' bolts and their thunder. A bolt is a chain of
// straight segments, each two crossed quads of width 1 that lean in a random direction; the
// emitters chain 20 segments of length 2.5 into one bolt.
#pragma once

#include "host/api.h"

class QDA;
class QSound;

// One segment as it stands on the origin, one unit high: a quad in the x-y plane (vertices 0 to
// 3) and one in the z-y plane (4 to 7).
constexpr int kBoltVertices = 8;
extern D3DLVERTEX g_boltTemplate[kBoltVertices];
// The template's points, and the texture's u at each (1 on the right edge of its quad).
inline constexpr float kBoltTemplatePoints[kBoltVertices][3] = {{-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0},
                                                                {-0.5f, 0, 0}, {0, 1, -0.5f}, {0, 1, 0.5f},
                                                                {0, 0, 0.5f},  {0, 0, -0.5f}};
inline constexpr float kBoltTemplateU[kBoltVertices] = {0, 1, 1, 0, 0, 1, 1, 0};
// The two quads of a segment as four triangles.
constexpr int kBoltIndexCount = 12;
inline constexpr WORD kBoltIndexList[kBoltIndexCount] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
// "DASysLBolt", whose frames texture the bolts, and "SNDSysThunder", the thunder.
extern QDA* g_daLBolt;
extern QSound* g_sndThunder;

// Writes the template and loads the bolt's DA and the thunder; 1, or 0 when either does not
// load (the DA is loaded first).
int LIGHTNING_Init();
// The eight vertices of one segment from `start`, `length` long, tilted by up to 30 degrees in a
// random direction (three draws of the run-time's generator), with tu 0 or 1 across and tv the
// height along it. Stores the segment's end point in `end` and returns it.
D3DVECTOR* LIGHTNING_BuildBolt(D3DVECTOR* end, const D3DVECTOR* start, float length, D3DLVERTEX* v);
