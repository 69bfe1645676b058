/*
 * Presents the finished picture, testing g_pBackSurf only on the copy path because the flip does
 * not use it.
 */
#include "platform/flip.h"

#include "shell/startup.h"

HRESULT FlipScreen() {
    if (!g_pFrontSurf) return DDERR_INVALIDOBJECT;
    if (g_bHardwareDevice) return g_pFrontSurf->Flip(nullptr, 0);
    if (!g_pBackSurf) return DDERR_INVALIDOBJECT;
    return g_pFrontSurf->Blt(nullptr, g_pBackSurf, nullptr, DDBLT_WAIT, nullptr);
}
