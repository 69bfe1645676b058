// The terrain's vertex colours that depend on the level: the sky from the sky percentages, the
// ground from the light, the sky percentages and (without multi-texturing) the ground texture.
#include <algorithm>
#include <cmath>

#include "levels/atmosphere.h"
#include "objects/float_int.h"
#include "objects/mesh.h"
#include "objects/vec_math.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "world/da.h"
#include "world/terrain.h"

namespace {

// Meshes the bake leaves alone: lava, fog layers, sky, moons and meshes with their own alpha.
constexpr DWORD kNotBaked = 0x2130040;

struct Sky {
    float red, green, blue;
};

// A sky percentage of the level file; one that is not a finite number lights nothing.
float SkyPercentage(int index) {
    const float v = AtmosphereFloat(index);
    return std::isfinite(v) ? v : 0.0f;
}

// The sky percentages: the block holds red, blue and green.
Sky SkyPercentages() {
    return {SkyPercentage(ATMOS_SKY_RED), SkyPercentage(ATMOS_SKY_GREEN), SkyPercentage(ATMOS_SKY_BLUE)};
}

// A colour channel 0..255 from a value, cut toward zero.
DWORD Channel(float v) {
    if (v > 255.0f) v = 255.0f;
    return static_cast<DWORD>(std::max(TruncToInt(v), 0));
}

D3DCOLOR Opaque(float r, float g, float b) {
    return 0xFF000000u | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

// The ground texture that the bake samples: the surface of the ground DA's first frame.
struct GroundSample {
    IDirectDrawSurface4* surface = nullptr;
    int width = 0, height = 0;
    int step = 1, limit = 511;

    explicit GroundSample(const QDA* da) {
        switch (g_sysInfo.settings.TextureDetail) {
            case 25:
                step = 4, limit = 127;
                break;
            case 50:
                step = 2, limit = 255;
                break;
            default:
                break;
        }
        if (!da || da->frameCount == 0 || !da->frames || !da->frames[0].surface) return;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (FAILED(da->frames[0].surface->GetSurfaceDesc(&d)) || d.dwWidth == 0 || d.dwHeight == 0) return;
        surface = da->frames[0].surface;
        width = static_cast<int>(d.dwWidth);
        height = static_cast<int>(d.dwHeight);
    }

    // The texture's colour at a world point as three factors 0..1 (1 without a texture).
    void Factors(float x, float z, float f[3]) const {
        f[0] = f[1] = f[2] = 1.0f;
        if (!surface) return;
        const int px = std::clamp(TruncToInt(x / static_cast<float>(step)), 0, limit) / 2;
        const int pz = std::clamp(TruncToInt(z / static_cast<float>(step)), 0, limit) / 2;
        // The sample stays on the surface whatever its size.
        const DWORD c = SurfGetPixelRGB(surface, std::min(px, width - 1), std::min(pz, height - 1));
        f[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        f[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        f[2] = static_cast<float>(c & 0xFF) / 255.0f;
    }
};

}  // namespace

void QTerrain::ColourSky() {
    const Sky sky = SkyPercentages();
    for (LONG i = 0; i < meshCount; ++i) {
        const QMesh& m = *meshes[i];
        if (!(m.meshFlags & MESH_SKY)) continue;
        const float e = std::fabs(m.vBoxMax.x - m.vBoxMin.x);
        TerrainVertexList& list = drawVerts[i];
        for (DWORD j = 0; list.verts && j < list.count; ++j) {
            float f = list.verts[j].pos.x / e;
            if (f < 0.0f) f = 1.0f;
            list.verts[j].diffuse = Opaque(sky.red * f * 255.0f + 102.0f, sky.green * f * 255.0f + 102.0f,
                                           sky.blue * f * 255.0f + 102.0f);
        }
    }
}

void QTerrain::BakeVertexColours() {
    ColourSky();
    const Sky sky = SkyPercentages();
    D3DVECTOR l = {0.5f, -0.5f, 0.0f};
    VecNormalize(&l);
    const GroundSample ground(g_sysInfo.MultiTex ? nullptr : groundDA);
    for (LONG i = 0; i < meshCount; ++i) {
        if (meshes[i]->meshFlags & kNotBaked) continue;
        TerrainVertexList& draw = drawVerts[i];
        TerrainVertexList& base = baseVerts[i];
        for (DWORD j = 0; draw.verts && base.verts && j < draw.count; ++j) {
            D3DVECTOR n = draw.verts[j].normal;
            VecNormalize(&n);
            const float d = std::clamp(-VecDot(&n, &l), 0.0f, 1.0f);
            float f[3];
            ground.Factors(draw.verts[j].pos.x, draw.verts[j].pos.z, f);
            const D3DCOLOR c = Opaque((sky.red * d + 0.4f) * f[0] * 255.0f, (sky.green * d + 0.4f) * f[1] * 255.0f,
                                      (sky.blue * d + 0.4f) * f[2] * 255.0f);
            draw.verts[j].diffuse = c;
            base.verts[j].diffuse = c;
        }
    }
}
