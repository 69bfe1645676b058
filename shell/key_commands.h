// The game's key and character commands: the keyboard poll hands every press and repeat to
// OnChar (its character, when it has one) and then to OnKeyDown (its scan code). Both offer it to
// the panels first, in a fixed order; the camera keys are read from the key state instead.
#pragma once

#include "host/api.h"

// Scan codes of the key table.
constexpr DWORD KEY_ESCAPE = 0x01;
constexpr DWORD KEY_SPACE = 0x39;
constexpr DWORD KEY_F1 = 0x3B;
constexpr DWORD KEY_F3 = 0x3D;
constexpr DWORD KEY_F5 = 0x3F;
constexpr DWORD KEY_F6 = 0x40;
constexpr DWORD KEY_F8 = 0x42;
constexpr DWORD KEY_F10 = 0x44;
constexpr DWORD KEY_F11 = 0x57;
constexpr DWORD KEY_F12 = 0x58;
constexpr DWORD KEY_DELETE = 0xD3;

// A key command by its scan code; flags are 0.
void OnKeyDown(DWORD scan, DWORD flags);
// A typed character (0 to 255): console typing, the editor's owner keys and the group keys.
void OnChar(DWORD ch, DWORD flags);
