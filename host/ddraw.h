// DirectDraw: the driver enumeration, the DirectDraw object (IDirectDraw and its IDirectDraw4
// interface on one reference count), display modes and the cooperative level, surfaces with real
// pixels in their pixel format and a real pitch, flip chains, attached depth buffers, blits with
// colour fill, stretching and source colour keys, Lock, colour keys, and the gamma control of the
// primary surface.
//
// The machine behind it is host::machine::Display() (host/machine_display.h): its drivers, their
// modes, 3D devices and formats. Every surface lives in memory; "video memory" is a flag with a
// budget per driver. The display is one for the whole host: the primary surface's picture reaches
// the driver (CurrentDriver().PresentFrame) when the flip chain flips and whenever a blit, a fill
// or an Unlock changes the primary surface itself, with the gamma ramp of the gamma control.
//
// A primary surface without a back buffer cannot flip (DDERR_NOTFLIPPABLE): with the emulation
// 3D device the game draws into a system-memory render surface and blits it to the primary
// surface in place of the flip; that blit presents the picture.
//
// Fault points: "DirectDrawEnumerateA", "DirectDrawCreate", "IDirectDraw::QueryInterface",
// "IDirectDraw4::QueryInterface" (asked for IDirect3D3 only), "IDirectDraw4::GetCaps",
// "IDirectDraw4::EnumDisplayModes", "IDirectDraw4::SetCooperativeLevel" (exclusive requests
// only), "IDirectDraw4::SetDisplayMode", "IDirectDraw4::CreateSurface",
// "IDirectDraw4::CreateSurface:Primary", "IDirectDraw4::CreateSurface:FlipChain",
// "IDirectDraw4::CreateSurface:ZBuffer", "IDirectDraw4::CreateSurface:Offscreen" (by kind, each
// after the general one), "IDirectDrawSurface4::GetAttachedSurface",
// "IDirectDrawSurface4::AddAttachedSurface", "IDirectDrawSurface4::GetSurfaceDesc",
// "IDirectDrawSurface4::GetSurfaceDesc:Primary" (a primary surface only),
// "IDirectDrawSurface4::GetSurfaceDesc:ZBuffer" (a depth buffer only),
// "IDirectDrawSurface4::QueryInterface" (asked for the gamma control),
// "IDirectDrawSurface4::Lock", "IDirectDrawSurface4::Lock:WasStillDrawing" (answers
// DDERR_WASSTILLDRAWING), "IDirectDrawSurface4::GetDC", "IDirectDrawGammaControl::SetGammaRamp",
// "IDirectDrawSurface4::QueryInterface:Texture" (asked for IDirect3DTexture2, host/d3d.h).
#pragma once

#include <vector>

#include "host/core.h"
#include "host/pixels.h"
#include "host/raster/workers.h"

namespace host {

namespace machine {
struct DisplayDriver;
}

// ---------------------------------------------------------------------------------------------
// Result codes

constexpr HRESULT MakeDDResult(DWORD code) {
    return MakeResult(0x88760000u | code);
}
constexpr HRESULT DD_OK = S_OK;
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDDResult(10);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDDResult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDDResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDDResult(150);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDDResult(215);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
constexpr HRESULT DDERR_NOTFOUND = MakeDDResult(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDDResult(564);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDDResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDDResult(450);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDDResult(540);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDDResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDDResult(584);
constexpr HRESULT DDERR_NODC = MakeDDResult(602);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDDResult(620);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDDResult(621);

// ---------------------------------------------------------------------------------------------
// Records

// Pixel format flags.
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
constexpr DWORD DDPF_ALPHA = 0x00000002;
constexpr DWORD DDPF_FOURCC = 0x00000004;
constexpr DWORD DDPF_PALETTEINDEXED4 = 0x00000008;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;
constexpr DWORD DDPF_YUV = 0x00000200;
constexpr DWORD DDPF_ZBUFFER = 0x00000400;
constexpr DWORD DDPF_ZPIXELS = 0x00002000;
constexpr DWORD DDPF_STENCILBUFFER = 0x00004000;
constexpr DWORD DDPF_LUMINANCE = 0x00020000;
constexpr DWORD DDPF_BUMPLUMINANCE = 0x00040000;
constexpr DWORD DDPF_BUMPDUDV = 0x00080000;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwLuminanceBitCount;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwStencilBitDepth;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwZBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwStencilBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwRGBZBitMask;
    };
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

// An RGB pixel format record (with DDPF_ALPHAPIXELS when the format has alpha).
DDPIXELFORMAT MakeRgbPixelFormat(const PixelFormat& f);
// A depth format record of that many bits.
DDPIXELFORMAT MakeDepthPixelFormat(DWORD bits);
// The bit count and channel masks of a pixel format record.
PixelFormat PixelFormatOf(const DDPIXELFORMAT& pf);

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

constexpr DWORD DDSCAPS_ALPHA = 0x00000002;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;
constexpr DWORD DDSCAPS2_OPAQUE = 0x00800000;

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x00020000;
constexpr DWORD DDSD_REFRESHRATE = 0x00040000;
constexpr DWORD DDSD_TEXTURESTAGE = 0x00100000;

// The surface description. On the original platform it is 124 bytes; here its pointer field is
// 8 bytes wide, and callers set dwSize to sizeof(DDSURFACEDESC2) as they always do.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};

// Driver capabilities (380 bytes, as the game sets dwSize). Only the leading words are named.
constexpr DWORD DDCAPS_3D = 0x00000001;
constexpr DWORD DDCAPS_BLT = 0x00000040;
constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000;
constexpr DWORD DDCAPS2_PRIMARYGAMMA = 0x00020000;

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwFXAlphaCaps;
    DWORD dwPalCaps;
    DWORD dwSVCaps;
    DWORD dwAlphaBltConstBitDepths;
    DWORD dwAlphaBltPixelBitDepths;
    DWORD dwAlphaBltSurfaceBitDepths;
    DWORD dwAlphaOverlayConstBitDepths;
    DWORD dwAlphaOverlayPixelBitDepths;
    DWORD dwAlphaOverlaySurfaceBitDepths;
    DWORD dwZBufferBitDepths;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DWORD dwReserved[78];
};
static_assert(sizeof(DDCAPS) == 380);

// Blit effects (100 bytes). Only the fields the game uses are named.
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwReserved1[18];
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
static_assert(sizeof(DDBLTFX) == 100);

struct DDGAMMARAMP {
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040;
constexpr DWORD DDSCL_FPUSETUP = 0x00000200;

constexpr DWORD DDEDM_REFRESHRATES = 0x00000001;
constexpr DWORD DDEDM_STANDARDVGAMODES = 0x00000002;

constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_DDFX = 0x00000800;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr DWORD DDBLT_WAIT = 0x01000000;

constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;

constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

constexpr DWORD DDFLIP_WAIT = 0x00000001;

constexpr DWORD DDENUMRET_CANCEL = 0;
constexpr DWORD DDENUMRET_OK = 1;

// ---------------------------------------------------------------------------------------------
// Interface ids

extern const GUID IID_IDirectDraw;
extern const GUID IID_IDirectDraw4;
extern const GUID IID_IDirectDrawSurface4;
extern const GUID IID_IDirectDrawGammaControl;
extern const GUID IID_IDirect3D3;

// ---------------------------------------------------------------------------------------------
// Objects

class IDirectDraw4;
class IDirectDrawSurface4;

struct HANDLE__;
struct HDC__;
using HDC = HDC__*;

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);
using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* desc, void* context);
using LPDDENUMSURFACESCALLBACK2 = HRESULT (*)(IDirectDrawSurface4* surface, DDSURFACEDESC2* desc,
                                              void* context);

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);

// The DirectDraw object as DirectDrawCreate hands it out. It shares one reference count with its
// IDirectDraw4 interface.
class IDirectDraw : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    friend class IDirectDraw4;
    explicit IDirectDraw(IDirectDraw4* owner) : owner_(owner) {}
    ~IDirectDraw() override = default;
    IDirectDraw4* owner_;
};

// Creates the DirectDraw object of a driver (null: the primary display driver).
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer);

class IDirectDraw4 : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG Release() override;

    // Fills the hardware capabilities (the emulation record, when given, gets the same).
    virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps);
    // Reports every mode of the driver (the template and the refresh-rate flag are ignored).
    virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* templ, void* context,
                                     LPDDENUMMODESCALLBACK2 callback);
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags);
    // Needs the exclusive level; the mode must be one of the driver's.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags);
    virtual HRESULT RestoreDisplayMode();
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc);
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer);
    // Makes the surface that the system draws its boxes on the visible one.
    virtual HRESULT FlipToGDISurface();
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free);

    // The machine's driver behind this object.
    const machine::DisplayDriver& Driver() const;
    // The index of that driver in the machine's list.
    int DriverIndex() const { return driver_; }

protected:
    // A DirectDraw object of the primary display driver.
    IDirectDraw4();
    ~IDirectDraw4() override;

private:
    friend HRESULT DirectDrawCreate(GUID*, IDirectDraw**, IUnknown*);
    friend class IDirectDraw;
    friend class IDirectDrawSurface4;

    int driver_ = 0;
    IDirectDraw facet_;
    DWORD coopFlags_ = 0;
    HWND coopWindow_ = nullptr;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAW4 = IDirectDraw4*;

class IDirectDrawGammaControl;
class IDirect3DTexture2;

class IDirectDrawSurface4 : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG Release() override;

    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* pf);
    virtual HRESULT GetCaps(DDSCAPS2* caps);
    // The first attached surface whose caps hold all of `caps`, with a reference added.
    virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out);
    // Attaches a depth buffer (the surface keeps a reference to it).
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface4* surface);
    virtual HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface4* surface);
    // The whole surface only (rect null): lpSurface and lPitch in `desc`. A lock with
    // DDLOCK_READONLY promises not to write: its Unlock neither counts as a change nor presents.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE__* event);
    virtual HRESULT Unlock(RECT* rect);
    // Right and bottom are exclusive; a source rectangle of another size stretches by point
    // sampling; nothing is written outside the destination surface.
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface4* src, RECT* srcRect, DWORD flags, DDBLTFX* fx);
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface4* src, RECT* srcRect, DWORD flags);
    // Swaps the pixels of the primary surface and its back buffer, then presents them.
    virtual HRESULT Flip(IDirectDrawSurface4* target, DWORD flags);
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key);
    virtual HRESULT IsLost();
    virtual HRESULT Restore();
    // A device context of the GDI module over the surface's pixels, fresh with the default state
    // each time. While it is out the surface refuses Lock, Blt and Flip (DDERR_SURFACEBUSY) and a
    // second GetDC (DDERR_DCALREADYCREATED); ReleaseDC gives it back (and presents the picture of
    // the primary surface).
    virtual HRESULT GetDC(HDC* dc);
    virtual HRESULT ReleaseDC(HDC dc);

    // The host's own access: the pixels as they lie in memory (valid while the surface lives),
    // for the rasterizer and the device contexts, once the 3D device's drawing is finished.
    // The rasterizers wait only when the memory is a target of their queued draws (those read
    // their own copies and texture images), so the blits to the front buffer and the interface's
    // pictures do not stall the device in the middle of a frame.
    PixelView Pixels() {
        raster::FinishDrawing(bits_.data());
        return View();
    }
    // The same without waiting: what the 3D device draws into and samples from.
    PixelView DrawingView() { return View(); }
    const PixelFormat& Format() const { return format_; }
    DWORD Caps() const { return caps_.dwCaps; }
    // The attached depth buffer, or null (no reference added).
    IDirectDrawSurface4* AttachedDepth() const;
    bool HasColorKey() const { return hasKey_; }
    DDCOLORKEY ColorKey() const { return key_; }
    // Presents this surface's picture when it is the primary surface. Every write to the pixels
    // through the surface's calls (Unlock after a writing lock, Blt, Flip) ends here and is
    // counted.
    void PresentIfPrimary();
    // How often the pixels were written through the surface's calls.
    DWORD Changes() const { return changes_; }
    // The next level of a mip chain, or null (no reference added).
    IDirectDrawSurface4* NextMipLevel() const;

private:
    PixelView View() { return {bits_.data(), pitch_, width_, height_, format_}; }
    friend class IDirectDraw4;
    IDirectDrawSurface4() = default;
    ~IDirectDrawSurface4() override;
    void Describe(DDSURFACEDESC2* desc) const;

    int driver_ = 0;
    DDSCAPS2 caps_{};
    int width_ = 0;
    int height_ = 0;
    LONG pitch_ = 0;
    DDPIXELFORMAT pixelFormat_{};
    PixelFormat format_{};
    DWORD backBuffers_ = 0;
    DWORD mipCount_ = 0;
    DWORD textureStage_ = 0;  // the stage a texture surface was made for (DDSD_TEXTURESTAGE)
    // On cache lines of their own: threads that draw neighbouring tiles of the picture never
    // write one line (with a pitch of whole lines).
    std::vector<BYTE, CacheLineAllocator<BYTE>> bits_;
    bool hasKey_ = false;
    DDCOLORKEY key_{};
    bool locked_ = false;
    bool lockedReadOnly_ = false;
    bool lost_ = false;
    DWORD vidMem_ = 0;  // bytes counted against the driver's video memory
    std::vector<IDirectDrawSurface4*> attached_;
    DWORD changes_ = 0;
    // The Direct3D texture interface of a texture surface: made by the d3d module on the first
    // query, counted on the surface's references and deleted with the surface.
    friend class IDirect3DTexture2;
    IDirect3DTexture2* texture_ = nullptr;
    HDC dc_ = nullptr;  // the device context while it is out
};

using LPDIRECTDRAWSURFACE4 = IDirectDrawSurface4*;

// The gamma control of a primary surface; its ramp applies to every presented picture.
class IDirectDrawGammaControl : public IUnknown {
public:
    ULONG Release() override;
    // Flag 1 (DDSGR_CALIBRATE) asks for calibration; it is accepted and changes nothing more.
    virtual HRESULT SetGammaRamp(DWORD flags, DDGAMMARAMP* ramp);
    virtual HRESULT GetGammaRamp(DWORD flags, DDGAMMARAMP* ramp);

private:
    friend class IDirectDrawSurface4;
    explicit IDirectDrawGammaControl(IDirectDrawSurface4* surface);
    ~IDirectDrawGammaControl() override;
    IDirectDrawSurface4* surface_;
};

constexpr DWORD DDSGR_CALIBRATE = 0x00000001;

using LPDIRECTDRAWGAMMACONTROL = IDirectDrawGammaControl*;

namespace ddraw {
// The ramp every presentation applies (identity until a gamma control sets one).
const DDGAMMARAMP& CurrentGammaRamp();
// The display mode set by the exclusive owner (0 x 0 x 0 when none).
void CurrentMode(DWORD* width, DWORD* height, DWORD* bpp);
// Video memory in use on a driver, in bytes.
DWORD VideoMemoryUsed(int driver);
// The program waits for input: a primary surface made in a display mode that nothing has shown
// yet is shown now (the display changes to the mode; the owner's window takes its size).
void ShowNewDisplay();
// Back to no mode, no exclusive owner, the identity ramp and no memory in use (tests).
void ResetDisplay();
// The primary surface while the display is in a mode the exclusive owner set, else null (no
// reference added).
IDirectDrawSurface4* PrimaryInMode();
}  // namespace ddraw

}  // namespace host
