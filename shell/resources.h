// Ids of the game's resources.
#pragma once

constexpr unsigned IDR_MAINFRAME = 128;   // the frame: title, menu, icon
constexpr unsigned IDC_GAMECURSOR = 132;  // the game's cursor over its windows
constexpr unsigned ID_GAME_GO = 32773;    // menu "&Game" / "&Go!"
constexpr unsigned ID_GENERAL_SETTINGS = 32772;
