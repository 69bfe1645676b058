// The registry settings of section "General": read at every pass of the start-up, written back
// by the start-up and the configuration dialog. Drivers, devices and sound drivers are stored by
// the text of their GUID ("Primary" for a driver without one); the other values are integers.
#include <cstring>
#include <span>

#include "platform/sysinfo.h"

namespace {

constexpr const char* kSection = "General";

// The integer settings in the order they are read, with their defaults.
struct IntKey {
    const char* name;
    LONG QSettings::*field;
    LONG def;
};

const IntKey kRenderKeys[] = {
    {"TexFilterOn", &QSettings::TexFilterOn, 1},
    {"DitherOn", &QSettings::DitherOn, 1},
    {"SpecularOn", &QSettings::SpecularOn, 1},
    {"ShadowsOn", &QSettings::ShadowsOn, 0},
    {"LightingOn", &QSettings::LightingOn, 1},
    {"LightMapsOn", &QSettings::LightMapsOn, 1},
    {"FogOn", &QSettings::FogOn, 1},
    {"MipMapsOn", &QSettings::MipMapsOn, 1},
    {"TextureDetail", &QSettings::TextureDetail, 50},
    {"UnitLineOfSight", &QSettings::UnitLineOfSight, 0},
    {"AnimateLiquids", &QSettings::AnimateLiquids, 1},
};

const IntKey kSoundKeys[] = {
    {"HighSoundPerformance", &QSettings::HighSoundPerformance, 1},
    {"SoundVol", &QSettings::SoundVol, -1000},
    {"CDVol", &QSettings::CDVol, 1},
    {"MIDIDevice", &QSettings::MIDIDevice, 0},
    {"CamTransSpeed", &QSettings::CamTransSpeed, 50},
    {"CamRotSpeed", &QSettings::CamRotSpeed, 50},
};

const IntKey kCameraKeys[] = {
    {"CamKeyRotUp", &QSettings::CamKeyRotUp, 83},
    {"CamKeyRotUp2", &QSettings::CamKeyRotUp2, 115},
    {"CamKeyRotDown", &QSettings::CamKeyRotDown, 88},
    {"CamKeyRotDown2", &QSettings::CamKeyRotDown2, 120},
    {"CamKeyOrbit", &QSettings::CamKeyOrbit, 90},
    {"CamKeyOrbit2", &QSettings::CamKeyOrbit2, 122},
    {"CamKeyTransForward", &QSettings::CamKeyTransForward, 83},
    {"CamKeyTransBackward", &QSettings::CamKeyTransBackward, 88},
    {"CamKeyRotLeft", &QSettings::CamKeyRotLeft, 90},
    {"CamKeyRotRight", &QSettings::CamKeyRotRight, 67},
    {"CamKeyRotNoAltUp", &QSettings::CamKeyRotNoAltUp, 65},
    {"CamKeyRotNoAltDown", &QSettings::CamKeyRotNoAltDown, 68},
    {"CamKeyTransForward2", &QSettings::CamKeyTransForward2, 115},
    {"CamKeyTransBackward2", &QSettings::CamKeyTransBackward2, 120},
    {"CamKeyRotLeft2", &QSettings::CamKeyRotLeft2, 122},
    {"CamKeyRotRight2", &QSettings::CamKeyRotRight2, 99},
    {"CamKeyRotNoAltUp2", &QSettings::CamKeyRotNoAltUp2, 97},
    {"CamKeyRotNoAltDown2", &QSettings::CamKeyRotNoAltDown2, 100},
    {"CamKeyTransUp", &QSettings::CamKeyTransUp, 87},
    {"CamKeyTransDown", &QSettings::CamKeyTransDown, 81},
    {"Gamma", &QSettings::Gamma, 0},
    {"ColorKeyDecals", &QSettings::ColorKeyDecals, 0},
};

LONG GetInt(const char* key, LONG def) {
    CWinApp* app = AfxGetApp();
    UINT v = app ? app->GetProfileInt(kSection, key, def) : host::profile::GetInt(kSection, key, def);
    return static_cast<LONG>(v);
}

std::string GetText(const char* key) {
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(kSection, key, "") : host::profile::GetString(kSection, key, "");
}

void PutInt(const char* key, LONG v) {
    CWinApp* app = AfxGetApp();
    if (app)
        app->WriteProfileInt(kSection, key, v);
    else
        host::profile::WriteInt(kSection, key, v);
}

void PutText(const char* key, const char* v) {
    CWinApp* app = AfxGetApp();
    if (app)
        app->WriteProfileString(kSection, key, v);
    else
        host::profile::WriteString(kSection, key, v);
}

template <size_t N>
void ReadKeys(QSettings& s, const IntKey (&keys)[N]) {
    for (const IntKey& k : keys)
        s.*k.field = GetInt(k.name, k.def);
}

template <size_t N>
void WriteKeys(const QSettings& s, const IntKey (&keys)[N]) {
    for (const IntKey& k : keys)
        PutInt(k.name, s.*k.field);
}

template <size_t N>
void SetDefaults(QSettings& s, const IntKey (&keys)[N]) {
    for (const IntKey& k : keys)
        s.*k.field = k.def;
}

// A stored driver text against one driver: "Primary" exactly for the primary one, the GUID text
// without regard to case for the others.
bool Matches(const char* stored, DWORD primary, const GUID& guid) {
    if (primary) return std::strcmp(stored, "Primary") == 0;
    char text[33];
    GuidToText(text, guid);
    return host::stricmp(stored, text) == 0;
}

template <typename T>
LONG FindStored(const std::string& stored, const std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (Matches(stored.c_str(), list[i].primary, list[i].guid)) return static_cast<LONG>(i);
    return 0;
}

// The entry at an index; out of range (an empty list, or -1 from a list without a selection)
// gives the first entry, null for an empty list.
template <typename T>
T* EntryAt(std::vector<T>& list, LONG& index) {
    if (list.empty()) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) index = 0;
    return &list[static_cast<size_t>(index)];
}

template <typename T>
const char* StoredText(const T* entry, char (&buf)[33]) {
    if (entry->primary) return "Primary";
    GuidToText(buf, entry->guid);
    return buf;
}

}  // namespace

int QSystemInfo::LoadSettings() {
    QSettings& s = settings;
    SetDefaults(s, kRenderKeys);
    SetDefaults(s, kSoundKeys);
    SetDefaults(s, kCameraKeys);
    MultiTex = 1;
    s.DriverIndex = s.DeviceIndex = s.VidMode = s.SoundDriverIndex = 0;
    s.TexFormat = 0;

    s.DriverIndex = FindStored(GetText("2DDriver"), drivers);
    // The checks below look at the entries of the indexes just read: the current-selection
    // pointers are not set before the first save.
    QDriverInfo* driver =
        s.DriverIndex < static_cast<LONG>(drivers.size()) ? &drivers[s.DriverIndex] : nullptr;
    std::string device = GetText("3DDevice");
    if (!device.empty() && driver) {
        for (size_t i = 0; i < driver->devices.size(); ++i) {
            char text[33];
            GuidToText(text, driver->devices[i].guid);
            if (host::stricmp(device.c_str(), text) == 0) {
                s.DeviceIndex = static_cast<LONG>(i);
                break;
            }
        }
    }
    QDeviceInfo* dev = driver && s.DeviceIndex < static_cast<LONG>(driver->devices.size())
                           ? &driver->devices[s.DeviceIndex]
                           : nullptr;
    s.TexFormat = GetInt("TexFormat", 0);
    if (!dev || s.TexFormat < 0 || s.TexFormat >= static_cast<LONG>(dev->texFormats.size())) s.TexFormat = 0;
    s.VidMode = GetInt("VidMode", 0);
    if (!driver || s.VidMode < 0 || s.VidMode >= static_cast<LONG>(driver->modes.size())) s.VidMode = 0;

    ReadKeys(s, kRenderKeys);
    MultiTex = GetInt("MultiTex", 1);
    s.SoundDriverIndex = FindStored(GetText("DSDriver"), soundDrivers);
    ReadKeys(s, kSoundKeys);
    ReadKeys(s, kCameraKeys);
    return 1;
}

int QSystemInfo::SaveSettings() {
    QSettings& s = settings;
    char buf[33];
    pCurDriver = EntryAt(drivers, s.DriverIndex);
    pCurDevice = pCurDriver ? EntryAt(pCurDriver->devices, s.DeviceIndex) : nullptr;
    pCurMode = pCurDriver ? EntryAt(pCurDriver->modes, s.VidMode) : nullptr;
    pCurTexFormat = pCurDevice ? EntryAt(pCurDevice->texFormats, s.TexFormat) : nullptr;
    // An empty list (a start whose analysis stopped early, or a machine without such an entry)
    // offers no choice to store: the player's stored choice stays for the next run.
    if (pCurDriver) PutText("2DDriver", StoredText(pCurDriver, buf));
    if (pCurDevice) {
        GuidToText(buf, pCurDevice->guid);
        PutText("3DDevice", buf);
    }
    if (pCurMode) PutInt("VidMode", s.VidMode);
    if (pCurTexFormat) PutInt("TexFormat", s.TexFormat);
    WriteKeys(s, kRenderKeys);
    PutInt("MultiTex", MultiTex);

    pCurSoundDriver = EntryAt(soundDrivers, s.SoundDriverIndex);
    if (pCurSoundDriver) PutText("DSDriver", StoredText(pCurSoundDriver, buf));
    // Written in this order: volume, CD, MIDI, then the performance switch.
    PutInt("SoundVol", s.SoundVol);
    PutInt("CDVol", s.CDVol);
    PutInt("MIDIDevice", s.MIDIDevice);
    PutInt("HighSoundPerformance", s.HighSoundPerformance);
    PutInt("CamTransSpeed", s.CamTransSpeed);
    PutInt("CamRotSpeed", s.CamRotSpeed);
    WriteKeys(s, kCameraKeys);
    return 1;
}

LONG* FindSetting(const char* key) {
    if (!key) return nullptr;
    if (std::strcmp(key, "MultiTex") == 0) return &g_sysInfo.MultiTex;
    const std::span<const IntKey> tables[] = {kRenderKeys, kSoundKeys, kCameraKeys};
    for (const auto& table : tables)
        for (const IntKey& k : table)
            if (std::strcmp(k.name, key) == 0) return &(g_sysInfo.settings.*(k.field));
    return nullptr;
}
