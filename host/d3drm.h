// The two rotation helpers of the retained-mode library that the game calls: a quaternion from
// an axis and an angle, and the rotation matrix of a quaternion for row vectors (v x M).
#pragma once

#include "host/d3dtypes.h"

namespace host {

// s is the scalar part (cos of half the angle), v the vector part.
struct D3DRMQUATERNION {
    D3DVALUE s;
    D3DVECTOR v;
};

// The axis is normalised here (callers pass axes as they store them); a zero axis gives the
// identity rotation. A positive angle about +y turns +z toward -x, about +x it turns +z toward +y.
D3DRMQUATERNION* D3DRMQuaternionFromRotation(D3DRMQUATERNION* out, const D3DVECTOR* axis, D3DVALUE theta);

// The rotation matrix of a unit quaternion, laid out for row vectors, translation 0.
void D3DRMMatrixFromQuaternion(D3DMATRIX* out, const D3DRMQUATERNION* q);

}  // namespace host
