// "mrxdata da": a DA effect of an archive, loaded with the game's own reader.
#include <cstdio>
#include <memory>

#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/texture_device.h"
#include "world/da.h"

namespace {

// Size, level count and stage come from the surface's own description, so the line shows what the
// loaded texture really has.
void ShowFrame(const QDAFrame& f, DWORD index, std::ostream& out) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    f.surface->GetSurfaceDesc(&d);
    DDCOLORKEY key{};
    f.surface->GetColorKey(DDCKEY_SRCBLT, &key);
    char line[200];
    // dwMipMapCount holds a value only when DDSD_MIPMAPCOUNT is set; a surface without that flag
    // counts as one level.
    std::snprintf(line, sizeof line,
                  "frame %u: %g s, size %g, extras %g %g, texture %ux%u, %u levels, stage %u, key 0x%08X",
                  index, f.duration, f.size, f.extra0, f.extra1, d.dwWidth, d.dwHeight,
                  (d.dwFlags & DDSD_MIPMAPCOUNT) ? d.dwMipMapCount : 1, d.dwTextureStage,
                  key.dwColorSpaceLowValue);
    out << line << "\n";
}

}  // namespace

int RunDACommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    // Locals are destroyed in reverse order, so these two, declared before the archive, outlive it
    // and the textures its records hold.
    TextureDevice textures;
    RenderDevice device;
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        err << "mrxdata da: " << archive->LastError() << "\n";
        return 1;
    }
    // An id of 0 means the name was not found, and nothing is loaded then. A failed load or an
    // object of another class also leaves da null, so the id alone decides which of the two
    // messages is printed.
    LONG id = archive->FindId(name.c_str(), KIND_DA);
    QDA* da = id ? dynamic_cast<QDA*>(archive->LoadRecord(id, 1, KIND_DA).object) : nullptr;
    if (!da) {
        err << "mrxdata da: " << base << ": "
            << (id ? "the DA \"" + name + "\" does not load" : "no DA \"" + name + "\"") << "\n";
        archive->Reset();
        return 1;
    }
    char line[200];
    std::snprintf(line, sizeof line, "DA \"%s\" (id %d): flags 0x%X, rates %g %g %g, alpha %d, %u frames",
                  da->name, id, da->flags, da->rate0, da->yawRate, da->rollRate,
                  static_cast<int>(da->texFormat), da->frameCount);
    out << line << "\n";
    for (DWORD i = 0; i < da->frameCount; ++i)
        ShowFrame(da->frames[i], i, out);
    // da points into the archive's loaded record, so the reset waits until the last frame is
    // printed.
    archive->Reset();
    return 0;
}
