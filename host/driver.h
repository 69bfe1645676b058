// The host driver: what the portable host modules need of the machine below. Two drivers exist:
// SDL2 for a real window, mouse, keyboard and sound, and the null driver for tests and headless
// runs (deterministic, no threads, a fake clock).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core.h"
#include "host/pixels.h"
#include "host/window.h"

namespace host {

// The format of the audio output: PCM, 8-bit unsigned or 16-bit signed little-endian samples,
// channels interleaved.
struct AudioFormat {
    int rate;      // frames per second
    int channels;  // 1 or 2
    int bits;      // 8 or 16
    int FrameBytes() const { return channels * bits / 8; }
};

// What feeds the audio output: the sound mixer.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Writes `frames` frames in the output's format. The SDL driver calls it on its audio thread.
    virtual void Render(uint8_t* out, int frames) = 0;
    // Whether any sound plays: while none does, every frame Render writes is silence.
    virtual bool Playing() = 0;
    // Moves every playing sound on by `frames` frames, as Render would, without mixing them.
    virtual void Skip(int64_t frames) = 0;
};

// What the driver shows of a window.
struct WindowView {
    HWND hwnd;
    RECT rect;  // screen rectangle
    bool visible;
    std::string title;
};

// One presented picture: the primary surface's pixels in their own format, and the gamma ramp
// to apply on the way to the screen (768 entries, the red, green and blue tables of 256; null for
// none). Both are valid during the call only.
struct FrameView {
    PixelView pixels;
    const WORD* gamma;
};

// The picture as 0xFFRRGGBB rows of width x height, the gamma ramp applied.
std::vector<uint32_t> FrameToArgb(const FrameView& frame);

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* Name() const = 0;
    // True for the null driver: the clock is fake and nothing reaches a screen.
    virtual bool Headless() const = 0;
    virtual SIZE DesktopSize() = 0;
    // A top-level window was created, moved, resized, shown or hidden.
    virtual void WindowChanged(const WindowView& view) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;
    // Turns pending machine events into input (host::input).
    virtual void PumpEvents() = 0;
    // The message retrieval found the queue empty and returns without a message.
    virtual void OnEmptyTurn() {}
    // The message retrieval waits for a message.
    virtual void WaitEvents() = 0;
    // A retrieval removed the quit request (WM_QUIT) from the queue: the game loop's, a 2D
    // screen's or a dialog's.
    virtual void OnQuitTaken() {}
    // A modal loop found no input: the null driver moves its fake clock by a frame step (not
    // counted in its frame budget); the SDL driver waits up to a sixtieth of a second.
    virtual void OnModalTurn() {}
    // Answers a message box: the null driver with its recorded answers; the SDL driver shows its
    // own box only when the dialog view cannot draw one. Returns the button pressed (IDOK,
    // IDCANCEL, IDYES, IDNO).
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
    // Opens the audio output in `format` (closing an open one first) and starts pulling samples
    // from `source`; false when the machine has no output that can play them.
    virtual bool OpenAudio(const AudioFormat& /*format*/, AudioSource* /*source*/) { return false; }
    // Stops pulling: once it returns, the source is not called any more.
    virtual void CloseAudio() {}
    // Mixes what the output needs by now. The null driver mixes here, up to the fake clock; the
    // SDL device pulls on its own thread and needs nothing.
    virtual void UpdateAudio() {}
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void SetCursorImage(const CursorImage* image) = 0;
    // Puts the system cursor at a point of the main window's client area.
    virtual void WarpCursor(int clientX, int clientY) = 0;
    // Shows a picture of the display (the primary surface), scaled into the main window.
    virtual void PresentFrame(const FrameView& frame) = 0;
    // The program is about to end (host::_exit).
    virtual void OnExit() {}
};

Driver& CurrentDriver();
// Installs a driver (the previous one is destroyed). Installing the null driver also switches
// the clock to fake time.
void SetDriver(std::unique_ptr<Driver> driver);
bool HasDriver();

namespace null {
// The null driver: no window, no sound; the desktop is 1024 x 768 unless set otherwise.
std::unique_ptr<Driver> CreateDriver();
}  // namespace null

}  // namespace host
