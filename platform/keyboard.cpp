/*
 * Turns the state of the DirectInput keyboard into key events for the game. KEYB_Poll advances
 * three timers, reads all keys into g_keyState when a sample is due, and has them compared with
 * g_keyPrev to find presses, releases and repeats. KEYB_Init must come first and the device be
 * acquired before samples arrive; without a device the poll does nothing.
 */
#include "platform/keyboard.h"

#include <cstring>

#include "shell/frame.h"
#include "shell/key_commands.h"
#include "shell/startup.h"

IDirectInput* g_pDI;
IDirectInputDevice* g_pKeyboard;
BYTE g_keyState[kKeyCount];
BYTE g_keyPrev[kKeyCount];
float g_keySampleTimer;
float g_keyRepeatTimer;
float g_keyHeldTimer;

namespace {

constexpr float kSamplePeriod = 0.04f;  // real seconds between two reads of the device
constexpr float kRepeatDelay = 0.25f;   // a key repeats after this long without a change
constexpr float kRepeatStep = 0.025f;
constexpr BYTE kNoChar = 255;

void ClearState() {
    std::memset(g_keyState, 0, sizeof g_keyState);
    std::memset(g_keyPrev, 0, sizeof g_keyPrev);
    g_keySampleTimer = g_keyRepeatTimer = g_keyHeldTimer = 0.0f;
}

// May fail with the DirectInput object or the device already made; KEYB_Init then releases both.
bool MakeDevice() {
    if (FAILED(DirectInputCreateA(g_hInstance, DIRECTINPUT_VERSION, &g_pDI, nullptr))) {
        g_pDI = nullptr;
        return false;
    }
    if (FAILED(g_pDI->CreateDevice(GUID_SysKeyboard, &g_pKeyboard, nullptr))) {
        g_pKeyboard = nullptr;
        return false;
    }
    return SUCCEEDED(g_pKeyboard->SetDataFormat(&c_dfDIKeyboard)) &&
           SUCCEEDED(g_pKeyboard->SetCooperativeLevel(g_hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND));
}

// The character (when the key types one), then the scan code.
void Report(DWORD scan) {
    // The Shift keys are looked up in g_keyState, which already holds the whole sample, so Shift
    // counts even for keys with lower scan codes.
    const BYTE ch = KEYB_ScanToAscii(scan);
    if (ch != kNoChar) OnChar(ch, 0);
    OnKeyDown(scan, 0);
}

// The presses, releases and repeats of one sample, in ascending scan-code order.
void DispatchSample() {
    for (DWORD scan = 0; scan < kKeyCount; ++scan) {
        const bool down = (g_keyState[scan] & 0x80) != 0;
        const bool wasDown = (g_keyPrev[scan] & 0x80) != 0;
        if (!down) {
            // The timer is shared, so letting go of one key restarts the repeat delay of all keys
            // still held.
            if (wasDown) g_keyHeldTimer = 0.0f;
            g_keyPrev[scan] = 0;
        } else if (!wasDown) {
            g_keyHeldTimer = 0.0f;
            Report(scan);
            g_keyPrev[scan] = 0x80;
        } else if (g_keyHeldTimer > kRepeatDelay && g_keyRepeatTimer > kRepeatStep) {
            Report(scan);
        }
    }
}

}  // namespace

int KEYB_Init() {
    Trace("KEYB_Init()");
    ClearState();
    if (MakeDevice()) return 1;
    SafeRelease(g_pKeyboard);
    SafeRelease(g_pDI);
    return 0;
}

HRESULT KEYB_Acquire(int acquire) {
    Trace("KEYB_Acquire(%d)", acquire);
    if (!g_pKeyboard) return DI_NOEFFECT;
    return acquire ? g_pKeyboard->Acquire() : g_pKeyboard->Unacquire();
}

void KEYB_Release() {
    Trace("KEYB_Release()");
    if (g_pKeyboard) g_pKeyboard->Unacquire();
    SafeRelease(g_pKeyboard);
    SafeRelease(g_pDI);
}

void KEYB_Poll() {
    if (!g_pKeyboard) return;
    // Dividing by the time scale, which must not be 0, turns game time back into real time.
    const float elapsed = g_frameTime / g_timeScale;
    g_keySampleTimer += elapsed;
    g_keyRepeatTimer += elapsed;
    g_keyHeldTimer += elapsed;
    if (g_keySampleTimer < kSamplePeriod) return;
    g_keySampleTimer = 0.0f;
    const HRESULT hr = g_pKeyboard->GetDeviceState(sizeof g_keyState, g_keyState);
    // Nothing is dispatched from a failed read; g_keyPrev keeps the last good sample for the next
    // comparison.
    if (hr == DIERR_INPUTLOST)
        g_pKeyboard->Acquire();
    else if (SUCCEEDED(hr))
        DispatchSample();
    // Reset only after the dispatch, so that all held keys of the sample see the same value.
    if (g_keyRepeatTimer > kRepeatStep) g_keyRepeatTimer = 0.0f;
}
