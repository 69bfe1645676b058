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
// Our side takes the game's path: the null host's DirectDraw gives a 640 x 480 5-6-5 back
// surface in system memory with an attached 16-bit depth buffer, the emulation device draws into
// it through a viewport of the game's clip volume, the textures are texture surfaces with their
// mip chains written through Lock and queried as IDirect3DTexture2, and every state goes through
// SetRenderState, SetTextureStageState and SetLightState. The ground is drawn with
// DrawIndexedPrimitive, the objects with DrawIndexedPrimitiveStrided from per-part arrays as the
// mesh renderer keeps them, the particles as four-vertex fans of the transformed-and-lit layout
// with the flags that skip clipping (their corners placed by the viewport's TransformVertices),
// the lines as a line list.
//
// A frame is timed from the depth clear to finished pixels (ours: the viewport's depth clear,
// BeginScene, the draws with their vertex processing, EndScene; OpenGL: glClear, the same draws,
// glFinish), after 20 warm-up frames, as the median of 120 frames per side in alternating
// rounds. R = OpenGL median / our median.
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
#include "host/d3d.h"
#include "host/ddraw.h"
#include "host/driver.h"
#include "host/machine_display.h"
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
// Our side: the game's path through the host's DirectDraw and Direct3D device

// The device's calls answer D3D_OK during set-up; anything else ends the benchmark.
bool Check(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, ResultName(hr));
    return false;
}

// An object's mesh as the game's meshes keep it for strided drawing: one array per part.
struct StridedMesh {
    std::vector<D3DVECTOR> positions;
    std::vector<D3DCOLOR> diffuse, specular;
    std::vector<float> uv;
    D3DDRAWPRIMITIVESTRIDEDDATA data{};
};

class OurSide {
public:
    explicit OurSide(Scene& s) : scene_(s) {}
    ~OurSide() {
        for (IDirect3DTexture2* t : textures_)
            SafeRelease(t);
        SafeRelease(vp_);
        SafeRelease(dev_);
        SafeRelease(back_);
        SafeRelease(d3d_);
        SafeRelease(dd4_);
        SafeRelease(dd_);
    }
    OurSide(const OurSide&) = delete;
    OurSide& operator=(const OurSide&) = delete;

    bool Init() {
        if (!Check(DirectDrawCreate(nullptr, &dd_, nullptr), "DirectDrawCreate") ||
            !Check(dd_->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4_)), "IDirectDraw4") ||
            !Check(dd4_->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d_)), "IDirect3D3") ||
            !CreateBackSurface() ||
            !Check(d3d_->CreateDevice(machine::StandardEmulationDevice().guid, back_, &dev_, nullptr),
                   "CreateDevice") ||
            !CreateViewport() || !CreateTextures())
            return false;
        MakeStridedObjects();
        MakeParticleQuads();
        SetStates();
        return true;
    }

    void Frame() {
        D3DRECT all{0, 0, kWidth, kHeight};
        vp_->Clear(1, &all, D3DCLEAR_ZBUFFER);
        dev_->BeginScene();
        dev_->SetTransform(D3DTRANSFORMSTATE_VIEW, &scene_.view);
        // The ground: texture 0, times texture 1, times the vertex colour.
        dev_->SetRenderState(D3DRENDERSTATE_FOGENABLE, TRUE);
        dev_->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
        dev_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
        Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Stage(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        dev_->SetTexture(0, textures_[0]);
        dev_->SetTexture(1, textures_[1]);
        for (Mesh& m : scene_.ground) {
            dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &m.world);
            dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kTerrainFvf, m.terrain.data(),
                                       static_cast<DWORD>(m.terrain.size()), m.indices.data(),
                                       static_cast<DWORD>(m.indices.size()), kDrawFlags);
        }
        // Objects: one texture times the vertex colour, alpha from the vertex; strided, as the
        // mesh renderer draws them.
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Stage(2, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        dev_->SetTexture(1, nullptr);
        for (size_t i = 0; i < scene_.objects.size(); ++i) {
            Mesh& m = scene_.objects[i];
            StridedMesh& sm = strided_[i];
            dev_->SetTexture(0, textures_[static_cast<size_t>(m.texture)]);
            dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &m.world);
            dev_->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &sm.data,
                                              static_cast<DWORD>(sm.positions.size()), m.indices.data(),
                                              static_cast<DWORD>(m.indices.size()), kDrawFlags);
        }
        // Particles: screen quads of the transformed-and-lit layout, their corners placed by the
        // viewport's TransformVertices, each a four-vertex fan that skips clipping; texture times
        // vertex colour, alpha from the texture, blended ONE/SRCALPHA.
        dev_->SetRenderState(D3DRENDERSTATE_FOGENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        dev_->SetTexture(0, textures_[10]);
        dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &scene_.particles.world);
        D3DTRANSFORMDATA td{};
        td.dwSize = sizeof td;
        td.lpIn = scene_.particles.lit.data();
        td.dwInSize = sizeof(D3DLVERTEX);
        td.lpOut = quads_.data();
        td.dwOutSize = sizeof(D3DTLVERTEX);
        vp_->TransformVertices(static_cast<DWORD>(quads_.size()), &td, D3DTRANSFORM_UNCLIPPED, nullptr);
        for (size_t q = 0; q < quads_.size(); q += 4)
            dev_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, &quads_[q], 4, kSkipClipping);
        // Lines in their vertex colours.
        dev_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
        dev_->SetTexture(0, nullptr);
        dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &scene_.lines.world);
        dev_->DrawIndexedPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, scene_.lines.lit.data(),
                                   static_cast<DWORD>(scene_.lines.lit.size()), scene_.lines.indices.data(),
                                   static_cast<DWORD>(scene_.lines.indices.size()), kDrawFlags);
        dev_->EndScene();
    }

    void ClearColor() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (FAILED(back_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return;
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch);
            std::fill(row, row + d.dwWidth, kSentinel);
        }
        back_->Unlock(nullptr);
    }
    void PrintStats() {
        const raster::Rasterizer::Stats& st = dev_->Raster().GetStats();
        std::printf("our frame: %llu draws, %llu triangles filled, %llu pixels written\n",
                    static_cast<unsigned long long>(st.draws), static_cast<unsigned long long>(st.triangles),
                    static_cast<unsigned long long>(st.pixels));
    }
    // The back surface's pixels, read through Lock.
    std::vector<uint16_t> Pixels() {
        std::vector<uint16_t> px(static_cast<size_t>(kWidth) * kHeight, kSentinel);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (FAILED(back_->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return px;
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch);
            std::copy(row, row + d.dwWidth, px.begin() + static_cast<ptrdiff_t>(y) * kWidth);
        }
        back_->Unlock(nullptr);
        return px;
    }

private:
    static constexpr DWORD kDrawFlags = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
    static constexpr DWORD kSkipClipping = D3DDP_DONOTCLIP | kDrawFlags;

    // The software device's back surface: 5-6-5 in system memory with a 16-bit depth buffer.
    bool CreateBackSurface() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = kWidth;
        d.dwHeight = kHeight;
        d.ddpfPixelFormat = MakeRgbPixelFormat(kFormat565);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
        if (!Check(dd4_->CreateSurface(&d, &back_, nullptr), "CreateSurface (back)")) return false;
        d.ddpfPixelFormat = MakeDepthPixelFormat(16);
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* z = nullptr;
        if (!Check(dd4_->CreateSurface(&d, &z, nullptr), "CreateSurface (depth)")) return false;
        const HRESULT hr = back_->AddAttachedSurface(z);
        z->Release();
        return Check(hr, "AddAttachedSurface");
    }

    // The game's clip volume: x from -1, width 2; y from H/W, height 2H/W; z 0 to 1.
    bool CreateViewport() {
        if (!Check(d3d_->CreateViewport(&vp_, nullptr), "CreateViewport") ||
            !Check(dev_->AddViewport(vp_), "AddViewport"))
            return false;
        const float aspect = static_cast<float>(kHeight) / kWidth;
        D3DVIEWPORT2 desc = {sizeof(D3DVIEWPORT2), 0,    0,   kWidth, kHeight, -1.0f, aspect, 2.0f,
                             2.0f * aspect,        0.0f, 1.0f};
        return Check(vp_->SetViewport2(&desc), "SetViewport2") &&
               Check(dev_->SetCurrentViewport(vp_), "SetCurrentViewport");
    }

    // Texture surfaces with their mip chains, each level written through Lock, then queried as
    // IDirect3DTexture2.
    bool CreateTextures() {
        for (const Image& img : scene_.images) {
            const DWORD levels = static_cast<DWORD>(img.levels.size());
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            d.dwFlags =
                DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | (levels > 1 ? DDSD_MIPMAPCOUNT : 0);
            d.dwWidth = static_cast<DWORD>(img.width);
            d.dwHeight = static_cast<DWORD>(img.height);
            d.dwMipMapCount = levels;
            d.ddpfPixelFormat = MakeRgbPixelFormat(img.format);
            d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0);
            d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
            IDirectDrawSurface4* top = nullptr;
            if (!Check(dd4_->CreateSurface(&d, &top, nullptr), "CreateSurface (texture)")) return false;
            size_t level = 0;
            for (IDirectDrawSurface4* s = top; s && level < img.levels.size();
                 s = s->NextMipLevel(), ++level) {
                DDSURFACEDESC2 l{};
                l.dwSize = sizeof l;
                if (!Check(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), "Lock (texture)")) {
                    top->Release();
                    return false;
                }
                const uint16_t* src = img.levels[level].data();
                for (DWORD y = 0; y < l.dwHeight; ++y)
                    std::memcpy(static_cast<BYTE*>(l.lpSurface) + y * l.lPitch, src + y * l.dwWidth,
                                l.dwWidth * sizeof(uint16_t));
                s->Unlock(nullptr);
            }
            IDirect3DTexture2* t = nullptr;
            const HRESULT hr = top->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&t));
            top->Release();
            if (!Check(hr, "QueryInterface (IDirect3DTexture2)")) return false;
            textures_.push_back(t);
        }
        return true;
    }

    // The objects' vertices split into the arrays of the game's meshes.
    void MakeStridedObjects() {
        strided_.resize(scene_.objects.size());
        for (size_t i = 0; i < scene_.objects.size(); ++i) {
            StridedMesh& sm = strided_[i];
            for (const D3DLVERTEX& v : scene_.objects[i].lit) {
                sm.positions.push_back({v.x, v.y, v.z});
                sm.diffuse.push_back(v.color);
                sm.specular.push_back(v.specular);
                sm.uv.push_back(v.tu);
                sm.uv.push_back(v.tv);
            }
            sm.data.position = {sm.positions.data(), sizeof(D3DVECTOR)};
            sm.data.diffuse = {sm.diffuse.data(), sizeof(D3DCOLOR)};
            sm.data.specular = {sm.specular.data(), sizeof(D3DCOLOR)};
            sm.data.textureCoords[0] = {sm.uv.data(), 2 * sizeof(float)};
        }
    }

    // The particles' screen quads: colours and texture coordinates now, positions every frame.
    void MakeParticleQuads() {
        for (const D3DLVERTEX& v : scene_.particles.lit)
            quads_.push_back({0, 0, 0, 1, v.color, 0xFF000000u, v.tu, v.tv});
    }

    void SetStates() {
        dev_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &scene_.projection);
        dev_->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
        dev_->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        dev_->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE);
        dev_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        dev_->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        dev_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
        dev_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, kFogColor);
        dev_->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        dev_->SetLightState(D3DLIGHTSTATE_FOGSTART, DwordOf(kFogStart));
        dev_->SetLightState(D3DLIGHTSTATE_FOGEND, DwordOf(kFogEnd));
        for (DWORD st = 0; st < 2; ++st) {
            dev_->SetTextureStageState(st, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
            dev_->SetTextureStageState(st, D3DTSS_MINFILTER, D3DTFN_LINEAR);
            dev_->SetTextureStageState(st, D3DTSS_MIPFILTER, D3DTFP_POINT);
            dev_->SetTextureStageState(st, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
            dev_->SetTextureStageState(st, D3DTSS_TEXCOORDINDEX, st);
        }
    }

    void Stage(DWORD s, DWORD op, DWORD a1, DWORD a2, DWORD aop, DWORD aa1, DWORD aa2) {
        dev_->SetTextureStageState(s, D3DTSS_COLOROP, op);
        dev_->SetTextureStageState(s, D3DTSS_COLORARG1, a1);
        dev_->SetTextureStageState(s, D3DTSS_COLORARG2, a2);
        dev_->SetTextureStageState(s, D3DTSS_ALPHAOP, aop);
        dev_->SetTextureStageState(s, D3DTSS_ALPHAARG1, aa1);
        dev_->SetTextureStageState(s, D3DTSS_ALPHAARG2, aa2);
    }

    Scene& scene_;
    IDirectDraw* dd_ = nullptr;
    IDirectDraw4* dd4_ = nullptr;
    IDirect3D3* d3d_ = nullptr;
    IDirectDrawSurface4* back_ = nullptr;
    IDirect3DDevice3* dev_ = nullptr;
    IDirect3DViewport3* vp_ = nullptr;
    std::vector<IDirect3DTexture2*> textures_;
    std::vector<StridedMesh> strided_;
    std::vector<D3DTLVERTEX> quads_;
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

    // Our device on the null host: no window, nothing presented.
    SetDriver(null::CreateDriver());
    Scene scene = MakeScene();
    OurSide ours(scene);
    if (!ours.Init()) return 1;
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
