/*
 * Passes render-state changes to the 3D device and remembers the last value of the states in
 * kCached, so that repeated values cost no device call. RS_Set and RS_Send both find the state's
 * cache entry with Slot and go out through Send, which updates the entry after the device call;
 * RS_Set alone skips a value already held. g_pD3DDevice must exist before a value is sent.
 */
#include "platform/render_states.h"

#include "shell/startup.h"

namespace {

// A state's position here is also its index in g_cache. A state added without a start value there
// would begin at 0 instead of 1.
constexpr D3DRENDERSTATETYPE kCached[] = {
    D3DRENDERSTATE_ALPHABLENDENABLE, D3DRENDERSTATE_COLORKEYENABLE, D3DRENDERSTATE_ZENABLE,
    D3DRENDERSTATE_ZWRITEENABLE,     D3DRENDERSTATE_ZBIAS,          D3DRENDERSTATE_DITHERENABLE,
    D3DRENDERSTATE_SPECULARENABLE,   D3DRENDERSTATE_FOGENABLE,      D3DRENDERSTATE_TEXTUREPERSPECTIVE,
    D3DRENDERSTATE_ALPHATESTENABLE,
};
constexpr int kCount = sizeof kCached / sizeof kCached[0];

// The depth bias the ZBIAS switch stands for.
constexpr DWORD kZBias = 15;

DWORD g_cache[kCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

DWORD* Slot(D3DRENDERSTATETYPE state) {
    for (int i = 0; i < kCount; ++i)
        if (kCached[i] == state) return &g_cache[i];
    return nullptr;
}

void Send(D3DRENDERSTATETYPE state, DWORD value, DWORD* slot) {
    // Only ZBIAS is translated: 1 goes out as 15 and any other value as 0, while the cache keeps
    // the caller's value.
    const DWORD sent = state == D3DRENDERSTATE_ZBIAS ? (value == 1 ? kZBias : 0) : value;
    g_pD3DDevice->SetRenderState(state, sent);
    if (slot) *slot = value;
}

}  // namespace

void RS_Set(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD* slot = Slot(state);
    if (slot && *slot == value) return;
    Send(state, value, slot);
}

void RS_Send(D3DRENDERSTATETYPE state, DWORD value) {
    Send(state, value, Slot(state));
}

DWORD RS_Cached(D3DRENDERSTATETYPE state) {
    const DWORD* slot = Slot(state);
    return slot ? *slot : 0;
}

void RS_SetAlphaBlend(DWORD on) {
    RS_Set(D3DRENDERSTATE_ALPHABLENDENABLE, on);
}
void RS_SetColorKey(DWORD on) {
    RS_Set(D3DRENDERSTATE_COLORKEYENABLE, on);
}
void RS_SetFog(DWORD on) {
    RS_Set(D3DRENDERSTATE_FOGENABLE, on);
}
void RS_SetZWrite(DWORD on) {
    RS_Set(D3DRENDERSTATE_ZWRITEENABLE, on);
}
void RS_SetDither(DWORD on) {
    RS_Set(D3DRENDERSTATE_DITHERENABLE, on);
}
void RS_SetSpecular(DWORD on) {
    RS_Set(D3DRENDERSTATE_SPECULARENABLE, on);
}
void RS_SetAlphaTest(DWORD on) {
    RS_Set(D3DRENDERSTATE_ALPHATESTENABLE, on);
}
void RS_SetZBias(DWORD on) {
    RS_Set(D3DRENDERSTATE_ZBIAS, on);
}
