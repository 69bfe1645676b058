// The SDL2 driver: a real window, mouse, keyboard and message boxes.
#pragma once

#include <memory>

#include "host/driver.h"

namespace host::sdl {

// Opens SDL's video; null when no display can be used.
std::unique_ptr<Driver> CreateDriver();

// The DirectInput scan code of an SDL scan code (0 when the key has none).
int ScanCodeOfSdl(int sdlScancode);

}  // namespace host::sdl
