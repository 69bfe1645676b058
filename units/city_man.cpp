#include "units/city_man.h"

#include "objects/raw_stream.h"

QCityMan cityMan;

int QCityMan::Init() {
    Trace("QCityMan::Init()");
    count = 0;
    return 1;
}

void QCityMan::Release() {
    Trace("QCityMan::Release()");
    count = 0;
}

void QCityMan::DrawDebug() {
    Trace("QCityMan::DrawDebug()");
}

int QCityMan::Load(host::FILE* f) {
    Release();
    Init();
    RawReader r(f);
    DWORD n;
    if (!r.U32(n)) return 0;
    return n == 0 ? 1 : 0;
}
