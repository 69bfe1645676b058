// The software rasterizer: draws clip-space or screen-space primitives into a colour target and
// an optional depth target under a state block, the current viewport and up to three textures.
//
// Everything the device's render, texture-stage and light states switch on is honoured:
// clipping against the view volume (and, always, the target rectangle); perspective-correct
// interpolation of colours, specular, fog and two texture-coordinate sets (affine while
// TEXTUREPERSPECTIVE is 0); depth test, write and bias; the three-stage colour and alpha
// cascade; point and bilinear filtering with point mip selection; wrap and clamp; the colour
// key; specular add; fog; the alpha test; blending by the two blend factors; cull modes; flat
// and Gouraud shading; point, wire and solid fill.
//
// One thread; a Rasterizer is not shared between threads.
#pragma once

#include <memory>
#include <vector>

#include "host/raster/state.h"
#include "host/raster/texture.h"
#include "host/raster/vertex.h"
#include "host/raster/viewport.h"

namespace host::raster {

namespace detail {
struct DrawContext;
struct Batch;
struct SetupVertex;
}  // namespace detail

class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    RenderStateBlock& States() { return states_; }
    const RenderStateBlock& States() const { return states_; }

    // Targets: colour 5-6-5, 5-5-5 or 8-8-8 in 32 bits (others work through a slower path);
    // depth 16 or 32 bits, or none. The views must stay valid while drawing.
    void SetColorTarget(const PixelView& color);
    void SetDepthTarget(const PixelView* depth);
    void SetViewport(const Viewport& vp);
    const Viewport& GetViewport() const { return viewport_; }
    // A clip rectangle of its own inside the target (null: none): every draw stays inside it as
    // well as inside the viewport's rectangle or the target.
    void SetClipRect(const RECT* rect);
    // A texture for stage 0, 1 or 2 (null unbinds). Not owned.
    void SetTexture(DWORD stage, Texture* texture);
    Texture* GetTexture(DWORD stage) const { return stage < kStageCount ? textures_[stage] : nullptr; }

    // Primitives of clip-space vertices: point, line and triangle lists, line strips, triangle
    // strips and fans; with indices (16-bit, into vertices) or in vertex order.
    void Draw(D3DPRIMITIVETYPE type, const ClipVertex* vertices, DWORD vertexCount,
              const WORD* indices = nullptr, DWORD indexCount = 0);
    // Primitives of screen-space vertices. They are kept inside the viewport's rectangle when
    // clipToViewport is set, and always inside the target.
    void DrawScreen(D3DPRIMITIVETYPE type, const ScreenVertex* vertices, DWORD vertexCount,
                    const WORD* indices = nullptr, DWORD indexCount = 0, bool clipToViewport = true);

    // Clears a rectangle of the target (null: all of it). Depth z 1.0 is the buffer's maximum.
    void ClearDepth(const RECT* rect, float z = 1.0f);
    void ClearColor(const RECT* rect, D3DCOLOR color);

    struct Stats {
        uint64_t draws = 0;
        uint64_t triangles = 0;  // set up for filling, after culling and clipping
        uint64_t pixels = 0;     // written to the target
    };
    const Stats& GetStats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

private:
    bool Prepare(bool screen, bool clipToViewport);
    void Triangle(const detail::SetupVertex& a, const detail::SetupVertex& b, const detail::SetupVertex& c);
    void DrawClipTriangle(const ClipVertex* v, DWORD i0, DWORD i1, DWORD i2, DWORD flat);
    void DrawClipLine(const ClipVertex* v, DWORD i0, DWORD i1);
    void DrawScreenTriangle(DWORD i0, DWORD i1, DWORD i2, DWORD flat);
    void DrawScreenLine(DWORD i0, DWORD i1);

    RenderStateBlock states_;
    PixelView color_{};
    PixelView depth_{};
    bool hasDepth_ = false;
    Viewport viewport_{};
    bool hasClip_ = false;
    RECT clip_{};
    Texture* textures_[kStageCount] = {};
    std::unique_ptr<detail::DrawContext> dc_;
    std::unique_ptr<detail::Batch> batch_;
    Stats stats_;

    // Per draw: vertices projected once, with their clip codes.
    std::vector<detail::SetupVertex> setup_;
    std::vector<uint32_t> codes_;
    bool perspective_ = true;
    bool flat_ = false;
    DWORD cull_ = D3DCULL_NONE;
    DWORD fill_ = D3DFILL_SOLID;
    struct PlaneSet;
    std::unique_ptr<PlaneSet> planes_;
};

// Whether the cascade of the state block uses only operations and arguments the rasterizer
// offers (the answer for ValidateDevice).
bool CascadeSupported(const RenderStateBlock& states);

}  // namespace host::raster
