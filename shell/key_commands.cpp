/*
 * Turns key presses and typed characters into game commands. A scan code passes the input and
 * pause checks, then the panels, and reaches KeyTable only if no panel took it. A character passes
 * the menu and the batch map, may go to the console, and then either changes owners in the editor
 * or works the unit groups. The commands share g_selection and g_nSelected, and those that replace
 * or delete the selection also reset the command panel, so that it does not go on showing the old
 * one.
 */
#include "shell/key_commands.h"

#include "editor/console.h"
#include "levels/ai_grid.h"
#include "levels/batch_man.h"
#include "levels/batch_map_man.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/widgets/bitmap.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/unit.h"

namespace {

constexpr int kPausePictureSlot = 3;  // the game information's fourth panel resource
// The characters of Shift and the digits 1 to 9 on a US keyboard: the group keys.
constexpr char kGroupKeys[] = "!@#$%^&*(";

// The first panel to return nonzero ends the chain, so the order is the priority: a key taken by
// the menu never reaches the panels behind it.
bool PanelTookKey(DWORD scan, DWORD flags) {
    return menuMan.OnKeyDown(scan, flags) || batchMapMan.OnKeyDown(scan, flags) || uiMan.OnKeyDown(scan, flags) ||
           projMan.OnKeyDown(scan, flags) || miniMapMan.OnKeyDown(scan, flags);
}

void Invert(DWORD& flag) {
    flag = flag ? 0 : 1;
}

QBitmap* PausePicture() {
    if (!g_pGameInfo) return nullptr;
    // The cast gives null when the slot is empty or holds another kind of resource; TogglePause
    // then pauses without drawing.
    return dynamic_cast<QBitmap*>(g_pGameInfo->panelRes[kPausePictureSlot]);
}

// F10: the pause picture centred on the screen at every press; the frame's pause on and off.
void TogglePause() {
    if (QBitmap* picture = PausePicture(); picture && g_pFrontSurf)
        picture->BltFast((g_screenW - picture->width) / 2, (g_screenH - picture->height) / 2, g_pFrontSurf, 0);
    if (g_bPaused) {
        g_bPaused = 0;
    } else {
        g_bPaused = 1;
        OutputDebugStringA("PAUSED: No mem error detected.");
    }
}

void ToggleCommandCentre() {
    if (g_bConsoleOpen || !g_bTestMode) return;
    if (!batchMapMan.IsOpen()) {
        uiMan.SetMode(0);
        batchMapMan.Open();
    }
    Invert(batchMapMan.open);
}

// Delete in the editor: the selection leaves the world.
void DeleteSelection() {
    if (!g_bEditPlace) return;
    // A building's slaves are released while the building itself still exists, so this has to stay
    // ahead of the loop.
    if (g_nSelected > 0)
        if (auto* b = dynamic_cast<QBuilding*>(g_selection[0]); b && KindOf(b) == KIND_BUILDING) b->ReleaseSlaves();
    for (int i = 0; i < g_nSelected; ++i)
        g_selection[i]->Release(1);
    // The array keeps its old pointers. Only the zero count stops later commands from reaching the
    // released objects.
    g_nSelected = 0;
    g_dragState = 0;
    uiMan.SetMode(0);
}

void KeyTable(DWORD scan) {
    switch (scan) {
        case KEY_ESCAPE:
            // Posted without a window, the message lands in the thread's queue. The game loop
            // takes it on a later turn and there switches the menu and the pause together.
            PostMessageA(nullptr, g_qmToggleMenu, 0, 0);
            break;
        case KEY_SPACE:
            ToggleCommandCentre();
            break;
        case KEY_F1:
            Invert(g_bShowObjectives);
            break;
        case KEY_F3:
            if (g_bConsoleOpen) g_console.RecallLast();
            break;
        case KEY_F5:
            Invert(eventMan.enabled);
            break;
        case KEY_F6:
            Invert(projMan.shown);
            break;
        case KEY_F8:
            Invert(miniMapMan.shown);
            break;
        case KEY_F10:
            TogglePause();
            break;
        case KEY_F11:
            // This pauses only the process manager. g_bPaused stays as it is, so the other keys go
            // on working, unlike after F10.
            g_procMan.SetPaused(g_procMan.bPaused ? 0 : 1);
            break;
        case KEY_F12:
            g_bScreenShot = 1;
            break;
        case KEY_DELETE:
            DeleteSelection();
            break;
        default:
            break;
    }
}

// '1' to '5' in the editor: the selection goes to player 0 to 4.
void GiveSelectionTo(DWORD ch) {
    if (ch < '1' || ch > '5') return;
    for (int i = 0; i < g_nSelected; ++i) {
        g_selection[i]->ChangePlayer(static_cast<int>(ch - '1'));
        AI_ScanPlayersPresent();
    }
}

// The place of the character in kGroupKeys gives the group: '#' is at index 2, so it means group
// 3. The first selected object must be a unit, and its player owns the group.
void AssignGroup(DWORD ch) {
    if (g_nSelected == 0 || KindOf(g_selection[0]) != KIND_UNIT) return;
    for (int group = 1; group <= 9; ++group)
        if (ch == static_cast<BYTE>(kGroupKeys[group - 1]))
            batchMan.AssignUnits(g_selection[0]->iPlayer, group, g_selection, g_nSelected);
}

// A digit: the local player's units of that group, in the order of the unit pool's list.
void SelectGroup(DWORD ch) {
    if (ch < '1' || ch > '9') return;
    const DWORD group = ch - '0';
    // The flag on each object and the list must agree, so the old flags are cleared before the
    // list is refilled. A group without units therefore leaves nothing selected.
    for (int i = 0; i < g_nSelected; ++i)
        g_selection[i]->oFlags &= ~OF_SELECTED;
    g_nSelected = 0;
    auto& pool = g_procMan.units;
    // The active list holds indexes into the pool's objects. Units beyond kMaxSelection are left
    // out and do not get the flag.
    for (int i = 0; pool.objects && i < pool.count && g_nSelected < kMaxSelection; ++i) {
        QUnit* u = &pool.objects[pool.active[i]];
        if (u->iPlayer != g_sysInfo.localPlayer || u->groupID != group) continue;
        u->oFlags |= OF_SELECTED;
        g_selection[g_nSelected++] = u;
    }
    uiMan.Rebuild();
}

}  // namespace

void OnKeyDown(DWORD scan, DWORD flags) {
    if (!g_bInputEnabled) return;
    // F10 must still pass, or the pause could not be ended from the keyboard.
    if (g_bPaused && scan != KEY_F10) return;
    if (PanelTookKey(scan, flags)) return;
    KeyTable(scan);
}

void OnChar(DWORD ch, DWORD flags) {
    if (!g_bInputEnabled || g_bPaused) return;
    // An open menu swallows the character even when it has no use for it.
    if (menuMan.OnChar(ch, flags) || menuMan.open) return;
    if (batchMapMan.OnChar(ch, flags)) return;
    if (g_bConsoleOpen && !g_bMouseLook) g_console.OnChar(static_cast<BYTE>(ch));
    if (g_bEditPlace) {
        // With the console open a typed digit is text and must not change an owner.
        if (!g_bConsoleOpen) GiveSelectionTo(ch);
        return;
    }
    if (g_bConsoleOpen) return;
    // Both may be called with the same character, since the Shift characters and the digits do not
    // overlap and each function ignores what is not its own.
    AssignGroup(ch);
    SelectGroup(ch);
}
