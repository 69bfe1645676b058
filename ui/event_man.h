// QEventMan (the global eventMan): the strip of recent game events (low resources, attacks).
//
// This form keeps the list; the strip's drawing and the events' sounds join it later in these
// files.
#pragma once

#include "host/api.h"

// One event: its text, where it happened, its age in seconds and its kind (3 to 7 are the five
// low-resource kinds in resource order).
struct QEvent {
    char text[64] = {};
    D3DVECTOR position = {};
    float age = 0;
    DWORD kind = 0;
};

constexpr int kMaxEvents = 10;

class QEventMan {
public:
    // Shown flag 1; `initResult` (1).
    int Init();
    void Release();
    // Puts the event at the front unless 10 are listed, the game is in title mode or an event of
    // the same kind is listed.
    void Add(const QEvent& event);
    // Ages the events.
    void Update();
    void Draw();
    // Writes the shown event; this form writes none.
    void DrawOverlay(HDC dc);
    // 1 when the strip took the click (`lButtonDownResult`, which tests set).
    int OnLButtonDown(int x, int y);
    // The strip takes no right click: always 0.
    int OnRButtonDown(int x, int y);

    QEvent events[kMaxEvents];
    int count = 0;
    DWORD shown = 0;
    int initResult = 1;
    int lButtonDownResult = 0;
};

extern QEventMan eventMan;
