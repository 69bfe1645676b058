// ObjHandle: the eight bytes by which saved objects refer to one another. Offset 0: u16 pool
// index (0xFFFF for no object); offset 2: two bytes of padding, written as 0 and ignored when
// read; offset 4: u32 kind code of the object's definition (0 for no object).
#pragma once

#include "host/api.h"

constexpr WORD kNoPoolIndex = 0xFFFF;
constexpr int kObjHandleSize = 8;

struct ObjHandle {
    WORD index = kNoPoolIndex;
    WORD pad = 0;
    DWORD kind = 0;
};

// The handle's bytes, little-endian, padding 0.
void PutObjHandle(BYTE* out, const ObjHandle& h);
ObjHandle GetObjHandle(const BYTE* in);
// The kinds whose objects own others (carry them in a dock or fire them): the only kinds a
// saved owner's handle may name.
bool IsOwnerKind(DWORD kind);

// One write or read of the eight bytes; 1, or 0 when the stream comes up short.
int WriteObjHandle(host::FILE* f, const ObjHandle& h);
int ReadObjHandle(host::FILE* f, ObjHandle* h);
