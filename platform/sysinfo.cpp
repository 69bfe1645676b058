/*
 * Finds out at start-up what the machine offers and records it in g_sysInfo. Analyse runs its
 * stages in a fixed order and stops at the first non-zero code. For DirectDraw, EnumDirectDraw
 * first lists the drivers and then AnalyseDriver opens each one to collect its caps, devices,
 * modes and pixel formats. The enumeration callbacks append to a vector passed as their context
 * and end the enumeration once it reaches its limit. The order of the finished lists matters,
 * because the settings refer to entries by index and fall back to entry 0.
 */
#include "platform/sysinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/data_folders.h"
#include "shell/log.h"
#include "shell/startup.h"

// FindSetting hands out pointers to fields of this object, so they stay valid for the whole run.
QSystemInfo g_sysInfo;

// Text that is too long is cut to size - 1 characters and still ends in a zero; a null text gives
// an empty field.
void CopyField(char* field, size_t size, const char* text) {
    if (!size) return;
    std::snprintf(field, size, "%s", text ? text : "");
}

// The text is 8 + 4 + 4 + 16 = 32 hex digits and the closing zero, so out must hold 33 characters.
// The settings store drivers and devices by this text, so a changed format would no longer match
// what is already stored.
void GuidToText(char* out, const GUID& g) {
    // Fixed widths: with minimum widths two GUIDs could give one text.
    std::snprintf(out, 33, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
}

namespace {

// The number of consecutive one bits above the lowest set bit of a mask.
LONG CountBits(DWORD mask) {
    // A zero mask would keep the first loop running for ever. For 0x07E0 that loop shifts five
    // times and the second counts 6; counting stops at the first gap.
    if (!mask) return 0;
    while (!(mask & 1u))
        mask >>= 1;
    LONG n = 0;
    while (mask & 1u)
        mask >>= 1, ++n;
    return n;
}

// The IDirectDraw4 interface was queried from dd, so it is released first.
void ReleaseDD(IDirectDraw4*& dd4, IDirectDraw*& dd) {
    SafeRelease(dd4);
    SafeRelease(dd);
}

// ---------------------------------------------------------------------------------------------
// DirectDraw drivers

BOOL DriverCallback(GUID* guid, char* description, char* name, void* context) {
    auto* list = static_cast<std::vector<QDriverInfo>*>(context);
    QDriverInfo d{};
    CopyField(d.description, description);
    CopyField(d.name, name);
    // DirectDraw reports the primary display driver with a null GUID. The flag records this, and
    // AnalyseDriver and the settings go by it instead of the GUID.
    d.primary = guid ? 0 : 1;
    if (guid) d.guid = *guid;
    list->push_back(std::move(d));
    // The check follows the push, so the list ends with exactly kMaxDrivers entries if there are
    // more drivers than that.
    return list->size() < static_cast<size_t>(kMaxDrivers) ? TRUE : FALSE;
}

HRESULT DeviceCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hw, D3DDEVICEDESC* hel,
                       void* context) {
    auto* list = static_cast<std::vector<QDeviceInfo>*>(context);
    QDeviceInfo d{};
    // A device counts as hardware when its hardware description names a colour model; otherwise
    // the software description is kept. The two flags below are derived from whichever was kept.
    d.hardware = hw && hw->dcmColorModel != 0 ? 1 : 0;
    const D3DDEVICEDESC* kept = d.hardware ? hw : hel;
    if (kept) d.desc = *kept;
    if (guid) d.guid = *guid;
    CopyField(d.description, description);
    CopyField(d.name, name);
    d.perspective = (d.desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) ? 1 : 0;
    d.zBuffer = d.desc.dwDeviceZBufferBitDepth != 0 ? 1 : 0;
    list->push_back(std::move(d));
    return list->size() < static_cast<size_t>(kMaxDevices) ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

// Lists the Direct3D devices of one driver; 0, or 3 on any failure. They are gathered in a local
// vector first, so driver.devices is replaced only after a successful enumeration.
int GetD3DDeviceInfo(QDriverInfo& driver, IDirectDraw4* dd4) {
    IDirect3D3* d3d = nullptr;
    if (FAILED(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)))) return 3;
    std::vector<QDeviceInfo> found;
    found.reserve(kMaxDevices);
    HRESULT hr = d3d->EnumDevices(DeviceCallback, &found);
    SafeRelease(d3d);
    if (FAILED(hr)) return 3;
    if (!AllocList(driver.devices, found.size(), "alloc device list")) return 3;
    std::move(found.begin(), found.end(), driver.devices.begin());
    // The first hardware device changes places with the first entry.
    auto hw = std::find_if(driver.devices.begin(), driver.devices.end(),
                           [](const QDeviceInfo& d) { return d.hardware != 0; });
    // Puts a hardware device at index 0, which LoadSettings uses when no stored device matches. If
    // entry 2 is the first hardware one, entries 0 and 2 change places and entry 1 stays.
    if (hw != driver.devices.end() && hw != driver.devices.begin()) std::swap(*hw, driver.devices.front());
    return 0;
}

// Only these exact pairs pass, so 1280 x 1024, for example, is dropped.
bool KeptModeSize(DWORD w, DWORD h) {
    static const DWORD sizes[][2] = {{512, 384},  {640, 480},  {800, 600},
                                     {1024, 768}, {1152, 864}, {1600, 1200}};
    for (const auto& s : sizes)
        if (s[0] == w && s[1] == h) return true;
    return false;
}

// Modes that are skipped do not count towards kMaxModes, since the limit is checked against the
// kept ones.
HRESULT ModeCallback(DDSURFACEDESC2* desc, void* context) {
    auto* list = static_cast<std::vector<QModeInfo>*>(context);
    DWORD bits = desc->ddpfPixelFormat.dwRGBBitCount;
    if ((bits == 16 || bits == 32) && KeptModeSize(desc->dwWidth, desc->dwHeight))
        list->push_back({static_cast<LONG>(desc->dwWidth), static_cast<LONG>(desc->dwHeight),
                         static_cast<LONG>(bits), desc->ddsCaps});
    return list->size() < static_cast<size_t>(kMaxModes) ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

int GetVidModeInfo(QDriverInfo& driver, IDirectDraw4* dd4) {
    std::vector<QModeInfo> found;
    found.reserve(kMaxModes);
    if (FAILED(dd4->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &found, ModeCallback))) return 4;
    // Sorted by depth, then width, then height: 1600 x 1200 at 16 bits comes before 640 x 480 at
    // 32. The VidMode setting is stored as an index into this list, so another order would make a
    // stored choice select a different mode.
    std::stable_sort(found.begin(), found.end(), [](const QModeInfo& a, const QModeInfo& b) {
        if (a.bpp != b.bpp) return a.bpp < b.bpp;
        if (a.width != b.width) return a.width < b.width;
        return a.height < b.height;
    });
    // The copy below writes through begin(), so the list must already have found.size() entries.
    if (!AllocList(driver.modes, found.size(), "alloc mode list")) return 4;
    std::copy(found.begin(), found.end(), driver.modes.begin());
    return 0;
}

// Formats the game cannot use: alpha-only, FourCC, palettes, YUV, depth, luminance, bump maps.
constexpr DWORD kRejectedFormats = 0xE262E;

HRESULT TexFormatCallback(DDPIXELFORMAT* pf, void* context) {
    auto* list = static_cast<std::vector<QTexFormatInfo>*>(context);
    // A rejected format returns the OK code because any other answer would end the enumeration.
    if (pf->dwFlags & kRejectedFormats) return D3DENUMRET_OK;
    QTexFormatInfo f{};
    f.pf = *pf;
    f.redBits = CountBits(pf->dwRBitMask);
    f.greenBits = CountBits(pf->dwGBitMask);
    f.blueBits = CountBits(pf->dwBBitMask);
    f.alphaBits = CountBits(pf->dwRGBAlphaBitMask);
    auto rgb = [&](LONG r, LONG g, LONG b) { return f.redBits == r && f.greenBits == g && f.blueBits == b; };
    // Formats without alpha must match one of these four layouts, while formats with alpha pass
    // whatever their colour bits are. A 4-4-4 format is therefore dropped without alpha and kept
    // with 4 alpha bits.
    if (f.alphaBits == 0 && !rgb(3, 3, 2) && !rgb(5, 5, 5) && !rgb(5, 6, 5) && !rgb(8, 8, 8))
        return D3DENUMRET_OK;
    list->push_back(f);
    return list->size() < static_cast<size_t>(kMaxTexFormats) ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

HRESULT DepthFormatCallback(DDPIXELFORMAT* pf, void* context) {
    auto* list = static_cast<std::vector<DDPIXELFORMAT>*>(context);
    list->push_back(*pf);
    return list->size() < static_cast<size_t>(kMaxDepthFormats) ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

// Texture formats can only be asked of a live 3D device, which in turn needs a surface to render
// to; hence the chain of interface, primary surface and device. The depth formats need just the
// interface and the device's GUID. The three objects are temporary and are released on every path
// once they exist; any failure gives 5.
int FillTextureFormatInfo(QDeviceInfo& device, IDirectDraw4* dd4) {
    IDirect3D3* d3d = nullptr;
    IDirectDrawSurface4* surface = nullptr;
    IDirect3DDevice3* dev = nullptr;
    // Releases in the reverse order of creation. It also runs when the later pointers are still
    // null.
    auto releaseAll = [&] {
        SafeRelease(dev);
        SafeRelease(surface);
        SafeRelease(d3d);
    };
    Log("FillTextureFormatInfo: query D3D...");
    if (FAILED(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)))) return 5;
    Log("FillTextureFormatInfo: query D3D...OK");

    device.texFormats.clear();
    Log("FillTextureFormatInfo: create primary suface...");
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    if (FAILED(dd4->CreateSurface(&desc, &surface, nullptr))) {
        releaseAll();
        return 5;
    }
    Log("FillTextureFormatInfo: create primary suface...OK");

    Log("FillTextureFormatInfo: create 3D device...");
    if (FAILED(d3d->CreateDevice(device.guid, surface, &dev, nullptr))) {
        releaseAll();
        return 5;
    }
    Log("FillTextureFormatInfo: create 3D device...OK");

    Log("FillTextureFormatInfo: enum texture formats...");
    std::vector<QTexFormatInfo> formats;
    formats.reserve(kMaxTexFormats);
    if (FAILED(dev->EnumTextureFormats(TexFormatCallback, &formats))) {
        releaseAll();
        return 5;
    }
    Log("FillTextureFormatInfo: enum texture formats...OK");

    Log("FillTextureFormatInfo: enum depth buffer formats...");
    std::vector<DDPIXELFORMAT> depths;
    depths.reserve(kMaxDepthFormats);
    if (FAILED(d3d->EnumZBufferFormats(device.guid, DepthFormatCallback, &depths))) {
        releaseAll();
        return 5;
    }
    Log("FillTextureFormatInfo: enum depth buffer formats...OK");
    releaseAll();

    if (!AllocList(device.texFormats, 0, "alloc texture format list")) return 5;
    // Opaque formats go into the list in the order of the enumeration, and the TexFormat setting
    // is an index into it. Formats with alpha are left out; one of them is chosen below.
    for (const auto& f : formats)
        if (f.alphaBits == 0) device.texFormats.push_back(f);
    LONG most = 0;
    // Keeps the format with the most alpha bits; the strict comparison lets the earlier one win a
    // tie. Formats with 1, 4, 8 and 8 alpha bits end with the first 8-bit one. With no alpha
    // format, hasAlphaFormat is not touched.
    for (const auto& f : formats)
        if (f.alphaBits > most) {
            most = f.alphaBits;
            device.alphaFormat = f;
            device.hasAlphaFormat = 1;
        }
    if (!AllocList(device.depthFormats, depths.size(), "alloc depth format list")) return 5;
    std::copy(depths.begin(), depths.end(), device.depthFormats.begin());
    auto d16 = std::find_if(device.depthFormats.begin(), device.depthFormats.end(),
                            [](const DDPIXELFORMAT& pf) { return pf.dwZBufferBitDepth == 16; });
    // Brings the first 16-bit depth format to the front; without one the order stays as
    // enumerated.
    if (d16 != device.depthFormats.end()) std::swap(*d16, device.depthFormats.front());
    Log("FillTextureFormatInfo...OK");
    return 0;
}

// One driver: its caps, devices, modes and (in its test mode) the devices' formats.
int AnalyseDriver(QDriverInfo& driver) {
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    // A null GUID asks DirectDraw for the active display driver, which is how the primary one is
    // opened.
    if (FAILED(DirectDrawCreate(driver.primary ? nullptr : &driver.guid, &dd, nullptr))) return 2;
    Log("query DD4...");
    if (FAILED(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)))) {
        SafeRelease(dd);
        return 2;
    }
    Log("query DD4...OK");

    std::memset(&driver.caps, 0, sizeof driver.caps);
    // GetCaps needs the structure's size filled in beforehand.
    driver.caps.dwSize = sizeof driver.caps;
    Log("DD get caps...");
    if (FAILED(dd4->GetCaps(&driver.caps, nullptr))) {
        ReleaseDD(dd4, dd);
        return 2;
    }
    Log("DD get caps...OK");

    Log("get D3D device info...");
    // A non-zero code is passed up unchanged, so the caller can tell devices (3), modes (4) and
    // formats (5) apart.
    if (int rc = GetD3DDeviceInfo(driver, dd4)) {
        ReleaseDD(dd4, dd);
        return rc;
    }
    Log("get D3D device info...OK");

    Log("get vid mode info...");
    if (int rc = GetVidModeInfo(driver, dd4)) {
        ReleaseDD(dd4, dd);
        return rc;
    }
    Log("get vid mode info...OK");

    // Changing the display mode and creating the 3D devices come after this step, because
    // DirectDraw wants exclusive full-screen access for a mode change.
    if (FAILED(dd4->SetCooperativeLevel(g_hWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT |
                                                    DDSCL_ALLOWMODEX))) {
        ReleaseDD(dd4, dd);
        return 5;
    }
    Log("set DD coop level...OK");
    // The 8-bit mode is tried only when the 16-bit one fails, and the driver is given up only when
    // both do.
    if (FAILED(dd4->SetDisplayMode(640, 480, 16, 0, 0)) && FAILED(dd4->SetDisplayMode(640, 480, 8, 0, 0))) {
        ReleaseDD(dd4, dd);
        return 5;
    }

    for (QDeviceInfo& device : driver.devices) {
        Log("get tex mode info...");
        // One device that fails ends the analysis of the whole driver, and through EnumDirectDraw
        // that of the remaining drivers.
        if (int rc = FillTextureFormatInfo(device, dd4)) {
            ReleaseDD(dd4, dd);
            return rc;
        }
        Log("get tex mode info...OK");
    }

    // Failing to return to the normal level is only logged; the collected data is complete and the
    // result is still 0.
    if (SUCCEEDED(dd4->SetCooperativeLevel(g_hWnd, DDSCL_NORMAL)))
        Log("set DD coop level normal...OK");
    else
        Log("set DD coop level normal...FAILED");
    ReleaseDD(dd4, dd);
    return 0;
}

}  // namespace

// Puts the object into its state before the analysis. The DirectPlay pointer is dropped without
// being released, so Release must run first if one is held.
int QSystemInfo::Reset() {
    pDirectPlay = nullptr;
    sessionValue1 = sessionValue2 = 0;
    const DWORD states[5] = {1, 2, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        slotIds[i] = 0;
        slotNames[i][0] = '\0';
        slotStates[i] = states[i];
    }
    commandQueueOn = 1;

    scenarioCount = campaignCount = archiveCount = 0;
    std::memset(&intro, 0, sizeof intro);
    appPath[0] = '\0';

    // These values repeat defaults from the key tables of LoadSettings and should change together
    // with them. The camera keys, the camera speeds and Gamma are not set here; LoadSettings gives
    // them their values.
    QSettings& s = settings;
    s.SpecularOn = 1;
    s.ShadowsOn = 0;
    s.DitherOn = s.TexFilterOn = s.LightingOn = s.LightMapsOn = s.FogOn = 1;
    s.MipMapsOn = 1;
    s.DriverIndex = s.DeviceIndex = s.VidMode = s.SoundDriverIndex = 0;
    s.MIDIDevice = 0;
    s.CDVol = 1;
    s.UnitLineOfSight = 0;
    s.AnimateLiquids = 1;
    s.SoundVol = -1000;
    s.TextureDetail = 50;
    return 0;
}

// Returns 0, 17 without an install folder, or the code of the first stage that fails; later stages
// are then not run.
int QSystemInfo::Analyse() {
    // These point into lists that are about to be rebuilt. They stay null until SaveSettings sets
    // them from the chosen indexes.
    pCurDriver = nullptr;
    pCurDevice = nullptr;
    pCurSoundDriver = nullptr;
    settings.AntiAlias = 0;

    std::string path = AppPath();
    if (path.empty()) {
        Log("no install folder: the settings hold no appPath");
        return 17;
    }
    CopyField(appPath, path.c_str());

    Log("get DD info...");
    if (int rc = EnumDirectDraw()) return rc;
    Log("get DD info...OK");
    Log("get DS info...");
    if (int rc = EnumDirectSound()) return rc;
    Log("get DS info...OK");
    Log("get MIDI info...");
    if (int rc = EnumMidi()) return rc;
    Log("get MIDI info...OK");
    Log("get level info...");
    if (int rc = LoadLevelCatalogue()) return rc;
    Log("get level info...OK");
    return 0;
}

// Returns 1 when the list cannot be allocated, 2 when the enumeration fails, or the first code
// from AnalyseDriver. The swap has to come before any use of a driver index, since LoadSettings
// takes entry 0 when the stored driver is not found.
int QSystemInfo::EnumDirectDraw() {
    if (!AllocList(drivers, 0, "alloc driver list")) return 1;
    drivers.reserve(kMaxDrivers);
    Log("DD enumerate...");
    if (FAILED(DirectDrawEnumerateA(DriverCallback, &drivers))) return 2;
    Log("DD enumerate...OK");
    // With exactly two drivers the secondary one (as a rule a 3D board) comes first. Any other
    // number keeps the order of the enumeration.
    if (drivers.size() == 2) std::swap(drivers[0], drivers[1]);

    Log("getting DD driver info...");
    // Taken by reference, so that AnalyseDriver fills the entries of the list itself.
    for (QDriverInfo& driver : drivers)
        if (int rc = AnalyseDriver(driver)) return rc;
    return 0;
}

void QSystemInfo::Release() {
    // The data blocks are freed as raw memory, so they must come from ::operator new. Clearing
    // pointer and size lets a second call pass over them, as deleting null does nothing.
    for (QConnectionInfo& c : connections) {
        ::operator delete(c.data);
        c.data = nullptr;
        c.size = 0;
    }
    SafeRelease(pDirectPlay);
    for (DWORD& id : slotIds)
        id = 0;
}
