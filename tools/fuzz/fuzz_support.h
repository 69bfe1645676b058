// What the fuzzing target shares with its seed maker: the input's layout and the kinds.
#pragma once

#include <cstdint>
#include <string>

// An input is u16 length of the index file, the index file, then the data file.
std::string PackInput(const std::string& index, const std::string& data);
// Splits an input; false when it is too short to hold the length.
bool UnpackInput(const uint8_t* bytes, size_t size, std::string* index, std::string* data);
