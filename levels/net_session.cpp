/*
 * Resets the order queue and both send positions, while Release and Poll merely trace.
 */
#include "levels/net_session.h"

QNetMan netMan;

int QNetMan::Init() {
    Trace("QNetMan::Init()");
    fill = 0;
    cursor = 0;
    writeA = sendA;
    writeB = sendB;
    return initResult;
}

void QNetMan::Release() {
    Trace("QNetMan::Release()");
}

void QNetMan::Poll() {
    Trace("QNetMan::Poll()");
}
