#include "platform/keyboard.h"

int KEYB_Init() {
    Trace("KEYB_Init()");
    return 1;
}

HRESULT KEYB_Acquire(int acquire) {
    Trace("KEYB_Acquire(%d)", acquire);
    return S_OK;
}

void KEYB_Release() {
    Trace("KEYB_Release()");
}
