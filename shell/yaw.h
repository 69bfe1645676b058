// Turning a direction about the world's vertical axis with the quaternion pair of the 3D
// library, as the camera's orbit and the move formation of flyers do.
#pragma once

#include "host/api.h"

// v turned about (0, 1, 0) by the angle in radians (a row vector times the rotation's matrix); a
// positive angle turns (0, 0, 1) toward -x.
D3DVECTOR TurnAboutVertical(const D3DVECTOR& v, float radians);
