// The two matrix functions of the model frames (row vectors, as the vector functions): the
// product of two matrices and the turn by three Euler angles that the debris uses.
#pragma once

#include "host/api.h"

// out = a x b; the product is formed in a temporary, so out may be a or b. Returns out.
D3DMATRIX* MatMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
// m = Rz . Rx . Ry . m for angles (x, y, z) in radians, each turn skipped when its angle is
// exactly 0. Only the first three elements of rows 0 to 2 change.
void MatRotateEuler(D3DMATRIX* m, const D3DVECTOR* angles);
