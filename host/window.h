// Windows, messages and input: window classes and windows with their style, geometry, menu and
// visibility; registered messages; the thread message queue; the cursor, its clipping and the
// mouse capture; the live key state; message boxes; resources (strings, menus, cursors).
//
// The queue keeps the original platform's order: posted messages come before input messages,
// and the quit request after both. Input reaches the queue from the host (SDL events or the
// null host's script) through the functions of namespace input below, which pack it as the
// original platform does: buttons and moves in client coordinates, the wheel in screen
// coordinates with its delta in the high word of wParam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core.h"

namespace host {

// ---------------------------------------------------------------------------------------------
// Messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;
constexpr short WHEEL_DELTA = 120;

// Key flags of the mouse messages' wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Same name, same id for the whole run (names match without regard to case); ids from 0xC000.
UINT RegisterWindowMessageA(const char* name);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; 0 for WM_QUIT (the message is filled all the same).
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Windows

constexpr DWORD WS_OVERLAPPED = 0x00000000u;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline HWND const HWND_TOP = nullptr;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    const char* lpszClassName;
};

BOOL RegisterClassA(const WNDCLASSA* wc);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL UpdateWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
// The window's own pointer slot (the framework keeps its window object there).
void* GetWindowUserData(HWND hwnd);
void SetWindowUserData(HWND hwnd, void* data);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buf, int size);
HWND GetActiveWindow();
HWND SetFocus(HWND hwnd);
// The first top-level window created and not destroyed (the one that receives the input).
HWND GetMainWindow();
int GetSystemMetrics(int index);

// Menus
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
HMENU CreateMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text);
BOOL DestroyMenu(HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// The items of a menu as "text=id" (tests).
std::vector<std::string> MenuItems(HMENU menu);

// ---------------------------------------------------------------------------------------------
// Resources of the program: strings, menus, cursors. The game registers its own at start.

struct CursorImage {
    int width;
    int height;
    int hotX;
    int hotY;
    std::vector<uint32_t> argb;  // rows from the top
};

struct MenuItemResource {
    std::string popup;  // the popup it belongs to
    std::string text;
    UINT id;
};

void AddStringResource(UINT id, const char* text);
void AddMenuResource(UINT id, const std::vector<MenuItemResource>& items);
void AddCursorResource(UINT id, const CursorImage& image);

int LoadStringA(HINSTANCE instance, UINT id, char* buf, int size);
HMENU LoadMenuA(HINSTANCE instance, UINT id);
// A registered cursor resource by id; the arrow for a null instance (IDC_ARROW).
HCURSOR LoadCursorA(HINSTANCE instance, UINT id);
constexpr UINT IDC_ARROW = 32512;
const CursorImage* CursorImageOf(HCURSOR cursor);

// ---------------------------------------------------------------------------------------------
// Cursor, capture, key state

int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* pt);
// Moves the cursor; like the original platform, this causes a WM_MOUSEMOVE.
BOOL SetCursorPos(int x, int y);
// Confines the cursor to a screen rectangle; null lifts the confinement.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
// The live state of a key or mouse button (0x8000 while it is down).
SHORT GetAsyncKeyState(int vk);

// ---------------------------------------------------------------------------------------------
// Message boxes

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Runs the box's modal loop (host/modal_loop.h); the null host answers with its recorded answers.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

namespace modal {
// The retrieval of the modal loops: the first message posted for a window, else the first input,
// else the quit request; messages posted with no window stay in the queue.
bool TakeMessage(MSG* out);
}  // namespace modal

// ---------------------------------------------------------------------------------------------
// Input from the host. Keys are DirectInput scan codes (PC set 1, 0x80 added for extended keys).

namespace input {

enum class Button { Left, Right, Middle };

void MouseMove(int clientX, int clientY);
void MouseButton(Button button, bool down);
// Wheel notches: positive away from the user.
void MouseWheel(int notches);
void Key(int scanCode, bool down);
void Focus(bool focused);
// The 256-byte key state by scan code (0x80 while down).
const BYTE* KeyState();
bool HasFocus();
// How often the window has lost the focus so far (a device compares it to see a loss it missed).
unsigned FocusLosses();
// The virtual key of a scan code (0 when it has none).
int ScanCodeToVirtualKey(int scanCode);
// The host's own quit request (a signal, the frame budget): the next retrieval gives WM_QUIT.
void RequestQuit();
// Installs the handlers of SIGINT, SIGTERM and SIGHUP: the first signal asks for the quit, and
// again at every retrieval once it is taken, until the program ends (a quit during a level
// opens a screen of its own); a second signal ends the process at once with status 130.
void InstallSignalHandlers();

}  // namespace input

// Forgets every window, message, registration, resource and input state (tests).
void ResetWindowing();

}  // namespace host
