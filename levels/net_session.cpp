#include "levels/net_session.h"

QNetMan netMan;

void QNetMan::Poll() {}
