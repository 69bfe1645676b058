// QEventMan (the global eventMan): the strip of events that need the player's attention, near
// the top of the screen.
//
// It keeps up to ten events, newest first and one of each kind, plays each one's sound as it
// arrives and forgets it after 30 seconds. The shown event's text blinks between the two arrow
// buttons; with Shift held the arrows step through the events and a click on the text takes the
// camera to the shown event's place. The list is not saved with a game. The drawing is in
// ui/event_draw.cpp.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QButtonDef;

// The kinds of events: buildings under attack, a resource low (3 + the resource index), a unit
// out of or low on ammunition.
constexpr DWORD kEventBuildingsUnderAttack = 1;
constexpr DWORD kEventLowResource = 3;
constexpr DWORD kEventOutOfAmmo = 12;
constexpr DWORD kEventLowOnAmmo = 13;

// One event: its text, the world position it is about ((0, 0, 0) for none), its age in seconds
// and its kind.
struct QEvent {
    char text[64] = {};
    D3DVECTOR pos = {};
    float age = 0;
    DWORD kind = 0;
};

constexpr int kMaxEvents = 10;

class QEventMan : public QResource {
public:
    // Enabled, nothing listed, the text shown; the pen, the strip under the top edge's middle,
    // the font "Arial Bold" 8 and the arrows "ArrowLeft" and "ArrowRight". 0 when the pen, the
    // font or an arrow cannot be had (what was made so far stays for Release).
    int Init() override;
    // Deletes the pen and the font and gives the arrows back to the archive.
    void Release() override;

    // Puts the event at the front and plays its kind's sound, unless 10 are listed, the game is
    // in title mode or an event of the same kind is listed. The shown index stays.
    void Add(const QEvent& event);
    // While enabled and with events listed: the events age and those older than 30 s go; the
    // text blinks, shown for 1 s and hidden for 0.25 s.
    void Update();
    // The event at the index goes, the later ones moving up; nothing past the count.
    void Remove(int index);

    // The blit pass: the two arrows.
    void Draw();
    // The GDI pass: the shown event's text while it blinks on.
    void DrawOverlay(HDC dc);
    // With Shift held, over the strip's top 16 rows: the arrows step the shown event back and on,
    // the text between them jumps to the shown event's place and forgets it. 1 when taken.
    int OnLButtonDown(int x, int y);
    // The strip takes no right click: always 0.
    int OnRButtonDown(int x, int y);

    DWORD enabled = 0;  // F5 flips it
    DWORD blinkOn = 0;  // the text is drawn while 1
    int textX = 0;      // the text's anchor: the middle of its top edge
    int textY = 0;
    float blinkTime = 0;
    QEvent events[kMaxEvents];
    int shown = 0;  // the index of the event shown
    int count = 0;
    DWORD cleared = 0;
    CPen* pen = nullptr;  // made with the strip, not drawn with
    CFont* font = nullptr;
    int stripLeft = 0, stripTop = 0, stripRight = 0, stripBottom = 0;
    QButtonDef* leftArrow = nullptr;
    QButtonDef* rightArrow = nullptr;
};

extern QEventMan eventMan;
