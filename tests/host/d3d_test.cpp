/*
 * Exercises the host's Direct3D 3 interfaces through a small real setup rather than through mocks.
 * The fixture walks from IDirectDraw to IDirectDraw4 to IDirect3D3 before each test and releases
 * them in the opposite order afterwards. Tests get a render target from Target(), create a device
 * on it, then check results, pixels and reference counts. Some first change the machine
 * description in host::machine::Display() or arm a named fault, so a refusal can be provoked on
 * purpose. Surfaces, devices, viewports and materials made in a test body belong to that test and
 * are released there.
 */
#include <gtest/gtest.h>

#include "host/api.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;

namespace {

struct D3D : ::testing::Test {
    Harness h;
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    IDirect3D3* d3d = nullptr;

    // Each interface is queried from the one before, so a failure here leaves the later pointers
    // null. GoogleTest then skips the test body but still runs TearDown, which is why the members
    // start as nullptr.
    void SetUp() override {
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
        ASSERT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
    }
    void TearDown() override {
        SafeRelease(d3d);
        SafeRelease(dd4);
        SafeRelease(dd);
    }

    // Makes an 8 x 4 target in 5-6-5 format, in the memory named by mem, and passes its reference
    // to the caller. Failures are reported with EXPECT because the ASSERT macros can't be used in
    // a function that returns a value.
    IDirectDrawSurface4* Target(DWORD mem, bool depth) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = 8;
        d.dwHeight = 4;
        d.ddpfPixelFormat = MakeRgbPixelFormat(kFormat565);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | mem;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(dd4->CreateSurface(&d, &s, nullptr), DD_OK);
        if (depth) {
            // The descriptor is reused, so the depth surface keeps the target's 8 x 4 size; only
            // the format and the caps change.
            d.ddpfPixelFormat = MakeDepthPixelFormat(16);
            d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | mem;
            IDirectDrawSurface4* z = nullptr;
            EXPECT_EQ(dd4->CreateSurface(&d, &z, nullptr), DD_OK);
            EXPECT_EQ(s->AddAttachedSurface(z), DD_OK);
            // The target keeps the attached depth surface alive, so only the local reference is
            // dropped. The viewport test still reads that depth buffer through the device later.
            z->Release();
        }
        return s;
    }
};

struct Found {
    std::string name;
    DWORD hwModel, helModel, texCaps, zDepths;
    WORD stages;
};

HRESULT Collect(GUID*, char*, char* name, D3DDEVICEDESC* hw, D3DDEVICEDESC* hel, void* ctx) {
    // A nonzero hardware colour model selects the hardware description, otherwise the emulation
    // one is kept. "RGB Emulation" reports 0 for hardware, so its texture caps, depths and stages
    // come from hel.
    const D3DDEVICEDESC* kept = hw->dcmColorModel ? hw : hel;
    static_cast<std::vector<Found>*>(ctx)->push_back(
        {name, hw->dcmColorModel, hel->dcmColorModel, kept->dpcTriCaps.dwTextureCaps,
         kept->dwDeviceZBufferBitDepth, kept->wMaxSimultaneousTextures});
    return D3DENUMRET_OK;
}

}  // namespace

TEST_F(D3D, DevicesComeWithTheirHardwareAndEmulationDescriptions) {
    // Switched off for the first device only. The test then expects the perspective bit to be
    // missing from found[0] and still present in found[1], which shows that the caps are built per
    // device.
    host::machine::Display().drivers[0].devices[0].perspective = false;
    std::vector<Found> found;
    ASSERT_EQ(d3d->EnumDevices(Collect, &found), D3D_OK);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "RGB Emulation");
    EXPECT_EQ(found[0].hwModel, 0u);
    EXPECT_EQ(found[0].helModel, D3DCOLOR_RGB);
    EXPECT_EQ(found[0].texCaps & D3DPTEXTURECAPS_PERSPECTIVE, 0u);
    EXPECT_EQ(found[0].zDepths, host::machine::DDBD_16);
    EXPECT_EQ(found[1].name, "Direct3D HAL");
    EXPECT_EQ(found[1].hwModel, D3DCOLOR_RGB);
    EXPECT_EQ(found[1].helModel, 0u);
    EXPECT_EQ(found[1].texCaps & D3DPTEXTURECAPS_PERSPECTIVE, D3DPTEXTURECAPS_PERSPECTIVE);
    EXPECT_EQ(found[1].stages, 2);
}

TEST_F(D3D, FormatsComeFromTheDevice) {
    std::vector<DWORD> depths;
    ASSERT_EQ(d3d->EnumZBufferFormats(
                  host::machine::StandardHardwareDevice().guid,
                  [](DDPIXELFORMAT* pf, void* c) -> HRESULT {
                      static_cast<std::vector<DWORD>*>(c)->push_back(pf->dwZBufferBitDepth);
                      return D3DENUMRET_OK;
                  },
                  &depths),
              D3D_OK);
    // The vector comparison also fixes the order: 32 bits is reported before 16.
    EXPECT_EQ(depths, (std::vector<DWORD>{32, 16}));
    GUID unknown = {7, 7, 7, {}};
    EXPECT_EQ(d3d->EnumZBufferFormats(
                  unknown, [](DDPIXELFORMAT*, void*) -> HRESULT { return 1; }, nullptr),
              D3DERR_INVALID_DEVICE);

    // The emulation device accepts a system memory target, which the hardware device refuses in
    // the next test.
    IDirectDrawSurface4* target = Target(DDSCAPS_SYSTEMMEMORY, false);
    IDirect3DDevice3* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(host::machine::StandardEmulationDevice().guid, target, &dev, nullptr),
              D3D_OK);
    int formats = 0;
    // The counter travels through the context pointer because a lambda that captures can't convert
    // to a plain callback pointer.
    ASSERT_EQ(dev->EnumTextureFormats(
                  [](DDPIXELFORMAT*, void* c) -> HRESULT {
                      ++*static_cast<int*>(c);
                      return D3DENUMRET_OK;
                  },
                  &formats),
              D3D_OK);
    EXPECT_EQ(formats, static_cast<int>(host::machine::StandardTextureFormats().size()));
    D3DDEVICEDESC hw{}, hel{};
    // Both descriptions carry their size before the call, as DirectX structures of this kind
    // require.
    hw.dwSize = hel.dwSize = sizeof(D3DDEVICEDESC);
    ASSERT_EQ(dev->GetCaps(&hw, &hel), D3D_OK);
    EXPECT_EQ(hel.wMaxSimultaneousTextures, 2);
    // Zero shows that neither the format enumeration nor GetCaps left a reference on the device.
    EXPECT_EQ(dev->Release(), 0u);
    target->Release();
}

TEST_F(D3D, AHardwareDeviceNeedsItsTargetInVideoMemory) {
    IDirectDrawSurface4* sys = Target(DDSCAPS_SYSTEMMEMORY, false);
    IDirect3DDevice3* dev = nullptr;
    EXPECT_EQ(d3d->CreateDevice(host::machine::StandardHardwareDevice().guid, sys, &dev, nullptr),
              D3DERR_SURFACENOTINVIDMEM);
    EXPECT_EQ(dev, nullptr);
    sys->Release();
}

TEST_F(D3D, ValidationCanBeRefused) {
    IDirectDrawSurface4* target = Target(DDSCAPS_VIDEOMEMORY, false);
    IDirect3DDevice3* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(host::machine::StandardHardwareDevice().guid, target, &dev, nullptr), D3D_OK);
    DWORD passes = 0;
    EXPECT_EQ(dev->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    // The device already exists when this flag changes, so ValidateDevice has to consult the
    // current machine description at each call.
    host::machine::Display().drivers[0].devices[1].validates = false;
    EXPECT_TRUE(FAILED(dev->ValidateDevice(&passes)));
    // Validation is allowed again first, so that the next failure can only come from the armed
    // fault.
    host::machine::Display().drivers[0].devices[1].validates = true;
    host::ArmFault("IDirect3DDevice3::ValidateDevice");
    EXPECT_TRUE(FAILED(dev->ValidateDevice(&passes)));
    dev->Release();
    target->Release();
}

TEST_F(D3D, ViewportsClearTheTargetAndTheDepthBufferWithinTheirRectangle) {
    IDirectDrawSurface4* target = Target(DDSCAPS_SYSTEMMEMORY, true);
    IDirect3DDevice3* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(host::machine::StandardEmulationDevice().guid, target, &dev, nullptr),
              D3D_OK);
    IDirect3DViewport3* vp = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&vp, nullptr), D3D_OK);
    // The rectangle starts at (2, 1) and is 4 x 2, so it covers columns 2 to 5 and rows 1 to 2.
    // The clip volume and depth range follow.
    D3DVIEWPORT2 desc{sizeof(D3DVIEWPORT2), 2, 1, 4, 2, -1.0f, 0.5f, 2.0f, 1.0f, 0.0f, 1.0f};
    // A viewport must be added to a device before it accepts settings or can become current; both
    // calls are refused until AddViewport.
    EXPECT_EQ(vp->SetViewport2(&desc), D3DERR_VIEWPORTHASNODEVICE);
    EXPECT_EQ(dev->SetCurrentViewport(vp), D3DERR_INVALIDVIEWPORT);
    ASSERT_EQ(dev->AddViewport(vp), D3D_OK);
    ASSERT_EQ(vp->SetViewport2(&desc), D3D_OK);
    // The fault hits one call: the same request succeeds directly afterwards.
    host::ArmFault("IDirect3DDevice3::SetCurrentViewport");
    EXPECT_TRUE(FAILED(dev->SetCurrentViewport(vp)));
    ASSERT_EQ(dev->SetCurrentViewport(vp), D3D_OK);
    IDirect3DViewport3* current = nullptr;
    ASSERT_EQ(dev->GetCurrentViewport(&current), D3D_OK);
    EXPECT_EQ(current, vp);
    // GetCurrentViewport hands out a reference. Without this release the count checked at the end
    // would be 2 instead of 1.
    current->Release();
    D3DVIEWPORT2 back{};
    back.dwSize = sizeof back;
    ASSERT_EQ(vp->GetViewport2(&back), D3D_OK);
    EXPECT_EQ(back.dvClipY, 0.5f);

    // This covers the whole target, so the viewport alone must limit the clear. Column 5 is the
    // last one painted, because 2 + 4 = 6 is already outside.
    D3DRECT all{0, 0, 8, 4};
    ASSERT_EQ(vp->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    PixelView px = target->Pixels();
    PixelView z = dev->DepthBuffer()->Pixels();
    EXPECT_EQ(ReadPixel(px, 1, 1), 0u);  // outside the viewport
    // The clear colour is 32-bit ARGB; full red becomes 0xF800 in 5-6-5. Depth 1.0 likewise
    // becomes 0xFFFF, the largest 16-bit value.
    EXPECT_EQ(ReadPixel(px, 2, 1), 0xF800u);
    EXPECT_EQ(ReadPixel(px, 5, 2), 0xF800u);
    EXPECT_EQ(ReadPixel(px, 6, 2), 0u);
    EXPECT_EQ(ReadPixel(z, 2, 1), 0xFFFFu);
    EXPECT_EQ(ReadPixel(z, 0, 0), 0u);
    // The device keeps one reference to the viewport.
    EXPECT_EQ(vp->Release(), 1u);
    EXPECT_EQ(dev->Release(), 0u);
    target->Release();
}

TEST_F(D3D, MaterialsKeepTheirRecordAndHandOutAHandle) {
    IDirectDrawSurface4* target = Target(DDSCAPS_SYSTEMMEMORY, false);
    IDirect3DDevice3* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(host::machine::StandardEmulationDevice().guid, target, &dev, nullptr),
              D3D_OK);
    IDirect3DMaterial3* m = nullptr;
    ASSERT_EQ(d3d->CreateMaterial(&m, nullptr), D3D_OK);
    D3DMATERIAL rec{};
    rec.dwSize = sizeof rec;
    rec.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    rec.power = 8.0f;
    ASSERT_EQ(m->SetMaterial(&rec), D3D_OK);
    D3DMATERIAL back{};
    back.dwSize = sizeof back;
    ASSERT_EQ(m->GetMaterial(&back), D3D_OK);
    EXPECT_EQ(back.diffuse.g, 0.5f);
    // Asking twice for the same device must give the same nonzero handle. It resolves to the
    // material only while the material lives, so after the release the lookup returns null instead
    // of a stale pointer.
    D3DMATERIALHANDLE h1 = 0, h2 = 0;
    ASSERT_EQ(m->GetHandle(dev, &h1), D3D_OK);
    ASSERT_EQ(m->GetHandle(dev, &h2), D3D_OK);
    EXPECT_NE(h1, 0u);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(IDirect3DMaterial3::FromHandle(h1), m);
    m->Release();
    EXPECT_EQ(IDirect3DMaterial3::FromHandle(h1), nullptr);
    dev->Release();
    target->Release();
}

TEST_F(D3D, ADriverWithoutDirect3DRefusesTheQuery) {
    // SetUp already obtained an IDirect3D3 from this same object, so the refusal below depends on
    // the flag being read at each query.
    host::machine::Display().drivers[0].direct3D = false;
    IDirect3D3* none = nullptr;
    EXPECT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}
