/*
 * Builds one Dear ImGui context with the dialogs' font and turns ImGui's draw lists into triangles
 * for the host's rasterizer. Ready must succeed first: it makes the context, style, key map and
 * font atlas once and remembers a failure until Reset. Textures pass through ImGui as plain
 * addresses of raster::Texture objects, which RenderDrawData casts back, so their stores must stay
 * in place while a frame is drawn. The text helpers convert between the Western code page and
 * UTF-8.
 */
#include "host/dialogview/imgui_host.h"

#include <imgui_freetype.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "host/gdi.h"
#include "host/gdi_internal.h"
#include "host/raster/rasterizer.h"

namespace host::dialogview::detail {

namespace {

// The Western code page's bytes 0x80-0x9F (0 where unassigned).
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Inclusive pairs ended by a zero, covering 0x20-0xFF and each character in kHigh; a character
// added there needs a range here. ImGui keeps the pointer until the atlas is built, so the array
// must live that long.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x0178, 0x017D, 0x017E,
                           0x0192, 0x0192, 0x02C6, 0x02C6, 0x02DC, 0x02DC, 0x2013, 0x2014, 0x2018, 0x201E,
                           0x2020, 0x2022, 0x2026, 0x2026, 0x2030, 0x2030, 0x2039, 0x203A, 0x20AC, 0x20AC,
                           0x2122, 0x2122, 0};

// The texture is set up over the vector's memory, so the two live together, and new texels need
// another SetTexels.
struct TextureStore {
    std::vector<uint32_t> texels;
    raster::Texture texture;
};

struct Host {
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    bool failed = false;
    TextureStore atlas;
    std::map<UINT, std::unique_ptr<TextureStore>> bitmaps;
    raster::Rasterizer rasterizer;
};

Host& H() {
    static Host& h = *new Host;  // never destroyed: an exit from anywhere finds it whole
    return h;
}

// The texels must already hold width * height entries: the pitch is width * 4 bytes, rows without
// gaps.
void SetTexels(TextureStore& t, int width, int height) {
    PixelView level{t.texels.data(), width * 4, width, height, kFormat8888};
    t.texture.SetLevels(&level, 1);
    t.texture.Invalidate();
}

// The dialogs' font as the GDI module finds it: "MS Sans Serif" 8 points, 11 pixels to the em.
const gdi::Face* DialogFace() {
    // Never destroyed, as the font cache it comes from.
    static const auto* face = new std::shared_ptr<gdi::Face>([] {
        LOGFONTA lf{};
        // 8 * 96 / 72 is 10.67, which MulDiv rounds to 11; the minus sign asks for the em height,
        // not the cell height.
        lf.lfHeight = -MulDiv(8, 96, 72);
        lf.lfWeight = FW_NORMAL;
        std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        return gdi::FindFace(lf);
    }());
    return face->get();
}

// Zero padding and spacing let a control stand at its template rectangle without an offset, and
// edges without anti-aliasing keep the pixels exact. The frame colour is the same in all three
// states, so hovering changes nothing.
void ApplyStyle() {
    ImGuiStyle& s = ImGui::GetStyle();
    ImGui::StyleColorsLight(&s);
    s.AntiAliasedLines = false;
    s.AntiAliasedLinesUseTex = false;
    s.AntiAliasedFill = false;
    s.WindowPadding = ImVec2(0, 0);
    s.WindowRounding = 0;
    s.WindowBorderSize = 0;
    s.ChildBorderSize = 0;
    s.PopupBorderSize = 1;
    s.FramePadding = ImVec2(3, 2);
    s.FrameRounding = 0;
    s.FrameBorderSize = 0;
    s.ItemSpacing = ImVec2(0, 0);
    s.ItemInnerSpacing = ImVec2(0, 0);
    s.ScrollbarSize = 13;
    s.ScrollbarRounding = 0;
    s.Colors[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
    s.Colors[ImGuiCol_FrameBgHovered] = ImVec4(1, 1, 1, 1);
    s.Colors[ImGuiCol_FrameBgActive] = ImVec4(1, 1, 1, 1);
    s.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
    s.Colors[ImGuiCol_TextSelectedBg] = ImVec4(0, 0, 0.5f, 1);
}

// KeysDown is indexed by Windows virtual-key codes, as Feed fills it. Both Enter keys share 0x0D
// because Windows reports the keypad's Enter with the same code.
void MapKeys(ImGuiIO& io) {
    const int map[][2] = {{ImGuiKey_Tab, 0x09},       {ImGuiKey_LeftArrow, 0x25}, {ImGuiKey_RightArrow, 0x27},
                          {ImGuiKey_UpArrow, 0x26},   {ImGuiKey_DownArrow, 0x28}, {ImGuiKey_PageUp, 0x21},
                          {ImGuiKey_PageDown, 0x22},  {ImGuiKey_Home, 0x24},      {ImGuiKey_End, 0x23},
                          {ImGuiKey_Insert, 0x2D},    {ImGuiKey_Delete, 0x2E},    {ImGuiKey_Backspace, 0x08},
                          {ImGuiKey_Space, 0x20},     {ImGuiKey_Enter, 0x0D},     {ImGuiKey_Escape, 0x1B},
                          {ImGuiKey_KeyPadEnter, 0x0D}, {ImGuiKey_A, 'A'},        {ImGuiKey_C, 'C'},
                          {ImGuiKey_V, 'V'},          {ImGuiKey_X, 'X'},          {ImGuiKey_Y, 'Y'},
                          {ImGuiKey_Z, 'Z'}};
    for (const auto& m : map)
        io.KeyMap[m[0]] = m[1];
}

// May fail after the context exists, when the font cannot be loaded or the atlas built; Ready then
// destroys the context.
bool Build() {
    Host& h = H();
    const gdi::Face* face = DialogFace();
    if (!face || face->file.empty()) return false;
    h.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(h.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // A steady cursor keeps the picture independent of when the frame is drawn.
    io.ConfigInputTextCursorBlink = false;
    // Without the vertex-offset flag ImGui leaves VtxOffset at 0 in its commands, and
    // RenderDrawData relies on that: it applies IdxOffset only.
    io.BackendFlags = 0;
    MapKeys(io);
    ApplyStyle();
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    ImFontConfig cfg;
    cfg.FontNo = face->faceIndex;
    // Whole-pixel advances and no oversampling keep one atlas texel to one screen pixel, as point
    // sampling needs.
    cfg.PixelSnapH = true;
    cfg.OversampleH = cfg.OversampleV = 1;
    // The em size (a nominal request), drawn in monochrome with strong hinting.
    cfg.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Monochrome | ImGuiFreeTypeBuilderFlags_MonoHinting |
                           ImGuiFreeTypeBuilderFlags_Bitmap;
    h.font = io.Fonts->AddFontFromFileTTF(face->file.c_str(), static_cast<float>(face->ppem), &cfg, kRanges);
    if (!h.font || !io.Fonts->Build()) return false;
    unsigned char* pixels = nullptr;
    int w = 0, hgt = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &hgt);
    h.atlas.texels.resize(static_cast<size_t>(w) * hgt);
    // ImGui gives bytes in the order R, G, B, A; the texture wants 0xAARRGGBB words.
    for (size_t i = 0; i < h.atlas.texels.size(); ++i) {
        const unsigned char* p = pixels + 4 * i;
        h.atlas.texels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                            (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    SetTexels(h.atlas, w, hgt);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(&h.atlas.texture));
    return true;
}

// Swaps red and blue and keeps alpha and green: opaque red is 0xFF0000FF in ImGui and becomes
// 0xFFFF0000.
D3DCOLOR ToArgb(ImU32 c) {
    // ImGui packs R in the low byte.
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// Culling is off because ImGui does not promise one winding for its triangles, and perspective
// correction because each vertex has a reciprocal w of 1.
void SetStates(raster::Rasterizer& r) {
    raster::RenderStateBlock& s = r.States();
    s.SetRender(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    s.SetRender(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    s.SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    s.SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    s.SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    s.SetRender(D3DRENDERSTATE_TEXTUREPERSPECTIVE, FALSE);
    s.SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    s.SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.SetStage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    s.SetStage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    s.SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    s.SetStage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    s.SetStage(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    s.SetStage(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    s.SetStage(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    s.SetStage(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    s.SetStage(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
    s.SetStage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

}  // namespace

bool Ready() {
    Host& h = H();
    if (h.context) {
        ImGui::SetCurrentContext(h.context);
        return true;
    }
    if (h.failed) return false;
    if (!Build()) {
        h.failed = true;
        if (h.context) ImGui::DestroyContext(h.context);
        h.context = nullptr;
        return false;
    }
    return true;
}

ImFont* Font() {
    return H().font;
}

ImTextureID BitmapTexture(UINT id) {
    Host& h = H();
    // The slot stays empty when the resource is missing or its size does not match, so the caller
    // gets null and a later call looks it up again.
    auto& slot = h.bitmaps[id];
    if (!slot) {
        const dialogs::Bitmap* b = dialogs::FindBitmapResource(id);
        if (!b || b->width <= 0 || b->height <= 0 ||
            b->argb.size() != static_cast<size_t>(b->width) * static_cast<size_t>(b->height))
            return nullptr;
        slot = std::make_unique<TextureStore>();
        slot->texels = b->argb;
        SetTexels(*slot, b->width, b->height);
    }
    return reinterpret_cast<ImTextureID>(&slot->texture);
}

void RenderDrawData(const ImDrawData* data, const PixelView& target) {
    if (!data || !target.bits) return;
    raster::Rasterizer& r = H().rasterizer;
    r.SetColorTarget(target);
    r.SetDepthTarget(nullptr);
    raster::Viewport vp;
    vp.width = static_cast<DWORD>(target.width);
    vp.height = static_cast<DWORD>(target.height);
    r.SetViewport(vp);
    SetStates(r);
    std::vector<raster::ScreenVertex> vertices;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        // Indices count from the start of their own list, so the buffer is refilled for each list.
        vertices.resize(static_cast<size_t>(list->VtxBuffer.Size));
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            vertices[static_cast<size_t>(i)] = {v.pos.x - data->DisplayPos.x, v.pos.y - data->DisplayPos.y, 0.0f, 1.0f,
                                                ToArgb(v.col), 0, v.uv.x, v.uv.y, 0.0f, 0.0f};
        }
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            RECT clip{static_cast<LONG>(cmd.ClipRect.x - data->DisplayPos.x),
                      static_cast<LONG>(cmd.ClipRect.y - data->DisplayPos.y),
                      static_cast<LONG>(cmd.ClipRect.z - data->DisplayPos.x),
                      static_cast<LONG>(cmd.ClipRect.w - data->DisplayPos.y)};
            r.SetClipRect(&clip);
            r.SetTexture(0, static_cast<raster::Texture*>(cmd.TextureId));
            r.DrawScreen(D3DPT_TRIANGLELIST, vertices.data(), static_cast<DWORD>(vertices.size()),
                         list->IdxBuffer.Data + cmd.IdxOffset, cmd.ElemCount, false);
        }
    }
    // Leaves no pointer in the rasterizer to a bitmap texture that Reset may destroy before the
    // next draw.
    r.SetClipRect(nullptr);
    r.SetTexture(0, nullptr);
}

// Lets the next Ready build afresh. The atlas texels stay until Build overwrites them, and the
// face found by DialogFace is kept.
void Reset() {
    Host& h = H();
    if (h.context) ImGui::DestroyContext(h.context);
    h.context = nullptr;
    h.font = nullptr;
    h.failed = false;
    h.bitmaps.clear();
}

// Byte 0x80 maps to 0x20AC and is written as E2 82 AC; 0xE9 keeps its value and becomes C3 A9.
// Three bytes are enough, since no mapped value exceeds 0x2122.
std::string ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        uint32_t cp = ch >= 0x80 && ch < 0xA0 ? kHigh[ch - 0x80] : ch;
        // Catches the unassigned entries of kHigh and also a zero byte in the text itself.
        if (cp == 0) cp = '?';
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string FromUtf8(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        // The lead byte's top bits give the sequence length; a stray continuation byte or an
        // invalid lead counts as a single byte.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (n > 1) {
            // A sequence cut off by the end of the text is dropped.
            if (i + n > text.size()) break;
            // Keeps the lead byte's payload bits: for E2 82 AC n is 3, the mask 0x0F and the start
            // value 2, which the loop extends to 0x82 and then 0x20AC.
            cp = c & (0x7F >> n);
            for (size_t k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += n;
        // These code points equal their code page bytes. The others are looked up in kHigh, whose
        // zero entries cannot match because cp is at least 0x80 by then; a character not found
        // becomes '?'.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

}  // namespace host::dialogview::detail
