/*
 * Rotates a vector by expanding a quaternion about the y axis into a matrix and multiplying the
 * vector by it.
 */
#include "shell/yaw.h"

D3DVECTOR TurnAboutVertical(const D3DVECTOR& v, float radians) {
    const D3DVECTOR axis = {0, 1, 0};
    D3DRMQUATERNION q;
    D3DRMQuaternionFromRotation(&q, &axis, radians);
    D3DMATRIX m;
    D3DRMMatrixFromQuaternion(&m, &q);
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}
