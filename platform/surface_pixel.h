// Reading single pixels of DirectDraw surfaces.
#pragma once

#include "host/api.h"

// The raw 8-, 16- or 32-bit value of the pixel at column x, row y, as stored; 0 for other depths,
// for a point outside the surface and when the surface cannot be described or locked.
DWORD SurfGetPixel(IDirectDrawSurface4* surface, int x, int y);
