// The display side of the machine the host pretends to be: its DirectDraw drivers, each with its
// display modes, its Direct3D devices with their texture and depth formats, its video memory and
// its gamma support. Both hosts start from the standard machine; tests describe their own (two
// drivers, a driver whose Direct3D query fails, a device without depth buffers, ...).
#pragma once

#include <string>
#include <vector>

#include "host/core.h"
#include "host/ddraw.h"

namespace host::machine {

struct DisplayMode {
    DWORD width;
    DWORD height;
    DWORD bpp;
    DDSCAPS2 caps{};
};

struct Device3D {
    GUID guid;
    std::string description;
    std::string name;
    // Reported with a hardware description (its colour model set) and an empty emulation one;
    // otherwise the other way round.
    bool hardware = false;
    bool perspective = true;     // D3DPTEXTURECAPS_PERSPECTIVE in the triangle caps
    DWORD zBufferBitDepths = 0;  // DDBD_ bits of the depth buffers it renders with; 0: none
    WORD maxTextureBlendStages = 3;
    WORD maxSimultaneousTextures = 2;
    std::vector<DDPIXELFORMAT> textureFormats;
    std::vector<DDPIXELFORMAT> depthFormats;
    // ValidateDevice accepts the current texture-stage set-up.
    bool validates = true;
};

struct DisplayDriver {
    bool primary = false;  // the system's display driver: enumerated without a GUID
    GUID guid{};
    std::string description;
    std::string name;
    DWORD caps = 0;   // DDCAPS dwCaps
    DWORD caps2 = 0;  // DDCAPS dwCaps2
    DWORD videoMemory = 0;
    bool direct3D = true;  // the query for IDirect3D3 succeeds
    bool gamma = true;     // the primary surface offers a gamma control
    // Depth buffers land in system memory whatever the caller asks (a board that cannot hold
    // them in video memory).
    bool depthInSystemMemory = false;
    std::vector<DisplayMode> modes;
    std::vector<Device3D> devices;
};

struct DisplayMachine {
    std::vector<DisplayDriver> drivers;
    // Extra bytes at the end of every surface row, so pitch and width times bytes differ.
    int pitchPadding = 0;
};

// The machine's display side; tests change it freely before the game looks at it.
DisplayMachine& Display();
// Back to the standard machine: one primary driver with an emulation device and a hardware
// device, the modes 640 x 480, 800 x 600 and 1024 x 768 at 16 and 32 bits plus some that the game
// does not use, texture formats of every kind and two depth formats.
void ResetDisplay();

// The parts of the standard machine, for tests that build their own.
DisplayDriver StandardDisplayDriver();
Device3D StandardHardwareDevice();
Device3D StandardEmulationDevice();
std::vector<DisplayMode> StandardModes();
std::vector<DDPIXELFORMAT> StandardTextureFormats();

// Depth-buffer bit-depth flags of a device description.
constexpr DWORD DDBD_8 = 0x00000800;
constexpr DWORD DDBD_16 = 0x00000400;
constexpr DWORD DDBD_24 = 0x00000200;
constexpr DWORD DDBD_32 = 0x00000100;

}  // namespace host::machine
