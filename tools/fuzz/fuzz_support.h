// What the fuzzing targets share with their seed maker: the archive input's layout, the kinds,
// and the devices that textures and sound buffers are made on.
#pragma once

#include <cstdint>
#include <string>

#include "host/api.h"
#include "objects/resource.h"
#include "tools/fuzz/fuzz_jobs.h"

// The kinds the fuzzing targets give the tests' second kind and the DA effects (kinds that no
// class of the game uses).
constexpr DWORD kFuzzSecondKind = 11;
constexpr DWORD kFuzzDAKind = 3;


// An archive input is u16 length of the index file, the index file, then the data file.
std::string PackInput(const std::string& index, const std::string& data);
// Splits an input; false when it is too short to hold the length.
bool UnpackInput(const uint8_t* bytes, size_t size, std::string* index, std::string* data);
// Makes the DirectDraw object, the texture formats and the texture manager that texture loading
// needs, once for the whole run.
void StartTextureDevice();
// Makes the DirectSound object that sounds load their buffers with, once for the whole run.
void StartSoundDevice();
// Releases every texture the texture manager holds and empties it.
void ResetTextures();
// A 64 x 64 surface that the interface resources are drawn onto (after StartTextureDevice).
IDirectDrawSurface4* FuzzDestination();
