/*
 * Builds the description of a display system from nested values: texture formats and modes go into
 * two 3D devices and a driver, and the driver goes into one machine. Display() makes the
 * process-wide copy on its first call, and later calls return the same object. The builders return
 * fresh values, so a caller can alter a result without touching the current machine.
 */
#include "host/machine_display.h"

namespace host::machine {

namespace {

// Everything but size, flags and bit count stays zero, channel masks included; a FourCC format
// needs its code filled in by the caller.
DDPIXELFORMAT Special(DWORD flags, DWORD bits) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = flags;
    pf.dwRGBBitCount = bits;
    return pf;
}

DisplayMachine Standard() {
    DisplayMachine m;
    m.drivers.push_back(StandardDisplayDriver());
    return m;
}

}  // namespace

std::vector<DDPIXELFORMAT> StandardTextureFormats() {
    std::vector<DDPIXELFORMAT> f = {
        MakeRgbPixelFormat(kFormat565),  MakeRgbPixelFormat(kFormat555), MakeRgbPixelFormat(kFormat1555),
        MakeRgbPixelFormat(kFormat4444), MakeRgbPixelFormat(kFormat332), MakeRgbPixelFormat(kFormat888),
        MakeRgbPixelFormat(kFormat8888),
    };
    f.push_back(Special(DDPF_RGB | DDPF_PALETTEINDEXED8, 8));
    f.push_back(Special(DDPF_LUMINANCE, 8));
    DDPIXELFORMAT dxt = Special(DDPF_FOURCC, 0);
    dxt.dwFourCC = 0x31545844;  // "DXT1"
    f.push_back(dxt);
    f.push_back(Special(DDPF_BUMPDUDV, 16));
    return f;
}

std::vector<DisplayMode> StandardModes() {
    std::vector<DisplayMode> modes;
    // As a board reports them: by size, each size at every depth, plus sizes and depths that the
    // game leaves out.
    const DWORD sizes[][2] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (const auto& s : sizes)
        for (DWORD bpp : {8u, 16u, 24u, 32u}) {
            // This test gives six modes, three sizes at 16 and 32 bits; the extras add five, such
            // as 640x480 at 24. 800x600 at 24 meets neither test and is dropped.
            bool game = (bpp == 16 || bpp == 32) && s[0] >= 640 && s[0] <= 1024;
            bool extra = (s[0] == 320 && bpp == 8) || (s[0] == 640 && (bpp == 8 || bpp == 24)) ||
                         (s[0] == 1280 && (bpp == 16 || bpp == 32));
            if (game || extra) modes.push_back({s[0], s[1], bpp, {}});
        }
    return modes;
}

Device3D StandardEmulationDevice() {
    Device3D d;
    d.guid = {0x4D525801, 0x0001, 0x0001, {0x80, 0x01, 0x4D, 0x52, 0x58, 0x45, 0x4D, 0x55}};
    d.description = "Software rasterizer drawing into system memory";
    d.name = "RGB Emulation";
    d.hardware = false;
    d.zBufferBitDepths = DDBD_16;
    d.maxTextureBlendStages = 3;
    d.maxSimultaneousTextures = 2;
    d.textureFormats = StandardTextureFormats();
    d.depthFormats = {MakeDepthPixelFormat(16)};
    return d;
}

Device3D StandardHardwareDevice() {
    Device3D d;
    d.guid = {0x4D525802, 0x0002, 0x0002, {0x80, 0x02, 0x4D, 0x52, 0x58, 0x48, 0x41, 0x4C}};
    d.description = "Rasterizer with page flipping in video memory";
    d.name = "Direct3D HAL";
    d.hardware = true;
    // These flags and depthFormats below state the same depths, 32 and 16 bits, so a change to one
    // needs the other.
    d.zBufferBitDepths = DDBD_16 | DDBD_32;
    d.maxTextureBlendStages = 3;
    d.maxSimultaneousTextures = 2;
    d.textureFormats = StandardTextureFormats();
    d.depthFormats = {MakeDepthPixelFormat(32), MakeDepthPixelFormat(16)};
    return d;
}

DisplayDriver StandardDisplayDriver() {
    DisplayDriver d;
    d.primary = true;
    d.description = "Primary Display Driver";
    d.name = "display";
    d.caps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY | DDCAPS_BLTCOLORFILL;
    d.caps2 = DDCAPS2_PRIMARYGAMMA;
    d.videoMemory = 32u << 20;
    d.modes = StandardModes();
    d.devices = {StandardEmulationDevice(), StandardHardwareDevice()};
    return d;
}

DisplayMachine& Display() {
    static DisplayMachine& m = *new DisplayMachine(Standard());  // never destroyed
    return m;
}

// Assigns into the existing object: references from Display() stay valid, but pointers to its
// drivers or their modes must be fetched again.
void ResetDisplay() {
    Display() = Standard();
}

}  // namespace host::machine
