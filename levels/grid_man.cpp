#include "levels/grid_man.h"

#include "objects/raw_stream.h"

QGridMan gridMan;

QGridMan::~QGridMan() {
    Release();
}

int QGridMan::Init() {
    Trace("QGridMan::Init()");
    return Fault("QGridMan::Init:grids") ? 0 : 1;
}

LONG QGridMan::UnitPower(const GridCellRecord& c) {
    const DWORD* v = reinterpret_cast<const DWORD*>(c.values);
    return static_cast<LONG>(((v[GRID_AIR_ATTACK] + 10u * v[GRID_SPEED]) * 2u + v[GRID_DPS] + v[GRID_GRND_ATTACK] +
                              v[GRID_AIR_DEFEND]) * 5u + v[GRID_HITPOINTS_ARMOR]);
}

int QGridMan::CellColumn(float) {
    return -1;
}

void QGridMan::SortByImportance() {}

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
