// The words of a level's text lines and the numbers in them, shared by the program script's
// parser, its reinforcement entries and the level resource's text reader.
//
// Words are split at runs of spaces (a line of spaces has none). Integers are read in base 10
// from the start of a word with an optional sign and clamped to the 32-bit range; decimal
// numbers take a sign, digits, a fraction and an exponent. A word that does not begin with a
// number reads as 0; hexadecimal, "inf" and "nan" are not numbers.
#pragma once

#include "host/api.h"

constexpr int kScriptMaxWords = 10;
constexpr int kScriptWordSize = 128;  // 127 characters and the terminator

struct QScriptWords {
    int count = 0;        // the words kept, at most kScriptMaxWords
    int total = 0;        // the words of the line, those past the tenth included
    int longWord = -1;    // the first word longer than 127 characters (its number from 0), or -1
    int longLength = 0;   // its length
    char word[kScriptMaxWords][kScriptWordSize] = {};
};

// Splits the line (up to its terminator) into its words: the first ten are kept, a longer word
// is cut in its copy and noted in longWord.
void SplitScriptWords(const char* line, QScriptWords* out);

// The number at the start of the word (0 when there is none); true when the whole word is that
// number.
bool ReadScriptInt(const char* word, LONG* value);
bool ReadScriptFloat(const char* word, float* value);

// Turns every underscore of the text into a blank.
void UnderscoresToBlanks(char* text);
