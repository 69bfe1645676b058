// DirectInput: the system keyboard as a device whose state is 256 bytes, one per DirectInput
// scan code (bit 7 set while the key is down), read from the host's live key state.
//
// A foreground device belongs to the main window while it has the focus: it can be acquired
// only then, and once the window loses the focus the device is lost until it is acquired again
// (GetDeviceState answers DIERR_INPUTLOST, also when the focus has come back in between).
#pragma once

#include "host/core.h"

namespace host {

// ---------------------------------------------------------------------------------------------
// Result codes

constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_NOAGGREGATION = MakeResult(0x80040110u);
constexpr HRESULT DIERR_DEVICENOTREG = MakeResult(0x80040154u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = MakeResult(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = MakeResult(0x80070481u);
constexpr HRESULT DIERR_INPUTLOST = MakeResult(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = MakeResult(0x800700AAu);
constexpr HRESULT DIERR_NOTACQUIRED = MakeResult(0x8007000Cu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = MakeResult(0x80070005u);

// ---------------------------------------------------------------------------------------------
// Devices and data formats

constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

// The system keyboard.
constexpr GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// A data format: what a device's state looks like. Only the keyboard's exists here.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;  // bytes of the state
    DWORD dwNumObjs;
    const void* rgodf;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

// The keyboard's state: 256 bytes by scan code.
extern const DIDATAFORMAT c_dfDIKeyboard;

constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

// ---------------------------------------------------------------------------------------------
// Scan codes (PC set 1; 0x80 added for the extended keys)

constexpr BYTE DIK_ESCAPE = 0x01;
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A;
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_DIVIDE = 0xB5;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_HOME = 0xC7;
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;

// ---------------------------------------------------------------------------------------------
// Interfaces

class IDirectInputDevice : public IUnknown {
public:
    // c_dfDIKeyboard; not while acquired. Fault point "IDirectInputDevice::SetDataFormat".
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // One of DISCL_EXCLUSIVE and DISCL_NONEXCLUSIVE with one of DISCL_FOREGROUND and
    // DISCL_BACKGROUND (a foreground device needs its window); an exclusive background keyboard
    // is not offered. Fault point "IDirectInputDevice::SetCooperativeLevel".
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    // DI_NOEFFECT when already acquired; DIERR_OTHERAPPHASPRIO for a foreground device while the
    // window has no focus. Fault point "IDirectInputDevice::Acquire".
    virtual HRESULT Acquire() = 0;
    // DI_NOEFFECT when not acquired.
    virtual HRESULT Unacquire() = 0;
    // The 256-byte state (size must be 256). DIERR_NOTACQUIRED when not acquired,
    // DIERR_INPUTLOST when the device was lost; the buffer is left alone on failure.
    // Fault point "IDirectInputDevice::GetDeviceState".
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
};
using LPDIRECTINPUTDEVICE = IDirectInputDevice*;

class IDirectInput : public IUnknown {
public:
    // GUID_SysKeyboard only (DIERR_DEVICENOTREG otherwise). Fault point "IDirectInput::CreateDevice".
    virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDevice** device, IUnknown* outer) = 0;
};
using LPDIRECTINPUT = IDirectInput*;

// Versions 0x0300 to DIRECTINPUT_VERSION. Fault point "DirectInputCreateA".
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInput** di, IUnknown* outer);

}  // namespace host
