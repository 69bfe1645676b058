// The controls as the view draws them, and the person's actions it reads from the mouse.
#pragma once

#include <imgui.h>
#include <string>
#include <vector>

#include "host/dialogs.h"

namespace host::dialogview::detail {

struct Action {
    enum Kind { Select, DoubleClick, Check, Type, Slider, Focus, Key, Tab, Press } kind;
    int id = 0;
    int row = -1;
    int value = 0;
    std::string text;
};

// What the view remembers between frames of the dialog that takes input.
struct InputState {
    int pressed = 0;          // the button held down since its press (0: none)
    bool pressedValid = false;
    dialogs::Control* openCombo = nullptr;
    int dragging = 0;  // the slider being dragged
    int editing = 0;   // the edit ImGui is typing into
};

// Colours of the classic look.
constexpr ImU32 kFace = IM_COL32(192, 192, 192, 255);
constexpr ImU32 kShadow = IM_COL32(128, 128, 128, 255);
constexpr ImU32 kDark = IM_COL32(64, 64, 64, 255);
constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kSelection = IM_COL32(0, 0, 128, 255);
constexpr ImU32 kCaption = IM_COL32(0, 0, 128, 255);
constexpr int kRowHeight = 13;
constexpr int kComboHeight = 21;

// Draws a dialog's picture with its caption bar at `origin` (the topmost dialog's caption is the
// active one), into the current ImGui window, over what was drawn before; over the dialog that takes input (`state` not null) the mouse's clicks become
// actions.
void DrawDialog(CDialog& d, ImVec2 origin, bool topmost, InputState* state, std::vector<Action>& actions);

}  // namespace host::dialogview::detail
