// Reading the words of the data builder's text sources (manifests, model descriptions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Splits a line into words; double quotes group blanks into a word anywhere in it (a backslash
// inside quotes takes the next character as it is). False when a quote is not closed.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error);
// The comma-separated items of a text (one item when there is no comma).
std::vector<std::string> SplitList(const std::string& text);
// A whole decimal, hexadecimal (0x) or octal (0) integer within lo..hi.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* v);
// A whole finite float.
bool ParseFloat(const std::string& text, float* v);
// A path named in a source file, taken from the source's folder (absolute paths as they are).
std::string InFolder(const std::string& folder, const std::string& path);
