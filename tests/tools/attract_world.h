// The game brought up in title mode on an install tree as the start-up brings it up on the null
// host: the main window, the display, the sound, the keyboard, game initialisation with the intro
// level, and its frames; or, given a scenario's file name from the catalogue, that level in play.
// It puts back what the run leaves in the game's globals (the title mode, the loading lines'
// switch, the current level, the level's atmosphere, the camera's mouse section and the rest of
// the run state) as a fresh program holds them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/api.h"
#include "host/null/null_driver.h"
#include "host/testkit/testkit.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/main_frame.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/game_state.h"
#include "tests/tools/sample_tree.h"
#include "tools/mrxdata/game_setup.h"

class AttractWorld {
public:
    // The tree is copied into the harness's install; a mode the standard machine lacks is added
    // to its driver first (a small one keeps thousands of frames cheap).
    AttractWorld(host::testkit::Harness& h, const std::string& tree, DWORD width = 640, DWORD height = 480,
                 const char* level = nullptr) {
        if (width != 640 || height != 480) host::machine::Display().drivers.at(0).modes.push_back({width, height, 16});
        sample::InstallTree(h, tree);
        RegisterGameResources();
        frame_ = new CQMainFrame;
        g_hWnd = frame_->m_hWnd;
        g_sysInfo.Reset();
        g_sysInfo.Analyse();
        g_sysInfo.LoadSettings();
        g_sysInfo.SaveSettings();
        g_pCurLevelRec = level ? Scenario(level) : &g_sysInfo.intro;
        if (!g_pCurLevelRec) return;
        g_bTitleMode = level ? 0 : 1;
        if (!CreateGameDisplay(GameDisplayRequest{width, height, 16, true, g_hWnd})) return;
        CreateSound();
        if (KEYB_Init() != 1 || KEYB_Acquire(1) != DI_OK) return;
        running_ = GameStart();
    }
    ~AttractWorld() {
        if (running_) GameQuit();
        KEYB_Acquire(0);
        KEYB_Release();
        ReleaseSound();
        ReleaseGameDisplay();
        delete frame_;
        g_hWnd = nullptr;
        PutBackGameState();
    }
    AttractWorld(const AttractWorld&) = delete;
    AttractWorld& operator=(const AttractWorld&) = delete;

    bool Running() const { return running_; }
    // The game loop ended the game itself (a quit): nothing is left to shut down.
    void Ended() { running_ = false; }
    // The game loop's turns up to the next picture shown (the messages of the frame before, the
    // pointer put back by mouse-look, are turns of their own); false when the loop ended.
    static bool Frame() {
        const int shown = host::null::Current()->PresentCount();
        for (int turn = 0; turn < 64; ++turn) {
            if (!GameLoopTurn()) return false;
            if (host::null::Current()->PresentCount() != shown) return true;
        }
        return false;
    }

private:
    // A level of the catalogue, or one reached only by a campaign level's "next" line, which the
    // game loads by its file name from the first scenario's archive.
    QLevelEntry* Scenario(const char* file) {
        for (LONG i = 0; i < g_sysInfo.scenarioCount; ++i)
            if (host::stricmp(g_sysInfo.scenarios[i].file, file) == 0) return &g_sysInfo.scenarios[i];
        if (g_sysInfo.scenarioCount == 0) return nullptr;
        next_ = g_sysInfo.scenarios[0];
        std::snprintf(next_.file, sizeof next_.file, "%s", file);
        std::snprintf(next_.displayName, sizeof next_.displayName, "%s", file);
        next_.resource[0] = '\0';
        return &next_;
    }

    CQMainFrame* frame_ = nullptr;
    QLevelEntry next_{};
    bool running_ = false;
};
