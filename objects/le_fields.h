// Little-endian fields in byte buffers, for records that are written and read field by field.
#pragma once

#include <cstring>

#include "host/core.h"
#include "host/d3dtypes.h"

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

inline void PutF32(host::BYTE* p, float v) {
    host::DWORD bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(p, bits);
}

inline float GetF32(const host::BYTE* p) {
    host::DWORD bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void PutVec(host::BYTE* p, const host::D3DVECTOR& v) {
    PutF32(p, v.x);
    PutF32(p + 4, v.y);
    PutF32(p + 8, v.z);
}

inline host::D3DVECTOR GetVec(const host::BYTE* p) {
    return {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
}

// A matrix as 16 floats, row by row.
inline void PutMatrix(host::BYTE* p, const host::D3DMATRIX& m) {
    const float v[16] = {m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24,
                         m._31, m._32, m._33, m._34, m._41, m._42, m._43, m._44};
    for (int i = 0; i < 16; ++i)
        PutF32(p + 4 * i, v[i]);
}

inline host::D3DMATRIX GetMatrix(const host::BYTE* p) {
    float v[16];
    for (int i = 0; i < 16; ++i)
        v[i] = GetF32(p + 4 * i);
    return {v[0], v[1], v[2],  v[3],  v[4],  v[5],  v[6],  v[7],
            v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]};
}
