// The application framework: the object root with runtime classes, the framework exception, the
// window object with its framework message handling, the frame window, and the application
// object with its profile. AfxWinMain builds the host, fills the command line and runs the
// application's InitInstance.
#pragma once

#include <string>

#include "host/core.h"
#include "host/driver.h"
#include "host/window.h"

namespace host {

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
};

// Declares and defines a class that the framework can create by its runtime class.
#define DECLARE_DYNCREATE(cls)                                                                               \
public:                                                                                                      \
    static const ::host::CRuntimeClass class##cls;                                                           \
    static ::host::CObject* CreateObject();                                                                  \
    const ::host::CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNCREATE(cls)                                                                             \
    const ::host::CRuntimeClass cls::class##cls = {#cls, &cls::CreateObject};                                \
    ::host::CObject* cls::CreateObject() {                                                                   \
        return new cls;                                                                                      \
    }                                                                                                        \
    const ::host::CRuntimeClass* cls::GetRuntimeClass() const {                                              \
        return &cls::class##cls;                                                                             \
    }

#define RUNTIME_CLASS(cls) (&cls::class##cls)

// The framework's exception. The framework throws it by pointer; the catcher calls Delete.
class CException : public CObject {
public:
    explicit CException(const char* message = "An unknown error occurred.");
    virtual BOOL GetErrorMessage(char* buf, UINT maxChars, UINT* helpContext = nullptr) const;
    void Delete() { delete this; }

private:
    std::string message_;
};

struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTA;

class CCmdTarget : public CObject {};

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    ~CWnd() override;
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // The framework's ordinary handling: the message map (OnWndMsg), then the default procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message map; answers TRUE with a result when it handled the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Commands of the message map (menu items, accelerators).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // What no handler takes; a window class of the game may override it.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL ShowWindow(int cmd) { return host::ShowWindow(m_hWnd, cmd); }
    void UpdateWindow() { host::UpdateWindow(m_hWnd); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    void ClientToScreen(POINT* pt) const { host::ClientToScreen(m_hWnd, pt); }
    void GetWindowRect(RECT* rect) const { host::GetWindowRect(m_hWnd, rect); }
    BOOL SetMenu(HMENU menu) { return host::SetMenu(m_hWnd, menu); }
    HMENU GetMenu() const { return host::GetMenu(m_hWnd); }
    void DrawMenuBar() { host::DrawMenuBar(m_hWnd); }
    BOOL DestroyWindow();

protected:
    // Creates the window through the framework's window class; the window's messages then reach
    // this object's WindowProc.
    BOOL CreateFromStruct(CREATESTRUCT& cs);
};

constexpr DWORD FWS_ADDTOTITLE = 0x00008000u;

class CFrameWnd : public CWnd {
public:
    // Loads the frame from its resources: the title string and the menu of that id.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, void* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    char* m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    // The framework's message loop (reached only when InitInstance returns).
    virtual int Run();

    BOOL Enable3dControlsStatic();
    void SetRegistryKey(const char* company);
    void LoadStdProfileSettings(UINT maxMRU = 4);

    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

private:
    std::string appName_, registryKey_, cmdLine_;
    friend int AfxRunWithDriver(int, char**, std::unique_ptr<Driver>);
    friend void AfxSetCommandLine(const char*);
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The string resource that names the application when it is built without a name.
constexpr UINT AFX_IDS_APP_TITLE = 57344;

// Replaces the application's command line (tests; AfxWinMain fills it from the arguments).
void AfxSetCommandLine(const char* cmdLine);
// The command line as the original platform hands it to a program: the arguments joined by
// single blanks.
std::string JoinCommandLine(int argc, char** argv);

// The program's entry: picks the driver (MURROX_HOST: "sdl" or "null"; by default SDL when a
// display is there), fills the command line and runs the application. The null host keeps no
// picture but the screenshot's.
int AfxWinMain(int argc, char** argv, std::unique_ptr<Driver> (*createWindowDriver)());
// AfxWinMain's second half on a driver chosen by the caller (a benchmark that watches the
// frames through a driver of its own).
int AfxRunWithDriver(int argc, char** argv, std::unique_ptr<Driver> driver);

}  // namespace host
