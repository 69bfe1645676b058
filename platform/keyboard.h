// The keyboard device (DirectInput). The start-up creates and acquires it before the game loop
// and releases it after.
#pragma once

#include "host/api.h"

// Creates the DirectInput object and the keyboard device; 1 on success, 0 when it cannot be had
// (the game then runs without keys).
int KEYB_Init();
// 1: acquires the device, 0: gives it up; the DirectInput result.
HRESULT KEYB_Acquire(int acquire);
// Releases the device and the DirectInput object.
void KEYB_Release();
// Reads the keyboard and runs the key commands of this frame.
void KEYB_Poll();

// The DirectInput object, null when it could not be created.
extern IDirectInput* g_pDI;
