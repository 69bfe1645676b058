/*
 * Offers a keyboard through the DirectInput interfaces, reading keys and focus from the host's
 * input functions. DirectInputCreateA makes the object that creates the device; the device then
 * needs SetDataFormat before Acquire, and Acquire before GetDeviceState. A foreground device is
 * lost with the focus and must be acquired again. Where Fault answers true, the call fails before
 * it changes anything.
 */
#include "host/dinput.h"

#include <cstring>

#include "host/window.h"

namespace host {

// SetDataFormat looks only at the data size, so the object table can stay null.
const DIDATAFORMAT c_dfDIKeyboard = {24, 16, 0x2, 256, 256, nullptr};

namespace {

// Holds no data; its constructor registers the names during static initialisation.
const struct ResultNames {
    ResultNames() {
        RegisterResultName(DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG");
        RegisterResultName(DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION");
        RegisterResultName(DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION");
        RegisterResultName(DIERR_INPUTLOST, "DIERR_INPUTLOST");
        RegisterResultName(DIERR_ACQUIRED, "DIERR_ACQUIRED");
        RegisterResultName(DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED");
        RegisterResultName(DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO");
    }
} g_resultNames;

constexpr DWORD kKeyboardStateSize = 256;

class Keyboard final : public IDirectInputDevice {
public:
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        if (!format || format->dwDataSize != kKeyboardStateSize) return DIERR_INVALIDPARAM;
        // A lost device still counts as acquired, so changing the format takes an Unacquire first.
        if (acquired_) return DIERR_ACQUIRED;
        if (Fault("IDirectInputDevice::SetDataFormat")) return DIERR_OUTOFMEMORY;
        hasFormat_ = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
        bool exclusive = flags & DISCL_EXCLUSIVE, shared = flags & DISCL_NONEXCLUSIVE;
        bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
        // Exactly one flag of each pair must be given: both or neither makes the two sides equal
        // and is refused.
        if (exclusive == shared || foreground == background) return DIERR_INVALIDPARAM;
        if (foreground && !hwnd) return DIERR_INVALIDPARAM;
        // Nobody may take the whole keyboard away from the system while not in front.
        if (exclusive && background) return DIERR_UNSUPPORTED;
        if (acquired_) return DIERR_ACQUIRED;
        if (Fault("IDirectInputDevice::SetCooperativeLevel")) return DIERR_GENERIC;
        // Only this choice is kept; exclusive access is checked but not stored. Without this call
        // the device works in the background.
        foreground_ = foreground;
        return DI_OK;
    }

    HRESULT Acquire() override {
        if (!hasFormat_) return DIERR_INVALIDPARAM;
        if (Fault("IDirectInputDevice::Acquire")) return DIERR_GENERIC;
        if (foreground_ && !input::HasFocus()) return DIERR_OTHERAPPHASPRIO;
        // A lost device passes this test and is acquired anew.
        if (acquired_ && !Lost()) return DI_NOEFFECT;
        acquired_ = true;
        // Comparing the count later reveals a focus that was lost and regained between two reads:
        // 3 here and 4 then means lost, even with the focus back.
        focusLosses_ = input::FocusLosses();
        return DI_OK;
    }

    HRESULT Unacquire() override {
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void* data) override {
        if (!data || size != kKeyboardStateSize) return DIERR_INVALIDPARAM;
        if (!acquired_) return DIERR_NOTACQUIRED;
        // Tells a lost device from one never acquired; the caller recovers with Acquire.
        if (Lost()) return DIERR_INPUTLOST;
        if (Fault("IDirectInputDevice::GetDeviceState")) return DIERR_GENERIC;
        std::memcpy(data, input::KeyState(), kKeyboardStateSize);
        return DI_OK;
    }

private:
    // A foreground device is lost from the moment its window loses the focus until the next
    // successful Acquire.
    bool Lost() const { return foreground_ && (!input::HasFocus() || input::FocusLosses() != focusLosses_); }

    bool hasFormat_ = false;
    bool foreground_ = false;
    bool acquired_ = false;
    unsigned focusLosses_ = 0;
};

class DirectInput final : public IDirectInput {
public:
    HRESULT CreateDevice(REFGUID guid, IDirectInputDevice** device, IUnknown* outer) override {
        // Checked before the pointer is cleared, so every later failure leaves the caller with
        // null.
        if (!device) return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer) return DIERR_NOAGGREGATION;
        // The system keyboard is the only device there is.
        if (guid != GUID_SysKeyboard) return DIERR_DEVICENOTREG;
        if (Fault("IDirectInput::CreateDevice")) return DIERR_OUTOFMEMORY;
        Trace("IDirectInput::CreateDevice(keyboard)");
        *device = new Keyboard;
        return DI_OK;
    }
};

}  // namespace

HRESULT DirectInputCreateA(HINSTANCE, DWORD version, IDirectInput** di, IUnknown* outer) {
    if (!di) return DIERR_INVALIDPARAM;
    *di = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    // Accepts versions from 0x0300 up to DIRECTINPUT_VERSION; 0x0200 is too old, and anything
    // above the range is reported as a beta.
    if (version < 0x0300) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (Fault("DirectInputCreateA")) return DIERR_OUTOFMEMORY;
    Trace("DirectInputCreateA(0x%X)", static_cast<unsigned>(version));
    *di = new DirectInput;
    return DI_OK;
}

}  // namespace host
