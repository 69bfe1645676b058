// The maker's title splash, the screenshot and the fades to black.
#pragma once

#include "host/api.h"

// Darkens the picture on screen to black over that many milliseconds (0 or less: nothing). It
// works on a system-memory copy of the front surface, darkened again in every step and shown
// through the back buffer, so the picture reaches black well before the time is up. Without a
// front surface, a back buffer or the copy it returns at once.
void FadeOutScreen(int milliseconds);
// Multiplies every colour channel of every pixel of a 16- or 32-bit surface by f (0.0 to 1.0),
// in place: c' = (c x trunc(f x 1024)) / 1024, truncated; bits outside the colour masks become
// 0. Other pixel sizes, or a surface that cannot be locked, stay as they are.
void DarkenSurface(IDirectDrawSurface4* surface, float f);
// The maker's splash for five seconds in its own loop: 1, or 0 when it cannot be built (then
// nothing is shown). A drone sounds a quarter of a second in, and from two and a half seconds
// the picture sinks into black. Nothing the player does ends it early; the quit request does.
int TitleScreen_Run();
// Writes the front surface into the next numbered screenshot file "MRXnn.TGA" of the current
// folder, an uncompressed 24-bit TGA; a file that cannot be written leaves nothing behind and
// does not count.
void SaveScreenShot();
// The number of the next screenshot file, 0 at program start.
extern int g_screenShotCount;
