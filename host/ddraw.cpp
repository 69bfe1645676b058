#include "host/ddraw.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "host/d3d.h"
#include "host/driver.h"
#include "host/gdi.h"
#include "host/machine_display.h"
#include "host/window.h"

namespace host {

const GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectDraw4 = {0x4D525810, 0x0004, 0x0001, {0x80, 0x10, 0x4D, 0x52, 0x58, 0x44, 0x44, 0x34}};
const GUID IID_IDirectDrawSurface4 = {
    0x4D525811, 0x0004, 0x0002, {0x80, 0x11, 0x4D, 0x52, 0x58, 0x53, 0x46, 0x34}};
const GUID IID_IDirectDrawGammaControl = {
    0x4D525812, 0x0001, 0x0003, {0x80, 0x12, 0x4D, 0x52, 0x58, 0x47, 0x41, 0x4D}};
const GUID IID_IDirect3D3 = {0x4D525813, 0x0003, 0x0004, {0x80, 0x13, 0x4D, 0x52, 0x58, 0x44, 0x33, 0x33}};

namespace {

struct ResultNames {
    ResultNames() {
        const std::pair<HRESULT, const char*> names[] = {
            {DDERR_CANNOTATTACHSURFACE, "DDERR_CANNOTATTACHSURFACE"},
            {DDERR_INVALIDCAPS, "DDERR_INVALIDCAPS"},
            {DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
            {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
            {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT"},
            {DDERR_INVALIDRECT, "DDERR_INVALIDRECT"},
            {DDERR_NOCOLORKEY, "DDERR_NOCOLORKEY"},
            {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"},
            {DDERR_NOTFOUND, "DDERR_NOTFOUND"},
            {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY"},
            {DDERR_PRIMARYSURFACEALREADYEXISTS, "DDERR_PRIMARYSURFACEALREADYEXISTS"},
            {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
            {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
            {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING"},
            {DDERR_NOTFLIPPABLE, "DDERR_NOTFLIPPABLE"},
            {DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
            {DDERR_NODC, "DDERR_NODC"},
            {DDERR_DCALREADYCREATED, "DDERR_DCALREADYCREATED"},
            {DDERR_CANTCREATEDC, "DDERR_CANTCREATEDC"},
        };
        for (auto& n : names)
            RegisterResultName(n.first, n.second);
    }
} g_resultNames;

// The one display of the host: the mode the exclusive owner set, the owner's window, the
// primary surface and the gamma ramp of presentation.
struct Display {
    IDirectDraw4* owner = nullptr;
    HWND window = nullptr;
    DWORD width = 0, height = 0, bpp = 0;
    IDirectDrawSurface4* primary = nullptr;
    DDGAMMARAMP ramp{};
    bool rampSet = false;
    bool shown = false;  // the primary surface has been presented
    std::vector<DWORD> vidMem;
};

Display& TheDisplay() {
    static Display& d = *new Display;  // never destroyed
    return d;
}

void IdentityRamp(DDGAMMARAMP& r) {
    for (int i = 0; i < 256; ++i)
        r.red[i] = r.green[i] = r.blue[i] = static_cast<WORD>(i * 257);
}

DWORD& VidMemOf(int driver) {
    auto& v = TheDisplay().vidMem;
    if (static_cast<size_t>(driver) >= v.size()) v.resize(static_cast<size_t>(driver) + 1, 0);
    return v[static_cast<size_t>(driver)];
}

const machine::DisplayDriver* DriverAt(int index) {
    auto& drivers = machine::Display().drivers;
    return index >= 0 && static_cast<size_t>(index) < drivers.size() ? &drivers[static_cast<size_t>(index)]
                                                                     : nullptr;
}

// The pixel format of a display depth.
DDPIXELFORMAT DisplayFormat(DWORD bpp) {
    switch (bpp) {
        case 8: {
            DDPIXELFORMAT pf{};
            pf.dwSize = sizeof pf;
            pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
            pf.dwRGBBitCount = 8;
            return pf;
        }
        case 16:
            return MakeRgbPixelFormat(kFormat565);
        case 24:
            return MakeRgbPixelFormat({24, 0xFF0000, 0x00FF00, 0x0000FF, 0});
        default:
            return MakeRgbPixelFormat(kFormat888);
    }
}

void CurrentDisplaySize(DWORD& w, DWORD& h, DWORD& bpp) {
    Display& d = TheDisplay();
    if (d.width) {
        w = d.width, h = d.height, bpp = d.bpp;
        return;
    }
    SIZE s = CurrentDriver().DesktopSize();
    w = static_cast<DWORD>(s.cx), h = static_cast<DWORD>(s.cy), bpp = 32;
}

const char* KindOf(DWORD caps) {
    if (caps & DDSCAPS_PRIMARYSURFACE) return "primary";
    if (caps & DDSCAPS_BACKBUFFER) return "back";
    if (caps & DDSCAPS_ZBUFFER) return "z";
    if (caps & DDSCAPS_TEXTURE) return "texture";
    return "offscreen";
}

bool ValidRect(const RECT& r) {
    return r.left <= r.right && r.top <= r.bottom;
}

}  // namespace

DDPIXELFORMAT MakeRgbPixelFormat(const PixelFormat& f) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB | (f.aMask ? DDPF_ALPHAPIXELS : 0);
    pf.dwRGBBitCount = f.bitCount;
    pf.dwRBitMask = f.rMask;
    pf.dwGBitMask = f.gMask;
    pf.dwBBitMask = f.bMask;
    pf.dwRGBAlphaBitMask = f.aMask;
    return pf;
}

DDPIXELFORMAT MakeDepthPixelFormat(DWORD bits) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_ZBUFFER;
    pf.dwZBufferBitDepth = bits;
    pf.dwZBitMask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    return pf;
}

PixelFormat PixelFormatOf(const DDPIXELFORMAT& pf) {
    if (pf.dwFlags & DDPF_ZBUFFER) return {pf.dwZBufferBitDepth, 0, 0, 0, 0};
    if (pf.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_LUMINANCE | DDPF_FOURCC | DDPF_BUMPDUDV))
        return {pf.dwRGBBitCount, 0, 0, 0, 0};
    return {pf.dwRGBBitCount, pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask,
            (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0};
}

// ---------------------------------------------------------------------------------------------
// Enumeration and creation

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
    if (Fault("DirectDrawEnumerateA")) return DDERR_GENERIC;
    if (!callback) return DDERR_INVALIDPARAMS;
    // Copies, so the callback may keep or change what it gets.
    for (const auto& d : machine::Display().drivers) {
        GUID guid = d.guid;
        std::string description = d.description, name = d.name;
        if (!callback(d.primary ? nullptr : &guid, description.data(), name.data(), context)) break;
    }
    return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown*) {
    Trace("DirectDrawCreate(%s)", guid ? "guid" : "null");
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (Fault("DirectDrawCreate")) return DDERR_GENERIC;
    const auto& drivers = machine::Display().drivers;
    int found = -1;
    for (size_t i = 0; i < drivers.size() && found < 0; ++i)
        if (guid ? (!drivers[i].primary && drivers[i].guid == *guid) : drivers[i].primary)
            found = static_cast<int>(i);
    if (found < 0) return DDERR_INVALIDPARAMS;
    auto* dd = new IDirectDraw4;
    dd->driver_ = found;
    *out = &dd->facet_;
    return DD_OK;
}

HRESULT IDirectDraw::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IDirectDraw || iid == IID_IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    if (iid == IID_IDirectDraw4) {
        if (Fault("IDirectDraw::QueryInterface")) return E_NOINTERFACE;
        owner_->AddRef();
        *out = owner_;
        return S_OK;
    }
    return owner_->QueryInterface(iid, out);
}

ULONG IDirectDraw::AddRef() {
    return owner_->AddRef();
}

ULONG IDirectDraw::Release() {
    ULONG n = owner_->IUnknown::Release();
    Trace("IDirectDraw::Release() = %u", n);
    return n;
}

ULONG IDirectDraw4::Release() {
    ULONG n = IUnknown::Release();
    Trace("IDirectDraw4::Release() = %u", n);
    return n;
}

// ---------------------------------------------------------------------------------------------
// IDirectDraw4

IDirectDraw4::IDirectDraw4() : facet_(this) {}

IDirectDraw4::~IDirectDraw4() {
    Display& d = TheDisplay();
    if (d.owner == this) {
        d.owner = nullptr;
        d.window = nullptr;
        d.width = d.height = d.bpp = 0;
        d.rampSet = false;
    }
}

const machine::DisplayDriver& IDirectDraw4::Driver() const {
    static const machine::DisplayDriver none{};
    const machine::DisplayDriver* d = DriverAt(driver_);
    return d ? *d : none;
}

HRESULT IDirectDraw4::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IDirectDraw4 || iid == IID_IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    if (iid == IID_IDirectDraw) {
        AddRef();
        *out = &facet_;
        return S_OK;
    }
    if (iid == IID_IDirect3D3) {
        if (Fault("IDirectDraw4::QueryInterface") || !Driver().direct3D) return E_NOINTERFACE;
        *out = new IDirect3D3(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT IDirectDraw4::GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps) {
    if (Fault("IDirectDraw4::GetCaps")) return DDERR_GENERIC;
    for (DDCAPS* caps : {driverCaps, helCaps}) {
        if (!caps) continue;
        if (caps->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
        const auto& d = Driver();
        caps->dwCaps = d.caps;
        caps->dwCaps2 = d.caps2;
        caps->dwZBufferBitDepths = 0;
        for (const auto& dev : d.devices)
            caps->dwZBufferBitDepths |= dev.zBufferBitDepths;
        caps->dwVidMemTotal = d.videoMemory;
        caps->dwVidMemFree = d.videoMemory - std::min(d.videoMemory, VidMemOf(driver_));
    }
    return DD_OK;
}

HRESULT IDirectDraw4::EnumDisplayModes(DWORD, DDSURFACEDESC2*, void* context,
                                       LPDDENUMMODESCALLBACK2 callback) {
    if (Fault("IDirectDraw4::EnumDisplayModes")) return DDERR_GENERIC;
    if (!callback) return DDERR_INVALIDPARAMS;
    const auto modes = Driver().modes;
    for (const auto& m : modes) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        desc.dwWidth = m.width;
        desc.dwHeight = m.height;
        desc.lPitch = static_cast<LONG>(m.width * (m.bpp / 8));
        desc.ddpfPixelFormat = DisplayFormat(m.bpp);
        desc.ddsCaps = m.caps;
        if (callback(&desc, context) == static_cast<HRESULT>(DDENUMRET_CANCEL)) break;
    }
    return DD_OK;
}

HRESULT IDirectDraw4::SetCooperativeLevel(HWND hwnd, DWORD flags) {
    Display& d = TheDisplay();
    Trace("IDirectDraw4::SetCooperativeLevel(0x%X)", flags);
    if (flags & DDSCL_EXCLUSIVE) {
        if (Fault("IDirectDraw4::SetCooperativeLevel")) return DDERR_GENERIC;
        if (!(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
        d.owner = this;
        d.window = hwnd;
    } else if (d.owner == this) {
        // Leaving the exclusive level gives the display back in its own mode.
        d.owner = nullptr;
        d.window = nullptr;
        d.width = d.height = d.bpp = 0;
        d.rampSet = false;
    }
    coopFlags_ = flags;
    coopWindow_ = hwnd;
    return DD_OK;
}

HRESULT IDirectDraw4::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD) {
    Trace("IDirectDraw4::SetDisplayMode(%u, %u, %u)", width, height, bpp);
    if (Fault("IDirectDraw4::SetDisplayMode")) return DDERR_GENERIC;
    Display& d = TheDisplay();
    if (d.owner != this) return DDERR_NOEXCLUSIVEMODE;
    const auto& modes = Driver().modes;
    bool known = std::any_of(modes.begin(), modes.end(), [&](const machine::DisplayMode& m) {
        return m.width == width && m.height == height && m.bpp == bpp;
    });
    if (!known) return DDERR_INVALIDMODE;
    d.width = width, d.height = height, d.bpp = bpp;
    return DD_OK;
}

HRESULT IDirectDraw4::RestoreDisplayMode() {
    Display& d = TheDisplay();
    if (d.owner == this) d.width = d.height = d.bpp = 0;
    return DD_OK;
}

HRESULT IDirectDraw4::GetDisplayMode(DDSURFACEDESC2* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    DWORD w, h, bpp;
    CurrentDisplaySize(w, h, bpp);
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = w;
    desc->dwHeight = h;
    desc->lPitch = static_cast<LONG>(w * (bpp / 8));
    desc->ddpfPixelFormat = DisplayFormat(bpp);
    return DD_OK;
}

HRESULT IDirectDraw4::FlipToGDISurface() {
    Trace("FlipToGDISurface()");
    return DD_OK;
}

HRESULT IDirectDraw4::GetAvailableVidMem(DDSCAPS2*, DWORD* total, DWORD* free) {
    DWORD all = Driver().videoMemory;
    if (total) *total = all;
    if (free) *free = all - std::min(all, VidMemOf(driver_));
    return DD_OK;
}

namespace {

// Rows are 4-byte aligned, plus the machine's padding.
LONG PitchFor(int width, DWORD bits) {
    LONG row = static_cast<LONG>((static_cast<DWORD>(width) * bits + 7) / 8);
    row = (row + 3) & ~3;
    return row + machine::Display().pitchPadding;
}

}  // namespace

HRESULT IDirectDraw4::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown*) {
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (Fault("IDirectDraw4::CreateSurface")) return DDERR_GENERIC;
    if (!(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDCAPS;
    Display& disp = TheDisplay();
    DWORD caps = desc->ddsCaps.dwCaps;
    bool primary = caps & DDSCAPS_PRIMARYSURFACE;
    bool chain = primary && (caps & DDSCAPS_FLIP) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT) &&
                 desc->dwBackBufferCount > 0;
    bool depth = caps & DDSCAPS_ZBUFFER;
    const char* kind = primary ? (chain ? "FlipChain" : "Primary") : depth ? "ZBuffer" : "Offscreen";
    if (Fault((std::string("IDirectDraw4::CreateSurface:") + kind).c_str())) return DDERR_GENERIC;

    DWORD width, height, bpp;
    CurrentDisplaySize(width, height, bpp);
    DDPIXELFORMAT pf = DisplayFormat(bpp);
    if (primary) {
        if (disp.primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if (chain && disp.owner != this) return DDERR_NOEXCLUSIVEMODE;
    } else {
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || desc->dwWidth == 0 ||
            desc->dwHeight == 0 || desc->dwWidth > 16384 || desc->dwHeight > 16384)
            return DDERR_INVALIDPARAMS;
        width = desc->dwWidth;
        height = desc->dwHeight;
        if (desc->dwFlags & DDSD_PIXELFORMAT)
            pf = desc->ddpfPixelFormat;
        else if (depth)
            pf = MakeDepthPixelFormat(16);
    }
    PixelFormat format = PixelFormatOf(pf);
    if (format.bitCount == 0 || format.bitCount > 32 || format.bitCount % 8 != 0)
        return DDERR_INVALIDPIXELFORMAT;

    // Memory: what the caller asks, else video memory while it lasts. The primary surface and its
    // back buffers are always in video memory.
    const auto& drv = Driver();
    int levels = 1;
    if ((caps & DDSCAPS_MIPMAP) && (desc->dwFlags & DDSD_MIPMAPCOUNT) && desc->dwMipMapCount > 1)
        levels = static_cast<int>(std::min<DWORD>(desc->dwMipMapCount, 16));
    int surfaces = chain ? 1 + static_cast<int>(std::min<DWORD>(desc->dwBackBufferCount, 3)) : 1;
    DWORD bytes = 0;
    for (int l = 0; l < levels; ++l) {
        DWORD w = std::max<DWORD>(1, width >> l), h = std::max<DWORD>(1, height >> l);
        bytes += static_cast<DWORD>(PitchFor(static_cast<int>(w), format.bitCount)) * h;
    }
    bytes *= static_cast<DWORD>(surfaces);
    DWORD used = VidMemOf(driver_);
    bool fits = used + bytes <= drv.videoMemory && used + bytes >= used;
    bool video;
    if (primary) {
        video = true;
    } else if (depth && drv.depthInSystemMemory) {
        video = false;
    } else if (caps & DDSCAPS_VIDEOMEMORY) {
        if (!fits) return DDERR_OUTOFVIDEOMEMORY;
        video = true;
    } else if (caps & DDSCAPS_SYSTEMMEMORY) {
        video = false;
    } else {
        video = fits && !(desc->ddsCaps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE);
    }
    DWORD memCaps = video ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM) : DDSCAPS_SYSTEMMEMORY;
    DWORD baseCaps = (caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY | DDSCAPS_LOCALVIDMEM)) | memCaps;

    auto make = [&](DWORD surfCaps, int w, int h) {
        auto* s = new IDirectDrawSurface4;
        s->driver_ = driver_;
        s->caps_ = desc->ddsCaps;
        s->caps_.dwCaps = surfCaps;
        s->width_ = w;
        s->height_ = h;
        s->pixelFormat_ = pf;
        s->format_ = format;
        s->pitch_ = PitchFor(w, format.bitCount);
        s->bits_.assign(static_cast<size_t>(s->pitch_) * static_cast<size_t>(h), 0);
        if (video) {
            s->vidMem_ = static_cast<DWORD>(s->bits_.size());
            VidMemOf(driver_) += s->vidMem_;
        }
        return s;
    };

    IDirectDrawSurface4* top;
    if (chain) {
        top = make(baseCaps | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE, static_cast<int>(width),
                   static_cast<int>(height));
        top->backBuffers_ = static_cast<DWORD>(surfaces - 1);
        IDirectDrawSurface4* prev = top;
        for (int i = 1; i < surfaces; ++i) {
            DWORD backCaps = (baseCaps & ~DDSCAPS_PRIMARYSURFACE) | (i == 1 ? DDSCAPS_BACKBUFFER : 0);
            IDirectDrawSurface4* back = make(backCaps, static_cast<int>(width), static_cast<int>(height));
            prev->attached_.push_back(back);
            prev = back;
        }
    } else {
        top = make(baseCaps | (primary ? DDSCAPS_VISIBLE : 0), static_cast<int>(width),
                   static_cast<int>(height));
        IDirectDrawSurface4* prev = top;
        for (int l = 1; l < levels; ++l) {
            IDirectDrawSurface4* level =
                make((baseCaps & ~DDSCAPS_COMPLEX), std::max(1, static_cast<int>(width >> l)),
                     std::max(1, static_cast<int>(height >> l)));
            prev->attached_.push_back(level);
            prev = level;
        }
        top->mipCount_ = levels > 1 ? static_cast<DWORD>(levels) : 0;
    }
    if (desc->dwFlags & DDSD_TEXTURESTAGE) top->textureStage_ = desc->dwTextureStage;
    if (primary) {
        disp.primary = top;
        disp.shown = false;
    }
    Trace("IDirectDraw4::CreateSurface(%s %dx%d)", KindOf(top->caps_.dwCaps), top->width_, top->height_);
    *out = top;
    return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// IDirectDrawSurface4

IDirectDrawSurface4::~IDirectDrawSurface4() {
    raster::FinishDrawing(bits_.data());  // nothing may still be filling these pixels
    // Attachments are given back untraced: the trace shows the caller's releases.
    for (IDirectDrawSurface4* s : attached_)
        s->IUnknown::Release();
    if (dc_) DeleteViewDC(dc_);
    IDirect3DTexture2::Destroy(texture_);
    if (vidMem_) VidMemOf(driver_) -= std::min(vidMem_, VidMemOf(driver_));
    Display& d = TheDisplay();
    if (d.primary == this) d.primary = nullptr;
}

ULONG IDirectDrawSurface4::Release() {
    const char* kind = KindOf(caps_.dwCaps);
    ULONG n = IUnknown::Release();
    Trace("IDirectDrawSurface4[%s]::Release() = %u", kind, n);
    return n;
}

HRESULT IDirectDrawSurface4::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IDirectDrawSurface4 || iid == IID_IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    if (iid == IID_IDirectDrawGammaControl) {
        const machine::DisplayDriver* d = DriverAt(driver_);
        if (Fault("IDirectDrawSurface4::QueryInterface") || !(caps_.dwCaps & DDSCAPS_PRIMARYSURFACE) || !d ||
            !d->gamma)
            return E_NOINTERFACE;
        *out = new IDirectDrawGammaControl(this);
        return S_OK;
    }
    if (iid == IID_IDirect3DTexture2) return IDirect3DTexture2::Query(this, out);
    return E_NOINTERFACE;
}

void IDirectDrawSurface4::Describe(DDSURFACEDESC2* desc) const {
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    desc->lPitch = pitch_;
    desc->ddpfPixelFormat = pixelFormat_;
    desc->ddsCaps = caps_;
    if (backBuffers_) {
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc->dwBackBufferCount = backBuffers_;
    }
    if (mipCount_) {
        desc->dwFlags |= DDSD_MIPMAPCOUNT;
        desc->dwMipMapCount = mipCount_;
    }
    if (caps_.dwCaps & DDSCAPS_TEXTURE) {
        desc->dwFlags |= DDSD_TEXTURESTAGE;
        desc->dwTextureStage = textureStage_;
    }
    if (hasKey_) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt = key_;
    }
}

HRESULT IDirectDrawSurface4::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    if (Fault("IDirectDrawSurface4::GetSurfaceDesc")) return DDERR_GENERIC;
    if ((caps_.dwCaps & DDSCAPS_PRIMARYSURFACE) && Fault("IDirectDrawSurface4::GetSurfaceDesc:Primary"))
        return DDERR_GENERIC;
    if ((caps_.dwCaps & DDSCAPS_ZBUFFER) && Fault("IDirectDrawSurface4::GetSurfaceDesc:ZBuffer"))
        return DDERR_GENERIC;
    Describe(desc);
    return DD_OK;
}

HRESULT IDirectDrawSurface4::GetPixelFormat(DDPIXELFORMAT* pf) {
    if (!pf) return DDERR_INVALIDPARAMS;
    *pf = pixelFormat_;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::GetCaps(DDSCAPS2* caps) {
    if (!caps) return DDERR_INVALIDPARAMS;
    *caps = caps_;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) {
    if (!caps || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (Fault("IDirectDrawSurface4::GetAttachedSurface")) return DDERR_GENERIC;
    for (IDirectDrawSurface4* s : attached_)
        if ((s->caps_.dwCaps & caps->dwCaps) == caps->dwCaps) {
            s->AddRef();
            *out = s;
            return DD_OK;
        }
    return DDERR_NOTFOUND;
}

IDirectDrawSurface4* IDirectDrawSurface4::NextMipLevel() const {
    for (IDirectDrawSurface4* s : attached_)
        if (s->caps_.dwCaps & DDSCAPS_MIPMAP) return s;
    return nullptr;
}

IDirectDrawSurface4* IDirectDrawSurface4::AttachedDepth() const {
    for (IDirectDrawSurface4* s : attached_)
        if (s->caps_.dwCaps & DDSCAPS_ZBUFFER) return s;
    return nullptr;
}

HRESULT IDirectDrawSurface4::AddAttachedSurface(IDirectDrawSurface4* surface) {
    if (!surface || surface == this) return DDERR_INVALIDPARAMS;
    if (Fault("IDirectDrawSurface4::AddAttachedSurface")) return DDERR_GENERIC;
    if (!(surface->caps_.dwCaps & DDSCAPS_ZBUFFER) || surface->width_ != width_ ||
        surface->height_ != height_)
        return DDERR_CANNOTATTACHSURFACE;
    if (std::find(attached_.begin(), attached_.end(), surface) != attached_.end())
        return DDERR_CANNOTATTACHSURFACE;
    surface->AddRef();
    attached_.push_back(surface);
    return DD_OK;
}

HRESULT IDirectDrawSurface4::DeleteAttachedSurface(DWORD, IDirectDrawSurface4* surface) {
    auto it = std::find(attached_.begin(), attached_.end(), surface);
    if (it == attached_.end() || !(surface->caps_.dwCaps & DDSCAPS_ZBUFFER)) return DDERR_NOTFOUND;
    attached_.erase(it);
    surface->IUnknown::Release();
    return DD_OK;
}

HRESULT IDirectDrawSurface4::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE__*) {
    if (!desc) return DDERR_INVALIDPARAMS;
    if (Fault("IDirectDrawSurface4::Lock:WasStillDrawing")) return DDERR_WASSTILLDRAWING;
    if (Fault("IDirectDrawSurface4::Lock")) return DDERR_GENERIC;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || dc_) return DDERR_SURFACEBUSY;
    BYTE* p = static_cast<BYTE*>(Pixels().bits);
    if (rect) {
        if (!ValidRect(*rect) || rect->left < 0 || rect->top < 0 || rect->right > width_ ||
            rect->bottom > height_)
            return DDERR_INVALIDRECT;
        p +=
            static_cast<ptrdiff_t>(rect->top) * pitch_ + rect->left * static_cast<LONG>(format_.bitCount / 8);
    }
    Describe(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    desc->lpSurface = p;
    locked_ = true;
    lockedReadOnly_ = (flags & DDLOCK_READONLY) != 0;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::Unlock(RECT*) {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    if (!lockedReadOnly_) PresentIfPrimary();
    return DD_OK;
}

namespace {

// The source column of each destination column in [x0, x1) that lies inside the source, by point
// sampling. The sampling only grows along the row, so those columns follow one another from
// *first.
std::vector<LONG> SampledColumns(const RECT& d, const RECT& s, LONG x0, LONG x1, LONG srcWidth, LONG* first) {
    const LONG dw = d.right - d.left, sw = s.right - s.left;
    std::vector<LONG> columns;
    *first = x0;
    for (LONG x = x0; x < x1; ++x) {
        const LONG from = s.left + static_cast<LONG>(static_cast<int64_t>(x - d.left) * sw / dw);
        if (from < 0) *first = x + 1;
        if (from < 0 || from >= srcWidth) continue;
        columns.push_back(from);
    }
    return columns;
}

// The words in [0, n) that are not in the key range lo..hi, eight 16-bit words at a time: the
// count of words done (a multiple of eight), the rest left to the caller.
LONG CopyKeyedBlocks(uint16_t* out, const uint16_t* in, LONG n, uint16_t lo, uint16_t hi) {
    const __m128i low = _mm_set1_epi16(static_cast<short>(lo)), high = _mm_set1_epi16(static_cast<short>(hi));
    const __m128i zero = _mm_setzero_si128();
    LONG k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
        // lo <= p and p <= hi, as unsigned words: both saturating differences are zero.
        const __m128i keyed = _mm_and_si128(_mm_cmpeq_epi16(_mm_subs_epu16(low, p), zero),
                                            _mm_cmpeq_epi16(_mm_subs_epu16(p, high), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_or_si128(_mm_and_si128(keyed, o), _mm_andnot_si128(keyed, p)));
    }
    return k;
}

LONG CopyKeyedBlocks(uint32_t*, const uint32_t*, LONG, uint32_t, uint32_t) {
    return 0;
}

// n words of a row of a copy between two views of one format whose pixels are whole words of two
// or four bytes (the 2D overlay's blits each frame): the words move as they are, those in the
// key range keeping the destination's, as the general path below moves them pixel by pixel.
template <typename Pixel>
void CopyWords(Pixel* out, const Pixel* in, LONG n, const DDCOLORKEY* key) {
    // A range that starts above every word of the format keys nothing; one that ends above it
    // keys up to the largest word.
    constexpr DWORD kLargest = static_cast<Pixel>(~Pixel{0});
    if (!key || key->dwColorSpaceLowValue > key->dwColorSpaceHighValue || key->dwColorSpaceLowValue > kLargest) {
        std::memmove(out, in, static_cast<size_t>(n) * sizeof(Pixel));
        return;
    }
    const auto lo = static_cast<Pixel>(key->dwColorSpaceLowValue);
    const auto hi = static_cast<Pixel>(std::min(key->dwColorSpaceHighValue, kLargest));
    for (LONG k = CopyKeyedBlocks(out, in, n, lo, hi); k < n; ++k)
        if (in[k] < lo || in[k] > hi) out[k] = in[k];
}

// The rows of a copy of whole words: one for one, the source's run of words; stretched, the
// source row sampled into a line first (once for the rows that sample the same source row).
template <typename Pixel>
void CopyWordRows(const PixelView& dst, const RECT& d, const PixelView& src, const RECT& s, LONG x0, LONG x1,
                  LONG y0, LONG y1, const DDCOLORKEY* key) {
    const LONG dw = d.right - d.left, sw = s.right - s.left, dh = d.bottom - d.top, sh = s.bottom - s.top;
    LONG first = x0;
    std::vector<LONG> columns;
    std::vector<Pixel> line;
    LONG from0 = 0, n = 0;
    if (dw == sw) {
        const LONG sx0 = s.left + (x0 - d.left);
        from0 = std::max<LONG>(sx0, 0);
        first = x0 + (from0 - sx0);
        n = std::min<LONG>(sx0 + (x1 - x0), src.width) - from0;
    } else {
        columns = SampledColumns(d, s, x0, x1, src.width, &first);
        n = static_cast<LONG>(columns.size());
        line.resize(columns.size());
    }
    if (n <= 0) return;
    LONG sampled = -1;
    for (LONG y = y0; y < y1; ++y) {
        const LONG sy = s.top + static_cast<LONG>(static_cast<int64_t>(y - d.top) * sh / dh);
        if (sy < 0 || sy >= src.height) continue;
        Pixel* out = reinterpret_cast<Pixel*>(dst.Row(static_cast<int>(y))) + first;
        const Pixel* in = reinterpret_cast<const Pixel*>(src.Row(static_cast<int>(sy)));
        if (columns.empty()) {
            CopyWords(out, in + from0, n, key);
            continue;
        }
        if (sy != sampled) {
            for (LONG i = 0; i < n; ++i) line[static_cast<size_t>(i)] = in[columns[static_cast<size_t>(i)]];
            sampled = sy;
        }
        CopyWords(out, line.data(), n, key);
    }
}

// One rectangle copy between two views: point sampling when the sizes differ, format conversion
// when the formats differ, the source key range skipped; only pixels inside both views are read
// and written.
void CopyRect(const PixelView& dst, const RECT& d, const PixelView& src, const RECT& s,
              const DDCOLORKEY* key) {
    LONG dw = d.right - d.left, dh = d.bottom - d.top;
    LONG sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    bool same = dst.format == src.format;
    bool direct = same && !key && dw == sw && dh == sh;
    LONG x0 = std::max<LONG>(d.left, 0), x1 = std::min<LONG>(d.right, dst.width);
    LONG y0 = std::max<LONG>(d.top, 0), y1 = std::min<LONG>(d.bottom, dst.height);
    int bpp = dst.BytesPerPixel();
    if (same && bpp == 2) return CopyWordRows<uint16_t>(dst, d, src, s, x0, x1, y0, y1, key);
    if (same && bpp == 4) return CopyWordRows<uint32_t>(dst, d, src, s, x0, x1, y0, y1, key);
    for (LONG y = y0; y < y1; ++y) {
        LONG sy = s.top + static_cast<LONG>(static_cast<int64_t>(y - d.top) * sh / dh);
        if (sy < 0 || sy >= src.height) continue;
        if (direct) {
            LONG sx0 = s.left + (x0 - d.left), sx1 = sx0 + (x1 - x0);
            LONG cx0 = std::max<LONG>(sx0, 0), cx1 = std::min<LONG>(sx1, src.width);
            if (cx1 > cx0)
                std::memmove(dst.Row(static_cast<int>(y)) + (x0 + (cx0 - sx0)) * bpp,
                             src.Row(static_cast<int>(sy)) + cx0 * bpp,
                             static_cast<size_t>((cx1 - cx0) * bpp));
            continue;
        }
        for (LONG x = x0; x < x1; ++x) {
            LONG sx = s.left + static_cast<LONG>(static_cast<int64_t>(x - d.left) * sw / dw);
            if (sx < 0 || sx >= src.width) continue;
            DWORD p = ReadPixel(src, static_cast<int>(sx), static_cast<int>(sy));
            if (key && p >= key->dwColorSpaceLowValue && p <= key->dwColorSpaceHighValue) continue;
            if (!same) {
                BYTE r, g, b, a;
                UnpackPixel(src.format, p, r, g, b, a);
                p = PackPixel(dst.format, r, g, b, a);
            }
            WritePixel(dst, static_cast<int>(x), static_cast<int>(y), p);
        }
    }
}

void FillRect(const PixelView& dst, const RECT& d, DWORD color) {
    LONG x0 = std::max<LONG>(d.left, 0), x1 = std::min<LONG>(d.right, dst.width);
    LONG y0 = std::max<LONG>(d.top, 0), y1 = std::min<LONG>(d.bottom, dst.height);
    const int bpp = dst.BytesPerPixel();
    for (LONG y = y0; y < y1; ++y) {
        BYTE* row = dst.Row(static_cast<int>(y));
        if (bpp == 2 && x1 > x0) {
            std::fill(reinterpret_cast<uint16_t*>(row) + x0, reinterpret_cast<uint16_t*>(row) + x1,
                      static_cast<uint16_t>(color));
            continue;
        }
        for (LONG x = x0; x < x1; ++x)
            WritePixel(dst, static_cast<int>(x), static_cast<int>(y), color);
    }
}

}  // namespace

HRESULT IDirectDrawSurface4::Blt(RECT* destRect, IDirectDrawSurface4* src, RECT* srcRect, DWORD flags,
                                 DDBLTFX* fx) {
    RECT d = destRect ? *destRect : RECT{0, 0, width_, height_};
    if (!ValidRect(d)) return DDERR_INVALIDRECT;
    if (dc_ || (src && src->dc_)) return DDERR_SURFACEBUSY;
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        FillRect(Pixels(), d, fx->dwFillColor);
        PresentIfPrimary();
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    if (!ValidRect(s)) return DDERR_INVALIDRECT;
    const DDCOLORKEY* key = nullptr;
    if (flags & DDBLT_KEYSRCOVERRIDE) {
        if (!fx) return DDERR_INVALIDPARAMS;
        key = &fx->ddckSrcColorkey;
    } else if (flags & DDBLT_KEYSRC) {
        if (!src->hasKey_) return DDERR_NOCOLORKEY;
        key = &src->key_;
    }
    if (src == this) {
        // A copy within one surface reads from a snapshot, so overlapping rectangles stay whole;
        // the snapshot is taken once the device's drawing into the surface is done.
        const PixelView target = Pixels();
        std::vector<BYTE> copy(bits_.begin(), bits_.end());
        PixelView from{copy.data(), pitch_, width_, height_, format_};
        CopyRect(target, d, from, s, key);
    } else {
        CopyRect(Pixels(), d, src->Pixels(), s, key);
    }
    PresentIfPrimary();
    return DD_OK;
}

HRESULT IDirectDrawSurface4::BltFast(DWORD x, DWORD y, IDirectDrawSurface4* src, RECT* srcRect, DWORD flags) {
    if (!src) return DDERR_INVALIDPARAMS;
    RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    if (!ValidRect(s)) return DDERR_INVALIDRECT;
    if (x > 0x7FFFFFFF || y > 0x7FFFFFFF) return DDERR_INVALIDRECT;
    RECT d = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + (s.right - s.left),
              static_cast<LONG>(y) + (s.bottom - s.top)};
    return Blt(&d, src, &s, (flags & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0, nullptr);
}

HRESULT IDirectDrawSurface4::Flip(IDirectDrawSurface4*, DWORD) {
    if (!(caps_.dwCaps & DDSCAPS_FLIP) || !(caps_.dwCaps & DDSCAPS_FRONTBUFFER)) return DDERR_NOTFLIPPABLE;
    IDirectDrawSurface4* back = nullptr;
    for (IDirectDrawSurface4* s : attached_)
        if (s->caps_.dwCaps & DDSCAPS_BACKBUFFER) back = s;
    if (!back) return DDERR_NOTFLIPPABLE;
    if (locked_ || back->locked_ || dc_ || back->dc_) return DDERR_SURFACEBUSY;
    raster::FinishDrawing();  // the device draws into the back buffer's memory until then
    bits_.swap(back->bits_);
    PresentIfPrimary();
    return DD_OK;
}

HRESULT IDirectDrawSurface4::SetColorKey(DWORD flags, DDCOLORKEY* key) {
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    hasKey_ = key != nullptr;
    if (key) key_ = *key;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::GetColorKey(DWORD flags, DDCOLORKEY* key) {
    if (!key || !(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    if (!hasKey_) return DDERR_NOCOLORKEY;
    *key = key_;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::IsLost() {
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT IDirectDrawSurface4::Restore() {
    lost_ = false;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (dc_) return DDERR_DCALREADYCREATED;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_) return DDERR_SURFACEBUSY;
    if (Fault("IDirectDrawSurface4::GetDC")) return DDERR_CANTCREATEDC;
    dc_ = CreateViewDC(Pixels());
    if (!dc_) return DDERR_CANTCREATEDC;
    *dc = dc_;
    return DD_OK;
}

HRESULT IDirectDrawSurface4::ReleaseDC(HDC dc) {
    if (!dc_) return DDERR_NODC;
    if (dc != dc_) return DDERR_INVALIDPARAMS;
    DeleteViewDC(dc_);
    dc_ = nullptr;
    PresentIfPrimary();
    return DD_OK;
}

void IDirectDrawSurface4::PresentIfPrimary() {
    ++changes_;
    Display& d = TheDisplay();
    if (d.primary != this || !HasDriver()) return;
    // The exclusive owner's window covers the display in its mode; it takes that size when the
    // first picture of the mode is shown.
    if (d.window && d.width && IsWindow(d.window)) {
        RECT r;
        GetWindowRect(d.window, &r);
        if (r.left != 0 || r.top != 0 || r.right != static_cast<LONG>(d.width) ||
            r.bottom != static_cast<LONG>(d.height))
            SetWindowPos(d.window, nullptr, 0, 0, static_cast<int>(d.width), static_cast<int>(d.height),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FrameView frame{Pixels(), d.rampSet ? d.ramp.red : nullptr};
    d.shown = true;
    CurrentDriver().PresentFrame(frame);
}

// ---------------------------------------------------------------------------------------------
// Gamma

IDirectDrawGammaControl::IDirectDrawGammaControl(IDirectDrawSurface4* surface) : surface_(surface) {
    surface_->AddRef();
}

IDirectDrawGammaControl::~IDirectDrawGammaControl() {
    surface_->IUnknown::Release();
}

ULONG IDirectDrawGammaControl::Release() {
    ULONG n = IUnknown::Release();
    Trace("IDirectDrawGammaControl::Release() = %u", n);
    return n;
}

HRESULT IDirectDrawGammaControl::SetGammaRamp(DWORD flags, DDGAMMARAMP* ramp) {
    if (!ramp) return DDERR_INVALIDPARAMS;
    if (Fault("IDirectDrawGammaControl::SetGammaRamp")) return DDERR_GENERIC;
    Trace("IDirectDrawGammaControl::SetGammaRamp(%u)", flags);
    Display& d = TheDisplay();
    d.ramp = *ramp;
    d.rampSet = true;
    surface_->PresentIfPrimary();
    return DD_OK;
}

HRESULT IDirectDrawGammaControl::GetGammaRamp(DWORD, DDGAMMARAMP* ramp) {
    if (!ramp) return DDERR_INVALIDPARAMS;
    *ramp = ddraw::CurrentGammaRamp();
    return DD_OK;
}

namespace ddraw {

const DDGAMMARAMP& CurrentGammaRamp() {
    static DDGAMMARAMP identity = [] {
        DDGAMMARAMP r;
        IdentityRamp(r);
        return r;
    }();
    const Display& d = TheDisplay();
    return d.rampSet ? d.ramp : identity;
}

void CurrentMode(DWORD* width, DWORD* height, DWORD* bpp) {
    const Display& d = TheDisplay();
    if (width) *width = d.width;
    if (height) *height = d.height;
    if (bpp) *bpp = d.bpp;
}

DWORD VideoMemoryUsed(int driver) {
    return VidMemOf(driver);
}

void ShowNewDisplay() {
    Display& d = TheDisplay();
    if (d.primary && !d.shown && d.owner && d.width) d.primary->PresentIfPrimary();
}

IDirectDrawSurface4* PrimaryInMode() {
    const Display& d = TheDisplay();
    return d.owner && d.width && d.primary ? d.primary : nullptr;
}

void ResetDisplay() {
    Display& d = TheDisplay();
    d.owner = nullptr;
    d.window = nullptr;
    d.width = d.height = d.bpp = 0;
    d.primary = nullptr;
    d.rampSet = false;
    d.vidMem.clear();
}

}  // namespace ddraw

}  // namespace host
