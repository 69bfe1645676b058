// The view's Dear ImGui: one context with the dialogs' font (monochrome glyphs, so pictures are
// exact) and its draw data rendered by the host's rasterizer.
#pragma once

#include <imgui.h>
#include <string>

#include "host/dialog_template.h"
#include "host/pixels.h"

namespace host::dialogview::detail {

// The context, made on first use; false when the dialogs' font cannot be had.
bool Ready();
ImFont* Font();
// The texture of a bitmap resource (made once per bitmap).
ImTextureID BitmapTexture(UINT id);
// Screen-space triangles with texture coordinates and vertex colours into the target: the font
// atlas and bitmaps as 8-8-8-8 textures, MODULATE, SRCALPHA / INVSRCALPHA blending, point
// sampling, no depth, each command's clip rectangle as the scissor.
void RenderDrawData(const ImDrawData* data, const PixelView& target);
void Reset();

// The game's texts are in the Western code page; ImGui's are UTF-8.
std::string ToUtf8(const std::string& text);
std::string FromUtf8(const std::string& text);

}  // namespace host::dialogview::detail
