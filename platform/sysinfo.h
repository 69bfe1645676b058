// The system-information object: the machine's DirectDraw drivers with their 3D devices, texture
// and depth formats and display modes, the DirectSound drivers and MIDI devices, the level
// catalogue, the network-session state, the install folder and the settings block. The lists are
// filled once per run by the analysis and stay for the whole run; the settings choose among them.
#pragma once

#include <new>
#include <vector>

#include "host/api.h"

// One texture format: the pixel format as reported and its channel bit counts.
struct QTexFormatInfo {
    DDPIXELFORMAT pf;
    LONG palette;  // never set: palette formats are not kept
    LONG redBits;
    LONG blueBits;
    LONG greenBits;
    LONG alphaBits;
    LONG paletteBits;
};

struct QModeInfo {
    LONG width;
    LONG height;
    LONG bpp;
    DDSCAPS2 caps;
};

struct QDeviceInfo {
    char name[80];
    char description[80];
    GUID guid;
    DWORD hardware;              // the hardware description's colour model is set
    DWORD perspective;           // perspective-correct texturing
    DWORD zBuffer;               // renders with depth buffers
    D3DDEVICEDESC desc;          // the hardware description when hardware, else the emulation one
    QTexFormatInfo alphaFormat;  // the format with the most alpha bits
    DWORD hasAlphaFormat;
    std::vector<QTexFormatInfo> texFormats;   // formats without alpha bits
    std::vector<DDPIXELFORMAT> depthFormats;  // the first 16-bit one first
};

struct QDriverInfo {
    char name[80];
    char description[80];
    DWORD primary;  // the primary display driver: no GUID
    GUID guid;
    DDCAPS caps;
    std::vector<QDeviceInfo> devices;  // the first hardware device first
    std::vector<QModeInfo> modes;      // by depth, then width, then height
};

struct QSoundDriverInfo {
    DWORD primary;
    GUID guid;
    char description[80];
    char module[176];
};

struct QConnectionInfo {
    GUID guid;
    char shortName[64];
    void* data;
    DWORD size;
};

// One level of the catalogue (all texts NUL-terminated in 32 characters).
struct QLevelEntry {
    char archive[32];
    LONG levelId;  // set by the level loader
    char displayName[32];
    char resource[32];  // the level resource in the archive; empty for "*"
    char file[32];      // the saved level file that starts the level; empty for "*"
};

struct QCampaignEntry {
    char archive[32];
    char displayName[32];
    QLevelEntry levels[20];
    LONG levelCount;
};

constexpr int kMaxDrivers = 32;
constexpr int kMaxDevices = 32;
constexpr int kMaxModes = 64;
constexpr int kMaxTexFormats = 32;
constexpr int kMaxDepthFormats = 32;
constexpr int kMaxSoundDrivers = 16;
constexpr int kMaxScenarios = 128;
constexpr int kMaxCampaigns = 64;
constexpr int kMaxCampaignLevels = 20;
constexpr int kMaxArchives = 64;

// The settings block: 32-bit fields that the rest of the game reads by these names. The four
// indexes select the current driver, device, display mode and sound driver.
struct QSettings {
    LONG SpecularOn;
    LONG ShadowsOn;
    LONG DitherOn;
    LONG TexFilterOn;
    LONG LightingOn;
    LONG LightMapsOn;
    LONG FogOn;
    LONG HighSoundPerformance;
    LONG AntiAlias;  // not stored; the console switches it
    LONG MipMapsOn;
    LONG DriverIndex;
    LONG DeviceIndex;
    LONG VidMode;
    LONG SoundDriverIndex;
    LONG MIDIDevice;
    LONG SoundVol;
    LONG CDVol;
    LONG TexFormat;
    LONG TextureDetail;
    LONG UnitLineOfSight;
    LONG AnimateLiquids;
    LONG CamTransSpeed;
    LONG CamRotSpeed;
    LONG CamKeyRotUp;
    LONG CamKeyRotUp2;
    LONG CamKeyRotDown;
    LONG CamKeyRotDown2;
    LONG CamKeyOrbit;
    LONG CamKeyOrbit2;
    LONG CamKeyTransForward;
    LONG CamKeyTransBackward;
    LONG CamKeyRotLeft;
    LONG CamKeyRotRight;
    LONG CamKeyRotNoAltUp;
    LONG CamKeyRotNoAltDown;
    LONG CamKeyTransForward2;
    LONG CamKeyTransBackward2;
    LONG CamKeyRotLeft2;
    LONG CamKeyRotRight2;
    LONG CamKeyRotNoAltUp2;
    LONG CamKeyRotNoAltDown2;
    LONG CamKeyTransUp;
    LONG CamKeyTransDown;
    LONG Gamma;
    LONG ColorKeyDecals;
};

class QSystemInfo {
public:
    virtual ~QSystemInfo() = default;

    // The defaults of the settings and the session state; empties the catalogue and "appPath".
    int Reset();
    // Reads "appPath" and fills the device lists and the catalogue: 0, or the code of the first
    // step that failed (1-6, 9, 17, 18).
    int Analyse();
    int EnumDirectDraw();
    int EnumDirectSound();
    int EnumMidi();
    // Reads "init.qlc": 0, 17 (no file) or 18 (no path, or a line with too few words).
    int LoadLevelCatalogue();
    // Frees the connection data, releases the DirectPlay object, clears the slot ids.
    void Release();

    // The registry settings of section "General" (1 each).
    int LoadSettings();
    int SaveSettings();

    // The scenario whose display name matches without regard to case (first in catalogue
    // order), or null.
    QLevelEntry* FindScenario(const char* displayName);

    // Device lists.
    std::vector<QDriverInfo> drivers;
    std::vector<QSoundDriverInfo> soundDrivers;
    std::vector<MIDIOUTCAPSA> midiDevices;
    std::vector<QConnectionInfo> connections;

    // The level catalogue; scenario 0 is the built-in base scenario.
    LONG scenarioCount = 0;
    QLevelEntry scenarios[kMaxScenarios] = {};
    LONG campaignCount = 0;
    QCampaignEntry campaigns[kMaxCampaigns] = {};
    char archives[kMaxArchives][32] = {};
    LONG archiveCount = 0;
    QLevelEntry intro = {};

    // The network session.
    IUnknown* pDirectPlay = nullptr;
    DWORD sessionValue1 = 0;
    DWORD sessionValue2 = 0;

    // The current selection; null until the settings are saved.
    QDriverInfo* pCurDriver = nullptr;
    QDeviceInfo* pCurDevice = nullptr;
    QSoundDriverInfo* pCurSoundDriver = nullptr;
    QTexFormatInfo* pCurTexFormat = nullptr;
    QModeInfo* pCurMode = nullptr;

    DWORD serverId = 0;
    DWORD localId = 0;
    LONG localPlayer = 0;
    DWORD commandQueueOn = 0;
    DWORD slotIds[5] = {};
    DWORD slotStates[5] = {};
    char slotNames[5][32] = {};

    LONG MultiTex = 0;
    char appPath[260] = {};
    QSettings settings = {};
};

extern QSystemInfo g_sysInfo;

// The integer setting of g_sysInfo stored under the registry key ("FogOn", "MultiTex", ...), or
// null for a key that names none.
LONG* FindSetting(const char* key);

// The registry text of a GUID: 32 upper-case hexadecimal digits without separators (Data1,
// Data2, Data3, then the eight bytes). `out` holds at least 33 characters.
void GuidToText(char* out, const GUID& guid);

// Copies a text into a fixed field, cut to fit and always terminated.
void CopyField(char* field, size_t size, const char* text);
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
    CopyField(field, N, text);
}

// Sizes a list of the analysis for `count` entries. The allocation can fail: its fault point
// names the list, so each allocation can be made to fail on its own. A list of no entries is no
// failure.
template <typename T>
bool AllocList(std::vector<T>& list, size_t count, const char* what) {
    if (Fault(what)) return false;
    try {
        list.assign(count, T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
