// Our rasterizer against Mesa's llvmpipe (through OSMesa) on one scene of the game's kind:
// 640 x 480, 5-6-5 colour and 16-bit depth on both sides, dither off, the game's projection
// (60 degrees, near 0.5, far 160, clip y H/W) and one fixed camera converted exactly to OpenGL.
//
// The scene, made once from a fixed seed and handed to both sides:
// - a ground of 8,192 triangles in 16 meshes covering the screen, two 256 x 256 5-6-5 textures of
//   three levels, texture 0 x texture 1 x diffuse, linear fog;
// - 200 objects of 300 triangles (16-bit index lists, culled once in software toward the camera,
//   drawn with culling off), 128 x 128 5-6-5 textures of two levels, fogged;
// - 500 particle quads of about 24 pixels with one 64 x 64 4-4-4-4 texture, no mips, no fog,
//   blend ONE/SRCALPHA, depth writes off;
// - 16 lines.
// Bilinear filtering with point mip selection, wrap, depth less-or-equal, perspective correction,
// no colour key.
//
// A frame is timed from the depth clear to finished pixels (ours: clear, then every draw with
// its vertex processing; OpenGL: glClear, the same draws, glFinish), after 20 warm-up frames, as
// the median of 120 frames per side in alternating rounds. R = OpenGL median / our median.
// The two pictures must agree first: at least 98% of pixels within 2 units of each 5-6-5
// channel, and written-pixel counts within 1%; otherwise no ratio is printed.
//
// Our build keeps the baseline x86-64 instruction set (SSE2), with no run-time dispatch;
// llvmpipe compiles its shaders for the processor it runs on (AVX2 here).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/crt.h"
#include "host/raster/rasterizer.h"
#include "host/raster/transform.h"

using namespace host;
using namespace host::raster;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kFogStart = 30.0f, kFogEnd = 110.0f;
constexpr D3DCOLOR kFogColor = 0x00A0B0C8;
constexpr uint16_t kSentinel = 0xF81F;

// ---------------------------------------------------------------------------------------------
// Scene data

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

float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

D3DMATRIX Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Smooth colour textures: a few low waves per channel, so that neighbouring mip levels differ
// only a little and the two sides' level choices at the borders between levels do not matter.
Image MakeImage(int size, int levels, bool alpha) {
    Image img;
    img.width = img.height = size;
    img.format = alpha ? kFormat4444 : kFormat565;
    float phase[3][4], freq[3][4];
    for (auto& c : phase)
        for (float& p : c)
            p = Rand01() * 6.2831853f;
    for (auto& c : freq)
        for (float& f : c)
            f = 1.0f + static_cast<float>(host::rand() % 3);
    std::vector<float> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = 6.2831853f * x / size, v = 6.2831853f * y / size;
            float* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] =
                    0.55f +
                    0.22f * std::sin(freq[c][0] * u + phase[c][0]) * std::cos(freq[c][1] * v + phase[c][1]) +
                    0.2f * std::sin(freq[c][2] * (u + v) + phase[c][2]);
            if (alpha) {
                // A round blob: opaque (alpha 0) in the middle, see-through (alpha 1) outside.
                const float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
                p[3] = std::clamp(std::sqrt(dx * dx + dy * dy) * 2.2f, 0.0f, 1.0f);
            } else {
                p[3] = 1.0f;
            }
        }
    for (int l = 0, s = size; l < levels; ++l, s /= 2) {
        std::vector<uint16_t> texels(static_cast<size_t>(s) * s);
        const int step = size / s;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                float sum[4] = {0, 0, 0, 0};
                for (int j = 0; j < step; ++j)
                    for (int i = 0; i < step; ++i)
                        for (int c = 0; c < 4; ++c)
                            sum[c] +=
                                rgba[((static_cast<size_t>(y) * step + j) * size + x * step + i) * 4 + c];
                BYTE ch[4];
                for (int c = 0; c < 4; ++c)
                    ch[c] = static_cast<BYTE>(std::clamp(sum[c] / (step * step), 0.0f, 1.0f) * 255.0f + 0.5f);
                texels[static_cast<size_t>(y) * s + x] =
                    static_cast<uint16_t>(PackPixel(img.format, ch[0], ch[1], ch[2], ch[3]));
            }
        img.levels.push_back(std::move(texels));
    }
    return img;
}

D3DVECTOR Eye() {
    return {0.0f, 10.0f, 0.0f};
}

// The camera: at (0, 10, 0), looking along +z and 30 degrees down.
D3DMATRIX ViewMatrix() {
    const float pitch = 30.0f * 3.14159265f / 180.0f;
    const D3DVECTOR f = {0, -std::sin(pitch), std::cos(pitch)}, u = {0, std::cos(pitch), std::sin(pitch)};
    const D3DVECTOR r = {1, 0, 0}, p = Eye();
    auto dot = [](const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    return {r.x, u.x, f.x, 0, r.y, u.y, f.y, 0, r.z, u.z, f.z, 0, -dot(r, p), -dot(u, p), -dot(f, p), 1};
}

// The game's projection: half angle 30 degrees, near 0.5, far 160.
D3DMATRIX Projection() {
    const float h = 60.0f * 3.14159265f / 180.0f * 0.5f, c = std::cos(h), s = std::sin(h);
    const float q = s / (1.0f - 0.5f / 160.0f);
    D3DMATRIX m{};
    m._11 = c, m._22 = c, m._33 = q, m._34 = s, m._43 = -0.5f * q;
    return m;
}

D3DCOLOR Grey(float shade, BYTE alpha = 255) {
    const DWORD g = static_cast<DWORD>(std::clamp(shade, 0.0f, 1.0f) * 255.0f);
    return RGBA_MAKE(g, g, g, alpha);
}

void MakeGround(Scene& s) {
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

void MakeObjects(Scene& s) {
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

void MakeParticles(Scene& s) {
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

void MakeLines(Scene& s) {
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

Scene MakeScene() {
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

// ---------------------------------------------------------------------------------------------
// Our side

class OurSide {
public:
    explicit OurSide(Scene& s) : scene_(s), color_(kWidth * kHeight), depth_(kWidth * kHeight) {
        r_.SetColorTarget({color_.data(), kWidth * 2, kWidth, kHeight, kFormat565});
        const PixelView depth{depth_.data(), kWidth * 2, kWidth, kHeight, {16, 0, 0, 0, 0}};
        r_.SetDepthTarget(&depth);
        Viewport vp;
        vp.width = kWidth, vp.height = kHeight;
        vp.clipX = -1, vp.clipY = 0.75f, vp.clipWidth = 2, vp.clipHeight = 1.5f;
        r_.SetViewport(vp);
        textures_.resize(s.images.size());
        views_.resize(s.images.size());
        for (size_t i = 0; i < s.images.size(); ++i) {
            Image& img = s.images[i];
            for (size_t l = 0; l < img.levels.size(); ++l) {
                const int size = img.width >> l;
                views_[i].push_back({img.levels[l].data(), size * 2, size, size, img.format});
            }
            textures_[i].SetLevels(views_[i].data(), static_cast<int>(views_[i].size()));
        }
        RenderStateBlock& rs = r_.States();
        rs.SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        rs.SetRender(D3DRENDERSTATE_DITHERENABLE, 0);
        rs.SetRender(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
        rs.SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        rs.SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        rs.SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
        rs.SetRender(D3DRENDERSTATE_FOGCOLOR, kFogColor);
        rs.SetLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        rs.SetLight(D3DLIGHTSTATE_FOGSTART, DwordOf(kFogStart));
        rs.SetLight(D3DLIGHTSTATE_FOGEND, DwordOf(kFogEnd));
        for (DWORD st = 0; st < 2; ++st) {
            rs.SetStage(st, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
            rs.SetStage(st, D3DTSS_MINFILTER, D3DTFN_LINEAR);
            rs.SetStage(st, D3DTSS_MIPFILTER, D3DTFP_POINT);
            rs.SetStage(st, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
            rs.SetStage(st, D3DTSS_TEXCOORDINDEX, st);
        }
    }

    void Frame() {
        RenderStateBlock& rs = r_.States();
        r_.ClearDepth(nullptr, 1.0f);
        // The ground: texture 0, times texture 1, times the vertex colour.
        rs.SetRender(D3DRENDERSTATE_FOGENABLE, 1);
        rs.SetRender(D3DRENDERSTATE_ZWRITEENABLE, 1);
        rs.SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Stage(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        r_.SetTexture(0, &textures_[0]);
        r_.SetTexture(1, &textures_[1]);
        for (const Mesh& m : scene_.ground) {
            DWORD stride;
            Draw(m, StreamsOfFvf(kTerrainFvf, m.terrain.data(), &stride),
                 static_cast<DWORD>(m.terrain.size()), D3DPT_TRIANGLELIST);
        }
        // Objects: one texture times the vertex colour, alpha from the vertex.
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Stage(2, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        r_.SetTexture(1, nullptr);
        for (const Mesh& m : scene_.objects) {
            r_.SetTexture(0, &textures_[m.texture]);
            Draw(m, StreamsOfFvf(D3DFVF_LVERTEX, m.lit.data()), static_cast<DWORD>(m.lit.size()),
                 D3DPT_TRIANGLELIST);
        }
        // Particles: texture times vertex colour, alpha from the texture, blended ONE/SRCALPHA.
        rs.SetRender(D3DRENDERSTATE_FOGENABLE, 0);
        rs.SetRender(D3DRENDERSTATE_ZWRITEENABLE, 0);
        rs.SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        r_.SetTexture(0, &textures_[10]);
        Draw(scene_.particles, StreamsOfFvf(D3DFVF_LVERTEX, scene_.particles.lit.data()),
             static_cast<DWORD>(scene_.particles.lit.size()), D3DPT_TRIANGLELIST);
        // Lines in their vertex colours.
        rs.SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        rs.SetRender(D3DRENDERSTATE_ZWRITEENABLE, 1);
        r_.SetTexture(0, nullptr);
        Draw(scene_.lines, StreamsOfFvf(D3DFVF_LVERTEX, scene_.lines.lit.data()),
             static_cast<DWORD>(scene_.lines.lit.size()), D3DPT_LINELIST);
    }

    void ClearColor() { std::fill(color_.begin(), color_.end(), kSentinel); }
    void PrintStats() {
        const Rasterizer::Stats& st = r_.GetStats();
        std::printf("our frame: %llu draws, %llu triangles filled, %llu pixels written\n",
                    static_cast<unsigned long long>(st.draws), static_cast<unsigned long long>(st.triangles),
                    static_cast<unsigned long long>(st.pixels));
    }
    const std::vector<uint16_t>& Pixels() const { return color_; }

private:
    void Stage(DWORD s, DWORD op, DWORD a1, DWORD a2, DWORD aop, DWORD aa1, DWORD aa2) {
        RenderStateBlock& rs = r_.States();
        rs.SetStage(s, D3DTSS_COLOROP, op);
        rs.SetStage(s, D3DTSS_COLORARG1, a1);
        rs.SetStage(s, D3DTSS_COLORARG2, a2);
        rs.SetStage(s, D3DTSS_ALPHAOP, aop);
        rs.SetStage(s, D3DTSS_ALPHAARG1, aa1);
        rs.SetStage(s, D3DTSS_ALPHAARG2, aa2);
    }

    void Draw(const Mesh& m, const VertexStreams& streams, DWORD count, D3DPRIMITIVETYPE type) {
        const D3DMATRIX worldView = Multiply(m.world, scene_.view);
        const D3DMATRIX wvp = Multiply(worldView, scene_.projection);
        clip_.resize(count);
        ProcessVertices(wvp, worldView, VertexFogOf(r_.States()), streams, count, clip_.data());
        r_.Draw(type, clip_.data(), count, m.indices.data(), static_cast<DWORD>(m.indices.size()));
    }

    Scene& scene_;
    Rasterizer r_;
    std::vector<uint16_t> color_, depth_;
    std::vector<Texture> textures_;
    std::vector<std::vector<PixelView>> views_;
    std::vector<ClipVertex> clip_;
};

// ---------------------------------------------------------------------------------------------
// The OpenGL side

class GlSide {
public:
    explicit GlSide(Scene& s) : scene_(s), color_(kWidth * kHeight) {}
    ~GlSide() {
        if (ctx_) OSMesaDestroyContext(ctx_);
    }

    bool Init() {
        ctx_ = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
        if (!ctx_) {
            std::fprintf(stderr, "OSMesaCreateContextExt failed\n");
            return false;
        }
        if (!OSMesaMakeCurrent(ctx_, color_.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
            std::fprintf(stderr, "OSMesaMakeCurrent failed\n");
            return false;
        }
        OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 at the top, as ours
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DITHER);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glShadeModel(GL_SMOOTH);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, kFogStart);
        glFogf(GL_FOG_END, kFogEnd);
        glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
        const GLfloat fc[4] = {((kFogColor >> 16) & 0xFF) / 255.0f, ((kFogColor >> 8) & 0xFF) / 255.0f,
                               (kFogColor & 0xFF) / 255.0f, 1.0f};
        glFogfv(GL_FOG_COLOR, fc);
        // Our clip volume (x in [-w, w], y in [-0.75 w, 0.75 w], z in [0, w]) onto OpenGL's.
        D3DMATRIX toGl{};
        toGl._11 = 1, toGl._22 = 1 / 0.75f, toGl._33 = 2, toGl._43 = -1, toGl._44 = 1;
        const D3DMATRIX p = Multiply(scene_.projection, toGl);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&p._11);  // row vectors in our layout are OpenGL's column-major order
        glMatrixMode(GL_MODELVIEW);
        textures_.resize(scene_.images.size());
        glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        for (size_t i = 0; i < scene_.images.size(); ++i)
            Upload(scene_.images[i], textures_[i]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        return true;
    }

    std::string Renderer() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

    void Frame() {
        glClear(GL_DEPTH_BUFFER_BIT);
        // The ground.
        glEnable(GL_FOG);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        Unit(1, textures_[1]);
        Unit(0, textures_[0]);
        for (const Mesh& m : scene_.ground) {
            const TerrainVertex* v = m.terrain.data();
            glVertexPointer(3, GL_FLOAT, sizeof(TerrainVertex), &v->x);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(TerrainVertex), &v->diffuse);
            glClientActiveTexture(GL_TEXTURE1);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(TerrainVertex), &v->tu2);
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(TerrainVertex), &v->tu);
            Draw(m, GL_TRIANGLES);
        }
        // Objects.
        Unit(1, 0);
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        for (const Mesh& m : scene_.objects) {
            Unit(0, textures_[m.texture]);
            Lit(m);
            Draw(m, GL_TRIANGLES);
        }
        // Particles.
        glDisable(GL_FOG);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        Unit(0, textures_[10]);
        Lit(scene_.particles);
        Draw(scene_.particles, GL_TRIANGLES);
        // Lines.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        Unit(0, 0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        Lit(scene_.lines);
        Draw(scene_.lines, GL_LINES);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glFinish();
    }

    void ClearColor() { std::fill(color_.begin(), color_.end(), kSentinel); }
    const std::vector<uint16_t>& Pixels() const { return color_; }

private:
    void Upload(const Image& img, GLuint name) {
        glBindTexture(GL_TEXTURE_2D, name);
        const bool alpha = img.format == kFormat4444;
        for (size_t l = 0; l < img.levels.size(); ++l) {
            const int size = img.width >> l;
            std::vector<uint16_t> texels = img.levels[l];
            if (alpha)  // ours is A-R-G-B from the top bits, OpenGL's R-G-B-A
                for (uint16_t& t : texels)
                    t = static_cast<uint16_t>((t << 4) | (t >> 12));
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), alpha ? GL_RGBA : GL_RGB, size, size, 0,
                         alpha ? GL_RGBA : GL_RGB,
                         alpha ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_SHORT_5_6_5, texels.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(img.levels.size()) - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        img.levels.size() > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    // Binds a texture to a unit with GL_MODULATE, or switches the unit off (0).
    void Unit(int unit, GLuint name) {
        glActiveTexture(GL_TEXTURE0 + unit);
        if (name) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void Lit(const Mesh& m) {
        const D3DLVERTEX* v = m.lit.data();
        glVertexPointer(3, GL_FLOAT, sizeof(D3DLVERTEX), &v->x);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(D3DLVERTEX), &v->color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(D3DLVERTEX), &v->tu);
    }

    void Draw(const Mesh& m, GLenum mode) {
        const D3DMATRIX mv = Multiply(m.world, scene_.view);
        glLoadMatrixf(&mv._11);
        glDrawElements(mode, static_cast<GLsizei>(m.indices.size()), GL_UNSIGNED_SHORT, m.indices.data());
    }

    Scene& scene_;
    OSMesaContext ctx_ = nullptr;
    std::vector<uint16_t> color_;
    std::vector<GLuint> textures_;
};

// ---------------------------------------------------------------------------------------------

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

template <typename F>
double TimeMs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The gate: the share of pixels within 2 units of every 5-6-5 channel, and the written counts.
bool PicturesAgree(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    size_t close = 0, writtenA = 0, writtenB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int dr = std::abs((a[i] >> 11) - (b[i] >> 11)),
                  dg = std::abs(((a[i] >> 5) & 63) - ((b[i] >> 5) & 63)),
                  db = std::abs((a[i] & 31) - (b[i] & 31));
        close += dr <= 2 && dg <= 2 && db <= 2;
        writtenA += a[i] != kSentinel;
        writtenB += b[i] != kSentinel;
    }
    const double share = static_cast<double>(close) / a.size();
    const double counts = std::fabs(static_cast<double>(writtenA) - static_cast<double>(writtenB)) /
                          std::max<double>(1.0, static_cast<double>(writtenB));
    std::printf("pictures: %.2f%% of pixels within 2 units, written %zu (ours) and %zu (llvmpipe)\n",
                share * 100, writtenA, writtenB);
    return share >= 0.98 && counts <= 0.01;
}

void WritePpm(const char* path, const std::vector<uint16_t>& px) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (uint16_t p : px) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(((p >> 11) & 31) << 3),
                                      static_cast<unsigned char>(((p >> 5) & 63) << 2),
                                      static_cast<unsigned char>((p & 31) << 3)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

}  // namespace

int main() {
    // llvmpipe on the calling thread only.
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);

    Scene scene = MakeScene();
    OurSide ours(scene);
    GlSide gl(scene);
    if (!gl.Init()) return 1;
    const std::string renderer = gl.Renderer();
    std::printf("CPU: %s\n", CpuModel().c_str());
    std::printf("GL_RENDERER: %s\n", renderer.c_str());
    std::printf("our instruction set: baseline x86-64 (SSE2), no run-time dispatch; one thread\n");

    ours.ClearColor();
    ours.Frame();
    ours.PrintStats();
    gl.ClearColor();
    gl.Frame();
    if (const char* dump = std::getenv("MURROX_BENCH_PICTURES")) {
        WritePpm((std::string(dump) + "/ours.ppm").c_str(), ours.Pixels());
        WritePpm((std::string(dump) + "/llvmpipe.ppm").c_str(), gl.Pixels());
    }
    if (!PicturesAgree(ours.Pixels(), gl.Pixels())) {
        std::printf("the pictures differ: no ratio\n");
        return 1;
    }
    if (renderer.find("llvmpipe") == std::string::npos) {
        std::printf("the renderer is not llvmpipe: no ratio\n");
        return 1;
    }

    constexpr int kWarmUp = 20, kFrames = 120;
    for (int i = 0; i < kWarmUp; ++i) {
        ours.Frame();
        gl.Frame();
    }
    std::vector<double> ourTimes, glTimes;
    for (int i = 0; i < kFrames; ++i) {
        ourTimes.push_back(TimeMs([&] { ours.Frame(); }));
        glTimes.push_back(TimeMs([&] { gl.Frame(); }));
    }
    const double ourMedian = Median(ourTimes), glMedian = Median(glTimes);
    std::printf("median frame: ours %.3f ms, llvmpipe %.3f ms\n", ourMedian, glMedian);
    std::printf("raster vs llvmpipe: %.2f\n", glMedian / ourMedian);
    return 0;
}
