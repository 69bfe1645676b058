#include "levels/script_words.h"

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the sign and digits at the start of the text.
size_t SignAndDigits(const char* s, size_t* digits) {
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const size_t first = i;
    while (Digit(s[i]))
        ++i;
    *digits = i - first;
    return i;
}

// The length of the decimal number at the start of the text (0 for none): sign, digits with an
// optional fraction (at least one digit in all), and an exponent when digits follow its letter.
size_t DecimalLength(const char* s) {
    size_t whole;
    size_t i = SignAndDigits(s, &whole);
    size_t fraction = 0;
    if (s[i] == '.') {
        ++i;
        while (Digit(s[i + fraction]))
            ++fraction;
        i += fraction;
    }
    if (whole + fraction == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t expDigits;
        const size_t n = SignAndDigits(s + i + 1, &expDigits);
        if (expDigits > 0) i += 1 + n;
    }
    return i;
}

}  // namespace

void SplitScriptWords(const char* line, QScriptWords* out) {
    *out = QScriptWords{};
    const char* p = line;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        const int length = static_cast<int>(p - start);
        const int n = out->total++;
        if (length >= kScriptWordSize && out->longWord < 0) {
            out->longWord = n;
            out->longLength = length;
        }
        if (n >= kScriptMaxWords) continue;
        const int kept = length < kScriptWordSize ? length : kScriptWordSize - 1;
        std::memcpy(out->word[n], start, static_cast<size_t>(kept));
        out->word[n][kept] = '\0';
        out->count = n + 1;
    }
}

bool ReadScriptInt(const char* word, LONG* value) {
    size_t digits;
    const size_t n = SignAndDigits(word, &digits);
    if (digits == 0) {
        *value = 0;
        return false;
    }
    // Digits beyond the range only push the value further out: clamp as they come.
    long long v = 0;
    const bool negative = word[0] == '-';
    for (size_t i = n - digits; i < n; ++i) {
        v = v * 10 + (word[i] - '0');
        if (v > 1LL + INT_MAX) v = 1LL + INT_MAX;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    *value = static_cast<LONG>(v);
    return word[n] == '\0';
}

bool ReadScriptFloat(const char* word, float* value) {
    const size_t n = DecimalLength(word);
    if (n == 0) {
        *value = 0.0f;
        return false;
    }
    // The scanned part alone, so that the C library reads exactly that decimal number.
    char number[kScriptWordSize];
    const size_t kept = n < sizeof number ? n : sizeof number - 1;
    std::memcpy(number, word, kept);
    number[kept] = '\0';
    // Beyond the float range the value stays the largest float of its sign.
    const double d = std::strtod(number, nullptr);
    *value = d > FLT_MAX ? FLT_MAX : d < -FLT_MAX ? -FLT_MAX : static_cast<float>(d);
    return word[n] == '\0';
}

void UnderscoresToBlanks(char* text) {
    for (char* c = text; *c; ++c)
        if (*c == '_') *c = ' ';
}
