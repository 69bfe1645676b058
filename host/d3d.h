// Direct3D: the Direct3D object of a DirectDraw object (device enumeration with hardware and
// emulation descriptions, depth formats, device creation, viewports and materials), the 3D
// device, and the viewport, material and texture objects.
//
// The devices, their descriptions and formats come from the machine's display driver
// (host/machine_display.h). The device draws with the software rasterizer (host/raster/) into
// its render target and the depth buffer attached to it: render, texture-stage and light states
// in their DirectX 6 numbering go into the rasterizer's state block; the world, view and
// projection transforms (row vectors, v x M) and the current viewport's mapping take
// untransformed vertices to the screen; transformed-and-lit vertices are drawn as they are. The
// device never lights: the light states are stored and read back, nothing more. Draws outside
// BeginScene/EndScene are refused (D3DERR_SCENE_NOT_IN_SCENE). The viewport's TransformVertices,
// the device's ComputeSphereVisibility and the draws share one mapping (host/raster/viewport.h).
//
// A texture surface gives its IDirect3DTexture2 by QueryInterface; the interface counts on the
// surface's references. The rasterizer reads a converted copy of the mip chain, made again only
// when a level's pixels or the surface's colour key changed since the last draw.
//
// Every call of the drawing interface can be recorded for tests (host/d3d_recorder.h).
//
// Fault points: "IDirect3D3::EnumDevices", "IDirect3D3::EnumZBufferFormats",
// "IDirect3D3::CreateDevice", "IDirect3D3::CreateViewport", "IDirect3D3::CreateMaterial",
// "IDirect3DDevice3::EnumTextureFormats", "IDirect3DDevice3::GetCaps",
// "IDirect3DDevice3::AddViewport", "IDirect3DDevice3::ValidateDevice" (besides the device's own
// refusals, see ValidateDevice), "IDirect3DDevice3::ComputeSphereVisibility",
// "IDirect3DViewport3::SetViewport2", "IDirect3DMaterial3::GetHandle",
// "IDirectDrawSurface4::QueryInterface:Texture".
#pragma once

#include <memory>
#include <vector>

#include "host/core.h"
#include "host/d3dtypes.h"
#include "host/ddraw.h"
#include "host/raster/transform.h"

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
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDResult(790);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(791);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(793);
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2048);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeDDResult(2077);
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
// Draw and transform records

// One array of strided vertex input.
struct D3DDP_PTRSTRIDE {
    void* lpvData;
    DWORD dwStride;
};

constexpr int D3DDP_MAXTEXCOORD = 8;

// Strided input: the vertex format's bits decide which arrays are read (position always; the
// normal never, as the device does not light); arrays outside the format are ignored.
struct D3DDRAWPRIMITIVESTRIDEDDATA {
    D3DDP_PTRSTRIDE position;
    D3DDP_PTRSTRIDE normal;
    D3DDP_PTRSTRIDE diffuse;
    D3DDP_PTRSTRIDE specular;
    D3DDP_PTRSTRIDE textureCoords[D3DDP_MAXTEXCOORD];
};

constexpr DWORD D3DTRANSFORM_CLIPPED = 0x00000001;
constexpr DWORD D3DTRANSFORM_UNCLIPPED = 0x00000002;

// The input and output of TransformVertices. lpIn holds positions (three floats at the start of
// each record, dwInSize bytes apart); lpOut receives sx, sy, sz and rhw in the first 16 bytes of
// each record (dwOutSize apart; it may be lpIn, and the rest of each record stays as it was);
// lpHOut, when set and clipped, receives a D3DHVERTEX per vertex (its clip word and the
// clip-space x, y, z). The clip union and intersection and the screen extent are written back.
struct D3DTRANSFORMDATA {
    DWORD dwSize;
    void* lpIn;
    DWORD dwInSize;
    void* lpOut;
    DWORD dwOutSize;
    D3DHVERTEX* lpHOut;
    DWORD dwClip;
    DWORD dwClipIntersection;
    DWORD dwClipUnion;
    D3DRECT drExtent;
};

// ---------------------------------------------------------------------------------------------
// Objects

class IDirect3DDevice3;
class IDirect3DViewport3;
class IDirect3DMaterial3;
class IDirect3DTexture2;

namespace raster {
class Rasterizer;
class Texture;
}  // namespace raster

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
    // Textures live in memory here: nothing to evict.
    virtual HRESULT EvictManagedTextures();

    IDirectDraw4* DirectDraw() const { return dd_; }

private:
    friend class IDirectDraw4;
    explicit IDirect3D3(IDirectDraw4* dd);
    ~IDirect3D3() override;
    IDirectDraw4* dd_;
};

using LPDIRECT3D3 = IDirect3D3*;

// The 3D device.
class IDirect3DDevice3 : public IUnknown {
public:
    ULONG Release() override;

    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
    virtual HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation);
    // D3D_OK with the number of passes (1) when the device can draw with its current states.
    // Refused (D3DERR_UNSUPPORTEDCOLOROPERATION) by a device of the machine that does not
    // validate, and for an operation or argument the rasterizer lacks; refused
    // (D3DERR_TOOMANYOPERATIONS) when the cascade uses more stages than the device's
    // maxTextureBlendStages, so a machine with 2 there refuses the three-stage cascade.
    virtual HRESULT ValidateDevice(DWORD* passes);
    virtual HRESULT AddViewport(IDirect3DViewport3* viewport);
    virtual HRESULT DeleteViewport(IDirect3DViewport3* viewport);
    virtual HRESULT SetCurrentViewport(IDirect3DViewport3* viewport);
    // The current viewport with a reference added.
    virtual HRESULT GetCurrentViewport(IDirect3DViewport3** out);
    virtual HRESULT GetRenderTarget(IDirectDrawSurface4** out);
    virtual HRESULT GetDirect3D(IDirect3D3** out);

    // States in their DirectX 6 numbering. Float-valued states (fog start, end and density)
    // carry the float's bits.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value);
    virtual HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value);
    virtual HRESULT GetLightState(D3DLIGHTSTATETYPE state, DWORD* value);
    // World, view and projection; row vectors, a point is transformed as v x M.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    // Binds a texture (its whole mip chain) to stage 0, 1 or 2; null unbinds. The device keeps
    // a reference to the bound texture.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture);
    // The bound texture with a reference added (null when none).
    virtual HRESULT GetTexture(DWORD stage, IDirect3DTexture2** out);

    virtual HRESULT BeginScene();
    virtual HRESULT EndScene();

    // Vertices of a flexible vertex format: a model-space position (D3DFVF_XYZ, transformed by
    // world x view x projection and the current viewport) or a screen position (D3DFVF_XYZRHW;
    // kept inside the current viewport unless D3DDP_DONOTCLIP is given, and always inside the
    // target), then the parts the bits name in their order: normal, reserved word, diffuse,
    // specular, texture sets. Untransformed vertices are clipped against the view volume
    // whatever the flags say. Point, line and triangle lists, line strips, triangle strips and
    // fans; indices are 16-bit and an index beyond the vertices drops its primitive.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD vertexCount,
                                  DWORD flags);
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD vertexCount,
                                         WORD* indices, DWORD indexCount, DWORD flags);
    // Strided input of untransformed vertices (D3DFVF_XYZ only).
    virtual HRESULT DrawPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf, D3DDRAWPRIMITIVESTRIDEDDATA* data,
                                         DWORD vertexCount, DWORD flags);
    virtual HRESULT DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf,
                                                D3DDRAWPRIMITIVESTRIDEDDATA* data, DWORD vertexCount,
                                                WORD* indices, DWORD indexCount, DWORD flags);

    // One result word of D3DVIS_ bits (host/raster/transform.h) per sphere against the current
    // viewport's clip volume under world x view x projection; bit 0x2 (D3DVIS_OUTSIDE_FRUSTUM)
    // means wholly outside. Needs a current viewport.
    virtual HRESULT ComputeSphereVisibility(D3DVECTOR* centres, D3DVALUE* radii, DWORD count, DWORD flags,
                                            DWORD* results);

    const machine::Device3D& Device() const;
    bool Hardware() const;
    // The surfaces the device draws into (the depth buffer is the one attached to the target
    // when the device was created; null without one).
    IDirectDrawSurface4* Target() const { return target_; }
    IDirectDrawSurface4* DepthBuffer() const { return depth_; }
    IDirect3DViewport3* CurrentViewport() const { return current_; }
    bool InScene() const { return inScene_; }
    const raster::RenderStateBlock& States() const;
    // The rasterizer behind the device (its statistics count what was drawn).
    raster::Rasterizer& Raster() { return *raster_; }
    const D3DMATRIX& World() const { return world_; }
    const D3DMATRIX& View() const { return view_; }
    const D3DMATRIX& Projection() const { return projection_; }

protected:
    friend class IDirect3D3;
    friend class IDirect3DViewport3;
    IDirect3DDevice3(IDirect3D3* d3d, int device, IDirectDrawSurface4* target, IDirectDrawSurface4* depth);
    ~IDirect3DDevice3() override;

    IDirect3D3* d3d_;
    int device_;
    IDirectDrawSurface4* target_;
    IDirectDrawSurface4* depth_;
    std::vector<IDirect3DViewport3*> viewports_;
    IDirect3DViewport3* current_ = nullptr;

private:
    HRESULT Draw(const char* method, D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices,
                 const D3DDRAWPRIMITIVESTRIDEDDATA* strided, DWORD vertexCount, const WORD* indices,
                 DWORD indexCount, DWORD flags);
    // Points the rasterizer at the target's pixels (they move when the chain flips), the depth
    // buffer and the viewport; false when there is no viewport to draw through.
    bool BindTargets(const IDirect3DViewport3* viewport);
    void BindTextures();
    // Clears rectangles (clipped to the viewport's rectangle) of the target and the depth buffer.
    HRESULT ClearRects(const IDirect3DViewport3* viewport, DWORD count, const D3DRECT* rects, DWORD flags,
                       D3DCOLOR color, D3DVALUE z);

    std::unique_ptr<raster::Rasterizer> raster_;
    // MURROX_RASTER_SKIP=1 when the device was made: every call is taken and its states kept,
    // presents go on, but no triangle is drawn and no clear is filled (runs that only simulate:
    // a frame's clears alone cost more than its simulation).
    bool skipDrawing_ = false;
    D3DMATRIX world_, view_, projection_;
    // world x view and that x projection, made again at the first draw after a SetTransform.
    D3DMATRIX worldView_{}, worldViewProjection_{};
    bool productsStale_ = true;
    bool inScene_ = false;
    IDirect3DTexture2* textures_[3] = {};
    std::vector<raster::ScreenVertex> screenVertices_;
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
    // The same with the background material's diffuse colour (black without one) and the
    // depth buffer's maximum: D3DCLEAR_ZBUFFER alone over the viewport's rectangle is the
    // frame's depth-only clear.
    virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags);
    virtual HRESULT SetBackground(D3DMATERIALHANDLE material);
    virtual HRESULT GetBackground(D3DMATERIALHANDLE* material, BOOL* valid);
    // Transforms vertices by the device's world x view x projection onto this viewport
    // (D3DTRANSFORM_CLIPPED also gives the clip words). offscreen, when given, receives the clip
    // intersection: non-zero when every vertex lies beyond one side of the clip volume.
    virtual HRESULT TransformVertices(DWORD count, D3DTRANSFORMDATA* data, DWORD flags, DWORD* offscreen);

    IDirect3DDevice3* Device() const { return device_; }
    const D3DVIEWPORT2& Desc() const { return desc_; }
    bool HasDesc() const { return hasDesc_; }
    // The rasterizer's form of the description.
    raster::Viewport Mapping() const;

private:
    friend class IDirect3D3;
    friend class IDirect3DDevice3;
    IDirect3DViewport3() = default;
    ~IDirect3DViewport3() override = default;
    IDirect3DDevice3* device_ = nullptr;  // set by AddViewport, not counted
    D3DVIEWPORT2 desc_{};
    bool hasDesc_ = false;
    D3DMATERIALHANDLE background_ = 0;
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

// The texture interface of a texture surface (QueryInterface of the surface with
// IID_IDirect3DTexture2). It shares the surface's reference count and lives as long as it.
class IDirect3DTexture2 : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    virtual HRESULT GetHandle(IDirect3DDevice3* device, D3DTEXTUREHANDLE* handle);

    // The top level of the mip chain (no reference added).
    IDirectDrawSurface4* Surface() const { return surface_; }
    // The rasterizer's texture, brought up to date with the levels' pixels and the colour key.
    raster::Texture& Prepared();

    // The surface's side (host/ddraw.cpp): the query and the end of the surface.
    static HRESULT Query(IDirectDrawSurface4* surface, void** out);
    static void Destroy(IDirect3DTexture2* texture);

private:
    explicit IDirect3DTexture2(IDirectDrawSurface4* surface);
    ~IDirect3DTexture2() override;
    IDirectDrawSurface4* surface_;
    std::unique_ptr<raster::Texture> texture_;
    DWORD changes_ = 0;  // the levels' change counts when the copy was made
    bool synced_ = false;
    bool keyed_ = false;
    DWORD key_ = 0;
};

using LPDIRECT3DTEXTURE2 = IDirect3DTexture2*;

}  // namespace host
