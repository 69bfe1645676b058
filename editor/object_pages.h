// The pages of an object's property sheet, each bound to the object it edits: its name, its
// base values, its docks and projectiles, and a unit's computer-player flags. The sheet shows
// the pages that apply to the object's kind.
#pragma once

#include "host/api.h"

class QGameObj;

class QObjectPage : public CPropertyPage {
public:
    explicit QObjectPage(QGameObj* obj) : CPropertyPage(136), object(obj) {}
    QGameObj* object;
};

class Q3DObjectPage : public CPropertyPage {
public:
    explicit Q3DObjectPage(QGameObj* obj) : CPropertyPage(137), object(obj) {}
    QGameObj* object;
};

class QPlayerObjPage : public CPropertyPage {
public:
    explicit QPlayerObjPage(QGameObj* obj) : CPropertyPage(138), object(obj) {}
    QGameObj* object;
};

class CQUnitPage : public CPropertyPage {
public:
    explicit CQUnitPage(QGameObj* obj) : CPropertyPage(158), object(obj) {}
    QGameObj* object;
};

// Runs the sheet "<definition name> Properties" for the object with the pages of its kind:
// every object the first two, all but statics the player-object page, units the unit page.
int RunObjectSheet(QGameObj* obj);
