#include "tools/mrxdata/level_compile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "host/api.h"
#include "host/null/null_driver.h"
#include "levels/level_load.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "objects/archive.h"
#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/log.h"
#include "shell/startup.h"
#include "tools/mrxdata/game_setup.h"
#include "tools/mrxdata/level_compare.h"
#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/tree_check.h"
#include "tools/writers/file_out.h"
#include "ui/screens/item_buy.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/occupancy.h"
#include "units/side_rules.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace fs = std::filesystem;

namespace {

// The generator's seed of every compile, so that two builds draw the same numbers.
constexpr unsigned kCompileSeed = 1;
constexpr float kDegrees = 3.14159265f / 180.0f;
// The level's names in the work folder: the plain file, the saved one and its second save.
constexpr const char* kPlainName = "PLAIN";
constexpr const char* kSavedName = "SAVED";
constexpr const char* kResavedName = "RESAVED";

// A folder of its own that the game takes for its install: kdf/ holds the archive (links to its
// two files), qsv/ the files the compile writes. Removed at the end.
class WorkFolder {
public:
    WorkFolder() : path_(fs::temp_directory_path() / ("mrxdata-level-" + std::to_string(::getpid()))) {}
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool Make(const std::string& archive, std::string* why) {
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directories(path_ / "kdf", ec);
        fs::create_directories(path_ / "qsv", ec);
        name_ = fs::path(archive).filename().string();
        for (const char* ending : {".DIX", ".KDF"}) {
            const fs::path file = fs::absolute(archive + ending, ec);
            fs::create_symlink(file, path_ / "kdf" / (name_ + ending), ec);
            if (ec) {
                *why = "the work folder " + path_.string() + " cannot hold the archive: " + ec.message();
                return false;
            }
        }
        return true;
    }
    std::string Path() const { return path_.string(); }
    const std::string& Archive() const { return name_; }
    std::string Level(const char* name) const { return (path_ / "qsv" / (std::string(name) + ".QSV")).string(); }

private:
    fs::path path_;
    std::string name_;
};

std::string At(const std::string& source, int line) {
    return source + ": line " + std::to_string(line) + ": ";
}

// The side rules in source order, then every allowed type flagged for its side.
bool ApplySideRules(const LevelSourceRefs& refs, const std::string& source, std::string* why) {
    for (const SideRuleLine& r : refs.sideRules) {
        const char* name = r.name.c_str();
        int rc = SIDE_NOT_FOUND;
        if (g_kdf.FindId(name, r.kind)) {
            if (r.verb == "ALLOW") {
                rc = r.kind == KIND_UNIT       ? AllowUnit(name, r.side)
                     : r.kind == KIND_BUILDING ? AllowBuilding(name, r.side)
                     : r.kind == KIND_PROJECTILE ? AllowProj(name, r.side)
                     : r.kind == KIND_SPELL    ? AllowSpell(name, r.side)
                                               : AllowTI(name, r.side);
            } else if (r.verb == "GIVE") {
                rc = r.kind == KIND_PROJECTILE ? GiveProj(name, r.side)
                     : r.kind == KIND_SPELL    ? GiveSpell(name, r.side)
                                               : GiveTI(name, r.side);
            } else {
                rc = r.kind == KIND_PROJECTILE ? AddResearchableProj(name, r.side) : AddResearchableSpell(name, r.side);
            }
        }
        if (rc == SIDE_NOT_FOUND) {
            *why = At(source, r.line) + "\"" + r.name + "\" is no " + KindName(r.kind) + " of the archive";
            return false;
        }
        if (rc != SIDE_OK) {
            *why = At(source, r.line) + "the side's list refuses \"" + r.name + "\" (code " + std::to_string(rc) + ")";
            return false;
        }
    }
    FlagAllAllowed(1);
    FlagAllAllowed(2);
    return true;
}

QGameObj* Create(DWORD kind, const SpawnInfo& spawn) {
    if (kind == KIND_UNIT) return g_procMan.CreateUnit(spawn);
    if (kind == KIND_BUILDING) return g_procMan.CreateBuilding(spawn);
    return g_procMan.CreateStatic(spawn);
}

// The object on the ground at its point, as the editor's SpawnAtPoint places one at a point it
// picked on the ground: at the ground's height under the point (units and buildings also
// dropped onto it), a static with the ground's shade, the footprint of buildings and statics
// marked.
void Place(QGameObj* o, const LevelObjectLine& l, float height, const MapDefEntry& ground) {
    const D3DVECTOR at = {l.at[0], height, l.at[2]};
    o->SetInView();
    o->Update();
    o->SetPosition(at, 1);
    if (l.kind != KIND_STATIC) o->DropToTerrain(1);
    o->SetBasis({std::sin(l.heading * kDegrees), 0, std::cos(l.heading * kDegrees)}, {0, 1, 0});
    if (l.kind == KIND_STATIC) SetShadeFromTerrain(ground, o);
    if (auto* unit = dynamic_cast<QUnit*>(o)) {
        unit->PlayIdleAnimation();
        unit->vStartPos = unit->vPos;
        return;
    }
    o->instFlags |= OBJ_OCCUPANCY_MARKED;
    MarkOccupancy(o->vPos.x, o->vPos.y, o->vPos.z, o->def->occupancyRadius);
}

// The projectiles of the unit's arm options into their docks.
bool Arm(QGameObj* o, const LevelObjectLine& l, const std::string& source, std::string* why) {
    auto* unit = dynamic_cast<QUnit*>(o);
    for (int k = 0; k < kLevelArmDocks; ++k) {
        if (l.arms[k].empty()) continue;
        const LONG proj = g_kdf.FindId(l.arms[k].c_str(), KIND_PROJECTILE);
        if (!proj) {
            *why = At(source, l.line) + "\"" + l.arms[k] + "\" is no projectile of the archive";
            return false;
        }
        if (!unit || k >= unit->nDocks || ArmDockSlot(unit, k, static_cast<DWORD>(proj)) != 1) {
            *why = At(source, l.line) + "dock " + std::to_string(k) + " of \"" + l.type + "\" lists no weapon that fires \"" +
                   l.arms[k] + "\"";
            return false;
        }
    }
    return true;
}

// What an object carries belongs to its owner. The items docked when the object is made (its
// weapons and their shells, its TIs) are made before the object takes its player; a weapon takes
// its owner's player at its first update, the rest keep the player they were made for until a
// load docks them again. Given here, so that the saved file and the file loaded back agree.
void OwnDocked(QGameObj* o) {
    for (LONG i = 0; i < o->nDocks; ++i) {
        QGameObj* d = o->docks[i].object;
        if (!d) continue;
        if (d->iPlayer != o->iPlayer)
            d->ChangePlayer(o->iPlayer);
        else
            OwnDocked(d);
    }
}

bool CreateObject(const LevelObjectLine& l, const std::string& source, std::string* why) {
    const LONG id = g_kdf.FindId(l.type.c_str(), l.kind);
    if (!id) {
        *why = At(source, l.line) + "\"" + l.type + "\" is no " + KindName(l.kind) + " of the archive";
        return false;
    }
    const D3DVECTOR at = {l.at[0], l.at[1], l.at[2]};
    float height;
    MapDefEntry ground{};
    const bool inside = g_pTerrain && at.x >= 0 && at.z >= 0 && at.x < g_pTerrain->width && at.z < g_pTerrain->depth;
    if (!inside || g_pTerrain->GetHeight(at, &height, &ground, 0, nullptr) != 1) {
        *why = At(source, l.line) + "the point " + std::to_string(at.x) + " " + std::to_string(at.z) +
               " lies off the terrain or has no ground";
        return false;
    }
    if (l.kind == KIND_BUILDING && CanBuildAt(at) != 1) {
        *why = At(source, l.line) + "the ground at " + std::to_string(at.x) + " " + std::to_string(at.z) +
               " carries no building";
        return false;
    }
    SpawnInfo spawn;
    spawn.defId = static_cast<DWORD>(id);
    spawn.player = static_cast<BYTE>(l.player);
    QGameObj* o = Create(l.kind, spawn);
    if (!o) {
        *why = At(source, l.line) + "the game makes no \"" + l.type + "\" (its pool is full or its record does not load)";
        return false;
    }
    Place(o, l, height, ground);
    if (!l.name.empty()) std::snprintf(o->name, sizeof o->name, "%s", l.name.c_str());
    if (!Arm(o, l, source, why)) return false;
    OwnDocked(o);
    // After the arms, so that the weapons docked for them take the colour as well.
    if (l.colour >= 0) o->SetColor(static_cast<BYTE>(l.colour));
    return true;
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

// Loads the level under the edit-load flag; 0 or the loader's code.
int LoadForEdit(const char* name) {
    g_bLoadForEdit = 1;
    const int rc = LoadLevel(name);
    g_bLoadForEdit = 0;
    return rc;
}

// Saves the loaded game as the level; the bought lists are the file's (nothing was bought here).
int Save(const char* name, const LevelSource& level) {
    g_humanBought = g_loadedHumanItems;
    g_computerBought = g_loadedComputerItems;
    return SaveLevel(name, level.flags1, level.flags2);
}

// The level made in the running game, then its round trip; the saved file's bytes in *file.
bool MakeInGame(const LevelSource& level, const LevelSourceRefs& refs, const std::string& source,
                const WorkFolder& work, std::string* file, std::string* why) {
    if (!WriteFileReplacing(work.Level(kPlainName), LevelFile(level).Bytes(), why)) return false;
    if (const int rc = LoadForEdit(kPlainName)) {
        *why = source + ": the game does not load the level's head: load level...FAILED(" + std::to_string(rc) + ")";
        return false;
    }
    if (!ApplySideRules(refs, source, why)) return false;
    for (const LevelObjectLine& l : refs.objects)
        if (!CreateObject(l, source, why)) return false;
    if (!CheckLevelScript(level, refs, source, why)) return false;
    if (const int rc = Save(kSavedName, level)) {
        *why = source + ": save level...FAILED(" + std::to_string(rc) + ")";
        return false;
    }
    const QLevelBlocks saved = g_savedBlocks;
    *file = FileBytes(work.Level(kSavedName));
    if (const int rc = LoadForEdit(kSavedName)) {
        *why = source + ": the saved level does not load back: load level...FAILED(" + std::to_string(rc) + ")";
        return false;
    }
    if (const int rc = Save(kResavedName, level)) {
        *why = source + ": the second save...FAILED(" + std::to_string(rc) + ")";
        return false;
    }
    std::string differ;
    for (const BlockVerdict& v : CompareLevelFiles(*file, saved, FileBytes(work.Level(kResavedName)), g_savedBlocks))
        if (v.result == BlockResult::kDiffers) differ += (differ.empty() ? "" : ", ") + v.name;
    if (!differ.empty()) {
        *why = source + ": the level saved again after its load differs in " + differ;
        return false;
    }
    return true;
}

}  // namespace

bool CheckLevelScript(const LevelSource& l, const LevelSourceRefs& r, const std::string& source, std::string* why) {
    static char text[kScriptSize];
    std::memset(text, 0, sizeof text);
    std::memcpy(text, l.script.data(), std::min(l.script.size(), sizeof text - 1));
    OBJECTIVES_Init(text, kScriptSize);
    std::string lines;
    for (const QScriptFault& f : OBJECTIVES_Faults()) {
        if (!lines.empty()) lines += "\n";
        lines += source + ": line " + std::to_string(r.scriptLine + f.line - 1) + ": script line " +
                 std::to_string(f.line) + ": " + ScriptFaultSeverity(f.severity) + ": " + f.reason;
    }
    *why = lines;
    return lines.empty();
}

// Why the game does not come up on an archive, for the designer: the failing step's own log line
// and whatever the archive's check finds missing or broken in it.
static std::string WhyTheGameDoesNotStart(const std::string& archive, const std::string& lastLine) {
    std::string why = ": game initialisation fails after \"" + lastLine + "\"";
    std::ostringstream quiet;
    CheckReport r{quiet, {}, {}};
    textureMan.Init();
    CheckArchive(archive, archive, r);
    textureMan.Release();
    for (const std::string& f : r.failures) why += "\n  " + f;
    return why;
}

bool CompileLevel(const LevelSource& level, const LevelSourceRefs& refs, const std::string& source,
                  const std::string& out, const std::string& archive, std::string* error) {
    WorkFolder work;
    if (!work.Make(archive, error)) return false;
    if (!host::null::Current()) host::SetDriver(host::null::CreateDriver());
    ToolProfile profile(work.Path());
    g_sysInfo.Reset();
    g_sysInfo.Analyse();
    g_sysInfo.LoadSettings();
    g_sysInfo.SaveSettings();
    static QLevelEntry entry;
    entry = {};
    std::snprintf(entry.archive, sizeof entry.archive, "%s", work.Archive().c_str());
    g_pCurLevelRec = &entry;
    g_bTitleMode = 0;
    std::string file;
    bool ok = false;
    bool initFailed = false;
    std::string lastLine;
    if (!CreateGameDisplay(GameDisplayRequest{})) {
        *error = source + ": no display to bring the game up on";
    } else if (!GameInit()) {
        initFailed = true;
        lastLine = LastLogLine();
    } else {
        host::srand(kCompileSeed);
        ok = MakeInGame(level, refs, source, work, &file, error);
    }
    GameQuit();
    if (initFailed)
        *error = source + ": the game does not start on " + archive + WhyTheGameDoesNotStart(archive, lastLine);
    ReleaseGameDisplay();
    g_pCurLevelRec = nullptr;
    return ok && WriteFileReplacing(out, file, error);
}
