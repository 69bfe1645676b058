/*
 * Creates the game's main window as a small centred popup and routes its messages. WindowProc
 * works in two stages: sizing, cursor and frame painting are always answered here, and the rest
 * goes to the framework while the editor sheet is open. Otherwise mouse input goes to the game's
 * handlers and the end of a CD track restarts the music. The placement saved at creation is what
 * RestoreWindow later puts back.
 */
#include "shell/main_frame.h"

#include "editor/console.h"
#include "platform/cd_audio.h"
#include "shell/app.h"
#include "shell/camera.h"
#include "shell/resources.h"
#include "shell/selection.h"

IMPLEMENT_DYNCREATE(CQMainFrame)

QWindowPlacement g_savedPlacement;
DWORD g_currentStyle;

namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Mouse coordinates come as unsigned halves of lParam in client coordinates.
POINT ClientPoint(LPARAM lParam) {
    return {static_cast<LONG>(LOWORD(static_cast<uintptr_t>(lParam))),
            static_cast<LONG>(HIWORD(static_cast<uintptr_t>(lParam)))};
}

// The high word is signed: 120 gives 1, and 0xFF88, which is -120, gives -1. Zero counts as 1.
int WheelDirection(WPARAM wParam) {
    return static_cast<SHORT>(HIWORD(wParam)) >= 0 ? 1 : -1;
}
}  // namespace

CQMainFrame::CQMainFrame() {
    // The style given here does not last: PreCreateWindow replaces it with a popup style during
    // creation.
    LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);
}

BOOL CQMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    CD_ReadTracks();
    cs.style = static_cast<LONG>(WS_POPUP | WS_VISIBLE);
    cs.cx = kWidth;
    cs.cy = kHeight;
    // On a 1024 by 768 screen this gives x 352 and y 264.
    cs.x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    cs.y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    g_savedPlacement = {static_cast<DWORD>(cs.style), cs.x, cs.y};
    g_currentStyle = static_cast<DWORD>(cs.style);
    return CFrameWnd::PreCreateWindow(cs);
}

void CQMainFrame::RestoreWindow() {
    Trace("RestoreWindow()");
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(g_savedPlacement.style));
    SetWindowPos(nullptr, g_savedPlacement.x, g_savedPlacement.y, 0, 0, SWP_SHOWWINDOW);
}

BOOL CQMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case ID_GAME_GO:
            OnGo();
            return TRUE;
        case ID_GENERAL_SETTINGS:
            OnGeneralSettings();
            return TRUE;
        default:
            return CFrameWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CQMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            return 0;
        case WM_SETCURSOR:
            SetCursor(LoadCursorA(AfxGetInstanceHandle(), IDC_GAMECURSOR));
            // A nonzero result stops further processing, which could put another cursor back.
            return 1;
        case WM_NCPAINT:
            return 1;
        default:
            break;
    }
    if (g_bEditorSheetOpen) return CFrameWnd::WindowProc(message, wParam, lParam);

    switch (message) {
        case WM_SYSCOMMAND:
            // Swallowed, so Alt+F4 and the system menu have no effect while the game has the
            // window.
            return 1;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: {
            POINT p = ClientPoint(lParam);
            // The handlers take screen coordinates. The middle button is converted and consumed
            // too, but calls none of them.
            ClientToScreen(&p);
            auto flags = static_cast<UINT>(wParam);
            if (message == WM_MOUSEMOVE) OnMouseMove(p.x, p.y, flags);
            if (message == WM_LBUTTONDOWN) OnLButtonDown(p.x, p.y, flags);
            if (message == WM_LBUTTONUP) OnLButtonUp(p.x, p.y, flags);
            if (message == WM_RBUTTONDOWN) OnRButtonDown(p.x, p.y, flags);
            if (message == WM_RBUTTONUP) OnRButtonUp(p.x, p.y, flags);
            return 1;
        }
        case WM_MOUSEWHEEL:
            // The wheel message already carries screen coordinates, so lParam is passed on
            // unconverted.
            OnMouseWheel(wParam, WheelDirection(wParam), lParam);
            return 1;
        case MM_MCINOTIFY:
            // Only a track that played to its end on our own device is started again. An aborted
            // or superseded play reports another code and goes to the default handling.
            if (wParam == MCI_NOTIFY_SUCCESSFUL && g_cdDeviceId != 0 &&
                static_cast<UINT>(lParam) == g_cdDeviceId) {
                CD_Stop();
                CD_PlayTrack(g_cdCurTrack, 0, 0);
                return 1;
            }
            return DefWindowProc(message, wParam, lParam);
        default:
            break;
    }
    // Zero means that there is no such message; without the test WM_NULL, which is 0, would count
    // as a wheel turn.
    if (g_wheelMsg != 0 && message == g_wheelMsg) {
        OnMouseWheel(wParam, WheelDirection(wParam), lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}
