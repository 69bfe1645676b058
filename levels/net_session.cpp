#include "levels/net_session.h"

#include "host/api.h"

QNetMan netMan;

void QNetMan::Poll() {
    Trace("QNetMan::Poll()");
}
