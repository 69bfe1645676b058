// What the start-up gives game initialisation, for the tests of game initialisation, the frame
// and the scene: DirectDraw, Direct3D, the front and back surfaces of the display mode, the depth
// buffer and the 3D device, in the game's globals, over an install holding the fixture archive,
// with the intro of its catalogue as the current level (no level file: Level().file names one). The destructor releases them as
// the start-up does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/game_state.h"
#include "tools/mrxdata/game_setup.h"

struct DisplayOptions {
    DWORD width = 640;
    DWORD height = 480;
    DWORD bpp = 16;
    bool hardware = true;  // a flip chain in video memory; else the emulation device's surface
    // A mode the standard machine lacks is added to its driver first (a small one keeps the
    // presentation of thousands of frames cheap).
    bool addMode = false;
    // The window that owns the display (the game's main window in a scripted run): it is made
    // to cover the screen when the first picture is shown.
    HWND window = nullptr;
    // DirectSound and its primary buffer as the start-up makes them, so that the sounds of the
    // archive get their buffers and what plays is mixed (released with the display).
    bool sound = false;
};

class GameDisplay {
public:
    explicit GameDisplay(host::testkit::Harness& h, const FixtureOptions& fixture = {},
                         const DisplayOptions& options = {})
        : h_(h) {
        if (options.addMode)
            host::machine::Display().drivers.at(0).modes.push_back({options.width, options.height, options.bpp});
        install_ = InstallFixture(h, fixture);
        EXPECT_FALSE(install_.empty());
        g_sysInfo.Reset();
        g_sysInfo.Analyse();
        g_sysInfo.LoadSettings();
        g_sysInfo.SaveSettings();
        level_ = {};
        std::snprintf(level_.archive, sizeof level_.archive, "MRXDEMO");
        level_.file[0] = '\0';  // as the fixture catalogue's "*": no level is loaded
        std::snprintf(level_.displayName, sizeof level_.displayName, "Intro");
        g_pCurLevelRec = &level_;
        ok = Create(options);
        if (ok && options.sound) CreateSound();
    }
    // The display released and the game's run state put back: the next case of the program
    // starts where this one started.
    ~GameDisplay() {
        Release();
        PutBackGameState();
    }
    GameDisplay(const GameDisplay&) = delete;
    GameDisplay& operator=(const GameDisplay&) = delete;

    const std::string& Install() const { return install_; }
    QLevelEntry& Level() { return level_; }

    // The start-up's release of the display objects.
    static void Release() {
        ReleaseGameDisplay();
        ReleaseSound();
    }

    bool ok = false;

private:
    static bool Create(const DisplayOptions& o) {
        return CreateGameDisplay(GameDisplayRequest{o.width, o.height, o.bpp, o.hardware, o.window});
    }

    host::testkit::Harness& h_;
    std::string install_;
    QLevelEntry level_{};
};
