// The software lighting of the object renderer: player colours, tints, the lit vertex colours
// and the light spots on objects.
#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "levels/atmosphere.h"
#include "objects/game_obj.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/game_init.h"
#include "units/unit.h"
#include "world/light_spot.h"

const DWORD g_playerColors[kPlayerColorCount] = {0xFFB39933, 0xFFB34D4D, 0xFF4D4D99,
                                                 0xFF4D9966, 0xFF4D4D4D, 0xFFFFFFFF};
const D3DVECTOR g_playerColorFloats[kPlayerColorCount] = {{0.7f, 0.6f, 0.2f}, {0.7f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.6f},
                                                          {0.3f, 0.6f, 0.4f}, {0.3f, 0.3f, 0.3f}, {1.0f, 1.0f, 1.0f}};

namespace {

// The highest base that still multiplies without overflow into 64 bits and caps at 255 anyway.
constexpr float kMaxBase = 16777216.0f;

DWORD Byte(DWORD colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// ((int)base x product) >> 16, capped at 255; a base below 0 (or not a number) counts as 0.
DWORD LitChannel(float base, DWORD product) {
    base = std::clamp(std::isnan(base) ? 0.0f : base, 0.0f, kMaxBase);
    const uint64_t v = (static_cast<uint64_t>(static_cast<int32_t>(base)) * product) >> 16;
    return static_cast<DWORD>(std::min<uint64_t>(v, 255));
}

// (int)(k x value) of a spot colour, kept within one byte.
DWORD SpotChannel(float k, float value) {
    const float v = k * value;
    return v > 0.0f ? static_cast<DWORD>(std::min(v, 255.0f)) : 0;
}

// The tint of invulnerable objects by player.
DWORD InvulnerableTint(BYTE player) {
    static const DWORD kTints[6] = {0xFF8080FF, 0xFF80FF80, 0xFFFF8080, 0xFFFFFF80, 0xFFFFFFFF, 0xFFFFFFFF};
    return kTints[std::min<BYTE>(player, 5)];
}

// The first queued spot with a radius above 0 for which `fits` answers true, or null.
template <typename Fits>
const LightSpot* FirstSpot(Fits fits) {
    for (int i = 0; i < g_nLightSpots; ++i) {
        const LightSpot& s = g_lightSpots[i];
        if (s.radius > 0.0f && fits(s)) return &s;
    }
    return nullptr;
}

}  // namespace

DWORD PlayerColor(DWORD index) {
    return g_playerColors[std::min<DWORD>(index, kPlayerColorCount - 1)];
}

DWORD ModulateColor(DWORD a, DWORD b) {
    DWORD out = 0;
    for (int shift : {24, 16, 8, 0}) {
        const float c = static_cast<float>(Byte(a, shift)) * 0.0039215f * static_cast<float>(Byte(b, shift));
        out |= static_cast<DWORD>(c) << shift;
    }
    return out;
}

void AtmosphereLightFactors(float* red, float* green, float* blue) {
    *red = AtmosphereFloat(ATMOS_SKY_RED);
    *green = AtmosphereFloat(ATMOS_SKY_GREEN);
    *blue = AtmosphereFloat(ATMOS_SKY_BLUE);
}

namespace {

// The sky's colour factors of the directional light, read once for a whole mesh.
struct LightFactors {
    float red, green, blue;
};

LightFactors SkyLightFactors() {
    LightFactors f;
    AtmosphereLightFactors(&f.red, &f.green, &f.blue);
    return f;
}

DWORD LitColor(DWORD redProduct, DWORD greenProduct, DWORD blueProduct, float intensity, DWORD alpha,
               const LightFactors& f) {
    float red = kAmbientBase, green = kAmbientBase, blue = kAmbientBase;
    if (intensity > 0.0f) {
        const float light = intensity * 255.0f;
        red = kAmbientBase + f.red * light;
        green = kAmbientBase + f.green * light;
        blue = kAmbientBase + f.blue * light;
    }
    return (alpha & 0xFF) << 24 | LitChannel(red, redProduct) << 16 | LitChannel(green, greenProduct) << 8 |
           LitChannel(blue, blueProduct);
}

}  // namespace

DWORD LightVertexColor(DWORD redProduct, DWORD greenProduct, DWORD blueProduct, float intensity, DWORD alpha) {
    return LitColor(redProduct, greenProduct, blueProduct, intensity, alpha, SkyLightFactors());
}

#if defined(__SSE2__)
namespace {

// Four vertices at once, one in each lane. Every lane does the single-precision operations of
// TransformPoint, VecDot and LitColor in their order (no contraction), and the integer channel
// of LitChannel exactly, so each colour is the one the vertex alone would get.
class FourVertexLight {
public:
    FourVertexLight(const D3DVECTOR& light, const D3DMATRIX& m, const LightFactors& f, DWORD rp, DWORD gp, DWORD bp,
                    DWORD alpha)
        : m_(m), light_(light), sky_{_mm_set1_ps(f.red), _mm_set1_ps(f.green), _mm_set1_ps(f.blue)},
          products_{_mm_set1_epi32(static_cast<int>(rp)), _mm_set1_epi32(static_cast<int>(gp)),
                    _mm_set1_epi32(static_cast<int>(bp))},
          alpha_(_mm_set1_epi32(static_cast<int>((alpha & 0xFF) << 24))) {}

    void Light(const D3DVECTOR* n, DWORD* out) const {
        const __m128 x = _mm_setr_ps(n[0].x, n[1].x, n[2].x, n[3].x);
        const __m128 y = _mm_setr_ps(n[0].y, n[1].y, n[2].y, n[3].y);
        const __m128 z = _mm_setr_ps(n[0].z, n[1].z, n[2].z, n[3].z);
        const __m128 tx = Row(x, y, z, m_._11, m_._21, m_._31, m_._41);
        const __m128 ty = Row(x, y, z, m_._12, m_._22, m_._32, m_._42);
        const __m128 tz = Row(x, y, z, m_._13, m_._23, m_._33, m_._43);
        const __m128 intensity = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(light_.x), tx),
                                                       _mm_mul_ps(_mm_set1_ps(light_.y), ty)),
                                            _mm_mul_ps(_mm_set1_ps(light_.z), tz));
        // Lit only where the intensity is above 0 (not where it is not a number).
        const __m128 lit = _mm_cmpgt_ps(intensity, _mm_setzero_ps());
        const __m128 scaled = _mm_mul_ps(intensity, _mm_set1_ps(255.0f));
        __m128i colour = alpha_;
        for (int c = 0; c < 3; ++c) {
            const __m128 ambient = _mm_set1_ps(kAmbientBase);
            const __m128 base = _mm_add_ps(ambient, _mm_mul_ps(sky_[c], scaled));
            const __m128 chosen = _mm_or_ps(_mm_and_ps(lit, base), _mm_andnot_ps(lit, ambient));
            colour = _mm_or_si128(colour, _mm_slli_epi32(Channel(chosen, products_[c]), 16 - 8 * c));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), colour);
    }

private:
    // ((x a + y b) + z c) + d, as TransformPoint adds them.
    static __m128 Row(__m128 x, __m128 y, __m128 z, float a, float b, float c, float d) {
        const __m128 xy = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(a)), _mm_mul_ps(y, _mm_set1_ps(b)));
        return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(z, _mm_set1_ps(c))), _mm_set1_ps(d));
    }
    // LitChannel on four bases: max with 0 first takes a base that is not a number to 0, as the
    // scalar clamp does; the base times the product needs up to 40 bits, so the lanes are
    // multiplied in pairs into 64 bits and come back in 32 after the shift by 16.
    static __m128i Channel(__m128 base, __m128i product) {
        const __m128 kept = _mm_min_ps(_mm_max_ps(base, _mm_setzero_ps()), _mm_set1_ps(kMaxBase));
        const __m128i whole = _mm_cvttps_epi32(kept);
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(whole, product), 16);
        const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(whole, 32), product), 16);
        const __m128i v = _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
        const __m128i cap = _mm_set1_epi32(255);
        const __m128i over = _mm_cmpgt_epi32(v, cap);
        return _mm_or_si128(_mm_and_si128(over, cap), _mm_andnot_si128(over, v));
    }

    D3DMATRIX m_;
    D3DVECTOR light_;
    __m128 sky_[3];
    __m128i products_[3];
    __m128i alpha_;
};

}  // namespace
#endif

void LightMeshVertices(QMesh* mesh, DWORD tint) {
    if (!mesh || mesh->nVerts == 0 || !mesh->pColors || !mesh->pNormals || !mesh->pSpecular) return;
    const DWORD alpha = Byte(mesh->pColors[0], 24);
    const DWORD c = mesh->meshColor;
    const DWORD rp = Byte(c, 16) * Byte(tint, 16), gp = Byte(c, 8) * Byte(tint, 8), bp = Byte(c, 0) * Byte(tint, 0);
    const LightFactors sky = SkyLightFactors();
    const D3DVECTOR light = g_lightDir;
    const D3DMATRIX normals = g_normalMatrix;
    DWORD v = 0;
#if defined(__SSE2__)
    const FourVertexLight four(light, normals, sky, rp, gp, bp, alpha);
    for (; v + 4 <= mesh->nVerts; v += 4) {
        four.Light(&mesh->pNormals[v], &mesh->pColors[v]);
        for (DWORD i = v; i < v + 4; ++i)
            mesh->pSpecular[i] = 0;
    }
#endif
    for (; v < mesh->nVerts; ++v) {
        D3DVECTOR n;
        TransformPoint(&n, &mesh->pNormals[v], &normals);
        mesh->pColors[v] = LitColor(rp, gp, bp, VecDot(&light, &n), alpha, sky);
        mesh->pSpecular[v] = 0;
    }
}

int SpotLightMesh(QMesh* mesh) {
    if (g_nLightSpots == 0 || !g_sysInfo.settings.LightingOn || !mesh || !mesh->pSpecular) return 0;
    const LightSpot* spot = FirstSpot([mesh](const LightSpot& s) {
        return !(s.flags & (SPOT_NO_OBJECTS | SPOT_BLOOD)) && std::fabs(mesh->boxRadius - s.radius) < s.radius;
    });
    if (!spot) return 0;
    D3DVECTOR p;
    TransformPoint(&p, &spot->position, &g_invWorldMatrix);
    const float r = spot->radius, f = 1.0f / r;
    for (DWORD v = 0; v < mesh->nVerts; ++v) {
        D3DVECTOR d;
        VecSub(&d, &p, &mesh->pVerts[v]);
        const float len = std::sqrt(VecLengthSq(&d));
        if (!(len < r)) continue;
        VecNormalize(&d);
        if (!(VecDot(&d, &mesh->pNormals[v]) >= 0.0f)) continue;
        const float k = 1.0f - len * f;
        mesh->pSpecular[v] = 0xFF000000u | SpotChannel(k, spot->colour.x) << 16 | SpotChannel(k, spot->colour.y) << 8 |
                             SpotChannel(k, spot->colour.z);
    }
    return 1;
}

int QGameObj::IsInSpotLight() const {
    const LightSpot* spot = FirstSpot([](const LightSpot&) { return true; });
    if (!spot) return 0;
    D3DVECTOR d;
    VecSub(&d, &spot->position, &vCentre);
    const float reach = (def ? def->radius : 0.0f) + spot->radius;
    return std::sqrt(VecLengthSq(&d)) <= reach ? 1 : 0;
}

DWORD QGameObj::GetTintColor() const {
    const DWORD kind = Kind();
    if (kind == KIND_UNIT || kind == KIND_BUILDING)
        if (auto* po = dynamic_cast<const QPlayerGameObj*>(this); po && (po->poFlags & PO_SHADED)) return shade;
    if (oFlags & OF_HIGHLIGHTED) return 0xFFC80000;
    if (kind == KIND_UNIT)
        if (auto* u = dynamic_cast<const QUnit*>(this); u && (u->uFlags & UF_SLOWED)) return 0xFF64FF64;
    DWORD colour = 0xFFFFFFFF;
    if (oFlags & OF_INVULNERABLE) colour = InvulnerableTint(iPlayer);
    if (oFlags & OF_DYING) colour = 0x8000C8C8;
    if (oFlags & OF_FLICKER) {
        // Each channel less n, in 32 bits: a channel below n sets every bit above its place.
        const DWORD n = static_cast<DWORD>(host::rand() & 0xFFFF) % 255;
        colour = (Byte(colour, 16) - n) << 16 | (Byte(colour, 8) - n) << 8 | (Byte(colour, 0) - n) | 0xFF000000u;
    }
    return colour;
}
