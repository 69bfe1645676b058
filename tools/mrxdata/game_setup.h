// The display objects the start-up makes for game initialisation, outside the start-up: for
// "mrxdata check", which brings the game up on an install tree, and for the tests of game
// initialisation, the frame and the scene. On the null host: DirectDraw, Direct3D, the display
// mode, the front and back surfaces (a flip chain in video memory for the hardware device, else
// the emulation device's system-memory surface), the depth buffer and the 3D device, in the
// game's globals.
#pragma once

#include <string>

#include "host/api.h"

struct GameDisplayRequest {
    DWORD width = 640;
    DWORD height = 480;
    DWORD bpp = 16;
    bool hardware = true;
    HWND window = nullptr;  // the cooperative level's window
};

// False at the first step that fails (what was made stays for ReleaseGameDisplay).
bool CreateGameDisplay(const GameDisplayRequest& request);
// Releases them as the start-up does.
void ReleaseGameDisplay();

// A profile of its own for a tool's game, naming the install folder as "appPath"; the profile
// in use before comes back at the end.
class ToolProfile {
public:
    explicit ToolProfile(const std::string& install);
    ~ToolProfile();
    ToolProfile(const ToolProfile&) = delete;
    ToolProfile& operator=(const ToolProfile&) = delete;

private:
    std::string path_, saved_;
};
