#include "platform/keyboard.h"

#include "shell/startup.h"

IDirectInput* g_pDI;

int KEYB_Init() {
    Trace("KEYB_Init()");
    if (FAILED(DirectInputCreateA(g_hInstance, DIRECTINPUT_VERSION, &g_pDI, nullptr))) {
        g_pDI = nullptr;
        return 0;
    }
    return 1;
}

HRESULT KEYB_Acquire(int acquire) {
    Trace("KEYB_Acquire(%d)", acquire);
    return S_OK;
}

void KEYB_Release() {
    Trace("KEYB_Release()");
    SafeRelease(g_pDI);
}

void KEYB_Poll() {}
