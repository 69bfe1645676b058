// Helpers on DirectDraw surfaces: a colour fill, and a pixel read as colour or as stored.
#pragma once

#include "host/api.h"

// Fills the rectangle (null: the whole surface) with a colour in the surface's own pixel
// format; the Blt result.
HRESULT SurfFill(LPDIRECTDRAWSURFACE4 surface, RECT* rect, DWORD color);
// The pixel at column x, row y as 0xFFRRGGBB, each channel scaled by the integer 255 / its
// maximum (a 5-bit channel by 8, a 6-bit one by 4: white 5-6-5 reads 248, 252, 248). 8-, 16- and
// 32-bit surfaces; 0 for other depths and when the surface cannot be described or locked.
DWORD SurfGetPixelRGB(LPDIRECTDRAWSURFACE4 surface, int x, int y);
// The pixel at column x, row y as stored (8, 16 or 32 bits); 0 as above.
DWORD SurfGetPixel(LPDIRECTDRAWSURFACE4 surface, int x, int y);
