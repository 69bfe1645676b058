#include "levels/level_load.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "levels/ai_grid.h"
#include "levels/atmosphere.h"
#include "levels/batch_man.h"
#include "levels/grid_man.h"
#include "levels/level.h"
#include "levels/level_objects.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "levels/player_ai.h"
#include "levels/timer_man.h"
#include "levels/unit_ai.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "platform/cd_audio.h"
#include "platform/data_folders.h"
#include "platform/material.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/log.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "ui/minimap.h"
#include "ui/screens/end_screens.h"
#include "ui/screens/item_buy.h"
#include "ui/screens/splash.h"
#include "ui/vision_map.h"
#include "units/city_man.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/side_rules.h"
#include "units/spell.h"
#include "world/particle_system.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

DWORD g_bLoadForEdit;
QLoadedItems g_loadedHumanItems;
QLoadedItems g_loadedComputerItems;

namespace {

constexpr int kVisionBytes = 512 * 512;
// The menu-flag bits of the computer side's bought types: players 1 and 2.
constexpr DWORD kComputerPlayerBits = 0x6000000;

// The loader's copies of the file's reinforcements and objectives (counts 0 until read).
QRForceBlock s_rforceCopy[kMaxRForceBlocks];
DWORD s_nRForceCopy;
QObjective s_objectiveCopy[kMaxObjectives];
DWORD s_nObjectiveCopy;

void Show(const char* line) {
    LoadingLog(line, 1.0f);
}

bool Finite(const D3DVECTOR& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A fixed text array of the head; its last byte always ends it, since later readers take it as
// a string whether or not the file ended it.
template <size_t N>
bool ReadText(RawReader& r, char (&text)[N]) {
    if (!r.Bytes(reinterpret_cast<BYTE*>(text), N)) return false;
    text[N - 1] = '\0';
    return true;
}

// Where the next field of the file begins, in the loader's block table.
void Note(host::FILE* f, const std::string& name, long past = 0) {
    g_loadedBlocks.Note(name, host::ftell(f) + past);
}

// Each of the first n ids names a record of the archive of that kind; the index is read, nothing
// is loaded.
bool IdsName(const DWORD* ids, DWORD n, DWORD kind) {
    for (DWORD i = 0; i < n; ++i) {
        if (g_kdf.KindOfId(static_cast<LONG>(ids[i])) != static_cast<LONG>(kind)) return false;
    }
    return true;
}

// Takes every entry of the id out of the list, the others keeping their order.
void RemoveId(QDefList& list, LONG id) {
    LONG kept = 0;
    for (LONG i = 0; i < list.count; ++i)
        if (list.defs[i]->id != id) list.defs[kept++] = list.defs[i];
    list.count = kept;
}

// Steps 17 to 19 for one side: every loaded id allowed for the side, flagged for its players and
// no longer researchable; unless the file is a level start, the loaded lists become the screen's.
void CarryOver(const QLoadedItems& loaded, QBoughtItems& bought, int side, DWORD playerBits) {
    QSideRules* rules = GetSideRules(side);
    const struct {
        const DWORD* ids;
        DWORD n;
        DWORD kind;
        int (*allow)(const char*, int);
        QDefList* research;
    } lists[] = {{loaded.projs, loaded.nProjs, KIND_PROJECTILE, AllowProj, rules ? &rules->researchProjs : nullptr},
                 {loaded.spells, loaded.nSpells, KIND_SPELL, AllowSpell, rules ? &rules->researchSpells : nullptr}};
    for (const auto& l : lists)
        for (DWORD i = 0; i < l.n; ++i) {
            const KdfRecord rec = g_kdf.LoadRecord(static_cast<LONG>(l.ids[i]), 1, static_cast<LONG>(l.kind));
            auto* def = rec.ok ? dynamic_cast<QMenu*>(rec.object) : nullptr;
            if (!def) continue;
            l.allow(def->name, side);
            def->flags |= playerBits;
            if (l.research) RemoveId(*l.research, def->id);
        }
    if (!(g_bLevelStart & 1)) bought = loaded;
}

class LevelLoader {
public:
    // Step 1's temporary timer table, empty.
    LevelLoader() { timers_.Init(); }
    ~LevelLoader() {
        Close();
        timers_.Release();
    }

    // Steps 5 to 27 after the pools were made again; 0 or the failing step's code.
    int Run(const char* name);
    // The failure handling: the file closed, the code logged and shown.
    void Fail(int code);

private:
    int Open(const char* name);
    int ReadHead();
    int ReadTaggedBlocks();
    int ReadWorld();
    int ReadTerrain();
    int ReadPlayers();
    int ReadObjects();
    int ReadManagers();
    void StartLevel();
    void RebuildScene();
    int ScreensAndMusic();
    void Finish();

    bool Tag(const char* tag);
    int ReadBought(QLoadedItems& items, const std::string& side, int firstCode);

    void Close() {
        if (f_) host::fclose(f_);
        f_ = nullptr;
    }

    host::FILE* f_ = nullptr;
    QTimerMan timers_;
};

// The whole load after the pools are made again; 0 or the failing step's code.
int LevelLoader::Run(const char* name) {
    if (const int rc = Open(name)) return rc;
    for (int (LevelLoader::*step)() : {&LevelLoader::ReadHead, &LevelLoader::ReadTaggedBlocks,
                                       &LevelLoader::ReadWorld, &LevelLoader::ReadTerrain,
                                       &LevelLoader::ReadPlayers, &LevelLoader::ReadObjects,
                                       &LevelLoader::ReadManagers})
        if (const int rc = (this->*step)()) return rc;
    // The campaign carries what the sides bought from level to level.
    if (g_bScenario == 0 && !g_bLoadForEdit) {
        const DWORD localBit = 1u << (24 + g_sysInfo.localPlayer);
        CarryOver(g_loadedHumanItems, g_humanBought, 1, localBit);
        CarryOver(g_loadedComputerItems, g_computerBought, 2, kComputerPlayerBits);
    }
    if (g_bLevelStart & 1) StartLevel();
    RebuildScene();
    if (!g_bResetHardware && !g_bEditPlace && !g_bLoadForEdit)
        if (const int rc = ScreensAndMusic()) return rc;
    Finish();
    return 0;
}

void LevelLoader::Fail(int code) {
    Close();
    char line[64];
    std::snprintf(line, sizeof line, "load level...FAILED(%d)", code);
    Log(line);
    ErrorBox(line);
}

// Step 5.
int LevelLoader::Open(const char* name) {
    char line[128];
    std::snprintf(line, sizeof line, "attempt open level %s...", name);
    Log(line);
    char path[kPathSize];
    if (!GetQsvPath(path, name)) return 1;
    f_ = host::fopen(path, "rb");
    if (!f_) return 2;
    std::snprintf(line, sizeof line, "attempt open level %s...OK", name);
    Log(line);
    std::snprintf(line, sizeof line, "open level %s... OK", name);
    Show(line);
    return 0;
}

// Step 6.
int LevelLoader::ReadHead() {
    RawReader r(f_);
    char magic[kLevelMagicSize + 1] = {};
    Note(f_, "magic");
    if (!r.Bytes(reinterpret_cast<BYTE*>(magic), kLevelMagicSize)) return 200;
    if (host::stricmp(magic, kLevelMagic) != 0) return 201;
    Note(f_, "flags1");
    if (!r.U32(g_bScenario)) return 333;
    Note(f_, "flags2");
    if (!r.U32(g_bLevelStart)) return 3333;
    const std::pair<const char*, std::pair<char*, size_t>> texts[] = {
        {"partTitle", {partTitle, kTitleSize}},
        {"levelTitle", {levelTitle, kTitleSize}},
        {"story", {story, kStorySize}},
        {"voiceFile", {voiceFile, kVoiceFileSize}},
        {"primObjectives", {g_primObjectives, kObjectiveTextSize}},
        {"secObjectives", {g_secObjectives, kObjectiveTextSize}},
        {"script", {g_script, kScriptSize}}};
    int code = 1000;
    for (const auto& [name, text] : texts) {
        Note(f_, name);
        // The last byte always ends the text, since later readers take it as a string whether
        // or not the file ended it.
        if (!r.Bytes(reinterpret_cast<BYTE*>(text.first), text.second)) return code;
        text.first[text.second - 1] = '\0';
        ++code;
    }
    Note(f_, "markX");
    if (!r.U32(g_mapMarkX)) return 1007;
    Note(f_, "markY");
    if (!r.U32(g_mapMarkY)) return 1008;
    Note(f_, "nextLevel");
    if (!ReadText(r, g_nextLevel)) return 1009;
    Note(f_, "cdTrack");
    if (!r.U32(g_levelCdTrack)) return 334;
    return 0;
}

// Whether the tag stands at the file's position: read over when it does, put back when other
// bytes stand there; bytes that cannot be read at all are left read.
bool LevelLoader::Tag(const char* tag) {
    const long at = host::ftell(f_);
    const size_t n = std::strlen(tag);
    char bytes[32];
    if (host::fread(bytes, n, 1, f_) != 1) return false;
    if (std::memcmp(bytes, tag, n) == 0) return true;
    host::fseek(f_, at, SEEK_SET);
    return false;
}

// A bought list pair: count, ids, count, ids, with the codes from firstCode on. A count beyond
// the array, or a counted id that names no type of the list's kind, is a damaged file.
int LevelLoader::ReadBought(QLoadedItems& items, const std::string& side, int firstCode) {
    RawReader r(f_);
    Note(f_, side + "ProjsCount");
    if (!r.U32(items.nProjs) || items.nProjs > kMaxBoughtItems) return firstCode;
    Note(f_, side + "Projs");
    for (DWORD& id : items.projs)
        if (!r.U32(id)) return firstCode + 1;
    if (!IdsName(items.projs, items.nProjs, KIND_PROJECTILE)) return firstCode + 1;
    Note(f_, side + "SpellsCount");
    if (!r.U32(items.nSpells) || items.nSpells > kMaxBoughtItems) return firstCode + 2;
    Note(f_, side + "Spells");
    for (DWORD& id : items.spells)
        if (!r.U32(id)) return firstCode + 3;
    if (!IdsName(items.spells, items.nSpells, KIND_SPELL)) return firstCode + 3;
    return 0;
}

// Step 7.
int LevelLoader::ReadTaggedBlocks() {
    Note(f_, "boughtTag");
    if (Tag("BOUGHTITEMS"))
        if (const int rc = ReadBought(g_loadedHumanItems, "human", 2021)) return rc;
    Note(f_, "computerBoughtTag");
    if (Tag("COMPUTERBOUGHTITEMS")) {
        if (const int rc = ReadBought(g_loadedComputerItems, "computer", 2025)) return rc;
        RawReader r(f_);
        Note(f_, "computerMoneyLeft");
        if (!r.I32(g_computerMoneyLeft)) return 2029;
    }
    Note(f_, "rforceTag");
    if (Tag("RFORCEHEADER")) {
        Note(f_, "rforceCount");
        Note(f_, "rforce", 4);
        if (!RFORCE_Load(f_)) return 2901;
        std::memcpy(s_rforceCopy, g_rforce, sizeof s_rforceCopy);
        s_nRForceCopy = g_nRForce;
    }
    Note(f_, "objectiveTag");
    if (Tag("OBJECTIVEHEADER")) {
        Note(f_, "objectiveCount");
        Note(f_, "objectives", 4);
        if (!OBJECTIVES_Load(f_)) return 2902;
        std::memcpy(s_objectiveCopy, g_objectives, sizeof s_objectiveCopy);
        s_nObjectiveCopy = g_nObjectives;
    }
    return 0;
}

// Step 8: the counter table, the two vision maps and the atmosphere.
int LevelLoader::ReadWorld() {
    RawReader r(f_);
    // The table is read whole, then taken apart into its little-endian counters.
    constexpr int kCounters = kObjInfoRecords * kObjInfoCounters;
    static BYTE table[kCounters * 2];
    Note(f_, "counters");
    // Without a game there is nothing to read the blocks into.
    if (!pObjInfo || !g_visionMap || !g_exploredMap || !g_visionCopy || !r.Bytes(table, sizeof table)) return 3;
    for (int i = 0; i < kCounters; ++i)
        pObjInfo[i] = GetU16(table + 2 * i);
    Note(f_, "vision");
    if (!r.Bytes(g_visionMap, kVisionBytes)) return 4;
    Note(f_, "explored");
    if (!r.Bytes(g_exploredMap, kVisionBytes)) return 5;
    std::memcpy(g_visionCopy, g_visionMap, kVisionBytes);
    Note(f_, "atmosphere");
    for (DWORD& word : g_atmosphere)
        if (!r.U32(word)) return 599;
    return 0;
}

// Step 9: the terrain of the level, requested as a terrain.
int LevelLoader::ReadTerrain() {
    RawReader r(f_);
    DWORD id;
    Note(f_, "terrainId");
    if (!r.U32(id)) return 600;
    Log("terrain load...");
    if (g_pTerrain) g_kdf.Release(g_pTerrain->id);
    const KdfRecord rec = g_kdf.LoadRecord(static_cast<LONG>(id), 1, static_cast<LONG>(KIND_TERRAIN));
    g_pTerrain = rec.ok ? dynamic_cast<QTerrain*>(rec.object) : nullptr;
    if (!g_pTerrain) return 1000;
    Note(f_, "fog");
    Note(f_, "fogColours", 20);
    if (!g_pTerrain->LoadRaw(f_)) return 601;
    Log("terrain load...OK");
    return 0;
}

// Steps 10 and 11: the players, the camera height and the local player's camera.
int LevelLoader::ReadPlayers() {
    Log("load player data...");
    for (int i = 0; i < kPlayerCount; ++i) {
        Note(f_, "players[" + std::to_string(i) + "]");
        if (!g_players[i].LoadRaw(f_)) return 6;
    }
    Show("player.Load()... OK");
    RawReader r(f_);
    float height;
    Note(f_, "camHeight");
    // The ground following flies the camera at this height.
    if (!r.F32(height) || !std::isfinite(height)) return 107;
    g_camHeight = height;
    QPlayer& local = g_players[g_sysInfo.localPlayer];
    // The view matrix and the terrain's distance tests run on the camera.
    for (const D3DVECTOR* v : {&local.camT, &local.camF, &local.camU, &local.camR})
        if (!Finite(*v)) return 6;
    g_pCurPlayer = &local;
    g_cam.vPosition = local.camT;
    g_cam.vDir = local.camF;
    g_cam.vUp = local.camU;
    g_cam.vRight = local.camR;
    BuildCameraViewMatrix();
    g_bViewChanged = 1;
    g_bViewLock = 1;
    Log("load player data...OK");
    return 0;
}

// Steps 12 and 13: every object into the slot of its saved index.
int LevelLoader::ReadObjects() {
    return LoadObjectLists(f_, g_loadedBlocks, Log, Show);
}

// Steps 14 to 16: the managers, the clock, the computer players and the side rules.
int LevelLoader::ReadManagers() {
    Log("load grid man...");
    Note(f_, "grids");
    if (!gridMan.Load(f_)) return 300;
    Log("load grid man...OK");
    Show("gridMan.Load()... OK");
    Log("load batch man...");
    Note(f_, "groups");
    if (!batchMan.LoadRaw(f_)) return 301;
    Log("load batch man...OK");
    Show("batchMan.Load()... OK");
    Log("load timer man...");
    timers_.Init();
    Note(f_, "timerCount");
    Note(f_, "timers", 4);
    const int timersRead = timers_.Load(f_);
    timers_.Release();
    if (!timersRead) return 302;
    Log("load timer man...OK");
    Log("load CityMan...");
    Note(f_, "cities");
    if (!cityMan.Load(f_)) return 303;
    Log("load CityMan...OK");
    Show("cityMan.Load()... OK");
    g_bShowClock = 0;
    RawReader r(f_);
    float clock;
    Note(f_, "clock");
    if (!r.F32(clock)) return 400;
    g_gameClock = (g_bLevelStart & 1) ? 0.0f : clock;
    Log("load brains...");
    for (int i = 0; i < kPlayerCount; ++i) {
        Note(f_, "computers[" + std::to_string(i) + "]");
        if (!g_aiCtl[i].LoadRaw(f_)) return 401;
    }
    Log("load brains...OK");
    Show("load brains... OK");
    Log("attempting level load...");
    Note(f_, "humanSide");
    long second = 0;
    const int sides = g_level.LoadSides(f_, &second);
    if (second) g_loadedBlocks.Note("computerSide", second);
    if (!sides) return 500;
    Log("attempting level load...OK");
    Show("load level... OK");
    return 0;
}

// Step 20: each player buys its random projectiles; the kill and statistics counters of every
// record start again, while the counts of live objects and stock stay.
void LevelLoader::StartLevel() {
    for (int player = 0; player < kPlayerCount; ++player)
        BuyPlayerProjs(player);
    for (int rec = 0; rec < kObjInfoRecords; ++rec) {
        WORD* c = pObjInfo + rec * kObjInfoCounters;
        for (const auto& [from, to] : {std::pair{10, 30}, std::pair{32, 52}, std::pair{64, 84}})
            for (int byte = from; byte < to; byte += 2)
                c[byte / 2] = 0;
    }
}

// Steps 21 to 23: the terrain's colours and fog into the view, the grids, the textures, the
// particles and the objectives.
void LevelLoader::RebuildScene() {
    g_bViewChanged = 1;
    QTerrain* t = g_pTerrain;
    t->BakeVertexColours();
    g_fogColour = t->fogColour;
    g_fogColour2 = t->fogColour2;
    g_fogDensity = t->fogDensity;
    g_fogStart = t->fogStart;
    g_fogStart2 = t->fogStart2;
    if (g_pMaterial) {
        const DWORD c = t->fogColour2;
        g_pMaterial->material.diffuse.r = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        g_pMaterial->material.diffuse.g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        g_pMaterial->material.diffuse.b = static_cast<float>(c & 0xFF) / 255.0f;
        g_pMaterial->dirty = 1;
        g_pMaterial->Apply(g_pD3DDevice);
        if (g_pViewport) g_pViewport->SetBackground(g_pMaterial->handle);
    }
    g_terrainView.Init(t);
    g_fpsTime = 0.0f;
    g_fpsFrames = 0;
    gridMan.InitialUpdate();
    if (g_pD3D) g_pD3D->EvictManagedTextures();
    PARTICLESYSTEM_Init();
    OBJECTIVES_Init(g_script, kScriptSize);
    if (g_bLevelStart & 1) return;
    // A game in progress goes on with the objectives and reinforcements it was saved with.
    std::memcpy(g_rforce, s_rforceCopy, sizeof g_rforce);
    g_nRForce = s_nRForceCopy;
    std::memcpy(g_objectives, s_objectiveCopy, sizeof g_objectives);
    g_nObjectives = s_nObjectiveCopy;
    SplitObjectiveText();
}

// Steps 24 and 25: the objectives and item-buy screens at the start of a campaign level, then the
// level's music (a track chosen at random when it names none). 0, or 5000 and 5001 for the screens.
int LevelLoader::ScreensAndMusic() {
    if ((g_bLevelStart & 1) && g_bScenario == 0 && !g_bTitleMode) {
        if (!RunObjectivesScreen()) {
            Log("Error in objective screen.");
            return 5000;
        }
        CD_Stop();
        CD_PlayTrack(6, 0, 0);
        if (!DoItemBuy()) {
            Log("Error in DoItemBuy()");
            return 5001;
        }
    }
    CD_Stop();
    if (g_levelCdTrack == 0) g_levelCdTrack = 1 + static_cast<DWORD>(host::rand() % 4);
    CD_PlayTrack(static_cast<int>(g_levelCdTrack), 0, 0);
    return 0;
}

// Steps 26 and 27.
void LevelLoader::Finish() {
    FadeOutScreen(2000);
    Close();
    Log("load level...OK");
    AI_ScanPlayersPresent();
    g_aiNewCityClock = 0.0f;
    g_aiNewCityDue = 0;
    LARGE_INTEGER now;
    if (QueryPerformanceCounter(&now)) g_perfLast = now.QuadPart;
    miniMapMan.ClearVision();
    g_frameTime = 0.0f;
    g_bMiniMapRefresh = 1;
}

// Steps 1 to 3: the level's texts, the reinforcements, the reveal switch, the resource flags,
// the sound voices, the selection and the panel.
void Prepare() {
    for (char* text : {partTitle, levelTitle, story, voiceFile, g_primObjectives, g_secObjectives, g_script,
                       g_nextLevel})
        text[0] = '\0';
    g_nRForce = 0;
    s_nRForceCopy = 0;
    s_nObjectiveCopy = 0;
    g_bTestMode = 0;
    Log("load level...");
    for (DWORD& flag : g_aiResourceAvailable)
        flag = 1;
    SOUND3D_Release();
    Log("load level...SOUND3D_Release()");
    g_nSelected = 0;
    g_pHover = nullptr;
    uiMan.SetMode(0);
}

// The groups' units, the cities' members and the computer players' repair lists name objects of
// the pools that go now: they go with them, so that a load that fails before their blocks leaves
// no manager walking freed objects.
void ForgetPooledObjects() {
    batchMan.Init();
    cityMan.Release();
    for (QPlayerAI& ai : g_aiCtl) {
        std::fill(std::begin(ai.repairList), std::end(ai.repairList), nullptr);
        ai.repairCount = 0;
    }
    g_pPlacing = nullptr;
}

// Step 4: the pools emptied and made again. The particle systems' kind lists name bursts of
// the old pool; they are emptied with it, so that no later burst walks freed ones.
bool RemakePools() {
    ParticleSystemsClear();
    ForgetPooledObjects();
    g_procMan.Release();
    Log("load level...g_procMan.Release()");
    Log("load level...g_procMan.Init()...");
    if (!g_procMan.Init()) return false;
    Log("load level...g_procMan.Init()...OK");
    Log("load level...g_pTerrain->ResetTriDist()...");
    return true;
}

}  // namespace

int LoadLevel(const char* name) {
    Trace("LoadLevel(%s)", name);
    if (Fault("LoadLevel")) return 8;
    g_loadedBlocks.Clear();
    Prepare();
    LevelLoader loader;
    if (!RemakePools()) return 8;
    const int rc = loader.Run(name);
    if (rc) loader.Fail(rc);
    return rc;
}
