// QUIMan (the global uiMan): the command panel.
//
// This form answers what tests set; the panel joins it later in these files.
#pragma once

#include "host/api.h"

class QGameObj;

class QUIMan {
public:
    // Loads the panel's resources; `initResult` (1).
    int Init();
    void Release();
    // `hitResult` (tests set it).
    int HitTest(int x, int y);
    int OnMouseMove(int x, int y);
    // Blits the panel (layer 1 does nothing).
    void Draw(int layer);
    // Repeats held buttons.
    void Update();
    // Switches the panel's page (0 the selection's own).
    void SetMode(int newMode);
    // Rebuilds the buttons for the current selection and mode.
    void Rebuild();
    // Brings the panel up to date after the object changed (the code says what changed: 16 a
    // spell can be cast again).
    void Refresh(QGameObj* obj, int code);

    int initResult = 1;
    int hitResult = 0;
};

extern QUIMan uiMan;
