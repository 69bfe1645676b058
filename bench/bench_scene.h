// The benchmark scene of the comparison with llvmpipe, made once from a fixed seed and handed to
// both sides (and to the tests of the benchmark's gate and of the device's speed paths):
// 640 x 480, the game's projection (60 degrees, near 0.5, far 160, clip y H/W) and one fixed
// camera.
// - a ground of 8,192 triangles in 16 meshes covering the screen, two 256 x 256 5-6-5 textures of
//   three levels, texture 0 x texture 1 x diffuse, linear fog;
// - 200 objects of 300 triangles (16-bit index lists, culled once in software toward the camera,
//   drawn with culling off), 128 x 128 5-6-5 textures of two levels, fogged;
// - 500 particle quads of about 24 pixels with one 64 x 64 4-4-4-4 texture, no mips, no fog,
//   blend ONE/SRCALPHA, depth writes off;
// - 16 lines.
// Bilinear filtering with point mip selection, wrap, depth less-or-equal, perspective correction,
// no colour key.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/crt.h"
#include "host/d3d.h"
#include "host/pixels.h"

namespace bench {

using namespace host;

constexpr int kWidth = 640, kHeight = 480;
constexpr float kFogStart = 30.0f, kFogEnd = 110.0f;
constexpr D3DCOLOR kFogColor = 0x00A0B0C8;
// The colour a target is cleared to before a picture of one pass, so that written pixels can be
// told from the rest (magenta, which no pass draws exactly).
constexpr uint16_t kSentinel = 0xF81F;

// The four passes of a frame, drawn in this order.
enum class Pass { kGround, kObjects, kParticles, kLines };
constexpr Pass kPasses[] = {Pass::kGround, Pass::kObjects, Pass::kParticles, Pass::kLines};
inline const char* PassName(Pass p) {
    switch (p) {
        case Pass::kGround:
            return "ground";
        case Pass::kObjects:
            return "objects";
        case Pass::kParticles:
            return "particles";
        default:
            return "lines";
    }
}

// What a pass switches besides its textures and stages: fog, depth writes, blending ONE/SRCALPHA.
struct PassStates {
    bool fog, depthWrite, blend;
};
inline PassStates StatesOf(Pass p) {
    switch (p) {
        case Pass::kGround:
        case Pass::kObjects:
            return {true, true, false};
        case Pass::kParticles:
            return {false, false, true};
        default:
            return {false, true, false};
    }
}

// One pass of a side (ours or OpenGL's), each of which draws the passes by these names.
template <typename Side>
void DrawPassOf(Side& side, Pass p) {
    switch (p) {
        case Pass::kGround:
            side.DrawGround();
            break;
        case Pass::kObjects:
            side.DrawObjects();
            break;
        case Pass::kParticles:
            side.DrawParticles();
            break;
        case Pass::kLines:
            side.DrawLines();
            break;
    }
}

struct TerrainVertex {  // the terrain's 44-byte layout
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
    float tu, tv, tu2, tv2;
};
static_assert(sizeof(TerrainVertex) == 44);
constexpr DWORD kTerrainFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

struct Image {  // one mip chain of 16-bit texels
    int width = 0, height = 0;
    PixelFormat format{};
    std::vector<std::vector<uint16_t>> levels;
};

struct Mesh {
    std::vector<TerrainVertex> terrain;  // the ground
    std::vector<D3DLVERTEX> lit;         // objects, particles, lines
    std::vector<WORD> indices;
    D3DMATRIX world;
    int texture = 0;
};

struct Scene {
    D3DMATRIX view, projection;
    std::vector<Image> images;  // 0, 1 ground; 2..9 objects; 10 particles
    std::vector<Mesh> ground, objects;
    Mesh particles, lines;
};

inline float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

inline D3DMATRIX Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Textures with detail at every mip level: a smooth base of a few low waves per channel, and at
// each level a checker of two-texel cells in a colour direction of that level's own. No level is
// a filtered copy of another, so a pixel drawn from the wrong level, with the wrong filter or
// with coordinates off by a fraction of a texel differs from the right one.
inline Image MakeImage(int size, int levels, bool alpha) {
    Image img;
    img.width = img.height = size;
    img.format = alpha ? kFormat4444 : kFormat565;
    float phase[3][3], freq[3][3];
    for (auto& c : phase)
        for (float& p : c)
            p = Rand01() * 6.2831853f;
    for (auto& c : freq)
        for (float& f : c)
            f = 1.0f + static_cast<float>(host::rand() % 3);
    // The checker's colour direction of each level.
    static const float kDetail[3][3] = {{1.0f, -1.0f, 0.5f}, {-1.0f, 0.5f, 1.0f}, {0.5f, 1.0f, -1.0f}};
    constexpr float kAmplitude = 0.2f;
    for (int l = 0, s = size; l < levels; ++l, s /= 2) {
        std::vector<uint16_t> texels(static_cast<size_t>(s) * s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const float fu = (x + 0.5f) / s, fv = (y + 0.5f) / s;
                const float u = 6.2831853f * fu, v = 6.2831853f * fv;
                const float sign = ((x >> 1) + (y >> 1)) & 1 ? kAmplitude : -kAmplitude;
                BYTE ch[4];
                for (int c = 0; c < 3; ++c) {
                    const float base =
                        0.6f + 0.12f * std::sin(freq[c][0] * u + phase[c][0]) * std::cos(freq[c][1] * v) +
                        0.1f * std::sin(freq[c][2] * (u + v) + phase[c][2]);
                    const float value = base + sign * kDetail[l % 3][c];
                    ch[c] = static_cast<BYTE>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
                }
                // The particles' round blob: opaque (alpha 0) in the middle, see-through (alpha 1)
                // outside.
                const float dx = fu - 0.5f, dy = fv - 0.5f;
                const float a = alpha ? std::clamp(std::sqrt(dx * dx + dy * dy) * 2.2f, 0.0f, 1.0f) : 1.0f;
                ch[3] = static_cast<BYTE>(a * 255.0f + 0.5f);
                texels[static_cast<size_t>(y) * s + x] =
                    static_cast<uint16_t>(PackPixel(img.format, ch[0], ch[1], ch[2], ch[3]));
            }
        img.levels.push_back(std::move(texels));
    }
    return img;
}

inline D3DVECTOR Eye() {
    return {0.0f, 10.0f, 0.0f};
}

// The camera: at (0, 10, 0), looking along +z and 30 degrees down.
inline D3DMATRIX ViewMatrix() {
    const float pitch = 30.0f * 3.14159265f / 180.0f;
    const D3DVECTOR f = {0, -std::sin(pitch), std::cos(pitch)}, u = {0, std::cos(pitch), std::sin(pitch)};
    const D3DVECTOR r = {1, 0, 0}, p = Eye();
    auto dot = [](const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    return {r.x, u.x, f.x, 0, r.y, u.y, f.y, 0, r.z, u.z, f.z, 0, -dot(r, p), -dot(u, p), -dot(f, p), 1};
}

// The game's projection: half angle 30 degrees, near 0.5, far 160.
inline D3DMATRIX Projection() {
    const float h = 60.0f * 3.14159265f / 180.0f * 0.5f, c = std::cos(h), s = std::sin(h);
    const float q = s / (1.0f - 0.5f / 160.0f);
    D3DMATRIX m{};
    m._11 = c, m._22 = c, m._33 = q, m._34 = s, m._43 = -0.5f * q;
    return m;
}

inline D3DCOLOR Grey(float shade, BYTE alpha = 255) {
    const DWORD g = static_cast<DWORD>(std::clamp(shade, 0.0f, 1.0f) * 255.0f);
    return RGBA_MAKE(g, g, g, alpha);
}

inline void MakeGround(Scene& s) {
    // 4 x 4 meshes of 16 x 16 cells of two triangles: x -100..100, z -5..100.
    const int cells = 16;
    const float x0 = -100, z0 = -5, cw = 200.0f / 64, cd = 105.0f / 64;
    for (int mz = 0; mz < 4; ++mz)
        for (int mx = 0; mx < 4; ++mx) {
            Mesh m;
            m.world = Identity();
            for (int j = 0; j <= cells; ++j)
                for (int i = 0; i <= cells; ++i) {
                    TerrainVertex v{};
                    v.x = x0 + (mx * cells + i) * cw;
                    v.z = z0 + (mz * cells + j) * cd;
                    v.y = 0.4f * std::sin(v.x * 0.21f) * std::cos(v.z * 0.17f);
                    v.ny = 1;
                    v.diffuse = Grey(0.7f + 0.3f * Rand01());
                    v.tu = v.x / 8, v.tv = v.z / 8;
                    v.tu2 = v.x / 29, v.tv2 = v.z / 23;
                    m.terrain.push_back(v);
                }
            for (int j = 0; j < cells; ++j)
                for (int i = 0; i < cells; ++i) {
                    const WORD a = static_cast<WORD>(j * (cells + 1) + i), b = a + 1,
                               c = static_cast<WORD>(a + cells + 1), d = c + 1;
                    for (WORD k : {a, c, b, b, c, d})
                        m.indices.push_back(k);
                }
            s.ground.push_back(std::move(m));
        }
}

inline void MakeObjects(Scene& s) {
    // One sphere of 15 slices and 10 stacks (300 triangles, those at the poles degenerate).
    const int slices = 15, stacks = 10;
    const float radius = 1.3f;
    std::vector<D3DVECTOR> pos, normal;
    std::vector<float> us, vs;
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i <= slices; ++i) {
            const float th = 3.14159265f * j / stacks, ph = 6.2831853f * i / slices;
            const D3DVECTOR n = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            normal.push_back(n);
            pos.push_back({n.x * radius, n.y * radius, n.z * radius});
            us.push_back(2.0f * i / slices);
            vs.push_back(1.0f * j / stacks);
        }
    const D3DVECTOR light = {0.4f, 0.8f, -0.45f};
    const D3DVECTOR eye = Eye();
    for (int o = 0; o < 200; ++o) {
        Mesh m;
        const float z = 8.0f + 80.0f * Rand01();
        const float x = (Rand01() * 2 - 1) * 0.55f * z;
        m.world = Identity();
        m.world._41 = x, m.world._42 = radius, m.world._43 = z;
        m.texture = 2 + o % 8;
        for (size_t k = 0; k < pos.size(); ++k) {
            const D3DVECTOR& n = normal[k];
            const float d = std::max(0.0f, n.x * light.x + n.y * light.y + n.z * light.z);
            D3DLVERTEX v{pos[k].x, pos[k].y, pos[k].z, 0, Grey(0.35f + 0.65f * d), 0, us[k], vs[k]};
            m.lit.push_back(v);
        }
        // Culled once toward the camera: triangles whose outside faces the eye.
        for (int j = 0; j < stacks; ++j)
            for (int i = 0; i < slices; ++i) {
                const WORD a = static_cast<WORD>(j * (slices + 1) + i), b = a + 1,
                           c = static_cast<WORD>(a + slices + 1), d = c + 1;
                const WORD tris[2][3] = {{a, b, c}, {b, d, c}};
                for (const auto& t : tris) {
                    D3DVECTOR centre = {0, 0, 0};
                    for (WORD k : t)
                        centre.x += pos[k].x / 3, centre.y += pos[k].y / 3, centre.z += pos[k].z / 3;
                    const D3DVECTOR toEye = {eye.x - (centre.x + x), eye.y - (centre.y + radius),
                                             eye.z - (centre.z + z)};
                    if (centre.x * toEye.x + centre.y * toEye.y + centre.z * toEye.z > 0)
                        for (WORD k : t)
                            m.indices.push_back(k);
                }
            }
        s.objects.push_back(std::move(m));
    }
}

inline void MakeParticles(Scene& s) {
    // Quads facing the camera, about 4.9 pixels on a side: side = 4.9 x depth / focal length.
    const D3DMATRIX& v = s.view;
    const D3DVECTOR right = {v._11, v._21, v._31}, up = {v._12, v._22, v._32}, fwd = {v._13, v._23, v._33};
    const float focal = 320.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    Mesh& m = s.particles;
    m.world = Identity();
    const D3DVECTOR eye = Eye();
    for (int p = 0; p < 500; ++p) {
        const float depth = 6.0f + 60.0f * Rand01();
        const float sx = (Rand01() * 2 - 1) * 0.5f * depth, sy = (Rand01() * 2 - 1) * 0.3f * depth;
        const D3DVECTOR c = {eye.x + fwd.x * depth + right.x * sx + up.x * sy,
                             eye.y + fwd.y * depth + right.y * sx + up.y * sy,
                             eye.z + fwd.z * depth + right.z * sx + up.z * sy};
        const float h = 0.5f * 4.9f * depth / focal;
        const D3DCOLOR colour =
            RGBA_MAKE(128 + host::rand() % 128, 128 + host::rand() % 128, 128 + host::rand() % 128, 255);
        const WORD base = static_cast<WORD>(m.lit.size());
        const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
        for (const auto& k : corners)
            m.lit.push_back({c.x + (right.x * k[0] + up.x * k[1]) * h,
                             c.y + (right.y * k[0] + up.y * k[1]) * h,
                             c.z + (right.z * k[0] + up.z * k[1]) * h, 0, colour, 0, k[2], k[3]});
        for (WORD k : {0, 1, 2, 0, 2, 3})
            m.indices.push_back(static_cast<WORD>(base + k));
    }
}

inline void MakeLines(Scene& s) {
    Mesh& m = s.lines;
    m.world = Identity();
    for (int l = 0; l < 16; ++l) {
        const float z = 10.0f + 4.0f * l, x = (Rand01() * 2 - 1) * 0.4f * z;
        const D3DCOLOR c = RGBA_MAKE(255, 255 - 12 * l, 40, 255);
        m.lit.push_back({x, 0.6f, z, 0, c, 0, 0, 0});
        m.lit.push_back({x + 3, 2.5f, z + 1, 0, c, 0, 0, 0});
        m.indices.push_back(static_cast<WORD>(2 * l));
        m.indices.push_back(static_cast<WORD>(2 * l + 1));
    }
}

inline Scene MakeScene() {
    host::srand(20240601);
    Scene s;
    s.view = ViewMatrix();
    s.projection = Projection();
    s.images.push_back(MakeImage(256, 3, false));
    s.images.push_back(MakeImage(256, 3, false));
    for (int i = 0; i < 8; ++i)
        s.images.push_back(MakeImage(128, 2, false));
    s.images.push_back(MakeImage(64, 1, true));
    MakeGround(s);
    MakeObjects(s);
    MakeParticles(s);
    MakeLines(s);
    return s;
}

}  // namespace bench
