/*
 * Plays the part of the Win32 windowing calls over a single State: windows, menus, resources,
 * cursor, keys and message queues. The input functions update the key and mouse state and queue
 * messages, PostMessageA fills a second queue, and PeekMessageA, GetMessageA and
 * modal::TakeMessage pump the driver before they take from both. Posted messages go before input,
 * and a quit comes last. Handles are plain pointers to objects that State owns. State has no lock,
 * so these calls belong on one thread; the signal handler touches only a flag, which the message
 * calls turn into a quit.
 */
#include "host/window.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <unistd.h>

#include "host/clock.h"
#include "host/crt.h"
#include "host/ddraw.h"
#include "host/dialogs.h"
#include "host/driver.h"
#include "host/mm.h"

// The rectangle is in screen coordinates, for a child window too: the parent's position is not
// added anywhere. Parent and menu are borrowed handles, not owned.
struct host::HWND__ {
    std::string className;
    // Copied from the class when the window is created; null sends its messages to DefWindowProcA.
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    HWND parent = nullptr;
    HMENU menu = nullptr;
    void* userData = nullptr;
};

struct host::HMENU__ {
    struct Item {
        UINT flags;
        // The command id, or with MF_POPUP the handle of the submenu cast to an integer.
        uintptr_t id;
        std::string text;
    };
    std::vector<Item> items;
};

struct host::HCURSOR__ {
    CursorImage image;
};

namespace host {

namespace {

struct MenuResource {
    std::vector<MenuItemResource> items;
};

// Owns the windows, menus and cursors behind the handles; erasing an entry ends the life of its
// handle.
struct State {
    std::map<std::string, WNDPROC> classes;
    std::vector<std::unique_ptr<HWND__>> windows;
    std::vector<std::unique_ptr<HMENU__>> menus;
    std::map<std::string, UINT> registered;
    // Win32 gives registered messages the ids from 0xC000 up, clear of the system's and the
    // application's own numbers.
    UINT nextRegistered = 0xC000;

    // Messages from PostMessageA, possibly with no window. They are kept apart from the input so
    // that they can be taken first.
    std::deque<MSG> posted;
    std::deque<MSG> inputs;
    // A flag and not a queued message, so a quit waits until the messages already queued have been
    // taken.
    bool quitRequested = false;
    // A signal ends the run: the quit is given again once taken, so that the screens a quit
    // opens (the statistics of a level left unfinished) close on it too.
    bool quitStays = false;
    int quitCode = 0;

    POINT cursor{0, 0};
    // A counter as in Win32: the cursor shows while it is 0 or more, so two hides need two shows.
    int showCount = 0;
    HCURSOR cursorShape = nullptr;
    bool clipped = false;
    RECT clip{};
    HWND capture = nullptr;
    HWND focus = nullptr;
    // Whether the application as a whole has the input focus; the field above names the window
    // inside it.
    bool hasFocus = true;
    unsigned focusLosses = 0;
    // Indexed by DirectInput scan code, not by virtual key; a held key has 0x80.
    BYTE keys[256] = {};
    // Left, right, middle: the order that MouseButton, KeyFlags and GetAsyncKeyState rely on.
    bool buttons[3] = {};

    std::map<UINT, std::string> strings;
    std::map<UINT, MenuResource> menuResources;
    std::map<UINT, std::unique_ptr<HCURSOR__>> cursors;
    std::unique_ptr<HCURSOR__> arrow;
};

State& S() {
    static State& state = *new State;  // never destroyed
    return state;
}

// The type that the C and C++ standards let a signal handler write.
volatile sig_atomic_t g_signals = 0;
bool g_quitPostedForSignal = false;

// Makes the lookup of window classes and registered messages ignore case; null counts as an empty
// name.
std::string Upper(const char* s) {
    std::string u = s ? s : "";
    for (char& c : u)
        c = ToUpperAscii(c);
    return u;
}

// Only compares pointers and never follows the one it is given, so a handle to a destroyed window
// gives null and not a read of freed memory.
HWND__* Find(HWND hwnd) {
    for (auto& w : S().windows)
        if (w.get() == hwnd) return w.get();
    return nullptr;
}

bool IsTopLevel(const HWND__* w) {
    // A window with a parent doesn't count, even without the child style.
    return !(w->style & WS_CHILD) && !w->parent;
}

// Tells the driver how a top-level window now stands. Whatever changes a window's rectangle, style
// or title has to call this, or the real window falls behind.
void Notify(HWND__* w) {
    if (!w || !IsTopLevel(w) || !HasDriver()) return;
    CurrentDriver().WindowChanged({w, w->rect, (w->style & WS_VISIBLE) != 0, w->title});
}

// The window that receives the input: the capture window, else the main window.
HWND InputTarget() {
    State& s = S();
    if (s.capture && Find(s.capture)) return s.capture;
    if (HWND main = GetMainWindow()) return main;
    // A dialog with no main window beneath it takes the input itself.
    CDialog* top = dialogs::Topmost();
    return top ? top->m_hWnd : nullptr;
}

// Windows have no frame, so the window's corner is its client origin. An unknown or null window
// counts as placed at 0, 0.
POINT ClientOrigin(HWND hwnd) {
    HWND__* w = Find(hwnd);
    if (!w) return {0, 0};
    return {w->rect.left, w->rect.top};
}

POINT Clamp(POINT p) {
    State& s = S();
    if (!s.clipped) return p;
    // Right and bottom are exclusive: a clip from 0 to 640 holds x to 639. The inner max is for an
    // empty rectangle: with left and right both 10 the upper bound would be 9, below the lower
    // one, which std::clamp doesn't allow.
    p.x = std::clamp(p.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
    p.y = std::clamp(p.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    return p;
}

// Builds the flags from the present state, so callers update keys and buttons first. Either of two
// scan codes sets the shift flag, and likewise for control.
WPARAM KeyFlags() {
    State& s = S();
    WPARAM f = 0;
    if (s.buttons[0]) f |= MK_LBUTTON;
    if (s.buttons[1]) f |= MK_RBUTTON;
    if (s.buttons[2]) f |= MK_MBUTTON;
    if (s.keys[0x2A] || s.keys[0x36]) f |= MK_SHIFT;
    if (s.keys[0x1D] || s.keys[0x9D]) f |= MK_CONTROL;
    return f;
}

// Time and cursor position are those of the moment of queuing, not of delivery.
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = timeGetTime();
    m.pt = S().cursor;
    return m;
}

void PushInput(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = InputTarget();
    // With no window to receive it, the message is dropped; key and button state, kept by the
    // callers, is still up to date.
    if (!target) return;
    S().inputs.push_back(MakeMsg(target, message, wParam, lParam));
}

// The cursor position as client coordinates of the input window, packed as the original
// platform packs them: x in the low and y in the high 16 bits.
LPARAM ClientLParam() {
    POINT o = ClientOrigin(InputTarget());
    POINT c = S().cursor;
    // The cast to 16 bits keeps the sign pattern: a cursor one pixel left of the window gives
    // 0xFFFF, which reads back as -1 when taken as a signed short.
    return MAKELPARAM(static_cast<WORD>(c.x - o.x), static_cast<WORD>(c.y - o.y));
}

// A second request before the first is taken adds no second quit; it only replaces the exit code.
void QueueQuit(int exitCode) {
    S().quitRequested = true;
    S().quitCode = exitCode;
}

// Turns the flag of the signal handler into a quit, outside the handler, where State may be
// touched. It acts once; quitStays then keeps the quit coming.
void CheckSignals() {
    if (g_signals > 0 && !g_quitPostedForSignal) {
        g_quitPostedForSignal = true;
        S().quitStays = true;
        QueueQuit(0);
    }
}

// The quit request leaves the queue; the driver learns of it.
void TakeQuit() {
    // Normally this clears the request. After a signal it stays set, and the next empty queue
    // gives WM_QUIT again.
    S().quitRequested = S().quitStays;
    if (HasDriver()) CurrentDriver().OnQuitTaken();
}

// Takes one message: posted, then input, then the quit. Without remove the message stays and the
// next call sees it again; a null out is allowed.
bool TakeNext(MSG* out, bool remove) {
    State& s = S();
    std::deque<MSG>* q = !s.posted.empty() ? &s.posted : !s.inputs.empty() ? &s.inputs : nullptr;
    if (q) {
        if (out) *out = q->front();
        if (remove) q->pop_front();
        return true;
    }
    if (s.quitRequested) {
        if (out) *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove) TakeQuit();
        return true;
    }
    return false;
}

void SignalHandler(int) {
    // A second signal ends the process at once, for a program that no longer takes its messages.
    // _exit may be called from a signal handler, where exit may not.
    if (g_signals > 0) ::_exit(130);
    g_signals = 1;
}

const CursorImage& ArrowImage() {
    static CursorImage img = [] {
        CursorImage c{32, 32, 0, 0, std::vector<uint32_t>(32 * 32, 0)};
        // A plain arrow: a black outline around a white wedge.
        for (int y = 0; y < 20; ++y) {
            // The wedge widens by a pixel a row to 14 at row 14, then narrows by one every second
            // row: row 19 has 14 - 5 / 2 = 12.
            int w = y < 14 ? y : 14 - (y - 14) / 2;
            for (int x = 0; x <= w && x < 32; ++x) {
                bool edge = x == 0 || x == w || y == 19;
                c.argb[y * 32 + x] = edge ? 0xFF000000u : 0xFFFFFFFFu;
            }
        }
        return c;
    }();
    return img;
}

// Gives the character of a key on a US keyboard, or 0 when it has none, in which case
// TranslateMessage queues no WM_CHAR.
char CharOfKey(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    // The string lists the shifted digits from 0 up: shift and 1 pick index 1, the exclamation
    // mark.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_ESCAPE:
            return 0x1B;
        case VK_TAB:
            return '\t';
        case 0xBD:
            return shift ? '_' : '-';
        case 0xBB:
            return shift ? '+' : '=';
        case 0xDB:
            return shift ? '{' : '[';
        case 0xDD:
            return shift ? '}' : ']';
        case 0xBA:
            return shift ? ':' : ';';
        case 0xDE:
            return shift ? '"' : '\'';
        case 0xC0:
            return shift ? '~' : '`';
        case 0xDC:
            return shift ? '|' : '\\';
        case 0xBC:
            return shift ? '<' : ',';
        case 0xBE:
            return shift ? '>' : '.';
        case 0xBF:
            return shift ? '?' : '/';
        default:
            return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Messages

UINT RegisterWindowMessageA(const char* name) {
    // Zero is the failure value here; real ids start at 0xC000.
    if (!name || !*name) return 0;
    Trace("RegisterWindowMessageA(%s)", name);
    State& s = S();
    // The same name in another case finds the same id, as long as the windowing isn't reset.
    std::string key = Upper(name);
    auto it = s.registered.find(key);
    if (it != s.registered.end()) return it->second;
    UINT id = s.nextRegistered++;
    s.registered[key] = id;
    return id;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null window is accepted and makes a message for the loop itself; a handle that isn't in
    // the list is refused.
    if (hwnd && !Find(hwnd)) return FALSE;
    S().posted.push_back(MakeMsg(hwnd, msg, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Trace("PostQuitMessage(%d)", exitCode);
    QueueQuit(exitCode);
}

// Never waits. The window and range filters are ignored, so the caller gets whichever message is
// next.
BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
    // Events are pumped before the queues are read, so input that has just arrived can be returned
    // by this same call.
    if (HasDriver()) CurrentDriver().PumpEvents();
    CheckSignals();
    cd::Poll();
    if (TakeNext(msg, (removeFlags & PM_REMOVE) != 0)) return TRUE;
    // Reached only when nothing was waiting: the idle turn of a game loop, which shows a new
    // picture and lets the driver know.
    ddraw::ShowNewDisplay();
    if (HasDriver()) CurrentDriver().OnEmptyTurn();
    return FALSE;
}

// Blocks in the driver until a message comes. Returns FALSE for WM_QUIT, which ends the usual
// loop.
BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
    MSG m{};
    for (;;) {
        if (HasDriver()) CurrentDriver().PumpEvents();
        CheckSignals();
        cd::Poll();
        // Taken into a local, so that the quit test below works even when the caller passed null.
        if (TakeNext(&m, true)) break;
        // Without a driver no event could ever wake the loop, so it gives up and leaves the
        // caller's message untouched.
        if (!HasDriver()) return FALSE;
        CurrentDriver().WaitEvents();
    }
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    State& s = S();
    // Shift is read as it is now, not as it was when the key message was queued.
    bool shift = s.keys[0x2A] || s.keys[0x36];
    char c = CharOfKey(static_cast<int>(msg->wParam), shift);
    if (!c) return FALSE;
    // Put at the front, so the character comes right after its key press and before input already
    // waiting, such as the release of the same key.
    s.inputs.push_front(MakeMsg(msg->hwnd, WM_CHAR, static_cast<unsigned char>(c), msg->lParam));
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;  // thread messages reach no window
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Calls the window procedure directly and returns its result; nothing is queued. An unknown window
// gives 0.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = Find(hwnd);
    if (!w) return 0;
    if (!w->proc) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return w->proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Windows

BOOL RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName) return FALSE;
    // Registering a name again replaces its procedure for later windows; those already made keep
    // the one they copied.
    S().classes[Upper(wc->lpszClassName)] = wc->lpfnWndProc;
    return TRUE;
}

// An unregistered class still gives a window, one without a procedure. The creation parameter is
// kept as the window's user data and isn't passed along with WM_CREATE.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE, void* param) {
    State& s = S();
    // Lets a test make the creation fail on demand.
    if (Fault("CreateWindowExA")) return nullptr;
    auto it = s.classes.find(Upper(className));
    auto w = std::make_unique<HWND__>();
    w->className = className ? className : "";
    w->proc = it == s.classes.end() ? nullptr : it->second;
    w->title = title ? title : "";
    w->style = style;
    w->exStyle = exStyle;
    SIZE desk = HasDriver() ? CurrentDriver().DesktopSize() : SIZE{1024, 768};
    // As in Win32, the default marker in x also overrides y, and the one in width overrides
    // height. On a desktop of 1024 by 768 the default size is 512 by 384.
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = desk.cx / 2, height = desk.cy / 2;
    w->rect = {x, y, x + width, y + height};
    w->parent = parent;
    w->menu = menu;
    w->userData = param;
    HWND h = w.get();
    Trace("CreateWindowExA(%s, 0x%X, %d, %d, %d, %d)", w->title.c_str(), style, x, y, width, height);
    // The window has to be in the list before WM_CREATE is sent: SendMessageA looks it up there
    // and would otherwise deliver nothing.
    s.windows.push_back(std::move(w));
    // The first window made takes the focus; later ones leave it where it is.
    if (!s.focus) s.focus = h;
    SendMessageA(h, WM_CREATE, 0, 0);
    Notify(h);
    return h;
}

BOOL DestroyWindow(HWND hwnd) {
    State& s = S();
    HWND__* w = Find(hwnd);
    if (!w) return FALSE;
    // Sent while the window is still listed, so its procedure can use the handle one last time.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if (HasDriver() && IsTopLevel(w)) CurrentDriver().WindowDestroyed(hwnd);
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.focus == hwnd) s.focus = nullptr;
    // Queued messages go with the window. A later window could get the same address, hence the
    // same handle, and would receive them.
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.inputs, [&](const MSG& m) { return m.hwnd == hwnd; });
    // This frees the window; neither w nor the handle may be followed afterwards.
    std::erase_if(s.windows, [&](const auto& p) { return p.get() == hwnd; });
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    HWND__* w = Find(hwnd);
    if (!w) return FALSE;
    Trace("ShowWindow(%d)", cmd);
    // The return value is the visibility before the call, not whether it worked: showing a hidden
    // window returns FALSE.
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (cmd == SW_HIDE)
        w->style &= ~WS_VISIBLE;
    else
        w->style |= WS_VISIBLE;
    Notify(w);
    return was;
}

BOOL UpdateWindow(HWND hwnd) {
    Trace("UpdateWindow()");
    return Find(hwnd) ? TRUE : FALSE;
}
BOOL IsWindowVisible(HWND hwnd) {
    HWND__* w = Find(hwnd);
    return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}
BOOL ValidateRect(HWND hwnd, const RECT*) {
    return Find(hwnd) ? TRUE : FALSE;
}

// Only the two style words are kept; any other index reads as 0, and SetWindowLongA ignores it.
LONG GetWindowLongA(HWND hwnd, int index) {
    HWND__* w = Find(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    return 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    HWND__* w = Find(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLongA(hwnd, index);
    if (index == GWL_STYLE) w->style = static_cast<DWORD>(value);
    if (index == GWL_EXSTYLE) w->exStyle = static_cast<DWORD>(value);
    // A style can carry WS_VISIBLE, so changing it may show or hide the driver's window.
    Notify(w);
    return old;
}

void* GetWindowUserData(HWND hwnd) {
    HWND__* w = Find(hwnd);
    return w ? w->userData : nullptr;
}

void SetWindowUserData(HWND hwnd, void* data) {
    if (HWND__* w = Find(hwnd)) w->userData = data;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    HWND__* w = Find(hwnd);
    if (!w) return FALSE;
    // Measured before the move, so that SWP_NOSIZE keeps the size: a window from 10 to 110 moved
    // to 50 ends at 150.
    LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (!(flags & SWP_NOMOVE)) w->rect.left = x, w->rect.top = y;
    if (!(flags & SWP_NOSIZE)) width = cx, height = cy;
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    Notify(w);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    HWND__* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    HWND__* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

// Windows of this host have no frame: the client area is the window rectangle.
BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    HWND__* w = Find(hwnd);
    if (!w || !pt) return FALSE;
    pt->x += w->rect.left;
    pt->y += w->rect.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    HWND__* w = Find(hwnd);
    if (!w || !pt) return FALSE;
    pt->x -= w->rect.left;
    pt->y -= w->rect.top;
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
    HWND__* w = Find(hwnd);
    if (!w) return FALSE;
    w->title = text ? text : "";
    Notify(w);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, char* buf, int size) {
    HWND__* w = Find(hwnd);
    if (!w || !buf || size <= 0) return 0;
    // Leaves room for the terminator: "Hello" in a buffer of 4 gives "Hel" and returns 3.
    int n = static_cast<int>(std::min<size_t>(w->title.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buf, w->title.data(), static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
}

HWND GetActiveWindow() {
    return S().focus;
}

// An unknown or null window leaves the focus as it was. The old focus is returned either way, and
// no focus messages are sent.
HWND SetFocus(HWND hwnd) {
    HWND old = S().focus;
    if (Find(hwnd)) S().focus = hwnd;
    return old;
}

// The oldest top-level window still alive, since the list is in order of creation. When it is
// destroyed the next one takes over the role, and with it the input.
HWND GetMainWindow() {
    for (auto& w : S().windows)
        if (IsTopLevel(w.get())) return w.get();
    return nullptr;
}

int GetSystemMetrics(int index) {
    SIZE desk = HasDriver() ? CurrentDriver().DesktopSize() : SIZE{1024, 768};
    if (index == SM_CXSCREEN) return desk.cx;
    if (index == SM_CYSCREEN) return desk.cy;
    return 0;
}

// Menus

HMENU CreateMenu() {
    // State owns the menu. The handle stays good when the list grows, because the list holds
    // pointers and not the menus themselves.
    S().menus.push_back(std::make_unique<HMENU__>());
    return S().menus.back().get();
}

BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text) {
    if (!menu) return FALSE;
    menu->items.push_back({flags, idOrPopup, text ? text : ""});
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    auto& menus = S().menus;
    auto it = std::find_if(menus.begin(), menus.end(), [&](const auto& m) { return m.get() == menu; });
    if (it == menus.end()) return FALSE;
    // Taken off every window that uses it first, so GetMenu can't return a freed menu. Popups
    // inside it are entries of their own and stay.
    for (auto& w : S().windows)
        if (w->menu == menu) w->menu = nullptr;
    menus.erase(it);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    HWND__* w = Find(hwnd);
    return w ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    HWND__* w = Find(hwnd);
    if (!w) return FALSE;
    w->menu = menu;
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    return Find(hwnd) ? TRUE : FALSE;
}

// Flattens a menu for checks. A popup File with the item Open of id 5 gives "File" and then
// "File/Open=5"; deeper popups add further parts to the path.
std::vector<std::string> MenuItems(HMENU menu) {
    std::vector<std::string> out;
    if (!menu) return out;
    for (auto& item : menu->items) {
        if (item.flags & MF_POPUP) {
            out.push_back(item.text);
            for (auto& sub : MenuItems(reinterpret_cast<HMENU>(item.id)))
                out.push_back(item.text + "/" + sub);
        } else {
            out.push_back(item.text + "=" + std::to_string(item.id));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Resources

void AddStringResource(UINT id, const char* text) {
    S().strings[id] = text ? text : "";
}

void AddMenuResource(UINT id, const std::vector<MenuItemResource>& items) {
    S().menuResources[id] = {items};
}

void AddCursorResource(UINT id, const CursorImage& image) {
    auto c = std::make_unique<HCURSOR__>();
    c->image = image;
    // Giving an id a new image frees the old cursor, so a handle loaded for that id before is no
    // longer valid.
    S().cursors[id] = std::move(c);
}

int LoadStringA(HINSTANCE, UINT id, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    auto it = S().strings.find(id);
    if (it == S().strings.end()) {
        // An unknown id leaves an empty string in the buffer, so it can be printed even when the
        // result isn't checked.
        buf[0] = '\0';
        return 0;
    }
    int n = static_cast<int>(std::min<size_t>(it->second.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buf, it->second.data(), static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
}

// Builds a new menu on each call from a flat list in which items name their popup. Popups stand in
// the bar in the order their names first appear.
HMENU LoadMenuA(HINSTANCE, UINT id) {
    auto it = S().menuResources.find(id);
    if (it == S().menuResources.end()) return nullptr;
    HMENU bar = CreateMenu();
    std::map<std::string, HMENU> popups;
    for (const auto& item : it->second.items) {
        // The map makes a null handle for a name it hasn't met, which is the sign to create that
        // popup. Items of one popup needn't be next to each other in the list.
        HMENU& popup = popups[item.popup];
        if (!popup) {
            popup = CreateMenu();
            AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(popup), item.popup.c_str());
        }
        AppendMenuA(popup, MF_STRING, item.id, item.text.c_str());
    }
    return bar;
}

HCURSOR LoadCursorA(HINSTANCE instance, UINT id) {
    State& s = S();
    // The standard arrow needs a null instance, as in Win32; with an instance the same id is
    // looked up among the added resources. It is made at first use and then shared.
    if (!instance && id == IDC_ARROW) {
        if (!s.arrow) {
            s.arrow = std::make_unique<HCURSOR__>();
            s.arrow->image = ArrowImage();
        }
        return s.arrow.get();
    }
    auto it = s.cursors.find(id);
    return it == s.cursors.end() ? nullptr : it->second.get();
}

const CursorImage* CursorImageOf(HCURSOR cursor) {
    return cursor ? &cursor->image : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Cursor, capture, key state

int ShowCursor(BOOL show) {
    State& s = S();
    s.showCount += show ? 1 : -1;
    // The driver hears of it at each call, though visibility changes only between -1 and 0.
    if (HasDriver()) CurrentDriver().SetCursorVisible(s.showCount >= 0);
    return s.showCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = S();
    HCURSOR old = s.cursorShape;
    // Programs often set the same cursor over and over; the driver gets an image only when the
    // handle differs. A null cursor passes a null image.
    if (cursor != old) {
        s.cursorShape = cursor;
        if (HasDriver()) CurrentDriver().SetCursorImage(CursorImageOf(cursor));
    }
    return old;
}

HCURSOR GetCursor() {
    return S().cursorShape;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    *pt = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    State& s = S();
    s.cursor = Clamp({x, y});
    POINT o = ClientOrigin(InputTarget());
    // The driver wants the position relative to the input window, after clamping, so the real
    // pointer agrees with the stored one.
    if (HasDriver()) CurrentDriver().WarpCursor(s.cursor.x - o.x, s.cursor.y - o.y);
    // Moving the cursor by code also queues a mouse move, as a hand movement would.
    PushInput(WM_MOUSEMOVE, KeyFlags(), ClientLParam());
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    State& s = S();
    s.clipped = rect != nullptr;
    if (rect) {
        s.clip = *rect;
        // The cursor is pulled inside at once, but without a mouse move message and without moving
        // the driver's pointer.
        s.cursor = Clamp(s.cursor);
    }
    return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return FALSE;
    State& s = S();
    if (s.clipped) {
        *rect = s.clip;
    } else {
        // With no clip set the answer is the whole desktop, as Win32 gives it.
        SIZE d = HasDriver() ? CurrentDriver().DesktopSize() : SIZE{1024, 768};
        *rect = {0, 0, d.cx, d.cy};
    }
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = S().capture;
    // An unknown or null handle ends the capture, and input goes back to the main window.
    S().capture = Find(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    return S().capture;
}

SHORT GetAsyncKeyState(int vk) {
    State& s = S();
    bool down = false;
    switch (vk) {
        case VK_LBUTTON:
            down = s.buttons[0];
            break;
        case VK_RBUTTON:
            down = s.buttons[1];
            break;
        case VK_MBUTTON:
            down = s.buttons[2];
            break;
        default:
            // The search goes through the scan codes because several can share a virtual key: 0x2A
            // and 0x36 both mean shift, and either one counts.
            for (int sc = 1; sc < 256 && !down; ++sc)
                if (s.keys[sc] && input::ScanCodeToVirtualKey(sc) == vk) down = true;
    }
    // Only the high bit, for a key held now, is given; the low bit that Win32 may set for an
    // earlier press stays 0.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

// ---------------------------------------------------------------------------------------------
// Message boxes

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    Trace("MessageBoxA(\"%s\", \"%s\", 0x%X)", text ? text : "", caption ? caption : "", type);
    // With no driver nobody could answer, so the box counts as confirmed.
    if (!HasDriver()) return IDOK;
    return dialogs::RunMessageBox(owner, text ? text : "", caption ? caption : "", type);
}

namespace modal {

// The message source of a dialog's own loop. It takes like PeekMessageA with removal, but it
// neither shows a new display nor reports an empty turn.
bool TakeMessage(MSG* out) {
    if (HasDriver()) CurrentDriver().PumpEvents();
    CheckSignals();
    cd::Poll();
    State& s = S();
    // Messages posted with no window wait for the game loop.
    auto posted = std::find_if(s.posted.begin(), s.posted.end(), [](const MSG& m) { return m.hwnd != nullptr; });
    if (posted != s.posted.end()) {
        *out = *posted;
        s.posted.erase(posted);
        return true;
    }
    if (!s.inputs.empty()) {
        *out = s.inputs.front();
        s.inputs.pop_front();
        return true;
    }
    if (s.quitRequested) {
        *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        // The dialog consumes the quit here; a loop beneath it sees one again only after a signal
        // or a new request.
        TakeQuit();
        return true;
    }
    return false;
}

}  // namespace modal

// ---------------------------------------------------------------------------------------------
// Input

namespace input {

void MouseMove(int clientX, int clientY) {
    State& s = S();
    POINT o = ClientOrigin(InputTarget());
    // From client to screen coordinates, then into the clip. The message below carries the clamped
    // position, so it can differ from the one passed in.
    s.cursor = Clamp({o.x + clientX, o.y + clientY});
    PushInput(WM_MOUSEMOVE, KeyFlags(), ClientLParam());
}

void MouseButton(Button button, bool down) {
    static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    int b = static_cast<int>(button);
    // Stored before the message is built, so that the flags of a press include the button and
    // those of its release don't.
    S().buttons[b] = down;
    PushInput(down ? kDown[b] : kUp[b], KeyFlags(), ClientLParam());
}

void MouseWheel(int notches) {
    State& s = S();
    // One notch towards the user is -120, kept as 0xFF88 in the high word of wParam; the low word
    // holds the key flags.
    auto delta = static_cast<SHORT>(notches * WHEEL_DELTA);
    PushInput(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(KeyFlags()), static_cast<WORD>(delta)),
              MAKELPARAM(static_cast<WORD>(s.cursor.x), static_cast<WORD>(s.cursor.y)));
}

void Key(int scanCode, bool down) {
    if (scanCode <= 0 || scanCode > 255) return;
    State& s = S();
    bool wasDown = s.keys[scanCode] != 0;
    // Recorded even for a key without a virtual key, so KeyState shows it although no message
    // follows.
    s.keys[scanCode] = down ? 0x80 : 0;
    int vk = ScanCodeToVirtualKey(scanCode);
    if (!vk) return;
    // Packs lParam as Win32 does: repeat count 1, scan code from bit 16, bit 24 for an extended
    // key, bit 30 when the key was already down, bit 31 for a release. A first press of the up
    // arrow, 0xC8, gives 0x01480001.
    LPARAM lp = 1 | (static_cast<LPARAM>(scanCode & 0x7F) << 16);
    if (scanCode & 0x80) lp |= 1 << 24;
    if (wasDown) lp |= 1 << 30;
    if (!down) lp |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
    PushInput(down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lp);
}

void Focus(bool focused) {
    State& s = S();
    // Counts only the change from focused to not, so a repeated loss report adds nothing.
    if (s.hasFocus && !focused) ++s.focusLosses;
    s.hasFocus = focused;
    if (!focused) {
        // A key let go while another program has the focus sends no release here and would seem
        // held for good. No release messages are queued for the keys cleared.
        std::memset(s.keys, 0, sizeof s.keys);
        std::fill(std::begin(s.buttons), std::end(s.buttons), false);
    }
}

// The live table, not a copy: it changes with the next key event.
const BYTE* KeyState() {
    return S().keys;
}
bool HasFocus() {
    return S().hasFocus;
}
unsigned FocusLosses() {
    return S().focusLosses;
}

// The table is built at the first call and not changed after that. Codes outside 1 to 255 and
// those without an entry give 0, which Key takes as no message.
int ScanCodeToVirtualKey(int sc) {
    static const std::array<int, 256> kTable = [] {
        std::array<int, 256> t{};
        const char* row1 = "1234567890";
        // Letters and digits have their upper-case ASCII code as virtual key, so the keyboard rows
        // can be written as strings: 0x10 is Q, 0x11 is W.
        for (int i = 0; i < 10; ++i)
            t[0x02 + i] = row1[i];
        const char* q = "QWERTYUIOP";
        for (int i = 0; i < 10; ++i)
            t[0x10 + i] = q[i];
        const char* a = "ASDFGHJKL";
        for (int i = 0; i < 9; ++i)
            t[0x1E + i] = a[i];
        const char* z = "ZXCVBNM";
        for (int i = 0; i < 7; ++i)
            t[0x2C + i] = z[i];
        for (int i = 0; i < 10; ++i)
            t[0x3B + i] = 0x70 + i;  // F1..F10
        // Thirteen keypad keys from 0x47 to 0x53, in scan code order. They give their number codes
        // whatever the state of Num Lock.
        const int pad[] = {0x67, 0x68, 0x69, 0x6D, 0x64, 0x65, 0x66, 0x6B, 0x61, 0x62, 0x63, 0x60, 0x6E};
        for (int i = 0; i < 13; ++i)
            t[0x47 + i] = pad[i];
        // The keys that fit no run. From 0x80 up are the extended ones, such as the right control
        // key, 0x9D, which shares its virtual key with the left, 0x1D.
        const int pairs[][2] = {
            {0x01, VK_ESCAPE}, {0x0C, 0xBD},      {0x0D, 0xBB},       {0x0E, VK_BACK},    {0x0F, VK_TAB},
            {0x1A, 0xDB},      {0x1B, 0xDD},      {0x1C, VK_RETURN},  {0x1D, VK_CONTROL}, {0x27, 0xBA},
            {0x28, 0xDE},      {0x29, 0xC0},      {0x2A, VK_SHIFT},   {0x2B, 0xDC},       {0x33, 0xBC},
            {0x34, 0xBE},      {0x35, 0xBF},      {0x36, VK_SHIFT},   {0x37, 0x6A},       {0x38, VK_MENU},
            {0x39, VK_SPACE},  {0x3A, 0x14},      {0x45, 0x90},       {0x46, 0x91},       {0x57, 0x7A},
            {0x58, 0x7B},      {0x9C, VK_RETURN}, {0x9D, VK_CONTROL}, {0xB5, 0x6F},       {0xB7, 0x2C},
            {0xB8, VK_MENU},   {0xC5, 0x13},      {0xC7, 0x24},       {0xC8, VK_UP},      {0xC9, 0x21},
            {0xCB, VK_LEFT},   {0xCD, VK_RIGHT},  {0xCF, 0x23},       {0xD0, VK_DOWN},    {0xD1, 0x22},
            {0xD2, 0x2D},      {0xD3, 0x2E},      {0xDB, 0x5B},       {0xDC, 0x5C},       {0xDD, 0x5D}};
        for (auto& p : pairs)
            t[p[0]] = p[1];
        return t;
    }();
    return (sc > 0 && sc < 256) ? kTable[sc] : 0;
}

void RequestQuit() {
    QueueQuit(0);
}

void InstallSignalHandlers() {
    // The flags stay zero, so without SA_RESTART a signal can interrupt a blocking system call,
    // and the message loop can get round to seeing the flag.
    struct sigaction sa {};
    sa.sa_handler = SignalHandler;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // The terminal that started the game went away: the same quit path, not an abrupt end.
    ::sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace input

void ResetWindowing() {
    State& s = S();
    // Destroyed and built again at the same address, so the reference inside S() stays good. Every
    // window, menu and cursor handle is dead afterwards, and classes, strings and other resources
    // have to be added again.
    s.~State();
    new (&s) State();
    // These two lie outside State and need their own reset, or a signal from before would still
    // count as the first of two.
    g_signals = 0;
    g_quitPostedForSignal = false;
}

}  // namespace host
