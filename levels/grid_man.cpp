#include "levels/grid_man.h"

#include "objects/raw_stream.h"

QGridMan gridMan;

int QGridMan::Init() {
    Trace("QGridMan::Init()");
    return initResult;
}

void QGridMan::Release() {
    Trace("QGridMan::Release()");
}

void QGridMan::InitialUpdate() {
    Trace("QGridMan::InitialUpdate()");
}

void QGridMan::Update() {
    Trace("QGridMan::Update()");
}

void QGridMan::Dump() {
    Trace("QGridMan::Dump()");
}

int QGridMan::Load(host::FILE* f) {
    Trace("QGridMan::Load()");
    RawReader r(f);
    return r.Skip(kGridBlockSize) ? 1 : 0;
}

int QGridMan::Save(host::FILE* f) {
    Trace("QGridMan::Save()");
    static const BYTE kEmpty[kGridBlockSize] = {};
    return host::fwrite(kEmpty, sizeof kEmpty, 1, f) == 1 ? 1 : 0;
}
