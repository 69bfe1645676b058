/*
 * Holds the program's one host driver and turns presented frames into ARGB pixels. SetDriver fills
 * the slot and CurrentDriver reads it, putting the null driver there when it is empty. FrameToArgb
 * first tries to build a lookup table for each colour channel and unpacks pixel by pixel when a
 * mask does not allow one.
 */
#include "host/driver.h"

#include <algorithm>

#include "host/audio_output.h"
#include "host/clock.h"
#include "host/crt.h"

namespace host {

namespace {
std::unique_ptr<Driver>& Slot() {
    // Never destroyed: whatever runs at exit still finds the driver.
    static auto& driver = *new std::unique_ptr<Driver>;
    return driver;
}
}  // namespace

Driver& CurrentDriver() {
    // Asking while no driver is set installs the null one, which also puts the clock on fake time;
    // HasDriver asks without that effect.
    if (!Slot()) SetDriver(null::CreateDriver());
    return *Slot();
}

void SetDriver(std::unique_ptr<Driver> driver) {
    Slot() = std::move(driver);
    audio::ResetOutput();
    SetExitNotice([] {
        // Without the test, an empty slot would get a new null driver during exit.
        if (HasDriver()) CurrentDriver().OnExit();
    });
    if (Slot()) clock::UseFake(Slot()->Headless());
}

bool HasDriver() {
    return Slot() != nullptr;
}

}  // namespace host

namespace host {

namespace {

// One channel of a pixel format as a table from the channel's stored value to its byte, the
// gamma ramp applied. Only for a contiguous mask of at most 12 bits; other formats take the
// pixel-by-pixel path.
struct ChannelTable {
    int shift = 0;
    DWORD mask = 0;  // after the shift
    std::vector<BYTE> bytes;
};

bool MakeChannelTable(const PixelFormat& f, int channel, const WORD* ramp, ChannelTable* t) {
    const DWORD masks[3] = {f.rMask, f.gMask, f.bMask};
    const DWORD mask = masks[channel];
    // A zero mask has to leave here, since __builtin_ctz is undefined for 0.
    if (!mask) return false;
    t->shift = __builtin_ctz(mask);
    t->mask = mask >> t->shift;
    // A contiguous mask shares no bit with itself plus 1: 0xF800 shifts by 11 to 0x1F, and 0x1F &
    // 0x20 is 0. The cap keeps a table to 4096 entries.
    if ((t->mask & (t->mask + 1)) != 0 || t->mask > 0xFFF) return false;
    t->bytes.resize(t->mask + 1);
    for (DWORD v = 0; v <= t->mask; ++v) {
        BYTE c[4];
        UnpackPixel(f, v << t->shift, c[0], c[1], c[2], c[3]);
        // Ramp entries are 16 bits wide and their high byte is the output; blue, channel 2, starts
        // at entry 512.
        t->bytes[v] = ramp ? static_cast<BYTE>(ramp[256 * channel + c[channel]] >> 8) : c[channel];
    }
    return true;
}

}  // namespace

std::vector<uint32_t> FrameToArgb(const FrameView& frame) {
    const PixelView& v = frame.pixels;
    std::vector<uint32_t> out(static_cast<size_t>(std::max(0, v.width)) *
                              static_cast<size_t>(std::max(0, v.height)));
    // With no pixels to read, the picture keeps its size but its values stay 0, alpha included.
    if (!v.bits || v.format.bitCount == 0) return out;
    const WORD* ramp = frame.gamma;
    size_t i = 0;
    ChannelTable t[3];
    if (MakeChannelTable(v.format, 0, ramp, &t[0]) && MakeChannelTable(v.format, 1, ramp, &t[1]) &&
        MakeChannelTable(v.format, 2, ramp, &t[2])) {
        const int bytes = v.BytesPerPixel();
        for (int y = 0; y < v.height; ++y) {
            const BYTE* p = v.Row(y);
            for (int x = 0; x < v.width; ++x, p += bytes) {
                const DWORD px = LoadPixel(p, bytes);
                out[i++] = 0xFF000000u | (static_cast<uint32_t>(t[0].bytes[(px >> t[0].shift) & t[0].mask]) << 16) |
                           (static_cast<uint32_t>(t[1].bytes[(px >> t[1].shift) & t[1].mask]) << 8) |
                           t[2].bytes[(px >> t[2].shift) & t[2].mask];
            }
        }
        return out;
    }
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
