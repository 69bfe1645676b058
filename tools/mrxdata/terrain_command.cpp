// "mrxdata terrain": a terrain entry from its description; "mrxdata show BASE NAME": a terrain of
// an archive, loaded with the game's reader, printed and exported.
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "objects/archive.h"
#include "objects/mesh.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/reader_checks.h"
#include "tools/mrxdata/terrain_desc.h"
#include "tools/mrxdata/terrain_scene.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/file_out.h"
#include "levels/atmosphere.h"
#include "platform/sysinfo.h"
#include "world/terrain.h"

namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    // A result longer than 511 characters is cut there, its line end included, because vsnprintf
    // stops at the buffer's size.
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    return line;
}

std::string Box(const QMesh& m) {
    return Format("(%g, %g, %g) (%g, %g, %g)", m.vBoxMin.x, m.vBoxMin.y, m.vBoxMin.z, m.vBoxMax.x, m.vBoxMax.y,
                  m.vBoxMax.z);
}

LONG MeshIndex(const QTerrain& t, const QMesh* m) {
    // Compares pointers, not names, so two meshes of the same name keep their own numbers. A mesh
    // outside the list, or null, gives -1.
    for (LONG i = 0; i < t.meshCount; ++i)
        if (t.meshes[i] == m) return i;
    return -1;
}

void ShowMeshes(const QTerrain& t, std::ostream& out) {
    for (LONG i = 0; i < t.meshCount; ++i) {
        const QMesh& m = *t.meshes[i];
        // The class array has its own count, so a mesh beyond it is shown with class 0 instead of
        // being read past the end.
        const DWORD cls = static_cast<DWORD>(i) < t.classCount ? t.meshClass[i] & 0xFF : 0;
        // The top byte of the colour is printed as alpha only when the mesh's flag says that it
        // has its own: with the flag set, 0x80FFFFFF shows alpha 128.
        out << Format("mesh %d %s: flags 0x%08X, class 0x%02X, colour 0x%08X, alpha %s, ", static_cast<int>(i),
                      m.name ? m.name : "", m.meshFlags, cls, m.meshColor,
                      (m.meshFlags & MESH_OWN_ALPHA) ? Format("%u", m.meshColor >> 24).c_str() : "none");
        out << (t.meshTexture[i] == 0xFFFF ? std::string("no texture") : Format("texture %u", t.meshTexture[i]));
        out << Format(", %u vertices, %u triangles, box ", m.nVerts, m.nFaces) << Box(m) << "\n";
    }
}

void ShowTextures(const QTerrain& t, std::ostream& out) {
    for (WORD k = 0; k < t.textureCount; ++k) {
        // One DWORD packs the width in its high half and the height in its low half: 0x01000080
        // prints as 256x128.
        const DWORD size = t.textureSizes[k];
        out << Format("texture %u: %ux%u", k, size >> 16, size & 0xFFFF);
        IDirectDrawSurface4* s = t.textureSurfaces[k];
        if (s) {
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            s->GetSurfaceDesc(&d);
            // The mip count is meaningful only when its flag is set; otherwise the surface counts
            // as a single level.
            out << Format(", %u levels, created\n", (d.dwFlags & DDSD_MIPMAPCOUNT) ? d.dwMipMapCount : 1);
        } else {
            // Without a surface the stored width decides the word: a texture that has a size was
            // passed over, one of width 0 is none.
            out << ((size >> 16) ? ", passed over\n" : ", none\n");
        }
    }
}

void ShowSlots(const QTerrain& t, std::ostream& out) {
    auto slot = [&](const QMesh* m) {
        return m ? Format("%d %s", static_cast<int>(MeshIndex(t, m)), m->name ? m->name : "") : std::string("-");
    };
    out << "sky slots: " << slot(t.skyMesh[0]) << ", " << slot(t.skyMesh[1]) << "\n";
    out << "moon slots: " << slot(t.moonMesh[0]) << ", " << slot(t.moonMesh[1]) << ", " << slot(t.moonMesh[2])
        << "\n";
}

void ShowTerrain(const QTerrain& t, LONG id, std::ostream& out) {
    out << Format("terrain \"%s\" (id %d): marker \"%s\", string \"%s\"\n", t.name ? t.name : "",
                  static_cast<int>(id), t.marker ? t.marker : "", t.entryText ? t.entryText : "");
    out << Format("size %g x %g, base %g %g %g, fog density %g, start %g, end %g, start2 %g, end2 %g, colours "
                  "0x%06X 0x%06X\n",
                  t.width, t.depth, t.baseRed, t.baseGreen, t.baseBlue, t.fogDensity, t.fogStart, t.fogEnd,
                  t.fogStart2, t.fogEnd2, t.fogColour, t.fogColour2);
    out << Format("resourceA %d, groundDA %d, mapBitmap %d, stored grid %s\n", static_cast<int>(t.resourceAId),
                  static_cast<int>(t.groundDAId), static_cast<int>(t.mapBitmapId),
                  t.hasStoredGrid ? Format("at offset %u", t.storedGridOffset).c_str() : "none");
    out << Format("%d meshes, %u classes, %u textures\n", static_cast<int>(t.meshCount), t.classCount,
                  t.textureCount);
    ShowMeshes(t, out);
    ShowTextures(t, out);
    ShowSlots(t, out);
    // Counts the entries that hold a first node, not the nodes that hang from them.
    int cells = 0;
    for (const MapDefNode* head : t.mapDef)
        cells += head != nullptr;
    out << "map-def cells: " << cells << "\n";
}

}  // namespace

// Gives the process's exit code, 0 or 1. The manifest is optional: with an empty path no names are
// known, and the description can then refer to resources only by number.
int RunTerrainCommand(const std::string& description, const std::string& outPath, const std::string& manifest,
                      std::ostream& out, std::ostream& err) {
    ResourceNames names;
    std::string text, error;
    // The parse runs only after a successful read, and both write to the same error, so the
    // message below fits whichever step failed.
    if (!manifest.empty() && (!ReadWholeFile(manifest, &text, &error) || !ParseManifestNames(text, &names, &error))) {
        err << "mrxdata terrain: " << manifest << ": " << error << "\n";
        return 1;
    }
    TerrainSource t;
    if (!ReadTerrainDescription(description, names, &t, &error)) {
        err << "mrxdata terrain: " << error << "\n";
        return 1;
    }
    // The game's reader reads the entry before it replaces the old file.
    const std::string entry = TerrainRecord(t).Bytes();
    auto readBack = [&entry](const std::string& tempPath, std::string* why) {
        return ReadTerrainEntry(tempPath, entry, why);
    };
    if (!WriteFileReplacing(outPath, entry, &error, readBack)) {
        err << "mrxdata terrain: " << error << "\n";
        return 1;
    }
    out << "wrote " << outPath << ": " << t.meshes.size() << " meshes, " << t.textures.size() << " textures\n";
    return 0;
}

namespace {

// `n` numbers after the option at `i`; false with the reason.
bool Numbers(const std::vector<std::string>& w, size_t i, size_t n, float* v, std::string* why) {
    // The last number needed sits at i + n, which must be a valid index: an option at 2 that takes
    // 3 numbers needs at least 6 words.
    if (i + n >= w.size()) {
        *why = w[i] + " takes " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t k = 0; k < n; ++k)
        if (!ParseFloat(w[i + 1 + k], &v[k])) {
            *why = w[i] + ": \"" + w[i + 1 + k] + "\" is not a number";
            return false;
        }
    return true;
}

// Reads WIDTHxHEIGHT, as in 640x480, each side from 16 to 4096. The results are written only when
// both sides are good, so a refused text leaves the old size in place.
bool Size(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    int64_t w, h;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), 16, 4096, &w) ||
        !ParseInteger(text.substr(x + 1), 16, 4096, &h))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

// Each branch steps i over the words it used, and the loop's own increment then passes the last of
// them. Options are stored as they are met, so after a failure o holds those that came before the
// bad one.
bool ParseTerrainShowOptions(const std::vector<std::string>& w, TerrainShowOptions* o, std::string* why) {
    for (size_t i = 0; i < w.size(); ++i) {
        const std::string& k = w[i];
        // Tested within the branch conditions, so an option whose value is missing matches no
        // branch and gets the general message at the end. A bad --size or --fov value ends there
        // too.
        const bool more = i + 1 < w.size();
        float v[8];
        if ((k == "--export" || k == "--render") && more) {
            (k == "--export" ? o->exportName : o->renderPath) = w[++i];
        } else if (k == "--camera") {
            if (!Numbers(w, i, 6, v, why)) return false;
            // The first three numbers are the camera's position and the last three its direction,
            // the order in which PlaceCamera takes them.
            o->camera[0] = {v[0], v[1], v[2]};
            o->camera[1] = {v[3], v[4], v[5]};
            o->hasCamera = true;
            i += 6;
        } else if (k == "--size" && more && Size(w[i + 1], &o->width, &o->height)) {
            ++i;
        } else if (k == "--fov" && more && (w[i + 1] == "45" || w[i + 1] == "60")) {
            o->fov = w[++i] == "60" ? 60.0f : 45.0f;
        } else if (k == "--sky") {
            // Red, green and blue into the block's red, blue and green words.
            if (!Numbers(w, i, 3, v, why)) return false;
            o->sky[0] = v[0], o->sky[1] = v[2], o->sky[2] = v[1];
            i += 3;
        } else if (k == "--vision") {
            if (!Numbers(w, i, 4, v, why)) return false;
            o->vision = {v[0], v[1], v[2], v[3]};
            o->hasVision = true;
            i += 4;
        } else if (k == "--spot") {
            if (!Numbers(w, i, 8, v, why)) return false;
            o->spots.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], 0, 0, static_cast<DWORD>(v[7])});
            i += 8;
        } else if (k == "--frames" && more) {
            int64_t n;
            if (!ParseInteger(w[i + 1], 1, 10000, &n)) {
                *why = "--frames takes a number from 1 to 10000";
                return false;
            }
            o->frames = static_cast<int>(n);
            ++i;
        } else if (k == "--step") {
            if (!Numbers(w, i, 1, v, why)) return false;
            o->step = v[0];
            i += 1;
        } else if (k == "--set" && more) {
            const std::string& kv = w[++i];
            const size_t eq = kv.find('=');
            int64_t n;
            // The key must be known here, because the show command writes through the pointer
            // FindSetting returns without testing it.
            if (eq == std::string::npos || !FindSetting(kv.substr(0, eq).c_str()) ||
                !ParseInteger(kv.substr(eq + 1), INT32_MIN, INT32_MAX, &n)) {
                *why = "--set takes KEY=VALUE with a setting's registry key and a number";
                return false;
            }
            o->settings.emplace_back(kv.substr(0, eq), static_cast<LONG>(n));
        } else {
            *why = "\"" + k + "\" is not an option of show (or lacks its value)";
            return false;
        }
    }
    return true;
}

int RunTerrainShowCommand(const std::string& base, const std::string& name, const TerrainShowOptions& options,
                          std::ostream& out, std::ostream& err) {
    TerrainSceneOptions sceneOptions;
    sceneOptions.width = options.width;
    sceneOptions.height = options.height;
    sceneOptions.fov = options.fov;
    TerrainScene scene(sceneOptions);
    // Written once the scene exists and before the load, so that the load already runs under these
    // values. The option parser has accepted only keys that FindSetting knows.
    for (const auto& [key, value] : options.settings)
        *FindSetting(key.c_str()) = value;
    std::string why;
    if (!scene.Load(base, name, &why)) {
        // The reason may already end its line, so a line end is added only when there is a reason
        // without one.
        err << "mrxdata show: " << why << (why.empty() || why.back() == '\n' ? "" : "\n");
        return 1;
    }
    QTerrain* terrain = scene.Terrain();
    ShowTerrain(*terrain, g_kdf.FindId(name.c_str(), KIND_TERRAIN), out);
    if (!options.exportName.empty()) {
        terrain->ExportFTW(options.exportName.c_str());
        out << "exported " << options.exportName << ".FTW and " << options.exportName << ".RAW\n";
    }
    // Printing and exporting are complete at this point; the atmosphere, camera and frames matter
    // only to a rendered picture.
    if (options.renderPath.empty()) return 0;
    // The level's sky percentages, baked into the vertex colours as a level file's read does.
    for (int i = 0; i < 3; ++i)
        g_atmosphere[i + 1] = std::bit_cast<DWORD>(options.sky[i]);
    // Has to follow the writes above, since the baking takes the sky from those words. They are
    // DWORDs that hold the bits of floats, hence the bit_cast and not a conversion to integers.
    terrain->BakeVertexColours();
    // Without --camera, a terrain 512 wide is seen from (256, 20, 0), looking towards growing z.
    if (options.hasCamera) {
        TerrainScene::PlaceCamera(options.camera[0], options.camera[1]);
    } else {
        // Over the middle of the near edge, looking across the terrain and a little down.
        TerrainScene::PlaceCamera({terrain->width * 0.5f, 20.0f, 0.0f}, {0.0f, -0.3f, 1.0f});
    }
    if (options.hasVision) scene.SetVision(options.vision);
    scene.spots = options.spots;
    // All frames advance by the same step, and the one picture is taken after the last of them.
    for (int f = 0; f < options.frames; ++f)
        scene.Frame(options.step);
    // The atmosphere block is global, so it is cleared when the frames are done, and before the
    // screenshot, so that both ways out leave it at zero.
    std::memset(g_atmosphere, 0, sizeof g_atmosphere);
    if (!scene.WriteScreenshot(options.renderPath)) {
        err << "mrxdata show: " << options.renderPath << ": cannot be written\n";
        return 1;
    }
    out << "rendered " << options.frames << " frames into " << options.renderPath << "\n";
    return 0;
}
