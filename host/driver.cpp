#include "host/driver.h"

#include <algorithm>

#include "host/audio_output.h"
#include "host/clock.h"
#include "host/crt.h"

namespace host {

namespace {
std::unique_ptr<Driver>& Slot() {
    static std::unique_ptr<Driver> driver;
    return driver;
}
}  // namespace

Driver& CurrentDriver() {
    if (!Slot()) SetDriver(null::CreateDriver());
    return *Slot();
}

void SetDriver(std::unique_ptr<Driver> driver) {
    Slot() = std::move(driver);
    audio::ResetOutput();
    SetExitNotice([] {
        if (HasDriver()) CurrentDriver().OnExit();
    });
    if (Slot()) clock::UseFake(Slot()->Headless());
}

bool HasDriver() {
    return Slot() != nullptr;
}

}  // namespace host

namespace host {

std::vector<uint32_t> FrameToArgb(const FrameView& frame) {
    const PixelView& v = frame.pixels;
    std::vector<uint32_t> out(static_cast<size_t>(std::max(0, v.width)) *
                              static_cast<size_t>(std::max(0, v.height)));
    if (!v.bits || v.format.bitCount == 0) return out;
    const WORD* ramp = frame.gamma;
    size_t i = 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            BYTE r, g, b, a;
            UnpackPixel(v.format, ReadPixel(v, x, y), r, g, b, a);
            if (ramp) {
                r = static_cast<BYTE>(ramp[r] >> 8);
                g = static_cast<BYTE>(ramp[256 + g] >> 8);
                b = static_cast<BYTE>(ramp[512 + b] >> 8);
            }
            out[i++] = 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
        }
    return out;
}

}  // namespace host
