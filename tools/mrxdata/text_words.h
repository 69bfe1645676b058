// Reading the words of the data builder's text sources (manifests, model and DA descriptions).
#pragma once

#include <cstdint>
#include <functional>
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
// A statement's words after its keyword: exactly n numbers, or one whole number within lo..hi;
// false with the reason.
bool StatementNumbers(const std::vector<std::string>& words, size_t n, float* v, std::string* why);
bool StatementInteger(const std::vector<std::string>& words, int64_t lo, int64_t hi, int64_t* v, std::string* why);
// A path named in a source file, taken from the source's folder (absolute paths as they are).
std::string InFolder(const std::string& folder, const std::string& path);
// The folder of a path ("" for a bare name).
std::string FolderOf(const std::string& path);

// One statement of a source: its words and its line number; false with the reason in `why`.
using StatementFn = std::function<bool(const std::vector<std::string>& words, int line, std::string* why)>;
// Runs the statement for every line of the text that has words and is not a comment (# or ; as
// its first word's first character). False at the first line that fails, with "line N: reason".
bool ForEachStatement(const std::string& text, const StatementFn& statement, std::string* error);
// Reads a source file and hands its text and folder to `parse`; a failure of the parse names the
// file before its reason.
using SourceParseFn =
    std::function<bool(const std::string& text, const std::string& folder, std::string* error)>;
bool ReadSourceFile(const std::string& path, const SourceParseFn& parse, std::string* error);
