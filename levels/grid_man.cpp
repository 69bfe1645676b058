#include "levels/grid_man.h"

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
