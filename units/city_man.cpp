#include "units/city_man.h"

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
