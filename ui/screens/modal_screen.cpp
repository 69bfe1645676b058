/*
 * Runs a full-screen 2D screen from building to release inside a message loop of its own. Run
 * calls Build, then Loop, then Release, and derived screens add their parts through the virtual
 * hooks. While no message waits, Loop draws frames; otherwise it takes one message, tests it for
 * leaving and passes it to the widgets or the window. g_runningScreen names the innermost screen,
 * and Run restores the outer one, so screens can be nested.
 */
#include "ui/screens/modal_screen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "objects/archive.h"
#include "platform/cd_audio.h"
#include "platform/flip.h"
#include "shell/startup.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"

namespace {

// The screen whose loop runs: its exit button posts its exit message.
ModalScreen* g_runningScreen = nullptr;

std::map<std::string, UINT>& ExitMessages() {
    static std::map<std::string, UINT> ids;
    return ids;
}

UINT RegisteredExitMessage(const char* name) {
    // A new name enters the map with id 0, which means not registered yet. A failed registration
    // also leaves 0 and is tried again at the next call.
    UINT& id = ExitMessages()[name];
    if (!id) id = RegisterWindowMessageA(name);
    return id;
}

// The exit button's callback.
void PostExitMessage(QButton*) {
    if (g_runningScreen) PostMessageA(nullptr, g_runningScreen->exitMessage, 0, 0);
}

template <typename T>
void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

}  // namespace

void ScaledScreenFonts(DWORD width, ScreenFont out[3]) {
    // The factor is 1 / 512. Sizes are cut to whole points before they become tenths: a width of
    // 800 gives s = 1.5625 and 18, 15 and 12 points, so 180, 150 and 120.
    const float s = static_cast<float>(width) * 0.001953125f;
    out[0] = {static_cast<int>(s * 12.0f) * 10, "Times New Roman Bold"};
    out[1] = {static_cast<int>(s * 10.0f) * 10, "Times New Roman"};
    out[2] = {static_cast<int>(s * 8.0f) * 10, "Times New Roman"};
}

int ScaleX640(int x, const DDSURFACEDESC2& desc) {
    // As a float the factor lies slightly above 1 / 640, so a product that should be whole is not
    // cut to the number below: 300 on a width of 1024 gives 480. The factor in ScaleY480 behaves
    // the same way.
    return static_cast<int>(static_cast<double>(desc.dwWidth) * x * static_cast<double>(0.0015625f));
}

int ScaleY480(int y, const DDSURFACEDESC2& desc) {
    return static_cast<int>(static_cast<double>(desc.dwHeight) * y * static_cast<double>(0.0020833334f));
}

int Screen_RouteMessage(QWidget* root, const MSG* msg) {
    if (!root || !msg) return 0;
    switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            POINT p{LOWORD(msg->lParam), HIWORD(msg->lParam)};
            ClientToScreen(g_hWnd, &p);
            if (msg->message == WM_MOUSEMOVE)
                root->OnMouseMove(p.x, p.y);
            else if (msg->message == WM_LBUTTONDOWN)
                root->OnLButtonDown(p.x, p.y);
            else
                root->OnLButtonUp(p.x, p.y);
            return 1;
        }
        case WM_MOUSEWHEEL: {
            // Only the sign of the delta counts, so a turn of several notches in one message is
            // still one step. Wheel messages already carry screen coordinates and need no
            // ClientToScreen.
            const int direction = static_cast<short>(HIWORD(msg->wParam)) >= 0 ? 1 : -1;
            root->OnMouseWheel(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)),
                               direction);
            return 1;
        }
        case WM_KEYDOWN:
            root->OnKeyDown(msg->wParam, msg->lParam);
            return 1;
        default:
            return 0;
    }
}

void DrawScreenText(HDC dc, CFont* font, int x, int y, const char* text, COLORREF colour) {
    if (!text) return;
    if (font) SelectObject(dc, *font);
    SetBkMode(dc, TRANSPARENT);
    const int n = static_cast<int>(std::strlen(text));
    SetTextColor(dc, 0x000000);
    TextOutA(dc, x + 1, y + 1, text, n);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, n);
}

ModalScreen* RunningScreen() {
    return g_runningScreen;
}

void ForgetScreenMessages() {
    ExitMessages().clear();
}

ModalScreen::~ModalScreen() {
    Release();
}

int ModalScreen::Run() {
    ModalScreen* outer = g_runningScreen;
    g_runningScreen = this;
    int quitCode = 0;
    const bool built = Build() == 1;
    const bool quit = built && Loop(&quitCode);
    Release();
    g_runningScreen = outer;
    // Taking the quit request removed it from the queue. It is posted again, after the release, so
    // that the loop outside this screen ends too.
    if (quit) PostQuitMessage(quitCode);
    return built ? 1 : 0;
}

int ModalScreen::Build() {
    // Set before anything can fail, so that Release also clears up a partial build. ReleaseOwn may
    // therefore run although BuildOwn was never reached, and overrides must allow for that.
    built_ = true;
    if (desc_.cdTrack) {
        CD_Stop();
        CD_PlayTrack(desc_.cdTrack, 0, 0);
    }
    surfaceDesc = {};
    surfaceDesc.dwSize = sizeof surfaceDesc;
    if (!g_pBackSurf || FAILED(g_pBackSurf->GetSurfaceDesc(&surfaceDesc))) return 0;
    W = surfaceDesc.dwWidth;
    H = surfaceDesc.dwHeight;
    scale = static_cast<float>(W) * 0.001953125f;
    exitMessage = RegisteredExitMessage(desc_.exitMessage);
    // A screen whose pictures the archive lacks is not shown; the game goes on without it.
    background = LoadOptionalResource<QBitmap>(desc_.background);
    cursor = LoadOptionalResource<QCursor>("CurSysMenu");
    exitBitmap = LoadOptionalResource<QBitmap>("BMPSysExit");
    if (!background || !cursor || !exitBitmap) return 0;
    if (!CreateFontsAndPens()) return 0;
    const LONG w = static_cast<LONG>(W), h = static_cast<LONG>(H);
    root.Init({0, 0}, {0, 0, w, h});
    root.SetBackground(background);
    if (!root.SetFont(80, "Arial")) return 0;
    root.SetCursor(cursor);
    root.SetFocus();
    exitButton.Create({w - 64, h - 32}, {0, 0, 32, 16}, 1, exitBitmap, 0);
    exitButton.SetCallback(PostExitMessage);
    if (desc_.addExitButton) root.AddChild(&exitButton);
    return BuildOwn();
}

int ModalScreen::CreateFontsAndPens() {
    ScreenFont specs[3];
    if (desc_.fixedFonts)
        std::copy(desc_.fixedFonts, desc_.fixedFonts + 3, specs);
    else
        ScaledScreenFonts(W, specs);
    for (int i = 0; i < 3; ++i) {
        // Stored in the member before the creation call, so that Release frees the object even
        // when creation fails. The pen and brushes follow the same pattern.
        fonts[i] = new CFont;
        if (!fonts[i]->CreatePointFont(specs[i].tenths, specs[i].face)) return 0;
    }
    pen = new CPen;
    if (!desc_.statisticsPens) return pen->CreatePen(PS_SOLID, 2, 0xC44040);
    if (!pen->CreatePen(PS_SOLID, 1, 0xFF8080)) return 0;
    const COLORREF colours[4] = {0xFF8080, 0x4040FF, 0x80FF80, 0x40FFFF};
    for (int i = 0; i < 4; ++i) {
        brushes[i] = new CBrush;
        if (!brushes[i]->CreateSolidBrush(colours[i])) return 0;
    }
    return 1;
}

void ModalScreen::Release() {
    if (!built_) return;
    built_ = false;
    // The screen's own parts go first, while the fonts, pen and background they may use still
    // exist.
    ReleaseOwn();
    DeleteAndClear(pen);
    for (CBrush*& b : brushes)
        DeleteAndClear(b);
    if (background) g_kdf.Release(background->id);
    background = nullptr;
    root.SetBackground(nullptr);
    for (CFont*& f : fonts)
        DeleteAndClear(f);
    cursor = nullptr;
    exitBitmap = nullptr;
}

bool ModalScreen::Take(MSG* msg, int* quitCode) {
    if (GetMessageA(msg, nullptr, 0, 0)) return true;
    *quitCode = static_cast<int>(msg->wParam);
    return false;
}

void ModalScreen::Handle(MSG& msg) {
    // Comes before the routing, so a key press yields its character message even when the router
    // takes the key.
    TranslateMessage(&msg);
    if (!Screen_RouteMessage(&root, &msg)) DispatchMessageA(&msg);
}

bool ModalScreen::IsExit(const MSG& msg) const {
    if (msg.message == exitMessage) return true;
    if (msg.message != WM_KEYDOWN) return false;
    return std::find(desc_.exitKeys.begin(), desc_.exitKeys.end(), msg.wParam) != desc_.exitKeys.end();
}

bool ModalScreen::Loop(int* quitCode) {
    for (;;) {
        MSG msg;
        // The message is only looked at here and left for Take, whose GetMessageA then finds it
        // waiting. Frames are drawn only when the queue is empty.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            Frame();
            continue;
        }
        if (!Take(&msg, quitCode)) return true;
        // When MayLeave refuses, an exit key goes on to the widgets like any other key, and an
        // exit message is used up without being kept for later.
        if (MayLeave() && IsExit(msg)) return false;
        Handle(msg);
    }
}

void ModalScreen::Frame() {
    BeforeFrame();
    Sleep(0);
    root.Tick(0.0f);
    root.Draw(g_pBackSurf);
    AfterDraw();
    HDC dc = nullptr;
    if (!g_pBackSurf || FAILED(g_pBackSurf->GetDC(&dc))) return;
    root.DrawText(dc);
    DrawOwnText(dc);
    // The device context must be given back before the cursor is drawn and the surfaces are
    // flipped, since DirectDraw keeps the surface locked while it is held. Drawn last, the cursor
    // lies over the texts.
    g_pBackSurf->ReleaseDC(dc);
    if (desc_.drawCursor) root.DrawCursor(g_pBackSurf);
    FlipScreen();
}
