/*
 * Keeps three process-wide stores, for result names, fault points and trace lines, and implements
 * the reference-counted object base and GUID comparison. Each store is built by its accessor on
 * first use, so constructors of globals in other source files can register names whatever the
 * order of initialisation. Creating steps ask Fault by name, which both counts the call and
 * decides its outcome, while Trace appends lines only when tracing is on.
 */
#include "host/core.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace host {

namespace {

std::map<HRESULT, std::string>& ResultNames() {
    static auto& names = *new std::map<HRESULT, std::string>{  // never destroyed
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_FAIL, "E_FAIL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_POINTER, "E_POINTER"},
        {E_NOTIMPL, "E_NOTIMPL"},
    };
    return names;
}

struct FaultState {
    // Held as an absolute call number counted from the last disarm, not as a distance from the
    // arming.
    int skip = 0;
    int count = 0;  // < 0: every call after the skipped ones fails
    int calls = 0;
    void (*hook)() = nullptr;  // runs in place of the failure
};

// Looked up by the point's C string without making a string of it: a save asks "fwrite" at every
// one of its some ten thousand writes.
using FaultMap = std::map<std::string, FaultState, std::less<>>;

FaultMap& Faults() {
    static auto& faults = *new FaultMap;  // never destroyed
    return faults;
}

bool g_tracing = false;
std::vector<std::string>& TraceStore() {
    // Never destroyed: a line traced while the globals are destroyed at exit still has a home.
    static auto& lines = *new std::vector<std::string>;
    return lines;
}

}  // namespace

void RegisterResultName(HRESULT hr, const char* name) {
    ResultNames()[hr] = name;
}

const char* ResultName(HRESULT hr) {
    auto& names = ResultNames();
    auto it = names.find(hr);
    if (it != names.end()) return it->second.c_str();
    static char unknown[16];
    std::snprintf(unknown, sizeof unknown, "0x%08X", static_cast<unsigned>(hr));
    return unknown;
}

bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

HRESULT IUnknown::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG IUnknown::AddRef() {
    return ++refs_;
}

ULONG IUnknown::Release() {
    // The count is copied because refs_ is gone once the object deletes itself.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

bool Fault(const char* point) {
    auto& faults = Faults();
    auto it = faults.find(point);
    if (it == faults.end()) {
        // The first call enters the point, so FaultCalls also knows points that were never armed.
        faults[point].calls = 1;
        return false;
    }
    FaultState& f = it->second;
    // With 3 calls made, arming with skip 1 and count 2 stores skip 4: call number 3 passes, 4 and
    // 5 fail, 6 passes again.
    int n = f.calls++;
    if (n < f.skip) return false;
    const bool armed = f.count < 0 || n < f.skip + f.count;
    if (armed && f.hook) {
        // The entry is not touched after the hook, so the hook may itself disarm the faults.
        f.hook();
        return false;
    }
    return armed;
}

void ArmFault(const char* point, int skip, int count) {
    FaultState& f = Faults()[point];
    f.skip = f.calls + skip;
    f.count = count;
    f.hook = nullptr;
}

void ArmFaultHook(const char* point, int skip, void (*fn)()) {
    // ArmFault clears the hook, so the new one must be set after it.
    ArmFault(point, skip, 1);
    Faults()[point].hook = fn;
}

void DisarmFaults() {
    Faults().clear();
}

int FaultCalls(const char* point) {
    auto& faults = Faults();
    auto it = faults.find(point);
    return it == faults.end() ? 0 : it->second.calls;
}

void SetTracing(bool on) {
    g_tracing = on;
}
bool Tracing() {
    return g_tracing;
}

void Trace(const char* fmt, ...) {
    if (!g_tracing) return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer lines are cut to 1023 characters.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    TraceStore().emplace_back(buf);
}

const std::vector<std::string>& TraceLines() {
    return TraceStore();
}
void ClearTrace() {
    TraceStore().clear();
}

}  // namespace host
