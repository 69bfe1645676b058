#include "host/d3drm.h"

#include <cmath>

namespace host {

D3DRMQUATERNION* D3DRMQuaternionFromRotation(D3DRMQUATERNION* out, const D3DVECTOR* axis, D3DVALUE theta) {
    float lengthSq = axis->x * axis->x + axis->y * axis->y + axis->z * axis->z;
    if (lengthSq == 0.0f) {
        out->s = 1.0f;
        out->v = {0.0f, 0.0f, 0.0f};
        return out;
    }
    float scale = std::sin(theta * 0.5f) / std::sqrt(lengthSq);
    out->s = std::cos(theta * 0.5f);
    out->v = {axis->x * scale, axis->y * scale, axis->z * scale};
    return out;
}

void D3DRMMatrixFromQuaternion(D3DMATRIX* out, const D3DRMQUATERNION* q) {
    const float w = q->s, x = q->v.x, y = q->v.y, z = q->v.z;
    // The rows of the usual rotation matrix of q; applied to row vectors (v x M) this turns a
    // positive angle about +y from +z toward -x, the sense in which the camera turns left.
    *out = {1.0f - 2.0f * (y * y + z * z),
            2.0f * (x * y - w * z),
            2.0f * (x * z + w * y),
            0.0f,
            2.0f * (x * y + w * z),
            1.0f - 2.0f * (x * x + z * z),
            2.0f * (y * z - w * x),
            0.0f,
            2.0f * (x * z - w * y),
            2.0f * (y * z + w * x),
            1.0f - 2.0f * (x * x + y * y),
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            1.0f};
}

}  // namespace host
