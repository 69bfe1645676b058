// "mrxdata level": a level file from a level source, its terrain resolved in an archive and its
// camera taken from the camera path; a source with objects or side-rule lists is compiled in the
// game (tools/mrxdata/level_compile.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "levels/level_save.h"
#include "levels/objectives.h"
#include "objects/archive.h"
#include "objects/float_int.h"
#include "shell/camera.h"
#include "shell/game_init.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/level_compile.h"
#include "tools/mrxdata/level_source.h"
#include "tools/mrxdata/manifest.h"
#include "tools/writers/file_out.h"

namespace {

// The kinds a name may have in the archive, for the refusal of a terrain name of another kind.
std::string KindsOfName(const std::string& name) {
    std::string kinds;
    for (DWORD k = 1; k <= 18; ++k)
        if (g_kdf.FindId(name.c_str(), k)) kinds += std::string(kinds.empty() ? "" : ", ") + KindName(k);
    return kinds;
}

// The terrain's base colour as its record holds it, which gives its fog colours.
bool TerrainBase(LONG id, float base[3]) {
    QFile& f = g_kdf.DataFile();
    DWORD kind, skipped;
    float size;
    char text[2048];
    return f.Seek(static_cast<LONG>(g_kdf.Slot(id).offset), 0) == 0 && f.ReadU32(&kind) == 0 &&
           f.ReadString(text, sizeof text) == 0 && f.ReadString(text, sizeof text) == 0 && f.ReadU32(&skipped) == 0 &&
           f.ReadF32(&size) == 0 && f.ReadU32(&skipped) == 0 && f.ReadF32(&size) == 0 && f.ReadF32(&base[0]) == 0 &&
           f.ReadF32(&base[1]) == 0 && f.ReadF32(&base[2]) == 0;
}

// As the terrain's Load makes its fog colours from its base colour.
DWORD Channel(float v) {
    return static_cast<DWORD>(TruncToInt(v * 255.0f)) & 0xFF;
}

// The terrain of the source by name, with the fog values the terrain's own Load gives.
bool ResolveTerrain(const LevelSourceRefs& r, LevelSource* l, std::string* why) {
    const LONG id = g_kdf.FindId(r.terrain.c_str(), KIND_TERRAIN);
    if (!id) {
        const std::string kinds = KindsOfName(r.terrain);
        *why = "line " + std::to_string(r.terrainLine) + ": \"" + r.terrain + "\" is " +
               (kinds.empty() ? "no resource of the archive" : "a " + kinds + ", not a terrain");
        return false;
    }
    l->terrainId = static_cast<uint32_t>(id);
    float base[3];
    if (!TerrainBase(id, base)) {
        *why = "line " + std::to_string(r.terrainLine) + ": the terrain's record cannot be read";
        return false;
    }
    if (!r.coloursGiven)
        l->fogColour = l->fogColour2 = (Channel(base[0]) << 16) | (Channel(base[1]) << 8) | Channel(base[2]);
    return true;
}

// The local player's camera from a record of the camera path.
bool CameraFromPath(const LevelSourceRefs& r, const std::string& campath, LevelSource* l, std::string* why) {
    if (r.cameraGiven) return true;
    const int record = r.cameraRecord < 0 ? 0 : r.cameraRecord;
    if (campath.empty()) {
        *why = "no \"camera\" line, and no camera path (--campath) to take it from";
        return false;
    }
    const int n = ReadCameraPathFile(campath.c_str());
    if (record >= n) {
        *why = (r.cameraLine ? "line " + std::to_string(r.cameraLine) + ": " : "") + campath + " holds " +
               std::to_string(n) + " records, not record " + std::to_string(record);
        return false;
    }
    LevelPlayer& p = l->players[0];
    const float* v = g_camPath[record];
    for (int i = 0; i < 3; ++i) {
        p.camT[i] = v[i];
        p.camF[i] = v[3 + i];
        p.camU[i] = v[6 + i];
        p.camR[i] = v[9 + i];
    }
    return true;
}

}  // namespace

bool BuildLevelFile(const std::string& source, const std::string& out, const std::string& archive,
                    const std::string& campath, std::string* error, size_t* bytes, size_t* objects) {
    std::string text;
    if (!ReadWholeFile(source, &text, error)) return false;
    LevelSource level;
    LevelSourceRefs refs;
    std::string why;
    bool ok = ParseLevelSource(text, &level, &refs, &why);
    if (ok && !g_kdf.Open(archive.c_str())) {
        why = archive + ": " + g_kdf.LastError();
        ok = false;
    }
    ok = ok && ResolveTerrain(refs, &level, &why) && CameraFromPath(refs, campath, &level, &why);
    const bool inGame = !refs.objects.empty() || !refs.sideRules.empty();
    std::string faults;
    const bool clean = !ok || inGame || CheckLevelScript(level, refs, source, &faults);
    g_kdf.Reset();
    g_kdf.Close();
    if (!ok) {
        *error = source + ": " + why;
        return false;
    }
    if (!clean) {
        *error = faults;
        return false;
    }
    if (objects) *objects = refs.objects.size();
    if (inGame) {
        if (!CompileLevel(level, refs, source, out, archive, error)) return false;
        std::string file;
        ReadWholeFile(out, &file);
        if (bytes) *bytes = file.size();
        return true;
    }
    const std::string file = LevelFile(level).Bytes();
    if (!WriteFileReplacing(out, file, error)) return false;
    if (bytes) *bytes = file.size();
    return true;
}

int RunLevelCommand(const std::string& source, const std::string& out, const std::string& archive,
                    const std::string& campath, std::ostream& os, std::ostream& err) {
    std::string error;
    size_t objects = 0;
    if (!BuildLevelFile(source, out, archive, campath, &error, nullptr, &objects)) {
        size_t start = 0;
        while (start <= error.size()) {
            const size_t end = std::min(error.find('\n', start), error.size());
            err << "mrxdata level: " << error.substr(start, end - start) << "\n";
            start = end + 1;
        }
        return 1;
    }
    os << "wrote " << out << " (" << objects << (objects == 1 ? " object" : " objects") << ")\n";
    return 0;
}
