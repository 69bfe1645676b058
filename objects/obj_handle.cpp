/*
 * Turns object handles into eight-byte records field by field through a local buffer, so the file
 * layout doesn't depend on how the compiler lays out the struct.
 */
#include "objects/obj_handle.h"

#include "objects/le_fields.h"
#include "objects/resource.h"

bool IsOwnerKind(DWORD kind) {
    return kind == KIND_PROJECTILE || kind == KIND_WEAPON || kind == KIND_SPELL || kind == KIND_TI ||
           kind == KIND_UNIT || kind == KIND_BUILDING;
}

void PutObjHandle(BYTE* out, const ObjHandle& h) {
    PutU16(out, h.index);
    // Written as 0 whatever h.pad holds, so equal handles give equal bytes.
    PutU16(out + 2, 0);
    PutU32(out + 4, h.kind);
}

ObjHandle GetObjHandle(const BYTE* in) {
    ObjHandle h;
    h.index = GetU16(in);
    h.kind = GetU32(in + 4);
    return h;
}

int WriteObjHandle(host::FILE* f, const ObjHandle& h) {
    BYTE b[kObjHandleSize];
    PutObjHandle(b, h);
    // One item of eight bytes, so a partial write counts as 0 items.
    return host::fwrite(b, sizeof b, 1, f) == 1;
}

int ReadObjHandle(host::FILE* f, ObjHandle* h) {
    BYTE b[kObjHandleSize];
    // On a short read *h keeps its old value.
    if (host::fread(b, sizeof b, 1, f) != 1) return 0;
    *h = GetObjHandle(b);
    return 1;
}
