// The level file's raw records, written and read one little-endian field at a time through a C
// stream: RawWriter and RawReader take the same calls, so one table of fields serves both
// directions. Each call answers false at the first short write or read.
#pragma once

#include "host/api.h"
#include "objects/le_fields.h"
#include "objects/obj_handle.h"

// One field at a time through the stream; the first short write or read ends the record.
class RawWriter {
public:
    explicit RawWriter(host::FILE* f) : f_(f) {}
    bool Bytes(const BYTE* b, size_t n) { return host::fwrite(b, n, 1, f_) == 1; }
    bool U8(BYTE& v) { return Bytes(&v, 1); }
    bool U16(WORD& v) {
        BYTE b[2];
        PutU16(b, v);
        return Bytes(b, 2);
    }
    bool U32(DWORD& v) {
        BYTE b[4];
        PutU32(b, v);
        return Bytes(b, 4);
    }
    bool I32(LONG& v) {
        DWORD u = static_cast<DWORD>(v);
        return U32(u);
    }
    bool F32(float& v) {
        BYTE b[4];
        PutF32(b, v);
        return Bytes(b, 4);
    }
    bool Vec(D3DVECTOR& v) {
        BYTE b[12];
        PutVec(b, v);
        return Bytes(b, 12);
    }
    bool Mat(D3DMATRIX& m) {
        BYTE b[64];
        PutMatrix(b, m);
        return Bytes(b, 64);
    }
    bool Handle(ObjHandle& h) { return WriteObjHandle(f_, h) == 1; }

private:
    host::FILE* f_;
};

class RawReader {
public:
    explicit RawReader(host::FILE* f) : f_(f) {}
    bool Bytes(BYTE* b, size_t n) { return host::fread(b, n, 1, f_) == 1; }
    bool U8(BYTE& v) { return Bytes(&v, 1); }
    bool U16(WORD& v) {
        BYTE b[2];
        if (!Bytes(b, 2)) return false;
        v = GetU16(b);
        return true;
    }
    bool U32(DWORD& v) {
        BYTE b[4];
        if (!Bytes(b, 4)) return false;
        v = GetU32(b);
        return true;
    }
    bool I32(LONG& v) {
        DWORD u;
        if (!U32(u)) return false;
        v = static_cast<LONG>(u);
        return true;
    }
    bool F32(float& v) {
        BYTE b[4];
        if (!Bytes(b, 4)) return false;
        v = GetF32(b);
        return true;
    }
    bool Vec(D3DVECTOR& v) {
        BYTE b[12];
        if (!Bytes(b, 12)) return false;
        v = GetVec(b);
        return true;
    }
    bool Mat(D3DMATRIX& m) {
        BYTE b[64];
        if (!Bytes(b, 64)) return false;
        m = GetMatrix(b);
        return true;
    }
    bool Handle(ObjHandle& h) { return ReadObjHandle(f_, &h) == 1; }
    // Reads n bytes that are not kept.
    bool Skip(size_t n) {
        BYTE chunk[4096];
        for (size_t left = n; left > 0;) {
            const size_t part = left < sizeof chunk ? left : sizeof chunk;
            if (!Bytes(chunk, part)) return false;
            left -= part;
        }
        return true;
    }

private:
    host::FILE* f_;
};

// Every element of a fixed array of bytes, 32-bit integers or floats, in order, each as its own
// field of either stream: false at the first short write or read.
template <typename IO>
bool FieldIO(IO& io, BYTE& v) {
    return io.U8(v);
}
template <typename IO>
bool FieldIO(IO& io, LONG& v) {
    return io.I32(v);
}
template <typename IO>
bool FieldIO(IO& io, float& v) {
    return io.F32(v);
}
template <typename IO, typename T, size_t N>
bool ArrayIO(IO& io, T (&table)[N]) {
    for (T& v : table)
        if (!FieldIO(io, v)) return false;
    return true;
}
