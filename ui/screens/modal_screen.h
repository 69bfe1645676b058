// The full-screen 2D screens: one framework for all of them. A screen takes over the window
// thread with a message loop of its own, routes the mouse, wheel and keys to its widgets, draws
// and flips its own frames onto the back buffer and returns when the player leaves it.
//
// A screen is described by a ScreenDesc (its exit message, background, CD track, fonts, exit keys
// and exit button) and adds its own widgets, texts and state through the hooks of ModalScreen.
// Building follows one order: the CD track, the back buffer's description, the exit message
// (registered once for the whole run), the background, the cursor "CurSysMenu" and the exit
// bitmap "BMPSysExit" from the archive, the fonts and pens, the root over the whole screen with
// the background, "Arial" 8 points, the cursor and the focus, the exit button at (W - 64, H - 32)
// with command 1 acting on release, and last the screen's own part. Any failure frees what was
// built and the screen answers 0 without having shown anything.
//
// The loop runs a frame whenever no message waits; it leaves on one of the screen's exit keys or
// its exit message (when the screen allows it), and every other message is translated, routed
// to the widgets and dispatched to its window when the router did not take it. The quit request
// ends a screen too: it is released and the request is posted again for the game loop.
#pragma once

#include <vector>

#include "host/api.h"
#include "ui/widgets/button.h"

class QBitmap;
class QCursor;

// A font of a screen: tenths of a point and the face.
struct ScreenFont {
    int tenths;
    const char* face;
};

struct ScreenDesc {
    const char* exitMessage;  // the registered message that leaves the screen
    const char* background;   // a bitmap of the archive
    int cdTrack = 0;          // the CD track started with the screen; 0: none
    // Three fixed fonts; null for the scaled ones (see ScaledScreenFonts).
    const ScreenFont* fixedFonts = nullptr;
    // The statistics screen's thin pen and four brushes in place of the common pen.
    bool statisticsPens = false;
    std::vector<WPARAM> exitKeys;  // virtual keys that leave the screen
    bool addExitButton = true;
    bool drawCursor = true;
};

// The scaled fonts of a screen W pixels wide: trunc(s x 12) x 10 tenths of "Times New Roman
// Bold", trunc(s x 10) x 10 and trunc(s x 8) x 10 of "Times New Roman", s = W / 512.
void ScaledScreenFonts(DWORD width, ScreenFont out[3]);
// A length of a layout made for 640 x 480, on the screen that the description gives:
// trunc(W x x / 640) and trunc(H x y / 480).
int ScaleX640(int x, const DDSURFACEDESC2& desc);
int ScaleY480(int y, const DDSURFACEDESC2& desc);

// Hands a window message to the root: mouse moves and left-button presses and releases (client
// coordinates of the main window, made screen coordinates), the wheel (+1 away from the user,
// also for a delta of 0; -1 toward) and key presses. 1 for those messages, else 0.
int Screen_RouteMessage(QWidget* root, const MSG* msg);

// Draws a screen's text on a transparent background: black one pixel right and down, then in
// its colour (0x00BBGGRR), with the font when one is given.
void DrawScreenText(HDC dc, CFont* font, int x, int y, const char* text, COLORREF colour);

class ModalScreen;
// The screen whose loop runs now (the innermost one), or null between screens.
ModalScreen* RunningScreen();

// The ids of the exit messages are kept for the whole run; a test that reset the host's
// registrations forgets them here too.
void ForgetScreenMessages();

class ModalScreen {
public:
    explicit ModalScreen(const ScreenDesc& desc) : desc_(desc) {}
    virtual ~ModalScreen();
    ModalScreen(const ModalScreen&) = delete;
    ModalScreen& operator=(const ModalScreen&) = delete;

    // Builds the screen, runs its loop and releases it: 1 after the screen was left, 0 when it
    // could not be built (nothing was shown then).
    int Run();

    // What the screen's own parts work with.
    QWidget root;
    QButton exitButton;
    DDSURFACEDESC2 surfaceDesc{};
    DWORD W = 0;
    DWORD H = 0;
    float scale = 0.0f;  // W / 512
    UINT exitMessage = 0;
    QBitmap* background = nullptr;
    QCursor* cursor = nullptr;
    QBitmap* exitBitmap = nullptr;
    CFont* fonts[3] = {};
    CPen* pen = nullptr;
    CBrush* brushes[4] = {};

protected:
    // The screen's own widgets, sounds and state, after the common part; 1, or 0 to fail.
    virtual int BuildOwn() { return 1; }
    // Frees what BuildOwn made, before the common release.
    virtual void ReleaseOwn() {}
    // The screen's own texts, after the widgets' texts.
    virtual void DrawOwnText(HDC) {}
    // Runs at the start of every frame, before anything is drawn.
    virtual void BeforeFrame() {}
    // Runs between the root's drawing and its texts.
    virtual void AfterDraw() {}
    // Whether the exit keys and the exit message leave the screen now.
    virtual bool MayLeave() { return true; }
    // The message loop; true when it ended on the quit request, with its exit code.
    virtual bool Loop(int* quitCode);

    // One frame: the tick, the root drawn onto the back buffer, the texts, the cursor, the flip.
    // A device context that cannot be had ends the frame before the texts.
    void Frame();
    // Takes the waiting message; false for the quit request (its code in `quitCode`).
    bool Take(MSG* msg, int* quitCode);
    // Translates a taken message, routes it and dispatches it when the router did not take it.
    void Handle(MSG& msg);

private:
    int Build();
    int CreateFontsAndPens();
    void Release();
    bool IsExit(const MSG& msg) const;

    const ScreenDesc desc_;
    bool built_ = false;
};
