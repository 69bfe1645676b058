// Steps 2 and 3 of "mrxdata check": every record of an archive, and the names the game looks up.
#include <cstdio>
#include <map>
#include <set>

#include "objects/archive.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "tools/mrxdata/check_types.h"
#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/tree_check.h"
#include "tools/writers/kdf_writer.h"
#include "ui/command_panel.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/game_info.h"
#include "world/da.h"
#include "world/terrain.h"

namespace {

// A name the game looks up: its kind, the frames its reader indexes (DAs), and whether the game
// only loads it when it is there.
struct NameRule {
    const char* name;
    DWORD kind;
    DWORD frames;
    // When set, an absent name goes into the summary instead of failing the check; a name that is
    // there must still load and pass Lacks.
    bool optional;
};

// Each row is looked up by name and kind together. The frame count is 0 for kinds other than DAs,
// where it is not read.
const NameRule kNames[] = {
    {"BMPSysProjList", KIND_BITMAP, 0, false},    {"BMPSysSpineBone", KIND_BITMAP, 0, false},
    {"BMPSysLoading", KIND_BITMAP, 0, false},     {"BMPSysMouseBack", KIND_BITMAP, 0, false},
    {"CurSysMenu", KIND_CURSOR, 0, false},        {"CurSysAttack", KIND_CURSOR, 0, false},
    {"CurSysMove", KIND_CURSOR, 0, false},        {"CurSysCastSpellObj", KIND_CURSOR, 0, false},
    {"CurSysCastSpellGround", KIND_CURSOR, 0, false}, {"CurSysRepair", KIND_CURSOR, 0, false},
    {"CurSysCapture", KIND_CURSOR, 0, false},     {"CurSysGRS", KIND_CURSOR, 0, false},
    {"CurSysRescue", KIND_CURSOR, 0, false},      {"CurSysLinkFF", KIND_CURSOR, 0, false},
    {"DASysUnitElectricity", KIND_DA, 1, false},  {"DASysTransMenu", KIND_DA, 2, false},
    {"GAME_INFO", KIND_GAMEINFO, 0, false},       {"DASysLBolt", KIND_DA, 1, false},
    {"SNDSysThunder", KIND_SOUND, 0, false},      {"DASysElectricityTex", KIND_DA, 1, false},
    {"DASysSpotLight", KIND_DA, 2, false},        {"DASysBloodPool", KIND_DA, 1, false},
    {"PRJSysGuts", KIND_PROJECTILE, 0, false},    {"PRJSysIceGuts", KIND_PROJECTILE, 0, false},
    {"PRJSysHotMetal", KIND_PROJECTILE, 0, false}, {"SNDBuildingExp", KIND_SOUND, 0, true},
    {"SNDProjDeflect", KIND_SOUND, 0, true},      {"DASysParticles", KIND_DA, 26, false},
    {"DASysChrome", KIND_DA, 1, false},           {"DASysFF", KIND_DA, 2, false},
    {"DASysIODSkull", KIND_DA, 1, false},         {"BMPSysKELDOBack", KIND_BITMAP, 0, false},
    {"BMPSysExit", KIND_BITMAP, 0, false},        {"SNDDeepPresence", KIND_SOUND, 0, true},
    {"BMPSysMiniMap", KIND_BITMAP, 0, false},     {"BMPSysMiniMapBack", KIND_BITMAP, 0, false},
    {"ArrowLeft", KIND_BUTTON, 0, false},         {"ArrowRight", KIND_BUTTON, 0, false},
};

constexpr int kMouseBackSide = 64;
constexpr LONG kMiniMapSide = 93;  // the far edge of the minimap's map area
// The ground texture and the tactical map must match these two sides exactly, while the mouse back
// and minimap sides above are least sizes.
constexpr DWORD kGroundSide = 256;
constexpr LONG kMapSide = 91;

// The size of a surface, or 0 x 0 without one.
void SurfaceSize(IDirectDrawSurface4* s, DWORD* w, DWORD* h) {
    *w = *h = 0;
    // DirectDraw needs the structure's size filled in before the call.
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    // The comma joins both assignments under the one condition, so a failed query leaves 0 x 0.
    if (s && SUCCEEDED(s->GetSurfaceDesc(&d))) *w = d.dwWidth, *h = d.dwHeight;
}

std::string Size(DWORD w, DWORD h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// What a loaded resource of a rule lacks ("" when nothing).
std::string Lacks(const NameRule& rule, QResource* res) {
    // Chosen by the type of the loaded object, not by the rule's kind. Types without a branch
    // here, such as cursors and sounds, pass once they load.
    if (auto* da = dynamic_cast<QDA*>(res)) {
        // More frames than needed are accepted: DASysParticles passes with 26 or more and fails
        // with 25.
        if (da->frameCount < rule.frames)
            return std::to_string(da->frameCount) + " frames where " + std::to_string(rule.frames) + " are read";
    } else if (auto* b = dynamic_cast<QBitmap*>(res)) {
        if (std::string(rule.name) == "BMPSysMouseBack" && (b->width < kMouseBackSide || b->height < kMouseBackSide))
            return Size(static_cast<DWORD>(b->width), static_cast<DWORD>(b->height)) +
                   " where the cursor's save-under takes 64 x 64";
        // A match at position 0 makes this a prefix test, so it covers both BMPSysMiniMap and
        // BMPSysMiniMapBack.
        if (std::string(rule.name).rfind("BMPSysMiniMap", 0) == 0 && (b->width < kMiniMapSide || b->height < kMiniMapSide))
            return Size(static_cast<DWORD>(b->width), static_cast<DWORD>(b->height)) +
                   " where the minimap's map area reaches to 93 x 93";
    } else if (auto* g = dynamic_cast<QGameInfo*>(res)) {
        // The cast gives null for an empty slot as well as for another type, so both are reported
        // alike.
        if (!dynamic_cast<QBitmap*>(g->panelRes[3])) return "no pause picture (a bitmap) as panel resource 3";
    }
    return "";
}

// A terrain's ground texture and tactical map as the colour bake and the map sample them.
std::string TerrainLacks(const QTerrain* t) {
    DWORD w = 0, h = 0;
    // Comes before the size is read because frames[0] needs a DA with at least one frame.
    if (!t->groundDA || t->groundDA->frameCount < 1) return "no ground DA";
    SurfaceSize(t->groundDA->frames[0].surface, &w, &h);
    // A frame without a surface measures 0 x 0 and so is refused here as well.
    if (t->groundDA->frameCount != 1 || w != kGroundSide || h != kGroundSide)
        return "a ground DA of " + std::to_string(t->groundDA->frameCount) + " frames of " + Size(w, h) +
               " where the colour bake samples one of 256 x 256";
    if (!t->mapBitmap) return "no tactical map bitmap";
    if (t->mapBitmap->width != kMapSide || t->mapBitmap->height != kMapSide)
        return "a tactical map of " + Size(static_cast<DWORD>(t->mapBitmap->width),
                                           static_cast<DWORD>(t->mapBitmap->height)) + " where it is 91 x 91";
    return "";
}

// Ids given by more than one index entry, each named once with its count of entries.
void CheckDuplicateIds(QKdfArchive& a, const std::string& name, CheckReport& r) {
    // The map is ordered, so the failures come in rising id order; an id in three entries gives
    // one failure with the count 3.
    std::map<LONG, int> entries;
    for (int i = 0; i < a.EntryCount(); ++i)
        ++entries[a.Entry(i).id];
    for (const auto& [id, count] : entries)
        if (count > 1)
            r.Fail(name + ": id " + std::to_string(id) + " is given by " + std::to_string(count) +
                   " index entries, and the game reads only the last one's record");
}

// The header strings, which the game reads past: another text than the builder's is a warning.
void CheckHeaders(QKdfArchive& a, const std::string& name, CheckReport& r) {
    const struct {
        QFile& file;
        const char* ext;
        const char* written;
    } files[] = {{a.IndexFile(), ".DIX", kKdfIndexHeader}, {a.DataFile(), ".KDF", kKdfDataHeader}};
    for (const auto& f : files) {
        char header[kResourceStringSize] = "";
        // The header string is the first thing in each file, so reading starts from offset 0
        // wherever the position was.
        f.file.Seek(0, 0);
        // A header that cannot be read gives no warning; the comparison is made after a read that
        // returns 0.
        if (f.file.ReadString(header, sizeof header) == 0 && std::string(header) != f.written)
            r.Warn(name + f.ext + ": the header reads \"" + header + "\" where the builder writes \"" + f.written +
                   "\" (the game reads past it)");
    }
}

// Loads each distinct id once and releases it before the next, so the pass does not hold the whole
// archive loaded at the same time.
void CheckRecords(QKdfArchive& a, const std::string& name, CheckReport& r) {
    int loaded = 0;
    std::set<LONG> seen;
    for (int i = 0; i < a.EntryCount(); ++i) {
        const KdfIndexEntry& e = a.Entry(i);
        if (!seen.insert(e.id).second) continue;  // a duplicate: named once above
        // Cleared first, so that the text in a failure message belongs to this record and not to
        // an earlier one.
        a.ClearLastError();
        const KdfRecord rec = a.LoadRecord(e.id, 1);
        if (!rec.ok) {
            char recordName[128] = "";
            a.NameOfId(e.id, recordName, sizeof recordName);
            r.Fail(name + ": record " + std::to_string(e.id) + " \"" + recordName + "\" does not load: " +
                   a.LastError());
            // A record that failed to load is neither counted nor released.
            continue;
        }
        if (auto* t = dynamic_cast<QTerrain*>(rec.object)) {
            const std::string lacks = TerrainLacks(t);
            if (!lacks.empty()) r.Fail(name + ": terrain \"" + t->name + "\" has " + lacks);
        }
        // Counts records that load, so a terrain reported just above for its texture or map is
        // still included.
        ++loaded;
        a.Release(e.id);
    }
    // With 10 entries, one id given twice and one record that fails, this reads 8 of 9.
    r.out << "archive " << name << ": " << loaded << " of " << seen.size() << " records load and are released\n";
}

// Goes through three lists: the names above, which are loaded and examined, the panel's resources,
// which are just looked up, and the event sounds, whose absence is never a failure.
void CheckNames(QKdfArchive& a, const std::string& name, CheckReport& r) {
    int present = 0;
    std::string missing;
    // Gathers the names the game can do without into one comma-separated list for the summary
    // line.
    auto optional = [&](const char* n) { missing += std::string(missing.empty() ? "" : ", ") + n; };
    for (const NameRule& rule : kNames) {
        const LONG id = a.FindId(rule.name, rule.kind);
        // An id of 0 means the name was not found under that kind.
        if (!id) {
            if (rule.optional)
                optional(rule.name);
            else
                r.Fail(name + ": no " + std::string(KindName(rule.kind)) + " \"" + rule.name + "\"");
            continue;
        }
        a.ClearLastError();
        const KdfRecord rec = a.LoadRecord(id, 1, static_cast<LONG>(rule.kind));
        // A load failure and a defect in a loaded resource both end up as the text after "has", so
        // one report line serves for both.
        const std::string lacks =
            rec.ok ? Lacks(rule, rec.object) : std::string("a record that does not load: ") + a.LastError();
        if (!lacks.empty()) r.Fail(name + ": \"" + std::string(rule.name) + "\" has " + lacks);
        a.Release(id);
        // Counts names that were found, including one whose record has just been reported as
        // faulty.
        ++present;
    }
    // These have no optional flag, so a missing one is a failure.
    for (const PanelResourceRule& rule : kPanelResources) {
        if (!a.FindId(rule.name, rule.kind)) r.Fail(name + ": no " + std::string(KindName(rule.kind)) + " \"" + rule.name + "\"");
        else ++present;
    }
    // Sounds that are found are not added to the present count; just the missing ones are listed.
    for (const char* sound : kEventSoundNames)
        if (!a.FindId(sound, KIND_SOUND)) optional(sound);
    r.out << "system names of " << name << ": " << present << " present"
          << (missing.empty() ? "" : ", missing where the game goes without: " + missing) << "\n";
}

}  // namespace

// Runs the checks of one archive in turn, each adding its findings to the same report. An archive
// that does not open gives a single failure and ends here, before the global settings are touched.
void CheckArchive(const std::string& name, const std::string& base, CheckReport& r) {
    QKdfArchive a;
    if (!a.Open(base.c_str())) {
        r.Fail(name + ": the archive does not open: " + a.LastError());
        return;
    }
    // Textures at full detail, the size the readers index.
    QSettings& s = g_sysInfo.settings;
    // The setting is global, so its value is kept and put back after the last check.
    const LONG detail = s.TextureDetail;
    // Set before the first record loads, because the ground texture is held to exactly 256 x 256.
    s.TextureDetail = 100;
    CheckHeaders(a, name, r);
    CheckDuplicateIds(a, name, r);
    CheckRecords(a, name, r);
    CheckTypes(a, name, r);
    CheckNames(a, name, r);
    CheckPanel(a, name, r);
    s.TextureDetail = detail;
    a.Reset();
    a.Close();
}
