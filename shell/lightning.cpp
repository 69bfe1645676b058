/*
 * Loads the bolt's resources and builds bolt segments by scaling, tilting and moving a unit
 * template. LIGHTNING_Init has to run first, because LIGHTNING_BuildBolt copies g_boltTemplate.
 * Each call returns the segment's far end, from which a caller can start the next one.
 */
#include "shell/lightning.h"

#include <cmath>

#include "objects/archive.h"
#include "objects/obj_render.h"
#include "platform/sound.h"
#include "world/da.h"

D3DLVERTEX g_boltTemplate[kBoltVertices];
QDA* g_daLBolt;
QSound* g_sndThunder;

namespace {

constexpr float kRandScale = 1.0f / 32767.0f;
constexpr float kMaxTiltDegrees = 30.0f;
constexpr float kDegToRad = 3.1415927f / 180.0f;

// The random tilt: an axis in the ground plane and an angle of up to 30 degrees either way.
void RandomTilt(D3DMATRIX* m) {
    const float r1 = static_cast<float>(host::rand());
    const float r2 = static_cast<float>(host::rand());
    const float r3 = static_cast<float>(host::rand());
    D3DVECTOR axis{2.0f * r1 * kRandScale - 1.0f, 0.0f, 2.0f * r2 * kRandScale - 1.0f};
    const float lengthSq = axis.x * axis.x + axis.z * axis.z;
    // A zero axis cannot be normalised; the test avoids the division by zero.
    if (lengthSq != 0.0f) {
        const float length = std::sqrt(lengthSq);
        axis.x /= length;
        axis.z /= length;
    }
    // A draw of 0 gives -30 degrees and one of 32767 gives +30, converted to radians.
    const float angle = (r3 * kRandScale * (2.0f * kMaxTiltDegrees) - kMaxTiltDegrees) * kDegToRad;
    D3DRMQUATERNION q;
    D3DRMQuaternionFromRotation(&q, &axis, angle);
    D3DRMMatrixFromQuaternion(m, &q);
}

}  // namespace

int LIGHTNING_Init() {
    // The colours stay 0 here, and LIGHTNING_BuildBolt sets only positions and texture
    // coordinates.
    for (int k = 0; k < kBoltVertices; ++k)
        g_boltTemplate[k] = D3DLVERTEX{kBoltTemplatePoints[k][0], kBoltTemplatePoints[k][1], kBoltTemplatePoints[k][2], 0, 0, 0, 0, 0};
    g_daLBolt = LoadSystemResource<QDA>("DASysLBolt");
    if (!g_daLBolt) return 0;
    g_sndThunder = LoadSystemResource<QSound>("SNDSysThunder");
    return g_sndThunder ? 1 : 0;
}

D3DVECTOR* LIGHTNING_BuildBolt(D3DVECTOR* end, const D3DVECTOR* start, float length, D3DLVERTEX* v) {
    D3DMATRIX m;
    RandomTilt(&m);
    const D3DVECTOR up{0, 1, 0};
    D3DVECTOR dir;
    TransformPoint(&dir, &up, &m);
    // Kept in a local until the loop has finished with start, so end and start may be the same
    // vector.
    const D3DVECTOR e{start->x + dir.x * length, start->y + dir.y * length, start->z + dir.z * length};
    for (int k = 0; k < kBoltVertices; ++k) {
        v[k] = g_boltTemplate[k];
        // Only the height is scaled, before the tilt, so the width stays 1. With length 2.5 the
        // upper vertices get y and tv 2.5, the lower ones 0.
        v[k].y *= length;
        v[k].tv = v[k].y;
        v[k].tu = kBoltTemplateU[k];
        D3DVECTOR p{v[k].x, v[k].y, v[k].z};
        TransformPoint(&p, &p, &m);
        v[k].x = p.x + start->x;
        v[k].y = p.y + start->y;
        v[k].z = p.z + start->z;
    }
    *end = e;
    return end;
}
