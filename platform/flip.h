// Showing the back buffer: every frame and every 2D screen frame ends here.
#pragma once

#include "host/api.h"

// With the hardware device, flips the front surface's chain (no target, flags 0) and returns
// the Flip result. The emulation device draws into a system-memory surface and the primary
// surface has no back buffer: its picture is blitted whole onto the front surface, and the Blt
// result is returned. The result is for callers that want it; a failure shows nothing new and
// the next frame tries again.
HRESULT FlipScreen();
