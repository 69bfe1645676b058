// The host layer's basic vocabulary: the platform's integer types, result codes, GUIDs,
// rectangles and points, the reference-counted object base, and the registry of fault points
// through which tests make a creating call fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

constexpr WORD LOWORD(uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// Handles are opaque pointers to host objects.
struct HWND__;
struct HINSTANCE__;
struct HCURSOR__;
struct HMENU__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HCURSOR = HCURSOR__*;
using HMENU = HMENU__*;

// ---------------------------------------------------------------------------------------------
// Result codes. Every code the host returns has a name, so logs and test failures read well.

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
constexpr HRESULT MakeResult(uint32_t v) {
    return static_cast<HRESULT>(v);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
constexpr HRESULT E_POINTER = MakeResult(0x80004003u);
constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);

// Registers a name for a result code; modules register their own codes at start-up.
void RegisterResultName(HRESULT hr, const char* name);
// The registered name, or "0x%08X" for an unknown code (the text lives until the next call).
const char* ResultName(HRESULT hr);

// ---------------------------------------------------------------------------------------------
// GUIDs

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const GUID&;
using REFGUID = const GUID&;
using LPGUID = GUID*;

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}
constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---------------------------------------------------------------------------------------------
// The reference-counted object base. The game treats these objects as COM interfaces: it logs
// the counts that Release returns, and it queries one interface from another.

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** out);
    virtual ULONG AddRef();
    virtual ULONG Release();
    ULONG RefCount() const { return refs_; }

protected:
    IUnknown() = default;
    virtual ~IUnknown() = default;
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;

private:
    ULONG refs_ = 1;
};

// Releases an interface pointer and sets it to null; returns the remaining count (0 for null).
template <typename T>
ULONG SafeRelease(T*& p) {
    ULONG n = 0;
    if (p) {
        n = p->Release();
        p = nullptr;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Fault points. Each creating step that can fail asks its fault point first; a test arms a point
// to make that step fail, optionally after letting some calls pass.

// True when the named point is armed for this call (the call then fails).
bool Fault(const char* point);
// Arms a point: the first `skip` calls pass, the next `count` calls fail (count < 0: all).
void ArmFault(const char* point, int skip = 0, int count = 1);
// Arms a point with a hook: at the call after the first `skip` ones, `fn` runs in place of the
// failure and the call goes on as if the point were not armed.
void ArmFaultHook(const char* point, int skip, void (*fn)());
void DisarmFaults();
// How often the point was asked since the faults were last disarmed.
int FaultCalls(const char* point);

// ---------------------------------------------------------------------------------------------
// The call trace. Host calls that tests want to see in order (message boxes, posted quits, gamma
// ramps) and stand-ins of parts not built yet write a line here while tracing is on.

void SetTracing(bool on);
bool Tracing();
void Trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The lines traced since the last clear, oldest first.
const std::vector<std::string>& TraceLines();
void ClearTrace();

}  // namespace host
