// The render-state cache, the texture-stage presets, QMaterial, the surface helpers and
// FlipScreen, on the software device and the null host's display.
#include <gtest/gtest.h>

#include "platform/flip.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/surface_util.h"
#include "platform/texture_stages.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tests/host/d3d_canvas.h"

using namespace d3dtest;

namespace {

// The device of the fixture becomes the game's device.
struct GameDevice : Device {
    // The helpers under test, such as RS_SetFog, take no device argument and reach it through
    // these globals, so both must be set before the first helper call. The pointers are copied
    // without an AddRef; the base fixture stays the owner.
    GameDevice(int w = 2, int h = 1) : Device(w, h) {
        g_pD3D = d3d;
        g_pD3DDevice = dev;
    }
    // A derived destructor body runs before the base's, so the globals are already null when the
    // fixture's own device goes away.
    ~GameDevice() {
        g_pD3DDevice = nullptr;
        g_pD3D = nullptr;
    }
};

using StageState = std::pair<DWORD, DWORD>;

}  // namespace

TEST(RenderStates, TheCacheSendsOnlyChanges) {
    GameDevice d;
    D3DRecorder rec;
    // Every cached value starts at 1: switching a state on before the reset sends nothing.
    RS_SetFog(1);
    EXPECT_EQ(rec.Count(D3DCall::SetRenderState), 0);

    // The reset sends all ten as 0, in its order, whatever the cache holds.
    ResetRenderStates();
    const std::vector<std::string> reset = {
        "SetRenderState(ALPHABLENDENABLE, 0)", "SetRenderState(ALPHATESTENABLE, 0)",
        "SetRenderState(COLORKEYENABLE, 0)",   "SetRenderState(ZBIAS, 0)",
        "SetRenderState(ZWRITEENABLE, 0)",     "SetRenderState(ZENABLE, 0)",
        "SetRenderState(DITHERENABLE, 0)",     "SetRenderState(SPECULARENABLE, 0)",
        "SetRenderState(FOGENABLE, 0)",        "SetRenderState(TEXTUREPERSPECTIVE, 0)"};
    // Comparing the whole lines pins the order of the ten calls as well as their values.
    EXPECT_EQ(rec.Lines(), reset);
    rec.Clear();
    ResetRenderStates();
    // The cache already holds 0 for all ten here, and still ten calls go out: the reset does not
    // compare before sending.
    EXPECT_EQ(rec.Count(D3DCall::SetRenderState), 10);

    // Off right after the reset sends nothing; on twice sends once.
    rec.Clear();
    RS_SetAlphaBlend(0);
    EXPECT_EQ(rec.Count(D3DCall::SetRenderState), 0);
    RS_SetAlphaBlend(1);
    RS_SetAlphaBlend(1);
    // Values lists what was sent for one state in call order, so a single 1 shows both that the
    // repeat was dropped and that the right value went out.
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ALPHABLENDENABLE), std::vector<DWORD>{1});

    // The depth bias: 15 for on, 0 for off, nothing for a repeat; the cache holds the switch.
    RS_SetZBias(1);
    RS_SetZBias(1);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZBIAS), 1u);
    RS_SetZBias(0);
    RS_SetZBias(0);
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZBIAS), (std::vector<DWORD>{15, 0}));
    DWORD v = 99;
    // The device itself is asked here, not the cache. Starting v at 99 makes a read that writes
    // nothing fail the check.
    d.dev->GetRenderState(D3DRENDERSTATE_ZBIAS, &v);
    EXPECT_EQ(v, 0u);

    // Each setter has its state; the generic form serves the states without one, and states
    // outside the ten always go through.
    struct Setter {
        void (*set)(DWORD);
        D3DRENDERSTATETYPE state;
    };
    const Setter setters[] = {
        {RS_SetColorKey, D3DRENDERSTATE_COLORKEYENABLE}, {RS_SetFog, D3DRENDERSTATE_FOGENABLE},
        {RS_SetZWrite, D3DRENDERSTATE_ZWRITEENABLE},     {RS_SetDither, D3DRENDERSTATE_DITHERENABLE},
        {RS_SetSpecular, D3DRENDERSTATE_SPECULARENABLE}, {RS_SetAlphaTest, D3DRENDERSTATE_ALPHATESTENABLE}};
    for (const Setter& s : setters) {
        // The last reset left these six states at 0 and nothing has touched them since, so the
        // first call is a change and goes out, while the second matches the cache and is dropped.
        // That gives a count of one per state without clearing the recorder between setters.
        s.set(1);
        s.set(1);
        EXPECT_EQ(rec.Count(D3DCall::SetRenderState, s.state), 1) << RenderStateName(s.state);
        EXPECT_EQ(RS_Cached(s.state), 1u);
    }
    RS_Set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    RS_Set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    RS_Set(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    RS_Set(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Both states were set twice in a row. TEXTUREPERSPECTIVE is one of the ten cached states, so
    // its repeat is dropped; CULLMODE is not, so both calls reach the device.
    EXPECT_EQ(rec.Count(D3DCall::SetRenderState, D3DRENDERSTATE_TEXTUREPERSPECTIVE), 1);
    EXPECT_EQ(rec.Count(D3DCall::SetRenderState, D3DRENDERSTATE_CULLMODE), 2);
}

TEST(TextureStages, ARefusedCascadeFallsBackToTwoStages) {
    // Texture 0 times texture 1 times diffuse: the two cascades round in different orders, so the
    // pixel shows which one the device drew with.
    const uint32_t t0 = Rgb(100, 150, 200), t1 = Rgb(200, 100, 50), diffuse = Rgb(50, 200, 150);
    for (bool refuse : {false, true}) {
        GameDevice d;
        // This has to be set before InitTextureStages, which makes the one ValidateDevice call
        // whose answer selects the cascade.
        machine::Display().drivers[0].devices[0].validates = !refuse;
        D3DRecorder rec;
        // 7 is neither possible result, so the next check shows that InitTextureStages writes the
        // flag in both outcomes and does not only set it on refusal.
        g_bTwoStageBlend = 7;
        InitTextureStages();
        EXPECT_EQ(g_bTwoStageBlend, refuse ? 1u : 0u);
        EXPECT_EQ(rec.Count(D3DCall::ValidateDevice), 1);
        // Stage 2 of the accepted cascade multiplies the result so far by the diffuse colour.
        // SELECTARG2 with ALPHAARG2 set to diffuse makes the final alpha the vertex alpha, so
        // ALPHAARG1 has no effect on it.
        const std::vector<StageState> three2 = {
            {D3DTSS_COLORARG1, D3DTA_DIFFUSE}, {D3DTSS_COLOROP, D3DTOP_MODULATE},
            {D3DTSS_COLORARG2, D3DTA_CURRENT}, {D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}};
        // Disabling the colour operation of stage 2 ends the cascade after stage 1. The diffuse
        // factor therefore has to be applied in the first two stages.
        const std::vector<StageState> two2 = {{D3DTSS_COLOROP, D3DTOP_DISABLE}};

        // Every two-texture preset takes the accepted form.
        for (int round = 0; round < 2; ++round) {
            // The second round expects the full set of calls again: a preset sends its stage
            // states even when it is already in force.
            rec.Clear();
            // This address is no texture, only a value other than null, so that the check below
            // can see the preset reset the remembered texture of stage 1.
            g_curTexture1 = reinterpret_cast<IDirect3DTexture2*>(&d);
            TSS_TwoTextureModulate();
            EXPECT_EQ(g_bTwoTexturePreset, 1u);
            EXPECT_EQ(g_curTexture1, nullptr);
            EXPECT_EQ(rec.StageStates(2), refuse ? two2 : three2);
            EXPECT_EQ(rec.Count(D3DCall::SetTexture, 2), 1);
            EXPECT_EQ(rec.Count(D3DCall::SetTexture, 1), 1);
        }
        IDirect3DTexture2* a = d.Texture(1, 1, 1, kFormat888, [&](int, int, int) { return t0; });
        IDirect3DTexture2* b = d.Texture(1, 1, 1, kFormat888, [&](int, int, int) { return t1; });
        // The textures are bound after the preset has run, because the preset makes its own
        // SetTexture call on stage 1 and would replace an earlier binding.
        d.dev->SetTexture(0, a);
        d.dev->SetTexture(1, b);
        d.dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
        d.Quad(0, 0, 1, 1, 0.5f, 0xFF000000u | diffuse);
        // Red shows the difference. 100 * 200 / 255 is 78.4 and 100 * 50 / 255 is 19.6; once these
        // are whole numbers, 78 * 50 / 255 gives 15.3 but 20 * 200 / 255 gives 15.7. The order of
        // the two products thus decides the last bit of the result.
        EXPECT_EQ(d.At(0, 0), refuse ? ModRgb(ModRgb(t0, diffuse), t1) : ModRgb(ModRgb(t0, t1), diffuse));
        a->Release();
        b->Release();
    }
}

TEST(TextureStages, OneTexturePresetsAndTheMipFilter) {
    GameDevice d;
    D3DRecorder rec;
    // Stage 2 runs the cascade's last stage; the texture-alpha preset leaves it as it is.
    d.dev->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Clearing here keeps the preparing call on stage 2 out of the record, otherwise the check
    // that the preset sends nothing to stage 2 would fail.
    rec.Clear();
    g_bTwoTexturePreset = 1;
    TSS_ModulateTextureAlpha();
    EXPECT_EQ(g_bTwoTexturePreset, 0u);
    // Alpha is SELECTARG1 with ALPHAARG1 set to texture, so the texture's alpha is used and the
    // diffuse alpha is ignored; colour is texture times diffuse.
    EXPECT_EQ(rec.StageStates(0), (std::vector<StageState>{{D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                                           {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                                           {D3DTSS_COLOROP, D3DTOP_MODULATE},
                                                           {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                                           {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                                           {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}}));
    EXPECT_EQ(rec.StageStates(1),
              (std::vector<StageState>{{D3DTSS_COLOROP, D3DTOP_DISABLE}, {D3DTSS_ALPHAOP, D3DTOP_DISABLE}}));
    EXPECT_TRUE(rec.StageStates(2).empty());
    EXPECT_EQ(rec.Count(D3DCall::SetTexture, 1), 1);

    rec.Clear();
    TSS_ModulateDiffuseAlpha();
    EXPECT_EQ(rec.StageStates(0).back(), (StageState{D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}));
    // SELECTARG2 takes the alpha from the diffuse colour here. The fixed positions also hold the
    // order: the alpha operation is the fourth state sent to stage 0 and ALPHAARG2 the last.
    EXPECT_EQ(rec.StageStates(0)[3], (StageState{D3DTSS_ALPHAOP, D3DTOP_SELECTARG2}));
    EXPECT_EQ(rec.StageStates(2),
              (std::vector<StageState>{{D3DTSS_COLOROP, D3DTOP_DISABLE}, {D3DTSS_ALPHAOP, D3DTOP_DISABLE}}));
    DWORD v = 0;
    // The MODULATE put into stage 2 at the start survived the texture-alpha preset; this one
    // replaces it with DISABLE.
    d.dev->GetTextureStageState(2, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));

    rec.Clear();
    TSS_MipMapsOn();
    TSS_MipMapsOff();
    // In Direct3D's mip filter values 2 is D3DTFP_POINT and 1 is D3DTFP_NONE. Both texture stages
    // are switched together, so the two textures of a blended surface are filtered alike.
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"SetTextureStageState(0, MIPFILTER, 2)",
                                                     "SetTextureStageState(1, MIPFILTER, 2)",
                                                     "SetTextureStageState(0, MIPFILTER, 1)",
                                                     "SetTextureStageState(1, MIPFILTER, 1)"}));
}

TEST(Material, TwoMaterialsWithOneTextureBindItOnce) {
    GameDevice d;
    IDirect3DTexture2* t = d.Texture(1, 1, 1, kFormat565, [](int, int, int) { return 0u; });
    QMaterial a(g_pD3D, g_pD3DDevice), b(g_pD3D, g_pD3DDevice);
    ASSERT_TRUE(a.HasMaterial());
    EXPECT_NE(a.handle, b.handle);
    // D3DMATERIAL is a size field of 4 bytes, four colours of 16, then power, texture handle and
    // ramp size of 4 each: 4 + 64 + 12 = 80.
    EXPECT_EQ(a.material.dwSize, 80u);
    EXPECT_EQ(a.material.dwRampSize, 16u);
    EXPECT_EQ(a.material.diffuse.a, 1.0f);
    EXPECT_EQ(a.material.diffuse.r, 0.0f);
    EXPECT_EQ(a.dirty, 0u);
    // The texture member is assigned directly, without an AddRef, so the test's single reference
    // has to outlive both materials.
    a.texture = b.texture = t;
    D3DRecorder rec;
    EXPECT_EQ(a.Apply(g_pD3DDevice), 0);
    EXPECT_EQ(b.Apply(g_pD3DDevice), 0);
    EXPECT_EQ(a.Apply(g_pD3DDevice), 0);
    // Apply compares its texture with g_curTexture0, so only the first of the three calls binds
    // it. The material handle has no such check and is sent each time, giving a, b, a.
    EXPECT_EQ(rec.Count(D3DCall::SetTexture, 0), 1);
    EXPECT_EQ(g_curTexture0, t);
    EXPECT_EQ(rec.Values(D3DCall::SetLightState, D3DLIGHTSTATE_MATERIAL),
              (std::vector<DWORD>{a.handle, b.handle, a.handle}));

    // A changed record reaches the material object at the next Apply.
    a.material.diffuse.g = 0.5f;
    // Whoever edits the record sets dirty; Apply passes the record to the material object and
    // clears the flag.
    a.dirty = 1;
    a.Apply(g_pD3DDevice);
    EXPECT_EQ(a.dirty, 0u);
    D3DMATERIAL back{};
    back.dwSize = sizeof back;
    // Reading back from the object is what proves the transfer, as the record in QMaterial holds
    // 0.5 in any case. GetMaterial needs dwSize filled in by the caller.
    ASSERT_EQ(a.object->GetMaterial(&back), D3D_OK);
    EXPECT_EQ(back.diffuse.g, 0.5f);
    a.Release();
    EXPECT_EQ(a.object, nullptr);
    // A second Release on the same material must do no harm: the first one has set object to null.
    a.Release();
    b.Release();
    t->Release();
}

TEST(Material, AMaterialWithoutItsObjectStillBindsItsTexture) {
    GameDevice d;
    IDirect3DTexture2* t = d.Texture(1, 1, 1, kFormat565, [](int, int, int) { return 0u; });
    // Either the object cannot be created or its handle cannot be fetched. Both must end the same
    // way: HasMaterial false and a handle of 0.
    for (const char* point : {"IDirect3D3::CreateMaterial", "IDirect3DMaterial3::GetHandle"}) {
        host::DisarmFaults();
        // The fault is armed before the constructor runs, because that is where the object and its
        // handle are obtained.
        host::ArmFault(point);
        QMaterial m(g_pD3D, g_pD3DDevice);
        EXPECT_FALSE(m.HasMaterial()) << point;
        EXPECT_EQ(m.handle, 0u);
        m.texture = t;
        // Marked as changed, the material asks Apply for an update that has no usable target;
        // Apply must still return 0 and go on to the texture.
        m.dirty = 1;
        // Without this the second round would find t remembered from the first, Apply would skip
        // the binding, and the SetTexture count would be 0.
        g_curTexture0 = nullptr;
        D3DRecorder rec;
        EXPECT_EQ(m.Apply(g_pD3DDevice), 0);
        EXPECT_EQ(rec.Values(D3DCall::SetLightState, D3DLIGHTSTATE_MATERIAL), std::vector<DWORD>{0});
        EXPECT_EQ(rec.Count(D3DCall::SetTexture, 0), 1);
        EXPECT_EQ(g_curTexture0, t);
        m.Release();
        EXPECT_EQ(m.object, nullptr);
    }
    t->Release();
}

TEST(Surfaces, PixelsReadAsColourAndAsStored) {
    Device d(1, 1);
    struct Case {
        PixelFormat format;
        // The raw value filled in and expected back unchanged. It is full white except in the 8888
        // case, whose stored alpha of 0x80 must come out as 0xFF.
        DWORD white;
        DWORD rgb;
    };
    // Each channel scaled by 255 / its maximum: a 5-bit one by 8, a 6-bit one by 4, 3 bits by 36,
    // 2 bits by 85.
    const Case cases[] = {{kFormat565, 0xFFFF, 0xFFF8FCF8u},
                          {kFormat555, 0x7FFF, 0xFFF8F8F8u},
                          {kFormat332, 0xFF, 0xFFFCFCFFu},
                          {kFormat888, 0xFFFFFF, 0xFFFFFFFFu},
                          {kFormat8888, 0x80123456, 0xFF123456u}};
    for (const Case& c : cases) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = 4;
        desc.dwHeight = 2;
        desc.ddpfPixelFormat = MakeRgbPixelFormat(c.format);
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* s = nullptr;
        ASSERT_EQ(d.dd4->CreateSurface(&desc, &s, nullptr), DD_OK);
        // Right and bottom are exclusive, so this is the single pixel (3, 1), the last of the 4 by
        // 2 surface. A mistake in pixel size or row pitch would miss it or spill into (2, 1).
        RECT r{3, 1, 4, 2};
        ASSERT_EQ(SurfFill(s, &r, c.white), DD_OK);
        EXPECT_EQ(SurfGetPixel(s, 3, 1), c.white) << c.format.bitCount;
        EXPECT_EQ(SurfGetPixel(s, 2, 1), 0u);
        EXPECT_EQ(SurfGetPixelRGB(s, 3, 1), c.rgb) << c.format.bitCount;
        // An untouched pixel reads as opaque black, which keeps it apart from the plain 0 that a
        // failed read returns.
        EXPECT_EQ(SurfGetPixelRGB(s, 0, 0), 0xFF000000u);
        s->Release();
    }
}

TEST(Surfaces, OddDepthsAndFailuresGiveZero) {
    Device d(1, 1);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = desc.dwHeight = 2;
    desc.ddpfPixelFormat = MakeRgbPixelFormat({24, 0xFF0000, 0x00FF00, 0x0000FF, 0});
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* s24 = nullptr;
    ASSERT_EQ(d.dd4->CreateSurface(&desc, &s24, nullptr), DD_OK);
    // The fill is white, so a 0 from the reads below can only come from the unsupported depth and
    // not from a black pixel.
    ASSERT_EQ(SurfFill(s24, nullptr, 0xFFFFFF), DD_OK);
    // A 24-bit surface reads as 0 and is left unlocked.
    EXPECT_EQ(SurfGetPixel(s24, 0, 0), 0u);
    EXPECT_EQ(SurfGetPixelRGB(s24, 0, 0), 0u);
    DDSURFACEDESC2 l{};
    l.dwSize = sizeof l;
    // If a read had kept its lock, this Lock would be refused.
    ASSERT_EQ(s24->Lock(nullptr, &l, 0, nullptr), DD_OK);
    ASSERT_EQ(s24->Unlock(nullptr), DD_OK);
    s24->Release();

    desc.ddpfPixelFormat = MakeRgbPixelFormat(kFormat565);
    IDirectDrawSurface4* s = nullptr;
    ASSERT_EQ(d.dd4->CreateSurface(&desc, &s, nullptr), DD_OK);
    ASSERT_EQ(SurfFill(s, nullptr, 0xF800), DD_OK);
    // A surface still drawing is locked again until it answers.
    host::DisarmFaults();
    host::ArmFault("IDirectDrawSurface4::Lock:WasStillDrawing", 0, 3);
    EXPECT_EQ(SurfGetPixelRGB(s, 1, 1), 0xFFF80000u);
    // Three attempts are answered with WasStillDrawing and the fourth succeeds. The pixel 0xF800
    // then reads as red 31 * 8 = 0xF8 with green and blue at 0.
    EXPECT_EQ(host::FaultCalls("IDirectDrawSurface4::Lock:WasStillDrawing"), 4);
    // Another Lock error is not retried as the busy answer is; the read gives up with 0.
    host::ArmFault("IDirectDrawSurface4::Lock");
    EXPECT_EQ(SurfGetPixel(s, 1, 1), 0u);
    host::ArmFault("IDirectDrawSurface4::GetSurfaceDesc");
    // The colour read needs the surface description for its channel masks, so a failure there
    // gives 0 too. The stored value can still be read afterwards.
    EXPECT_EQ(SurfGetPixelRGB(s, 1, 1), 0u);
    EXPECT_EQ(SurfGetPixel(s, 1, 1), 0xF800u);
    s->Release();
}

TEST(Flip, TheSoftwareDeviceBlitsItsRenderSurfaceAndTheHardwareDeviceFlips) {
    // The loop value serves three times: as the choice of surfaces, as the back buffer count and
    // as g_bHardwareDevice, which selects the path FlipScreen takes.
    for (DWORD hardware : {0u, 1u}) {
        Device d(640, 480, kFormat565);
        // DirectDraw allows a flip chain only in exclusive full-screen mode, so this comes before
        // the primary surface is created.
        ASSERT_EQ(d.dd4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(d.dd4->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | (hardware ? DDSD_BACKBUFFERCOUNT : 0);
        desc.dwBackBufferCount = hardware;
        desc.ddsCaps.dwCaps =
            DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE | (hardware ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
        ASSERT_EQ(d.dd4->CreateSurface(&desc, &g_pFrontSurf, nullptr), DD_OK);
        if (hardware) {
            DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
            ASSERT_EQ(g_pFrontSurf->GetAttachedSurface(&caps, &g_pBackSurf), DD_OK);
        } else {
            g_pBackSurf = d.target;  // the emulation device's system-memory render surface
            // GetAttachedSurface hands out a reference of its own, so the borrowed target gets one
            // here as well; the release at the end of the round then fits both cases.
            g_pBackSurf->AddRef();
        }
        g_bHardwareDevice = hardware;
        RECT r{10, 20, 11, 21};
        ASSERT_EQ(SurfFill(g_pBackSurf, &r, 0x07E0), DD_OK);
        const int before = d.h.Null().PresentCount();
        EXPECT_EQ(FlipScreen(), DD_OK);
        EXPECT_EQ(d.h.Null().PresentCount(), before + 1);
        EXPECT_EQ(SurfGetPixel(g_pFrontSurf, 10, 20), 0x07E0u) << hardware;
        // The index is row 20 of a 640-wide frame plus column 10, or 12810. The shown frame
        // stretches full green to 0xFF, unlike SurfGetPixelRGB, which would give 0xFC.
        EXPECT_EQ(d.h.Null().ShownFrame()[20 * 640 + 10], 0xFF00FF00u);
        // Only the flip chain takes the back buffer's picture away.
        EXPECT_EQ(SurfGetPixel(g_pBackSurf, 10, 20), hardware ? 0u : 0x07E0u);
        SafeRelease(g_pBackSurf);
        SafeRelease(g_pFrontSurf);
    }
}
