// The two matrix functions of the model frames (row vectors, as the vector functions): the
// product of two matrices and the turn by three Euler angles that the debris uses.
#pragma once

#include "host/api.h"

// out = a x b; the product is formed in a temporary, so out may be a or b. Returns out.
D3DMATRIX* MatMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
// m = Rz . Rx . Ry . m for angles (x, y, z) in radians, each turn skipped when its angle is
// exactly 0. Only the first three elements of rows 0 to 2 change.
void MatRotateEuler(D3DMATRIX* m, const D3DVECTOR* angles);
// The basis of a direction and an up vector: u = up made perpendicular to dir (normalised when
// not zero), r = u x dir; rows (r, 0), (u, 0), (dir, 0), (0, 0, 0, 1). dir is used as given.
void MatBasis(D3DMATRIX* m, const D3DVECTOR* dir, const D3DVECTOR* up);
// m = m x T(v): every row gets its fourth element times v added to its first three.
void MatTranslate(D3DMATRIX* m, const D3DVECTOR* v);
// a = a x b.
void MatMulInPlace(D3DMATRIX* a, const D3DMATRIX* b);
