#include "tools/fuzz/fuzz_support.h"

#include <new>

#include "levels/level.h"
#include "objects/archive.h"
#include "objects/kinds.h"
#include "objects/menu_def.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "shell/log.h"
#include "shell/startup.h"
#include "tests/objects/test_kind.h"
#include "tools/mrxdata/texture_device.h"
#include "shell/frame.h"
#include "shell/startup_sound.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_type.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da.h"
#include "world/explosion.h"
#include "world/terrain.h"

// The game's log, error box and loading lines: the readers' messages are not wanted while fuzzing.
void Log(const char*) {}
void ErrorBox(const char*) {}
void LoadingLog(const char*, float) {}

// The flight routines a projectile type chooses when it loads; the readers never run them.
void PROJ_MoveDefault(QProjectile*, QProjectileType*) {}
void PROJ_MoveArc(QProjectile*, QProjectileType*) {}
void PROJ_MoveBounce(QProjectile*, QProjectileType*) {}
void PROJ_MoveBeam(QProjectile*, QProjectileType*) {}
void PROJ_MoveInstant(QProjectile*, QProjectileType*) {}

// The start-up's devices and the settings, which the game's start-up would fill.
LPDIRECTDRAW4 g_pDD4 = nullptr;
LPDIRECT3D3 g_pD3D = nullptr;
LPDIRECT3DDEVICE3 g_pD3DDevice = nullptr;
LPDIRECTSOUND g_pDS = nullptr;  // made by StartSoundDevice, so sounds load into buffers
QSystemInfo g_sysInfo;
QLevelEntry* g_pCurLevelRec = nullptr;  // no catalogue level: a level record becomes no current level
float g_frameTime = 0.05f;  // the cursors' animation step

void StartTextureDevice() {
    static auto* device = new TextureDevice;
    static auto* render = new RenderDevice;  // the DA frames' materials
    (void)device;
    (void)render;
}

void StartSoundDevice() {
    if (g_pDS) return;
    if (FAILED(DirectSoundCreate(nullptr, &g_pDS, nullptr))) {
        g_pDS = nullptr;
        return;
    }
    g_pDS->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
}

void ResetTextures() {
    textureMan.Release();
    textureMan.Init();
}

// The tests' own kind with its references and lists, a second kind for references of the wrong
// kind (the spell's), explosion types (a model type with its own fields and sound), static types
// with their models, DA effects (under kind 3, since the tests' kind has the DA's), terrains,
// sounds, the interface resources and the game information under their own kinds, the unit and
// building types with their player-object parts, the projectile and weapon types, and the level
// resources with their terrains.
void RegisterGameKinds() {
    RegisterTestKind();
    RegisterKdfKind(kFuzzSecondKind, []() -> QResource* { return new (std::nothrow) TestDef; });
    RegisterKdfKind(KIND_EXPLOSION, []() -> QResource* { return new (std::nothrow) QExplosionType; });
    RegisterKdfKind(KIND_STATIC, []() -> QResource* { return new (std::nothrow) QStaticType; });
    RegisterKdfKind(KIND_TI, []() -> QResource* { return new (std::nothrow) QTIType; });
    RegisterKdfKind(KIND_TERRAIN, []() -> QResource* { return new (std::nothrow) QTerrain; });
    RegisterKdfKind(kFuzzDAKind, []() -> QResource* { return new (std::nothrow) QDA; });
    RegisterKdfKind(KIND_BITMAP, []() -> QResource* { return new (std::nothrow) QBitmap; });
    RegisterKdfKind(KIND_CURSOR, []() -> QResource* { return new (std::nothrow) QCursor; });
    RegisterKdfKind(KIND_GAMEINFO, []() -> QResource* { return new (std::nothrow) QGameInfo; });
    RegisterKdfKind(KIND_BUTTON, []() -> QResource* { return new (std::nothrow) QButtonDef; });
    RegisterKdfKind(KIND_SOUND, []() -> QResource* { return new (std::nothrow) QSound; });
    RegisterKdfKind(KIND_UNIT, []() -> QResource* { return new (std::nothrow) QUnitType; });
    RegisterKdfKind(KIND_BUILDING, []() -> QResource* { return new (std::nothrow) QBuildingType; });
    RegisterKdfKind(KIND_PROJECTILE, []() -> QResource* { return new (std::nothrow) QProjectileType; });
    RegisterKdfKind(KIND_WEAPON, []() -> QResource* { return new (std::nothrow) QWeaponType; });
    RegisterKdfKind(KIND_SPELL, []() -> QResource* { return new (std::nothrow) QSpellType; });
    RegisterKdfKind(KIND_LEVEL, []() -> QResource* { return new (std::nothrow) QLevel; });
}

IDirectDrawSurface4* FuzzDestination() {
    static IDirectDrawSurface4* surface = [] {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = d.dwHeight = 64;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* s = nullptr;
        if (g_pDD4) g_pDD4->CreateSurface(&d, &s, nullptr);
        return s;
    }();
    return surface;
}

std::string PackInput(const std::string& index, const std::string& data) {
    std::string out;
    out += static_cast<char>(index.size() & 0xFF);
    out += static_cast<char>((index.size() >> 8) & 0xFF);
    return out + index + data;
}

bool UnpackInput(const uint8_t* bytes, size_t size, std::string* index, std::string* data) {
    if (size < 2) return false;
    size_t n = bytes[0] | (static_cast<size_t>(bytes[1]) << 8);
    if (n > size - 2) n = size - 2;
    index->assign(reinterpret_cast<const char*>(bytes) + 2, n);
    data->assign(reinterpret_cast<const char*>(bytes) + 2 + n, size - 2 - n);
    return true;
}

