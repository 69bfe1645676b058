// The world of the DA tests: the software 3D device as the game's device, the texture loading of
// the tools (textures in 8-8-8, full size), and an archive of DA effects that the writers built,
// opened in g_kdf, with g_procMan initialised.
#pragma once

#include <string>

#include "objects/archive.h"
#include "objects/proc_man.h"
#include "shell/startup.h"
#include "tests/fixtures/game_state.h"
#include "tests/host/d3d_canvas.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/kdf_writer.h"

struct DAWorld {
    d3dtest::Device device;  // the harness comes with it
    TextureDevice textures;

    // The device's target is width x height (4 x 4 unless given).
    explicit DAWorld(int width = 4, int height = 4) : device(width, height) {
        g_pD3D = device.d3d;
        g_pD3DDevice = device.dev;
    }
    ~DAWorld() {
        g_procMan.Release();
        g_kdf.Reset();
        g_pD3DDevice = nullptr;
        g_pD3D = nullptr;
        PutBackGameState();
    }
    DAWorld(const DAWorld&) = delete;
    DAWorld& operator=(const DAWorld&) = delete;

    // Writes the archive, opens it and initialises the pools; false on a failure.
    bool Open(const KdfWriter& archive) {
        return archive.Write("effects") && g_kdf.Open("effects") == 1 && g_procMan.Init() == 1;
    }
    bool Logged(const std::string& text) const {
        return device.h.FileExists("MRXLOG.TXT") &&
               device.h.ReadFile("MRXLOG.TXT").find(text) != std::string::npos;
    }
};
