// The keyboard device (DirectInput). The start-up creates and acquires it before the game loop
// and releases it after; the frame polls it once per frame. The poll samples the device every
// 0.04 s of real time and turns each new press, and each auto-repeat of a held key, into a
// character for OnChar (when the key types one) followed by its scan code for OnKeyDown.
#pragma once

#include "host/api.h"

// Creates the DirectInput object and the keyboard device in exclusive foreground mode for the
// main window and clears the key state and the timers; 1 on success, 0 when a step fails (then
// there is no DirectInput object and the game runs without keys).
int KEYB_Init();
// 1: acquires the device, 0: gives it up; the DirectInput result (DI_NOEFFECT without a device).
HRESULT KEYB_Acquire(int acquire);
// Releases the device and the DirectInput object.
void KEYB_Release();
// Reads the keyboard and runs the key commands of this frame.
void KEYB_Poll();

// The character a scan code types on a US keyboard, shifted while a Shift key is down in
// g_keyState; 255 for a key that types none.
BYTE KEYB_ScanToAscii(DWORD scan);
// The scan code of the key that types the character, shifted or not; 255 for space, Escape,
// Enter, Backspace and every character no key types.
BYTE KEYB_AsciiToScan(DWORD ch);

// The DirectInput object and the keyboard device, null when they could not be made.
extern IDirectInput* g_pDI;
extern IDirectInputDevice* g_pKeyboard;
constexpr int kKeyCount = 256;
// The device state of the last sample (bit 7: the key is down), by scan code.
extern BYTE g_keyState[kKeyCount];
// Bit 7 while the poll has seen the key down.
extern BYTE g_keyPrev[kKeyCount];
// The poll's real-time timers in seconds: since the last sample, since the last repeat step and
// since a key last went down or up (shared by all keys).
extern float g_keySampleTimer;
extern float g_keyRepeatTimer;
extern float g_keyHeldTimer;

// 1 while the key's state byte of the last sample has bit 7.
inline int KeyDown(DWORD scan) {
    return scan < kKeyCount && (g_keyState[scan] & 0x80) ? 1 : 0;
}
