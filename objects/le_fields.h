// Little-endian fields in byte buffers, for records that are written and read field by field.
#pragma once

#include <cstring>

#include "host/core.h"

inline void PutU16(host::BYTE* p, host::WORD v) {
    p[0] = static_cast<host::BYTE>(v);
    p[1] = static_cast<host::BYTE>(v >> 8);
}

inline void PutU32(host::BYTE* p, host::DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<host::BYTE>(v >> (8 * i));
}

inline host::WORD GetU16(const host::BYTE* p) {
    return static_cast<host::WORD>(p[0] | (p[1] << 8));
}

inline host::DWORD GetU32(const host::BYTE* p) {
    return static_cast<host::DWORD>(p[0]) | (static_cast<host::DWORD>(p[1]) << 8) |
           (static_cast<host::DWORD>(p[2]) << 16) | (static_cast<host::DWORD>(p[3]) << 24);
}
