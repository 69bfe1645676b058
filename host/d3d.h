// Direct3D: the Direct3D object of a DirectDraw object (device enumeration with hardware and
// emulation descriptions, depth formats, device creation, viewports and materials), the 3D
// device (texture formats, caps, validation, viewports) and the viewport and material objects.
//
// The devices, their descriptions and formats come from the machine's display driver
// (host/machine_display.h). The drawing side of the device (render states, texture stages,
// transforms, draw calls) is added to IDirect3DDevice3 by the rasterizer module; the device keeps
// its render target and depth buffer for it.
//
// Fault points: "IDirect3D3::EnumDevices", "IDirect3D3::EnumZBufferFormats",
// "IDirect3D3::CreateDevice", "IDirect3D3::CreateViewport", "IDirect3D3::CreateMaterial",
// "IDirect3DDevice3::EnumTextureFormats", "IDirect3DDevice3::GetCaps",
// "IDirect3DDevice3::AddViewport", "IDirect3DDevice3::ValidateDevice" (besides the device's own
// refusal, see machine::Device3D::validates), "IDirect3DViewport3::SetViewport2",
// "IDirect3DMaterial3::GetHandle".
#pragma once

#include <vector>

#include "host/core.h"
#include "host/d3dtypes.h"
#include "host/ddraw.h"

namespace host {

// ---------------------------------------------------------------------------------------------
// Result codes

constexpr HRESULT D3D_OK = S_OK;
constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDDResult(705);
constexpr HRESULT D3DERR_INITFAILED = MakeDDResult(706);
constexpr HRESULT D3DERR_MATERIAL_GETDATA_FAILED = MakeDDResult(754);
constexpr HRESULT D3DERR_INVALIDVIEWPORT = MakeDDResult(762);
constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MakeDDResult(781);
constexpr HRESULT D3DERR_SURFACENOTINVIDMEM = MakeDDResult(786);
constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = MakeDDResult(769);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeDDResult(2073);
constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = MakeDDResult(2088);

// ---------------------------------------------------------------------------------------------
// Device descriptions

constexpr DWORD D3DCOLOR_MONO = 1;
constexpr DWORD D3DCOLOR_RGB = 2;

constexpr DWORD D3DDD_COLORMODEL = 0x00000001;
constexpr DWORD D3DDD_DEVCAPS = 0x00000002;
constexpr DWORD D3DDD_TRANSFORMCAPS = 0x00000004;
constexpr DWORD D3DDD_LIGHTINGCAPS = 0x00000008;
constexpr DWORD D3DDD_BCLIPPING = 0x00000010;
constexpr DWORD D3DDD_LINECAPS = 0x00000020;
constexpr DWORD D3DDD_TRICAPS = 0x00000040;
constexpr DWORD D3DDD_DEVICERENDERBITDEPTH = 0x00000080;
constexpr DWORD D3DDD_DEVICEZBUFFERBITDEPTH = 0x00000100;

constexpr DWORD D3DDEVCAPS_FLOATTLVERTEX = 0x00000001;
constexpr DWORD D3DDEVCAPS_EXECUTESYSTEMMEMORY = 0x00000010;
constexpr DWORD D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x00000040;
constexpr DWORD D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x00000100;
constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x00000200;
constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;
constexpr DWORD D3DDEVCAPS_CANRENDERAFTERFLIP = 0x00000800;
constexpr DWORD D3DDEVCAPS_DRAWPRIMITIVES2 = 0x00002000;

constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004;
constexpr DWORD D3DPTEXTURECAPS_TRANSPARENCY = 0x00000008;

struct D3DTRANSFORMCAPS {
    DWORD dwSize;
    DWORD dwCaps;
};

struct D3DLIGHTINGCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwLightingModel;
    DWORD dwNumLights;
};

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
    DWORD dwStippleWidth;
    DWORD dwStippleHeight;
};
static_assert(sizeof(D3DPRIMCAPS) == 56);

struct D3DDEVICEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dcmColorModel;
    DWORD dwDevCaps;
    D3DTRANSFORMCAPS dtcTransformCaps;
    BOOL bClipping;
    D3DLIGHTINGCAPS dlcLightingCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwDeviceRenderBitDepth;
    DWORD dwDeviceZBufferBitDepth;
    DWORD dwMaxBufferSize;
    DWORD dwMaxVertexCount;
    DWORD dwMinTextureWidth;
    DWORD dwMinTextureHeight;
    DWORD dwMaxTextureWidth;
    DWORD dwMaxTextureHeight;
    DWORD dwMinStippleWidth;
    DWORD dwMaxStippleWidth;
    DWORD dwMinStippleHeight;
    DWORD dwMaxStippleHeight;
    DWORD dwMaxTextureRepeat;
    DWORD dwMaxTextureAspectRatio;
    DWORD dwMaxAnisotropy;
    D3DVALUE dvGuardBandLeft;
    D3DVALUE dvGuardBandTop;
    D3DVALUE dvGuardBandRight;
    D3DVALUE dvGuardBandBottom;
    D3DVALUE dvExtentsAdjust;
    DWORD dwStencilCaps;
    DWORD dwFVFCaps;
    DWORD dwTextureOpCaps;
    WORD wMaxTextureBlendStages;
    WORD wMaxSimultaneousTextures;
};
static_assert(sizeof(D3DDEVICEDESC) == 252);

// The two descriptions of a device of the machine as EnumDevices and GetCaps report them.
namespace machine {
struct Device3D;
}
void DescribeDevice(const machine::Device3D& device, D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation);

// ---------------------------------------------------------------------------------------------
// Viewports and materials

struct D3DVIEWPORT2 {
    DWORD dwSize;
    DWORD dwX;
    DWORD dwY;
    DWORD dwWidth;
    DWORD dwHeight;
    D3DVALUE dvClipX;
    D3DVALUE dvClipY;
    D3DVALUE dvClipWidth;
    D3DVALUE dvClipHeight;
    D3DVALUE dvMinZ;
    D3DVALUE dvMaxZ;
};
static_assert(sizeof(D3DVIEWPORT2) == 44);

constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

using D3DMATERIALHANDLE = DWORD;
using D3DTEXTUREHANDLE = DWORD;

struct D3DMATERIAL {
    DWORD dwSize;
    D3DCOLORVALUE diffuse;
    D3DCOLORVALUE ambient;
    D3DCOLORVALUE specular;
    D3DCOLORVALUE emissive;
    D3DVALUE power;
    D3DTEXTUREHANDLE hTexture;
    DWORD dwRampSize;
};
static_assert(sizeof(D3DMATERIAL) == 80);

constexpr DWORD D3DENUMRET_CANCEL = 0;
constexpr DWORD D3DENUMRET_OK = 1;

extern const GUID IID_IDirect3DDevice3;
extern const GUID IID_IDirect3DViewport3;
extern const GUID IID_IDirect3DMaterial3;
extern const GUID IID_IDirect3DTexture2;

// ---------------------------------------------------------------------------------------------
// Objects

class IDirect3DDevice3;
class IDirect3DViewport3;
class IDirect3DMaterial3;

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation,
                                             void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

class IDirect3D3 : public IUnknown {
public:
    ULONG Release() override;

    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context);
    virtual HRESULT EnumZBufferFormats(REFGUID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
    // A device of this driver rendering into `target` (a 3D-device surface; a hardware device
    // needs it in video memory).
    virtual HRESULT CreateDevice(REFGUID device, IDirectDrawSurface4* target, IDirect3DDevice3** out,
                                 IUnknown* outer);
    virtual HRESULT CreateViewport(IDirect3DViewport3** out, IUnknown* outer);
    virtual HRESULT CreateMaterial(IDirect3DMaterial3** out, IUnknown* outer);

    IDirectDraw4* DirectDraw() const { return dd_; }

private:
    friend class IDirectDraw4;
    explicit IDirect3D3(IDirectDraw4* dd);
    ~IDirect3D3() override;
    IDirectDraw4* dd_;
};

using LPDIRECT3D3 = IDirect3D3*;

// The 3D device. The rasterizer module adds the drawing interface (states, textures, transforms,
// draw calls) to this class; its members below are what that module draws with.
class IDirect3DDevice3 : public IUnknown {
public:
    ULONG Release() override;

    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
    virtual HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation);
    // D3D_OK with the number of passes (1) when the device can draw with its current states.
    virtual HRESULT ValidateDevice(DWORD* passes);
    virtual HRESULT AddViewport(IDirect3DViewport3* viewport);
    virtual HRESULT DeleteViewport(IDirect3DViewport3* viewport);
    virtual HRESULT SetCurrentViewport(IDirect3DViewport3* viewport);
    // The current viewport with a reference added.
    virtual HRESULT GetCurrentViewport(IDirect3DViewport3** out);
    virtual HRESULT GetRenderTarget(IDirectDrawSurface4** out);
    virtual HRESULT GetDirect3D(IDirect3D3** out);

    const machine::Device3D& Device() const;
    bool Hardware() const;
    // The surfaces the device draws into (the depth buffer is the one attached to the target
    // when the device was created; null without one).
    IDirectDrawSurface4* Target() const { return target_; }
    IDirectDrawSurface4* DepthBuffer() const { return depth_; }
    IDirect3DViewport3* CurrentViewport() const { return current_; }

protected:
    friend class IDirect3D3;
    IDirect3DDevice3(IDirect3D3* d3d, int device, IDirectDrawSurface4* target, IDirectDrawSurface4* depth);
    ~IDirect3DDevice3() override;

    IDirect3D3* d3d_;
    int device_;
    IDirectDrawSurface4* target_;
    IDirectDrawSurface4* depth_;
    std::vector<IDirect3DViewport3*> viewports_;
    IDirect3DViewport3* current_ = nullptr;
};

using LPDIRECT3DDEVICE3 = IDirect3DDevice3*;

class IDirect3DViewport3 : public IUnknown {
public:
    ULONG Release() override;

    virtual HRESULT SetViewport2(D3DVIEWPORT2* desc);
    virtual HRESULT GetViewport2(D3DVIEWPORT2* desc);
    // Clears rectangles (screen coordinates, clipped to the viewport) of the device's render
    // target to a colour (0xAARRGGBB) and of its depth buffer to a depth (0.0 to 1.0).
    virtual HRESULT Clear2(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                           DWORD stencil);

    IDirect3DDevice3* Device() const { return device_; }
    const D3DVIEWPORT2& Desc() const { return desc_; }

private:
    friend class IDirect3D3;
    friend class IDirect3DDevice3;
    IDirect3DViewport3() = default;
    ~IDirect3DViewport3() override = default;
    IDirect3DDevice3* device_ = nullptr;  // set by AddViewport, not counted
    D3DVIEWPORT2 desc_{};
    bool hasDesc_ = false;
};

using LPDIRECT3DVIEWPORT3 = IDirect3DViewport3*;

class IDirect3DMaterial3 : public IUnknown {
public:
    virtual HRESULT SetMaterial(D3DMATERIAL* material);
    virtual HRESULT GetMaterial(D3DMATERIAL* material);
    // A handle by which the device's light state names this material (never 0).
    virtual HRESULT GetHandle(IDirect3DDevice3* device, D3DMATERIALHANDLE* handle);

    const D3DMATERIAL& Material() const { return material_; }
    // The material of a handle, or null.
    static IDirect3DMaterial3* FromHandle(D3DMATERIALHANDLE handle);

private:
    friend class IDirect3D3;
    IDirect3DMaterial3() = default;
    ~IDirect3DMaterial3() override;
    D3DMATERIAL material_{};
    D3DMATERIALHANDLE handle_ = 0;
};

using LPDIRECT3DMATERIAL3 = IDirect3DMaterial3*;

// The texture face of a texture surface (QueryInterface of the surface for IID_IDirect3DTexture2):
// one object per surface, on the surface's reference count, so releasing it releases the surface.
class IDirect3DTexture2 : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The top level of the texture's mip chain (no reference added).
    IDirectDrawSurface4* Surface() const { return surface_; }

private:
    friend class IDirectDrawSurface4;
    explicit IDirect3DTexture2(IDirectDrawSurface4* surface) : surface_(surface) {}
    ~IDirect3DTexture2() override = default;
    IDirectDrawSurface4* surface_;
};

using LPDIRECT3DTEXTURE2 = IDirect3DTexture2*;

}  // namespace host
