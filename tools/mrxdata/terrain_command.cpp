// "mrxdata terrain": a terrain entry from its description; "mrxdata show BASE NAME": a terrain of
// an archive, loaded with the game's reader, printed and exported.
#include <cstdio>
#include <memory>
#include <sstream>

#include "objects/archive.h"
#include "objects/mesh.h"
#include "shell/log.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/terrain_desc.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/file_out.h"
#include "world/terrain.h"

namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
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
    for (LONG i = 0; i < t.meshCount; ++i)
        if (t.meshes[i] == m) return i;
    return -1;
}

void ShowMeshes(const QTerrain& t, std::ostream& out) {
    for (LONG i = 0; i < t.meshCount; ++i) {
        const QMesh& m = *t.meshes[i];
        const DWORD cls = static_cast<DWORD>(i) < t.classCount ? t.meshClass[i] & 0xFF : 0;
        out << Format("mesh %d %s: flags 0x%08X, class 0x%02X, colour 0x%08X, alpha %s, ", static_cast<int>(i),
                      m.name ? m.name : "", m.meshFlags, cls, m.meshColor,
                      (m.meshFlags & MESH_OWN_ALPHA) ? Format("%u", m.meshColor >> 24).c_str() : "none");
        out << (t.meshTexture[i] == 0xFFFF ? std::string("no texture") : Format("texture %u", t.meshTexture[i]));
        out << Format(", %u vertices, %u triangles, box ", m.nVerts, m.nFaces) << Box(m) << "\n";
    }
}

void ShowTextures(const QTerrain& t, std::ostream& out) {
    for (WORD k = 0; k < t.textureCount; ++k) {
        const DWORD size = t.textureSizes[k];
        out << Format("texture %u: %ux%u", k, size >> 16, size & 0xFFFF);
        IDirectDrawSurface4* s = t.textureSurfaces[k];
        if (s) {
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            s->GetSurfaceDesc(&d);
            out << Format(", %u levels, created\n", (d.dwFlags & DDSD_MIPMAPCOUNT) ? d.dwMipMapCount : 1);
        } else {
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
    int cells = 0;
    for (const MapDefNode* head : t.mapDef)
        cells += head != nullptr;
    out << "map-def cells: " << cells << "\n";
}

// The log lines written since the offset (the log is kept in the working folder).
std::string LogSince(size_t offset) {
    std::string log;
    if (!ReadWholeFile("MRXLOG.TXT", &log) || log.size() < offset) return "";
    return log.substr(offset);
}

size_t LogSize() {
    std::string log;
    return ReadWholeFile("MRXLOG.TXT", &log) ? log.size() : 0;
}

}  // namespace

int RunTerrainCommand(const std::string& description, const std::string& outPath, const std::string& manifest,
                      std::ostream& out, std::ostream& err) {
    ResourceNames names;
    std::string text, error;
    if (!manifest.empty() && (!ReadWholeFile(manifest, &text, &error) || !ParseManifestNames(text, &names, &error))) {
        err << "mrxdata terrain: " << manifest << ": " << error << "\n";
        return 1;
    }
    TerrainSource t;
    if (!ReadTerrainDescription(description, names, &t, &error)) {
        err << "mrxdata terrain: " << error << "\n";
        return 1;
    }
    if (!WriteFileReplacing(outPath, TerrainRecord(t).Bytes(), &error)) {
        err << "mrxdata terrain: " << error << "\n";
        return 1;
    }
    out << "wrote " << outPath << ": " << t.meshes.size() << " meshes, " << t.textures.size() << " textures\n";
    return 0;
}

int RunTerrainShowCommand(const std::string& base, const std::string& name, const TerrainShowOptions& options,
                          std::ostream& out, std::ostream& err) {
    TextureDevice textures;
    RenderDevice device;
    if (!g_pDD4) {
        err << "mrxdata show: no display to make textures on\n";
        return 1;
    }
    if (!g_kdf.Open(base.c_str())) {
        err << "mrxdata show: " << g_kdf.LastError() << "\n";
        g_kdf.Reset();
        return 1;
    }
    const LONG id = g_kdf.FindId(name.c_str(), KIND_TERRAIN);
    if (!id) {
        err << "mrxdata show: " << base << ": no terrain \"" << name << "\"\n";
        g_kdf.Reset();
        return 1;
    }
    const size_t logged = LogSize();
    auto* terrain = dynamic_cast<QTerrain*>(g_kdf.LoadRecord(id, 1, KIND_TERRAIN).object);
    if (!terrain) {
        err << "mrxdata show: " << base << ": the terrain \"" << name << "\" does not load:\n" << LogSince(logged);
        g_kdf.Reset();
        return 1;
    }
    g_pTerrain = terrain;
    ShowTerrain(*terrain, id, out);
    if (!options.exportName.empty()) {
        terrain->RebuildCellFlags();
        terrain->ResetTriDist();
        terrain->ExportFTW(options.exportName.c_str());
        out << "exported " << options.exportName << ".FTW and " << options.exportName << ".RAW\n";
    }
    g_kdf.Reset();
    return 0;
}
