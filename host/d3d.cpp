/*
 * Implements the Direct3D 3 objects over the emulated display driver's device list and the
 * software rasterizer. IDirect3D3 enumerates the devices and creates devices, viewports and
 * materials; a viewport must be added to a device before it can be described, cleared or used to
 * transform vertices, and it then works through that device's surfaces and matrices. Objects keep
 * counted references to what they depend on, while the links from a viewport back to its device
 * and from the handle table to a material are plain pointers, cleared when the target goes.
 * Several device and viewport calls also report their result to the active recorder.
 */
#include "host/d3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/d3d_recorder.h"
#include "host/machine_display.h"
#include "host/raster/rasterizer.h"

namespace host {

const GUID IID_IDirect3DDevice3 = {
    0x4D525820, 0x0003, 0x0001, {0x80, 0x20, 0x4D, 0x52, 0x58, 0x44, 0x45, 0x56}};
const GUID IID_IDirect3DViewport3 = {
    0x4D525821, 0x0003, 0x0002, {0x80, 0x21, 0x4D, 0x52, 0x58, 0x56, 0x50, 0x33}};
const GUID IID_IDirect3DMaterial3 = {
    0x4D525822, 0x0003, 0x0003, {0x80, 0x22, 0x4D, 0x52, 0x58, 0x4D, 0x41, 0x54}};
// The game queries its textures by this id.
const GUID IID_IDirect3DTexture2 = {
    0x93281502, 0x8CF8, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};

namespace {

// The single global instance registers the Direct3D codes during static initialisation, before
// main runs.
struct ResultNames {
    ResultNames() {
        const std::pair<HRESULT, const char*> names[] = {
            {D3DERR_INVALID_DEVICE, "D3DERR_INVALID_DEVICE"},
            {D3DERR_INITFAILED, "D3DERR_INITFAILED"},
            {D3DERR_MATERIAL_GETDATA_FAILED, "D3DERR_MATERIAL_GETDATA_FAILED"},
            {D3DERR_INVALIDVIEWPORT, "D3DERR_INVALIDVIEWPORT"},
            {D3DERR_VIEWPORTHASNODEVICE, "D3DERR_VIEWPORTHASNODEVICE"},
            {D3DERR_SURFACENOTINVIDMEM, "D3DERR_SURFACENOTINVIDMEM"},
            {D3DERR_ZBUFFER_NOTPRESENT, "D3DERR_ZBUFFER_NOTPRESENT"},
            {D3DERR_SCENE_IN_SCENE, "D3DERR_SCENE_IN_SCENE"},
            {D3DERR_SCENE_NOT_IN_SCENE, "D3DERR_SCENE_NOT_IN_SCENE"},
            {D3DERR_INVALIDPRIMITIVETYPE, "D3DERR_INVALIDPRIMITIVETYPE"},
            {D3DERR_INVALIDVERTEXFORMAT, "D3DERR_INVALIDVERTEXFORMAT"},
            {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
            {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
            {D3DERR_NOCURRENTVIEWPORT, "D3DERR_NOCURRENTVIEWPORT"},
        };
        for (auto& n : names)
            RegisterResultName(n.first, n.second);
    }
} g_resultNames;

// Maps handles to living materials without holding references; a material takes itself out in its
// destructor.
std::map<D3DMATERIALHANDLE, IDirect3DMaterial3*>& Materials() {
    // Never destroyed: a material released by a global's destructor at exit still finds it.
    static auto& m = *new std::map<D3DMATERIALHANDLE, IDirect3DMaterial3*>;
    return m;
}
// Starts at 1 because 0 stands for "no handle" in materials and viewport backgrounds.
D3DMATERIALHANDLE g_nextMaterial = 1;

// Only the perspective bit depends on the device; the other capabilities are the same for each
// one.
void FillPrimCaps(D3DPRIMCAPS& c, const machine::Device3D& d) {
    c.dwSize = sizeof c;
    c.dwMiscCaps = 0x7F;
    c.dwRasterCaps = 0xFFFF;
    c.dwZCmpCaps = 0xFF;
    c.dwSrcBlendCaps = 0x1FFF;
    c.dwDestBlendCaps = 0x1FFF;
    c.dwAlphaCmpCaps = 0xFF;
    c.dwShadeCaps = 0xFFFFF;
    c.dwTextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY |
                      (d.perspective ? D3DPTEXTURECAPS_PERSPECTIVE : 0);
    c.dwTextureFilterCaps = 0x3F;
    c.dwTextureBlendCaps = 0xFF;
    c.dwTextureAddressCaps = 0x1F;
}

// The result points into the driver's own list and is null for an unknown GUID, in which case
// index is left untouched.
const machine::Device3D* FindDevice(const machine::DisplayDriver& drv, REFGUID guid, int* index) {
    for (size_t i = 0; i < drv.devices.size(); ++i)
        if (drv.devices[i].guid == guid) {
            if (index) *index = static_cast<int>(i);
            return &drv.devices[i];
        }
    return nullptr;
}

}  // namespace

// Builds one full description and gives it to the side that matches the device, hardware or
// emulation. The other side gets a zeroed structure with only its size set, which is how a caller
// tells the two kinds apart. Either pointer may be null.
void DescribeDevice(const machine::Device3D& d, D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) {
    D3DDEVICEDESC full{};
    full.dwSize = sizeof full;
    full.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_TRANSFORMCAPS | D3DDD_LIGHTINGCAPS |
                   D3DDD_BCLIPPING | D3DDD_LINECAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH |
                   D3DDD_DEVICEZBUFFERBITDEPTH;
    full.dcmColorModel = D3DCOLOR_RGB;
    full.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_EXECUTESYSTEMMEMORY |
                     D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                     D3DDEVCAPS_DRAWPRIMITIVES2 |
                     (d.hardware ? D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_CANRENDERAFTERFLIP
                                 : D3DDEVCAPS_TEXTURESYSTEMMEMORY);
    full.dtcTransformCaps = {sizeof(D3DTRANSFORMCAPS), 1};
    full.bClipping = TRUE;
    full.dlcLightingCaps = {sizeof(D3DLIGHTINGCAPS), 0x7, 1, 8};
    FillPrimCaps(full.dpcLineCaps, d);
    FillPrimCaps(full.dpcTriCaps, d);
    full.dwDeviceRenderBitDepth = machine::DDBD_16 | machine::DDBD_32;
    full.dwDeviceZBufferBitDepth = d.zBufferBitDepths;
    full.dwMaxBufferSize = 0;
    full.dwMaxVertexCount = 65535;
    full.dwMinTextureWidth = full.dwMinTextureHeight = 1;
    full.dwMaxTextureWidth = full.dwMaxTextureHeight = 2048;
    full.dwMaxTextureRepeat = 2048;
    full.dwMaxTextureAspectRatio = 2048;
    full.dwMaxAnisotropy = 1;
    full.dvGuardBandLeft = -2048.0f;
    full.dvGuardBandTop = -2048.0f;
    full.dvGuardBandRight = 2047.0f;
    full.dvGuardBandBottom = 2047.0f;
    full.dwFVFCaps = 2;
    full.dwTextureOpCaps = 0xFFFFFF;
    full.wMaxTextureBlendStages = d.maxTextureBlendStages;
    full.wMaxSimultaneousTextures = d.maxSimultaneousTextures;
    D3DDEVICEDESC empty{};
    empty.dwSize = sizeof empty;
    if (hardware) *hardware = d.hardware ? full : empty;
    if (emulation) *emulation = d.hardware ? empty : full;
}

// ---------------------------------------------------------------------------------------------
// IDirect3D3

IDirect3D3::IDirect3D3(IDirectDraw4* dd) : dd_(dd) {
    // This reference keeps the DirectDraw object, and with it the driver data read below, alive
    // until the destructor.
    dd_->AddRef();
}

// References the objects keep among themselves are given back untraced; the trace shows the
// caller's releases.
IDirect3D3::~IDirect3D3() {
    dd_->IUnknown::Release();
}

ULONG IDirect3D3::Release() {
    // The object may be deleted by this call, so the trace uses only the returned count.
    ULONG n = IUnknown::Release();
    Trace("IDirect3D3::Release() = %u", n);
    return n;
}

HRESULT IDirect3D3::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) {
    if (Fault("IDirect3D3::EnumDevices")) return DDERR_GENERIC;
    if (!callback) return DDERR_INVALIDPARAMS;
    // Loops over a copy, so the callback cannot disturb the iteration by changing the driver's
    // list.
    const auto devices = dd_->Driver().devices;
    for (const auto& d : devices) {
        // The callback receives writable pointers, so it gets fresh copies for each device. They
        // last only for that one call; a callback that wants to keep a name or GUID must copy it.
        GUID guid = d.guid;
        std::string description = d.description, name = d.name;
        D3DDEVICEDESC hw, hel;
        DescribeDevice(d, &hw, &hel);
        // Cancelling ends the enumeration early but still counts as success.
        if (callback(&guid, description.data(), name.data(), &hw, &hel, context) ==
            static_cast<HRESULT>(D3DENUMRET_CANCEL))
            break;
    }
    return D3D_OK;
}

HRESULT IDirect3D3::EnumZBufferFormats(REFGUID device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                       void* context) {
    if (Fault("IDirect3D3::EnumZBufferFormats")) return DDERR_GENERIC;
    if (!callback) return DDERR_INVALIDPARAMS;
    const machine::Device3D* d = FindDevice(dd_->Driver(), device, nullptr);
    if (!d) return D3DERR_INVALID_DEVICE;
    // A copy again, and pf below is another one, so the callback may write to the format it is
    // given.
    const auto formats = d->depthFormats;
    for (auto pf : formats)
        if (callback(&pf, context) == static_cast<HRESULT>(D3DENUMRET_CANCEL)) break;
    return D3D_OK;
}

HRESULT IDirect3D3::CreateDevice(REFGUID device, IDirectDrawSurface4* target, IDirect3DDevice3** out,
                                 IUnknown*) {
    // Past this check the output is null on each failure, so a caller can release it without
    // looking at the result.
    if (!out || !target) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (Fault("IDirect3D3::CreateDevice")) return DDERR_GENERIC;
    int index = -1;
    const machine::Device3D* d = FindDevice(dd_->Driver(), device, &index);
    if (!d) return D3DERR_INVALID_DEVICE;
    // The target must have been created for 3D use, and a hardware device also needs it in video
    // memory; a software device accepts either place.
    if (!(target->Caps() & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
    // The depth buffer is looked up once, when the device is built, so it has to be attached to
    // the target before this call. Without one the device is still created, with a null depth
    // surface.
    if (d->hardware && !(target->Caps() & DDSCAPS_VIDEOMEMORY)) return D3DERR_SURFACENOTINVIDMEM;
    *out = new IDirect3DDevice3(this, index, target, target->AttachedDepth());
    Trace("IDirect3D3::CreateDevice(%s)", d->name.c_str());
    return D3D_OK;
}

HRESULT IDirect3D3::CreateViewport(IDirect3DViewport3** out, IUnknown*) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The new viewport starts with one reference, owned by the caller, and belongs to no device
    // until AddViewport.
    if (Fault("IDirect3D3::CreateViewport")) return DDERR_GENERIC;
    *out = new IDirect3DViewport3;
    return D3D_OK;
}

HRESULT IDirect3D3::CreateMaterial(IDirect3DMaterial3** out, IUnknown*) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The new material has no handle yet; GetHandle gives it one on first request.
    if (Fault("IDirect3D3::CreateMaterial")) return DDERR_GENERIC;
    *out = new IDirect3DMaterial3;
    return D3D_OK;
}

// Nothing is evicted here; the call just reports success.
HRESULT IDirect3D3::EvictManagedTextures() {
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// IDirect3DDevice3

IDirect3DDevice3::IDirect3DDevice3(IDirect3D3* d3d, int device, IDirectDrawSurface4* target,
                                   IDirectDrawSurface4* depth)
    : d3d_(d3d), device_(device), target_(target), depth_(depth),
      raster_(std::make_unique<raster::Rasterizer>()) {
    // These references are held for the device's whole life and given back in the destructor. Only
    // the depth surface may be missing.
    d3d_->AddRef();
    target_->AddRef();
    if (depth_) depth_->AddRef();
    // All three matrices start as the identity, so untouched transforms leave vertices unchanged.
    world_ = view_ = projection_ = D3DMATRIX{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The draws of a scene are filled together (on the worker threads) when something needs
    // their pixels: EndScene, or any look at a surface.
    raster_->SetDeferred(true);
    // Read once per device, so changing the variable later has no effect on an existing one. Only
    // the exact value "1" turns drawing off.
    const char* skip = std::getenv("MURROX_RASTER_SKIP");
    skipDrawing_ = skip && std::strcmp(skip, "1") == 0;
}

IDirect3DDevice3::~IDirect3DDevice3() {
    // Deferred draws must be completed first, while the textures, target and depth surface are
    // still held.
    raster_->Finish();
    // A bound texture is kept alive through its surface, so it is the surface's reference that is
    // given back.
    for (IDirect3DTexture2*& t : textures_)
        if (t) t->Surface()->IUnknown::Release();
    for (IDirect3DViewport3* v : viewports_) {
        // The caller may still hold the viewport after the device is gone. With the link cleared,
        // its methods answer D3DERR_VIEWPORTHASNODEVICE instead of following a dead pointer. It
        // must happen before the release, which may delete the viewport.
        v->device_ = nullptr;
        v->IUnknown::Release();
    }
    if (depth_) depth_->IUnknown::Release();
    target_->IUnknown::Release();
    d3d_->IUnknown::Release();
}

ULONG IDirect3DDevice3::Release() {
    ULONG n = IUnknown::Release();
    Trace("IDirect3DDevice3::Release() = %u", n);
    return n;
}

// The device is remembered as an index into the driver's list, so each call reads the list as it
// is now. An index outside it yields an empty description rather than a bad reference.
const machine::Device3D& IDirect3DDevice3::Device() const {
    static const machine::Device3D none{};
    const auto& devices = d3d_->DirectDraw()->Driver().devices;
    return device_ >= 0 && static_cast<size_t>(device_) < devices.size()
               ? devices[static_cast<size_t>(device_)]
               : none;
}

bool IDirect3DDevice3::Hardware() const {
    return Device().hardware;
}

HRESULT IDirect3DDevice3::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
    if (Fault("IDirect3DDevice3::EnumTextureFormats")) return DDERR_GENERIC;
    if (!callback) return DDERR_INVALIDPARAMS;
    const auto formats = Device().textureFormats;
    for (auto pf : formats)
        if (callback(&pf, context) == static_cast<HRESULT>(D3DENUMRET_CANCEL)) break;
    return D3D_OK;
}

HRESULT IDirect3DDevice3::GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) {
    if (Fault("IDirect3DDevice3::GetCaps")) return DDERR_GENERIC;
    // The caller must fill in dwSize of each structure it passes; a null pointer skips that side.
    if ((hardware && hardware->dwSize != sizeof(D3DDEVICEDESC)) ||
        (emulation && emulation->dwSize != sizeof(D3DDEVICEDESC)))
        return DDERR_INVALIDPARAMS;
    DescribeDevice(Device(), hardware, emulation);
    return D3D_OK;
}

namespace {

// The stages the cascade runs through: up to the first whose colour operation is DISABLE.
DWORD StagesInUse(const raster::RenderStateBlock& states) {
    DWORD n = 0;
    // Stages behind the first disabled one do not count even if they are set: with 0 and 1 active,
    // 2 disabled and 3 active the result is 2.
    while (n < raster::kStageCount && states.Stage(n, D3DTSS_COLOROP) != D3DTOP_DISABLE)
        ++n;
    return n;
}

// An unsupported cascade is reported before its length is looked at. With a limit of 2 stages, a
// supported cascade of 3 gives D3DERR_TOOMANYOPERATIONS. A device whose validates flag is off
// refuses every state.
HRESULT Validate(const machine::Device3D& device, const raster::RenderStateBlock& states) {
    if (Fault("IDirect3DDevice3::ValidateDevice") || !device.validates || !raster::CascadeSupported(states))
        return D3DERR_UNSUPPORTEDCOLOROPERATION;
    if (StagesInUse(states) > device.maxTextureBlendStages) return D3DERR_TOOMANYOPERATIONS;
    return D3D_OK;
}

}  // namespace

HRESULT IDirect3DDevice3::ValidateDevice(DWORD* passes) {
    // Stays 0 on failure; an accepted cascade is always reported as a single pass.
    if (passes) *passes = 0;
    const HRESULT hr = Validate(Device(), States());
    // Recorded before the early return so that refused validations appear in the recording too.
    if (D3DRecorder* r = D3DRecorder::Active()) r->Add({D3DCall::ValidateDevice, 0, 0, 0, nullptr, -1, hr});
    if (FAILED(hr)) return hr;
    if (passes) *passes = 1;
    return D3D_OK;
}

HRESULT IDirect3DDevice3::AddViewport(IDirect3DViewport3* viewport) {
    if (!viewport) return DDERR_INVALIDPARAMS;
    if (Fault("IDirect3DDevice3::AddViewport")) return DDERR_GENERIC;
    // A viewport belongs to one device at a time; adding it a second time, even to the same
    // device, is refused.
    if (viewport->device_) return D3DERR_INVALIDVIEWPORT;
    // The device's own reference, given back by DeleteViewport or the device's destructor.
    viewport->AddRef();
    viewport->device_ = this;
    viewports_.push_back(viewport);
    return D3D_OK;
}

HRESULT IDirect3DDevice3::DeleteViewport(IDirect3DViewport3* viewport) {
    // Searched by pointer value only, so null or a viewport of another device is simply not found.
    auto it = std::find(viewports_.begin(), viewports_.end(), viewport);
    if (it == viewports_.end()) return D3DERR_INVALIDVIEWPORT;
    viewports_.erase(it);
    // current_ holds no reference of its own and relies on the one from the list, so it must be
    // cleared before that is dropped.
    if (current_ == viewport) current_ = nullptr;
    viewport->device_ = nullptr;
    // Comes last because it may delete the viewport.
    viewport->IUnknown::Release();
    return D3D_OK;
}

HRESULT IDirect3DDevice3::SetCurrentViewport(IDirect3DViewport3* viewport) {
    HRESULT hr = !viewport || viewport->device_ != this ? D3DERR_INVALIDVIEWPORT : D3D_OK;
    // The fault point is asked only for a valid viewport, so refused arguments do not use up its
    // skip count.
    if (SUCCEEDED(hr) && Fault("IDirect3DDevice3::SetCurrentViewport")) hr = DDERR_GENERIC;
    if (D3DRecorder* r = D3DRecorder::Active())
        r->Add({D3DCall::SetCurrentViewport, 0, 0, 0, viewport, -1, hr});
    // On failure the previous viewport stays current, though the attempt has been recorded.
    if (FAILED(hr)) return hr;
    current_ = viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice3::GetCurrentViewport(IDirect3DViewport3** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = current_;
    // The output has already been set to null at this point, so no reference is handed out with
    // the error.
    if (!current_) return D3DERR_NOCURRENTVIEWPORT;
    current_->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice3::GetRenderTarget(IDirectDrawSurface4** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    // The caller gets a reference of its own and must release it.
    target_->AddRef();
    *out = target_;
    return D3D_OK;
}

HRESULT IDirect3DDevice3::GetDirect3D(IDirect3D3** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    d3d_->AddRef();
    *out = d3d_;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// IDirect3DViewport3

ULONG IDirect3DViewport3::Release() {
    ULONG n = IUnknown::Release();
    Trace("IDirect3DViewport3::Release() = %u", n);
    return n;
}

HRESULT IDirect3DViewport3::SetViewport2(D3DVIEWPORT2* desc) {
    if (!desc || desc->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
    if (Fault("IDirect3DViewport3::SetViewport2")) return DDERR_GENERIC;
    // A viewport has to be added to a device before it can be described.
    if (!device_) return D3DERR_VIEWPORTHASNODEVICE;
    desc_ = *desc;
    // Lets GetViewport2 and TransformVertices refuse a viewport that was never described.
    hasDesc_ = true;
    return D3D_OK;
}

HRESULT IDirect3DViewport3::GetViewport2(D3DVIEWPORT2* desc) {
    if (!desc || desc->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
    if (!hasDesc_) return D3DERR_INVALIDVIEWPORT;
    *desc = desc_;
    return D3D_OK;
}

HRESULT IDirect3DViewport3::Clear2(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                                   DWORD) {
    if (!device_) return D3DERR_VIEWPORTHASNODEVICE;
    // The device holds the target and depth surfaces, so it does the clearing; the viewport passes
    // itself along.
    return device_->ClearRects(this, count, rects, flags, color, z);
}

// Clears to the background material's diffuse colour, or to opaque black without one, and always
// to depth 1.0.
HRESULT IDirect3DViewport3::Clear(DWORD count, D3DRECT* rects, DWORD flags) {
    if (!device_) return D3DERR_VIEWPORTHASNODEVICE;
    D3DCOLOR color = 0xFF000000u;
    // The handle is looked up at each clear, so later changes to the material take effect, and a
    // material released meanwhile falls back to black.
    if (const IDirect3DMaterial3* m = IDirect3DMaterial3::FromHandle(background_)) {
        // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. A NaN
        // fails the comparison and becomes 0.
        auto byte = [](float v) {
            return static_cast<DWORD>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f);
        };
        const D3DCOLORVALUE& d = m->Material().diffuse;
        color = RGBA_MAKE(byte(d.r), byte(d.g), byte(d.b), byte(d.a));
    }
    return device_->ClearRects(this, count, rects, flags, color, 1.0f);
}

HRESULT IDirect3DViewport3::SetBackground(D3DMATERIALHANDLE material) {
    // Only the handle of a living material is accepted. Zero is never in the table, so it cannot
    // be used to remove a background.
    if (!IDirect3DMaterial3::FromHandle(material)) return DDERR_INVALIDPARAMS;
    background_ = material;
    return D3D_OK;
}

HRESULT IDirect3DViewport3::GetBackground(D3DMATERIALHANDLE* material, BOOL* valid) {
    if (!material || !valid) return DDERR_INVALIDPARAMS;
    *material = background_;
    *valid = background_ != 0;
    return D3D_OK;
}

// Repacks the stored description for the rasterizer. It has meaning only after SetViewport2, which
// TransformVertices checks through hasDesc_.
raster::Viewport IDirect3DViewport3::Mapping() const {
    raster::Viewport vp;
    vp.x = desc_.dwX, vp.y = desc_.dwY, vp.width = desc_.dwWidth, vp.height = desc_.dwHeight;
    vp.clipX = desc_.dvClipX, vp.clipY = desc_.dvClipY;
    vp.clipWidth = desc_.dvClipWidth, vp.clipHeight = desc_.dvClipHeight;
    vp.minZ = desc_.dvMinZ, vp.maxZ = desc_.dvMaxZ;
    return vp;
}

HRESULT IDirect3DViewport3::TransformVertices(DWORD count, D3DTRANSFORMDATA* data, DWORD flags,
                                              DWORD* offscreen) {
    // The checks form one chain with a single result, so the recorder below sees refused calls as
    // well. A count of 0 allows null vertex pointers, and flags must be exactly one of the two
    // transform modes.
    HRESULT hr = D3D_OK;
    if (!device_)
        hr = D3DERR_VIEWPORTHASNODEVICE;
    else if (!hasDesc_)
        hr = D3DERR_INVALIDVIEWPORT;
    else if (!data || data->dwSize != sizeof(D3DTRANSFORMDATA) || (count && (!data->lpIn || !data->lpOut)) ||
             (flags != D3DTRANSFORM_CLIPPED && flags != D3DTRANSFORM_UNCLIPPED))
        hr = DDERR_INVALIDPARAMS;
    if (D3DRecorder* r = D3DRecorder::Active())
        r->Add({D3DCall::TransformVertices, 0, flags, count, this, -1, hr});
    if (FAILED(hr)) return hr;
    const bool clipped = flags == D3DTRANSFORM_CLIPPED;
    raster::TransformResult result;
    // Input and output advance by their own sizes, so the two vertex layouts may differ. The
    // lpHOut array is passed on only in clipped mode, so an unclipped caller need not set it.
    raster::TransformVertices(Mapping(), device_->World(), device_->View(), device_->Projection(), data->lpIn,
                              data->dwInSize, data->lpOut, data->dwOutSize, clipped ? data->lpHOut : nullptr,
                              count, &result);
    data->dwClipUnion = clipped ? result.clipUnion : 0;
    data->dwClipIntersection = clipped ? result.clipIntersection : 0;
    data->drExtent = result.extent;
    // In unclipped mode the intersection was just set to 0, so nothing is reported as off screen.
    if (offscreen) *offscreen = data->dwClipIntersection;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// IDirect3DMaterial3

IDirect3DMaterial3::~IDirect3DMaterial3() {
    // The table holds a plain pointer to this object, so the entry must go with it. A material
    // that never asked for a handle has no entry.
    if (handle_) Materials().erase(handle_);
}

HRESULT IDirect3DMaterial3::SetMaterial(D3DMATERIAL* material) {
    if (!material || material->dwSize != sizeof(D3DMATERIAL)) return DDERR_INVALIDPARAMS;
    // Stored by value, so the caller's structure can be reused or dropped afterwards.
    material_ = *material;
    return D3D_OK;
}

HRESULT IDirect3DMaterial3::GetMaterial(D3DMATERIAL* material) {
    if (!material || material->dwSize != sizeof(D3DMATERIAL)) return DDERR_INVALIDPARAMS;
    *material = material_;
    return D3D_OK;
}

HRESULT IDirect3DMaterial3::GetHandle(IDirect3DDevice3* device, D3DMATERIALHANDLE* handle) {
    if (!device || !handle) return DDERR_INVALIDPARAMS;
    // Asked before a number is taken, so a forced failure leaves the material without a handle and
    // the counter unchanged.
    if (Fault("IDirect3DMaterial3::GetHandle")) return D3DERR_MATERIAL_GETDATA_FAILED;
    // The handle is made once and returned again on later calls, whichever device is passed; the
    // device is only checked for null. The first two materials to ask get 1 and 2, and a released
    // material's number is not handed back.
    if (!handle_) {
        handle_ = g_nextMaterial++;
        Materials()[handle_] = this;
    }
    *handle = handle_;
    return D3D_OK;
}

// Returns a borrowed pointer without adding a reference, or null when the handle is unknown or its
// material is gone.
IDirect3DMaterial3* IDirect3DMaterial3::FromHandle(D3DMATERIALHANDLE handle) {
    auto it = Materials().find(handle);
    return it == Materials().end() ? nullptr : it->second;
}

}  // namespace host
