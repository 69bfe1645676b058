// Drawing of the particle bursts: the look of each kind over its life, the camera-facing or
// tumbling basis with its spin, the quads along their flight, and their mirror images on water.
#include <algorithm>
#include <cmath>

#include "objects/frame.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "world/da.h"
#include "world/particle_system.h"
#include "world/water_mirror.h"

namespace {

constexpr float kTumbleDegreesPerSecond = 90.0f;
constexpr DWORD kMirrorAlpha = 240;
constexpr DWORD kFlickerKind = 38;  // draws one of four frames per burst
constexpr int kFlickerFrames = 4;
constexpr DWORD kDimmedKind = 45;   // dimmed with the distance, turned per quad

float Radians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

D3DCOLOR Argb(int r, int g, int b) {
    auto ch = [](int v) { return static_cast<DWORD>(std::clamp(v, 0, 255)); };
    return 0xFF000000u | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

int Channel(DWORD colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

// The starter's colour with each channel times a, then times b (integer parts).
D3DCOLOR Dimmed(DWORD colour, float a, float b) {
    auto dim = [&](int shift) { return static_cast<int>(static_cast<float>(Channel(colour, shift)) * a * b); };
    return Argb(dim(16), dim(8), dim(0));
}

// Kind 45's dimming: 255 less 1.75 per unit of distance from the camera to its first quad, at
// most 250 less.
float DistanceDim(const QParticleSystem& p) {
    const float d = VecDistance(&g_cam.vPosition, &p.start[0]);
    return 255.0f - std::min(1.75f * d, 250.0f);
}

// The fading values of the colour rules at t.
struct Fade {
    int f, g, h, q;
    float tri;  // 2t up to the middle of the life, then 2 - 2t
};

Fade FadeAt(float t) {
    Fade v;
    v.f = static_cast<int>(255.0f - 200.0f * t);
    v.g = static_cast<int>(200.0f * t);
    v.h = v.f / 2;
    v.q = v.f / 4;
    v.tri = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
    return v;
}

ParticleLook Look(D3DCOLOR colour, float spinRate = 0) {
    ParticleLook l;
    l.colour = colour;
    l.spinRate = spinRate;
    return l;
}

ParticleLook Sized(D3DCOLOR colour, float size, float spinRate = 0) {
    ParticleLook l = Look(colour, spinRate);
    l.scaled = true;
    l.size = size;
    return l;
}

// The kinds with a colour of three fading values and a size or spin of their kind.
ParticleLook FadingLook(const QParticleSystem& p, float t, const Fade& v) {
    const int f = v.f, g = v.g, h = v.h, q = v.q;
    switch (p.kind) {
        case 1: case 2: case 24: return Look(Argb(h, h, h));
        case 3: return Sized(Argb(h, h, h), 0.75f * (1.0f - t), 360);
        case 4: return Sized(f >= 197 ? Argb(h, q, 0) : Argb(h, f / 16, 0), v.tri, 360);
        case 5: return Look(Argb(0, f, f));
        case 7: return Sized(Argb(f, q, 0), 1.0f - t);
        case 8: return Sized(Argb(f, h, 0), 1.0f - t);
        case 9: return Look(Argb(255, 255, 255));
        case 10: return Sized(f >= 125 ? Argb(f, f, 0) : Argb(f, h, 0), t);
        case 11: return Sized(Argb(f, f, f), 1.0f - t);
        case 12: return Look(f > 200 ? Argb(f, 0, f) : f >= 101 ? Argb(f, f, 0) : Argb(0, f, 0));
        case 13: return Look(f > 196 ? Argb(f, h, q) : Argb(f, f, 0));
        case 14: return Sized(Argb(h, q, 0), t);
        case 15: return Look(Argb(f, f, 0));
        case 16: return Look(f > 196 ? Argb(f, q, 0) : Argb(f, h, 0));
        case 17: return Sized(f >= 129 ? Argb(f, 128, 255 - f) : Argb(f, f, f), t, 90);
        case 18: return Sized(Argb(f, h, 0), 0.75f * (1.0f - t), 360);
        case 19: return Look(Argb(f, h, q));
        case 20: return Sized(Argb(h, q, q), t);
        case 21: return Sized(Argb(q, h, q), t);
        case 22: return Sized(Argb(q, q, h), t);
        case 23: return Sized(Argb(h, 0, h), v.tri, 360);
        case 25: return Look(Argb(f, q, 0));
        case 27: {
            const D3DCOLOR c = g < 62    ? Argb(g + 64, 64, 64)
                               : g < 124 ? Argb(125, g + 3, 64)
                               : g < 186 ? Argb(125, 125, g - 59)
                                         : Argb(125, 125, 125);
            return Sized(c, v.tri, 360);
        }
        case 28: return Sized(Argb(64, 64, g), v.tri, 360);
        case 29: return Look(Argb(g / 4, g / 4, 0), 360);
        case 30: return Sized(Argb(255, 255, 255), v.tri, 360);
        case 33: case 34: case 35: case 36: return Sized(Argb(200, 200, 200), t);
        case 37: return Sized(Argb(q, h, f), 1.0f - t);
        case 38: return Sized(Argb(220, 220, 220), t, 90);
        case 39: return Sized(f >= 221 ? Argb(f, h, 0) : Argb(q, h, q), 1.25f * (1.0f - t), 90);
        case 40: return Sized(f >= 129 ? Argb(255, 128, (255 - f) / 2) : Argb(f, f, f), 1.5f * v.tri, 360);
        case 41: return Sized(Argb(q, f, h), 1.0f - t);
        case 42: return Sized(Argb(f, h, 0), 2.0f * (1.0f - t), 360);
        case 43: return Sized(Argb(q, q, q), 15.0f * (1.0f - t / 2.0f), 360);
        case 44: return Sized(Argb(h, q, 0), 15.0f * (1.0f - t / 2.0f), 360);
        case 46: return Sized(Argb(f, h, h), v.tri, 360);
        case 47: return Sized(Argb(h, f, h), v.tri, 360);
        case 48: return Sized(Argb(h, h, f), v.tri, 360);
        case 49: return Sized(Argb(f, f, h), v.tri, 360);
        case 50: return Look(Argb(240, 100, 0));
        case 51: return Look(Argb(200, 200, 200));
        case 52: return Look(Argb(50, 60, 140));
        default: return Look(Argb(0, 0, 0));
    }
}

// The rows right, up and forward of a quad's world matrix.
struct Basis {
    D3DVECTOR r, u, f;
};

D3DVECTOR Combine(const D3DVECTOR& a, float ka, const D3DVECTOR& b, float kb) {
    return {a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
}

// Turns the right and up rows by the angle in degrees.
void Spin(Basis& b, float degrees) {
    const float a = Radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    const Basis was = b;
    b.r = Combine(was.r, c, was.u, s);
    b.u = Combine(was.u, c, was.r, -s);
}

Basis BillboardBasis() {
    const D3DMATRIX& m = g_billboardMatrix;
    return {{m._11, m._12, m._13}, {m._21, m._22, m._23}, {m._31, m._32, m._33}};
}

// A tumbling quad: axisA turns about axisB by the frame's share of 90 degrees a second (kept),
// then the rows are A' x B, A' and B, with A' the part of axisA square to axisB, normalised.
Basis TumbleBasis(QParticleSystem& p) {
    VecRotateAxis(&p.axisA, &p.axisB, Radians(g_frameTime * kTumbleDegreesPerSecond));
    const float along = VecDot(&p.axisA, &p.axisB);
    D3DVECTOR a = Combine(p.axisA, 1.0f, p.axisB, -along);
    VecNormalize(&a);
    Basis b;
    VecCross(&b.r, &a, &p.axisB);
    b.u = a;
    b.f = p.axisB;
    return b;
}

D3DMATRIX WorldOf(const Basis& b, const D3DVECTOR& pos) {
    D3DMATRIX m = g_identityMatrix;
    m._11 = b.r.x, m._12 = b.r.y, m._13 = b.r.z;
    m._21 = b.u.x, m._22 = b.u.y, m._23 = b.u.z;
    m._31 = b.f.x, m._32 = b.f.y, m._33 = b.f.z;
    m._41 = pos.x, m._42 = pos.y, m._43 = pos.z;
    return m;
}

void DrawQuad(D3DMATRIX& world, D3DLVERTEX* vertices) {
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, vertices, 4, D3DDP_DONOTUPDATEEXTENTS);
}

// Over water the quad once more, mirrored below the surface, at a quarter of its colour.
void DrawMirror(D3DMATRIX world, const D3DLVERTEX* vertices) {
    float mirrored;
    const D3DVECTOR at = {world._41, world._42, world._43};
    if (!WaterMirrorHeight(at, &mirrored)) return;
    world._42 = mirrored;
    const DWORD c = vertices[0].color;
    const D3DCOLOR quarter = (kMirrorAlpha << 24) | (static_cast<DWORD>(Channel(c, 16) / 4) << 16) |
                             (static_cast<DWORD>(Channel(c, 8) / 4) << 8) | static_cast<DWORD>(Channel(c, 0) / 4);
    D3DLVERTEX copy[4];
    for (int j = 0; j < 4; ++j) {
        copy[j] = vertices[j];
        copy[j].color = quarter;
    }
    DrawQuad(world, copy);
}

// The frame's four vertices with x and y times the size.
void ScaledCopy(const QDAFrame& frame, float size, D3DLVERTEX out[4]) {
    for (int j = 0; j < 4; ++j) {
        out[j] = frame.vertices[j];
        out[j].x *= size;
        out[j].y *= size;
    }
}

D3DVECTOR QuadPosition(const QParticleSystem& p, DWORD i) {
    const float travel = p.speedRef[i] * p.age;
    return Combine(p.startRef[i], 1.0f, p.dirRef[i], travel);
}

// The frame that a burst's texture comes from at its list position; -1 when the DA lacks it.
LONG TextureFrame(const QParticleSystem& p, LONG position) {
    const DWORD n = p.kind == kFlickerKind ? p.frame + static_cast<DWORD>(position % kFlickerFrames) : p.frame;
    if (!p.daFrame || !g_daParticles || n >= g_daParticles->frameCount) return -1;
    return static_cast<LONG>(n);
}

}  // namespace

ParticleLook ParticleLookOf(const QParticleSystem& p, float t) {
    if (p.kind == 31 || p.kind == 32) {
        const D3DCOLOR c = Dimmed(p.colour, 255.0f - 200.0f * t, 0.003921569f);
        return p.kind == 31 ? Sized(c, 1.0f) : Sized(c, 4.0f * p.scale, 90);
    }
    if (p.kind == kDimmedKind) {
        const float k = DistanceDim(p);
        return Sized(Dimmed(p.colour, k, 0.0039215f), k * 0.0196075f);
    }
    return FadingLook(p, t, FadeAt(t));
}

void ParticleRender(QParticleSystem* p) {
    if (!p->daFrame || !g_pD3DDevice) return;
    QDAFrame& frame = *p->daFrame;
    const float t = p->age / p->life;
    const ParticleLook look = ParticleLookOf(*p, t);
    for (D3DLVERTEX& v : frame.vertices)
        v.color = look.colour;

    Basis basis = p->psFlags & PS_TUMBLE ? TumbleBasis(*p) : BillboardBasis();
    const bool turnsPerQuad = p->kind == kDimmedKind;
    if (turnsPerQuad) {
        p->spin = DistanceDim(*p) - 128.0f;
    } else if (look.spinRate != 0) {
        const float step = g_frameTime * look.spinRate;
        p->spin += p->psFlags & PS_SPIN_FORWARD ? step : -step;
        Spin(basis, p->spin);
    }

    D3DLVERTEX copy[4];
    D3DLVERTEX* vertices = frame.vertices;
    if (look.scaled) {
        ScaledCopy(frame, look.size, copy);
        vertices = copy;
    }
    for (DWORD i = 0; i < p->count && i < static_cast<DWORD>(kParticleQuads); ++i) {
        if (turnsPerQuad) {
            Spin(basis, p->spin);
            if (i == 1) ScaledCopy(frame, look.size * 2.0f / 3.0f, copy);
        }
        D3DMATRIX world = WorldOf(basis, QuadPosition(*p, i));
        DrawQuad(world, vertices);
        DrawMirror(world, vertices);
    }
}

void ParticlesRenderAll() {
    auto& pool = g_procMan.particleSystems;
    if (!g_pD3DDevice || !pool.objects) return;
    g_pD3DDevice->SetLightState(D3DLIGHTSTATE_MATERIAL, 0);
    for (int k = 0; k < kParticleKinds; ++k) {
        const LONG n = std::min<LONG>(g_particleCounts[k], kParticleListSize);
        for (LONG i = 0; i < n; ++i) {
            const WORD index = g_particleLists[k][i];
            if (index >= kParticlePool) continue;
            QParticleSystem* p = &pool.objects[index];
            const LONG texture = TextureFrame(*p, i);
            if (texture >= 0 && (i == 0 || p->kind == kFlickerKind))
                SetTexture0(DAFrameTexture(g_daParticles, static_cast<DWORD>(texture)));
            if (texture < 0) continue;  // the frame is missing: nothing to draw
            if ((p->psFlags & PS_VISIBLE) && p->inUse) ParticleRender(p);
        }
    }
}
