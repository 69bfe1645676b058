// A small target with depth for the rasterizer's golden-image tests, and the rules the tests
// compute expected pixels from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/raster/rasterizer.h"

namespace raster_test {

using namespace host;
using namespace host::raster;

// (a x b + 127) / 255
inline uint32_t Mod(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}
inline uint32_t Ch(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t ModColor(uint32_t x, uint32_t y) {
    return Argb(Mod(Ch(x, 24), Ch(y, 24)), Mod(Ch(x, 16), Ch(y, 16)), Mod(Ch(x, 8), Ch(y, 8)),
                Mod(Ch(x, 0), Ch(y, 0)));
}

// A target of 32-bit pixels (8-8-8 unless another 32-bit format is given) with a 16-bit depth
// buffer, the whole target as the viewport.
struct Canvas {
    int width, height;
    std::vector<uint32_t> color;
    std::vector<uint16_t> depth;
    PixelView colorView, depthView;
    Rasterizer r;

    Canvas(int w, int h) : width(w), height(h), color(w * h, 0), depth(w * h, 0xFFFF) {
        colorView = {color.data(), w * 4, w, h, kFormat888};
        depthView = {depth.data(), w * 2, w, h, {16, 0, 0, 0, 0}};
        r.SetColorTarget(colorView);
        r.SetDepthTarget(&depthView);
        Viewport vp;
        vp.width = w, vp.height = h;
        r.SetViewport(vp);
        r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    }
    uint32_t At(int x, int y) const { return color[y * width + x] & 0xFFFFFF; }
    uint16_t DepthAt(int x, int y) const { return depth[y * width + x]; }
    void Fill(uint32_t c) { std::fill(color.begin(), color.end(), c); }
    // The colour pixels followed by the depth values, to compare whole pictures.
    std::vector<uint32_t> ColorAndDepth() const {
        std::vector<uint32_t> out = color;
        out.insert(out.end(), depth.begin(), depth.end());
        return out;
    }

    // A screen-space quad as a fan: top-left, top-right, bottom-right, bottom-left.
    void Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1, D3DCOLOR specular = 0xFF000000u) {
        ScreenVertex v[4] = {{x0, y0, z, 1, c, specular, u0, v0, u0, v0},
                             {x1, y0, z, 1, c, specular, u1, v0, u1, v0},
                             {x1, y1, z, 1, c, specular, u1, v1, u1, v1},
                             {x0, y1, z, 1, c, specular, u0, v1, u0, v1}};
        r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
    }
};

// A texture over pixels kept by the test.
struct TestTexture {
    std::vector<std::vector<uint32_t>> store;
    std::vector<PixelView> views;
    Texture texture;

    // Levels of 32-bit 8-8-8-8 texels given row by row.
    void Add(int w, int h, const std::vector<uint32_t>& texels, PixelFormat f = kFormat8888) {
        store.push_back(texels);
        views.push_back({store.back().data(), w * 4, w, h, f});
        for (size_t i = 0; i < views.size(); ++i)
            views[i].bits = store[i].data();
        texture.SetLevels(views.data(), static_cast<int>(views.size()));
    }
};

inline void SetStage(Rasterizer& r, DWORD stage, DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp,
                     DWORD alphaArg1 = D3DTA_TEXTURE, DWORD alphaArg2 = D3DTA_DIFFUSE) {
    RenderStateBlock& s = r.States();
    s.SetStage(stage, D3DTSS_COLOROP, colorOp);
    s.SetStage(stage, D3DTSS_COLORARG1, arg1);
    s.SetStage(stage, D3DTSS_COLORARG2, arg2);
    s.SetStage(stage, D3DTSS_ALPHAOP, alphaOp);
    s.SetStage(stage, D3DTSS_ALPHAARG1, alphaArg1);
    s.SetStage(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

}  // namespace raster_test
