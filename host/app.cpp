/*
 * Ties C++ window and application objects to the host's windows and starts the program. AfxWinMain
 * chooses a driver; AfxRunWithDriver installs it, completes the application object that its
 * constructor registered, then calls InitInstance and Run. Windows are created through one shared
 * window class whose procedure, FrameProc, looks the handle up in a map and hands the message to
 * that object's WindowProc, which tries OnWndMsg and then DefWindowProc. The map holds borrowed
 * pointers: creation enters an object and DestroyWindow removes it.
 */
#include "host/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/clock.h"
#include "host/crt.h"
#include "host/null/null_driver.h"
#include "host/profile.h"

namespace host {

namespace {

CWinApp* g_app = nullptr;
HINSTANCE const g_instance = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(0x400000));
constexpr const char* kFrameClass = "AfxFrameOrView";

std::map<HWND, CWnd*>& WindowObjects() {
    static auto& map = *new std::map<HWND, CWnd*>;  // never destroyed
    return map;
}

// The object being created: its first messages (WM_CREATE) arrive before CreateWindowExA returns.
CWnd* g_creating = nullptr;

// The first message for a new handle finds no entry, so the object in g_creating is bound to it
// here and can already use m_hWnd during WM_CREATE. A handle with neither gets the default
// handling.
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (!wnd && g_creating) {
        wnd = g_creating;
        wnd->m_hWnd = hwnd;
        WindowObjects()[hwnd] = wnd;
    }
    if (!wnd) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return wnd->WindowProc(msg, wParam, lParam);
}

void RegisterFrameClass() {
    WNDCLASSA wc{0, FrameProc, kFrameClass};
    RegisterClassA(&wc);
}

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

const CRuntimeClass* CObject::GetRuntimeClass() const {
    static const CRuntimeClass cls = {"CObject", nullptr};
    return &cls;
}

CException::CException(const char* message) : message_(message ? message : "") {}

// The help context is set to 0 even when a missing or empty buffer makes the call answer FALSE. A
// message that is too long is cut to maxChars - 1 characters and still ends in a NUL.
BOOL CException::GetErrorMessage(char* buf, UINT maxChars, UINT* helpContext) const {
    if (helpContext) *helpContext = 0;
    if (!buf || maxChars == 0) return FALSE;
    std::snprintf(buf, maxChars, "%s", message_.c_str());
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CWnd

CWnd::~CWnd() {
    if (m_hWnd) DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    auto& map = WindowObjects();
    auto it = map.find(hwnd);
    return it == map.end() ? nullptr : it->second;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

// An override must pass on what it does not handle, or WM_COMMAND no longer reaches OnCommand.
// When OnCommand answers FALSE, WindowProc goes on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) {
        if (result) *result = 0;
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    // The host:: qualifier is needed because the member of the same name hides the free function.
    return host::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    // The entry and the handle go before the host destroys the window. Unless another window is
    // being created, messages sent on the way then miss this object, which matters when its
    // destructor is the caller and the derived parts are already gone.
    WindowObjects().erase(h);
    m_hWnd = nullptr;
    return host::DestroyWindow(h);
}

BOOL CWnd::CreateFromStruct(CREATESTRUCT& cs) {
    RegisterFrameClass();
    g_creating = this;
    // The class passed is kFrameClass whatever cs.lpszClass holds, since messages reach this
    // object only through that class's FrameProc.
    HWND h = CreateWindowExA(cs.dwExStyle, kFrameClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                             cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    g_creating = nullptr;
    if (!h) return FALSE;
    // Repeats the binding FrameProc makes, so the object is bound even if no message came during
    // creation.
    m_hWnd = h;
    WindowObjects()[h] = this;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void* context) {
    char title[256];
    LoadStringA(AfxGetInstanceHandle(), resourceId, title, sizeof title);
    CREATESTRUCT cs{};
    cs.lpCreateParams = context;
    cs.hInstance = AfxGetInstanceHandle();
    cs.hMenu = LoadMenuA(cs.hInstance, resourceId);
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    // FWS_ADDTOTITLE is a framework flag, so its bit is removed before the style reaches the
    // window.
    cs.style = static_cast<LONG>(style & ~FWS_ADDTOTITLE);
    cs.lpszName = title;
    cs.lpszClass = kFrameClass;
    if (!PreCreateWindow(cs)) {
        if (cs.hMenu) DestroyMenu(cs.hMenu);
        return FALSE;
    }
    return CreateFromStruct(cs);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = kFrameClass;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CWinApp

CWinApp::CWinApp(const char* appName) {
    // Without a name m_pszAppName stays null, which tells AfxRunWithDriver to find one.
    if (appName) {
        appName_ = appName;
        m_pszAppName = appName_.c_str();
    }
    m_lpCmdLine = cmdLine_.data();
    g_app = this;
}

CWinApp::~CWinApp() {
    // A later application object may have taken the registration over; it must keep it.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

// GetMessageA answers 0 for WM_QUIT, which ends the loop; that message's wParam becomes the return
// value.
int CWinApp::Run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

BOOL CWinApp::Enable3dControlsStatic() {
    Trace("Enable3dControlsStatic()");
    return TRUE;
}

void CWinApp::SetRegistryKey(const char* company) {
    Trace("SetRegistryKey(%s)", company ? company : "");
    registryKey_ = company ? company : "";
    m_pszRegistryKey = registryKey_.c_str();
    // The profile is stored under the application's name, so the name must be set by now;
    // AfxRunWithDriver sees to that before InitInstance.
    m_pszProfileName = m_pszAppName;
    profile::SetLocation(m_pszRegistryKey, m_pszProfileName ? m_pszProfileName : "");
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
    Trace("LoadStdProfileSettings(%u)", maxMRU);
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    return profile::GetInt(section, entry, defaultValue);
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    return profile::GetString(section, entry, defaultValue ? defaultValue : "");
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    return profile::WriteInt(section, entry, value) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    return profile::WriteString(section, entry, value) ? TRUE : FALSE;
}

CWinApp* AfxGetApp() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}
HINSTANCE AfxGetInstanceHandle() {
    return g_instance;
}

void AfxSetCommandLine(const char* cmdLine) {
    if (!g_app) return;
    g_app->cmdLine_ = cmdLine ? cmdLine : "";
    // The assignment may move the string's buffer, so the public pointer is taken anew; copies of
    // the old pointer are no longer valid.
    g_app->m_lpCmdLine = g_app->cmdLine_.data();
}

// Leaves out argv[0] and adds no quotes: the arguments "-w" and "demo 1" give "-w demo 1", where
// the boundary between them is lost.
std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

int AfxWinMain(int argc, char** argv, std::unique_ptr<Driver> (*createWindowDriver)()) {
    input::InstallSignalHandlers();
    const char* choice = std::getenv("MURROX_HOST");
    // A set MURROX_HOST decides alone, even if empty; the display is considered only when the
    // variable is absent.
    bool wantSdl = choice ? std::strcmp(choice, "sdl") == 0 : DisplayAvailable();
    if (choice && std::strcmp(choice, "sdl") != 0 && std::strcmp(choice, "null") != 0)
        std::fprintf(stderr, "murrox: unknown MURROX_HOST \"%s\", using the null host\n", choice);
    std::unique_ptr<Driver> driver;
    if (wantSdl && createWindowDriver) {
        driver = createWindowDriver();
        if (!driver) std::fprintf(stderr, "murrox: no window could be opened, running headless\n");
    }
    if (!driver) {
        // Headless, the program's pictures are read by nobody but a screenshot, which keeps them.
        auto headless = std::make_unique<null::NullDriver>();
        headless->SetFrameKeeping(false);
        driver = std::move(headless);
    }
    return AfxRunWithDriver(argc, argv, std::move(driver));
}

int AfxRunWithDriver(int argc, char** argv, std::unique_ptr<Driver> driver) {
    SetDriver(std::move(driver));

    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    app->m_hInstance = g_instance;
    if (!app->m_pszAppName) {
        char name[256];
        if (LoadStringA(g_instance, AFX_IDS_APP_TITLE, name, sizeof name) > 0)
            app->appName_ = name;
        else
            app->appName_ = argc > 0 ? argv[0] : "app";
        app->m_pszAppName = app->appName_.c_str();
    }
    AfxSetCommandLine(JoinCommandLine(argc, argv).c_str());
    // A FALSE from InitInstance ends the program with status 0 and the message loop never starts.
    if (!app->InitInstance()) return 0;
    return app->Run();
}

}  // namespace host
