// The US keyboard layout: which character each scan code types, with and without Shift.
#include <cstring>

#include "platform/keyboard.h"

namespace {

constexpr BYTE kNone = 255;
constexpr BYTE kLeftShift = 42;
constexpr BYTE kRightShift = 54;

// One row of keys that type characters: the scan code of the first and its characters, plain
// and shifted, in scan-code order.
struct KeyRow {
    BYTE first;
    const char* plain;
    const char* shifted;
};

const KeyRow kRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\", "|"},
    {44, "zxcvbnm,./", "ZXCVBNM<>?"},
};

// Keys that type the same control character with or without Shift.
struct ControlKey {
    BYTE scan;
    BYTE ch;
};
const ControlKey kControlKeys[] = {{1, 27}, {14, 8}, {28, 13}, {57, 32}};

}  // namespace

BYTE KEYB_ScanToAscii(DWORD scan) {
    for (const ControlKey& k : kControlKeys)
        if (k.scan == scan) return k.ch;
    const bool shift = KeyDown(kLeftShift) || KeyDown(kRightShift);
    for (const KeyRow& row : kRows) {
        const size_t n = std::strlen(row.plain);
        if (scan >= row.first && scan < row.first + n) {
            const size_t i = scan - row.first;
            return static_cast<BYTE>(shift ? row.shifted[i] : row.plain[i]);
        }
    }
    return kNone;
}

BYTE KEYB_AsciiToScan(DWORD ch) {
    if (ch == 0 || ch > 127) return kNone;
    for (const KeyRow& row : kRows) {
        const size_t n = std::strlen(row.plain);
        for (size_t i = 0; i < n; ++i)
            if (static_cast<BYTE>(row.plain[i]) == ch || static_cast<BYTE>(row.shifted[i]) == ch)
                return static_cast<BYTE>(row.first + i);
    }
    return kNone;
}
