// Fonts: face names found through fontconfig, glyphs drawn by FreeType in monochrome (so every
// pixel of a text is exact), auto-hinted to the pixel grid, at 96 dots per inch, and a cache of
// faces by file and pixel size whose glyphs are rendered once.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "host/crt.h"
#include "host/gdi_internal.h"

namespace host {

namespace gdi {

namespace {

// The Western Windows code page: bytes 0x80-0x9F differ from Latin-1 (0 where unassigned).
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(BYTE ch) {
    if (ch >= 0x80 && ch < 0xA0) return kCp1252High[ch - 0x80];
    return ch;
}

struct Library {
    FT_Library ft = nullptr;
    Library() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

// What fontconfig chose for a request.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;  // the request is bold but the face is not
    bool bold = false;
    bool italic = false;
};

// A face of one file at one pixel size. It keeps the library alive, so faces may outlive the
// cache at the program's end.
class FtFace : public Face {
public:
    FtFace(std::shared_ptr<Library> lib, FT_Face face, bool embolden)
        : lib_(std::move(lib)), face_(face), embolden_(embolden) {}
    ~FtFace() override { FT_Done_Face(face_); }

    const Glyph& GlyphOf(BYTE ch) override {
        std::optional<Glyph>& slot = glyphs_[ch];
        if (!slot) slot = Render(ch);
        return *slot;
    }

private:
    Glyph Render(BYTE ch) {
        Glyph g;
        FT_UInt index = FT_Get_Char_Index(face_, CodePoint(ch));
        // Small text is drawn without anti-aliasing, hinted to the pixel grid in both directions,
        // as GDI drew it. The faces' own instructions here are made for grey rendering and fit
        // only the heights, which leaves one-bit glyphs ragged at 8 points (a "0" six pixels
        // wide that touches its neighbours): the auto-hinter's monochrome fitting keeps the
        // strokes whole and a column free between glyphs.
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = face_->glyph;
        if (embolden_) FT_GlyphSlot_Embolden(slot);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bits.resize(static_cast<size_t>(g.width) * g.rows);
        int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        for (int y = 0; y < g.rows; ++y) {
            const BYTE* row = bm.buffer + static_cast<ptrdiff_t>(y) * pitch;
            for (int x = 0; x < g.width; ++x)
                g.bits[static_cast<size_t>(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return g;
    }

    std::shared_ptr<Library> lib_;
    FT_Face face_;
    bool embolden_;
    std::optional<Glyph> glyphs_[256];
};

// The vertical design metrics that decide a face's cell: the Windows ascent and descent of the
// OS/2 table, else the face's own.
struct Design {
    int unitsPerEm = 2048;
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxAdvance = 0;
};

Design DesignOf(FT_Face face) {
    Design d;
    d.unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    d.ascent = face->ascender;
    d.descent = -face->descender;
    d.maxAdvance = face->max_advance_width;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            d.ascent = os2->usWinAscent;
            d.descent = os2->usWinDescent;
        }
        d.aveCharWidth = os2->xAvgCharWidth;
    }
    if (d.ascent + d.descent <= 0) d.ascent = d.unitsPerEm, d.descent = 0;
    return d;
}

// Design units to pixels at `ppem`, rounded up.
int CeilPixels(long units, int ppem, int unitsPerEm) {
    if (units <= 0) return 0;
    return static_cast<int>((units * ppem + unitsPerEm - 1) / unitsPerEm);
}

class Cache {
public:
    // The cache lives until the process ends (the faces keep FreeType alive by themselves);
    // fontconfig's own tables are freed at exit, as nothing asks it for a match by then.
    Cache() : lib_(std::make_shared<Library>()) {
        ready_ = lib_->ft && FcInit();
        if (ready_) std::atexit([] { FcFini(); });
    }

    std::shared_ptr<Face> Find(const LOGFONTA& lf) {
        if (!ready_) return nullptr;
        std::optional<Match> m = MatchFont(lf);
        if (!m) return nullptr;
        FT_Face face = Open(*m);
        if (!face) return nullptr;
        Design d = DesignOf(face);
        int ppem = PixelsPerEm(lf.lfHeight, d);
        std::string key =
            m->file + "#" + std::to_string(m->index) + "@" + std::to_string(ppem) + (m->embolden ? "b" : "");
        auto it = faces_.find(key);
        if (it != faces_.end()) {
            FT_Done_Face(face);
            return it->second;
        }
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        auto f = std::make_shared<FtFace>(lib_, face, m->embolden);
        f->ppem = ppem;
        f->ascent = CeilPixels(d.ascent, ppem, d.unitsPerEm);
        f->descent = CeilPixels(d.descent, ppem, d.unitsPerEm);
        f->aveCharWidth =
            static_cast<int>((static_cast<long>(d.aveCharWidth) * ppem + d.unitsPerEm / 2) / d.unitsPerEm);
        f->maxCharWidth = CeilPixels(d.maxAdvance, ppem, d.unitsPerEm);
        f->weight = (m->bold || m->embolden) ? FW_BOLD : FW_NORMAL;
        f->italic = m->italic;
        f->family = m->family;
        f->file = m->file;
        f->faceIndex = m->index;
        faces_[key] = f;
        return f;
    }

private:
    // A negative height is the em height; a positive one is the cell, ascent plus descent.
    static int PixelsPerEm(LONG height, const Design& d) {
        if (height < 0) return static_cast<int>(-static_cast<long long>(height) > 4096 ? 4096 : -height);
        if (height == 0) height = 16;
        if (height > 4096) height = 4096;
        // The largest size whose cell, each part rounded up, still fits the height.
        int ppem = std::max(MulDiv(height, d.unitsPerEm, d.ascent + d.descent), 1);
        while (ppem > 1 &&
               CeilPixels(d.ascent, ppem, d.unitsPerEm) + CeilPixels(d.descent, ppem, d.unitsPerEm) > height)
            --ppem;
        return ppem;
    }

    FT_Face Open(const Match& m) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib_->ft, m.file.c_str(), m.index, &face) != 0) return nullptr;
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
        return face;
    }

    static std::optional<Match> MatchFont(const LOGFONTA& lf) {
        char name[LF_FACESIZE + 1] = {};
        std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
        std::string family = name;
        bool bold = lf.lfWeight >= 600;
        // "Arial Bold": the weight is part of the name.
        const std::string suffix = " bold";
        if (family.size() > suffix.size() &&
            stricmp(family.c_str() + family.size() - suffix.size(), suffix.c_str()) == 0) {
            family.resize(family.size() - suffix.size());
            bold = true;
        }
        family = MappedFamily(family);

        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return std::nullopt;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!found) return std::nullopt;

        Match m;
        FcChar8* s = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &s) == FcResultMatch) m.file = reinterpret_cast<char*>(s);
        if (FcPatternGetString(found, FC_FAMILY, 0, &s) == FcResultMatch)
            m.family = reinterpret_cast<char*>(s);
        FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        m.bold = weight >= FC_WEIGHT_DEMIBOLD;
        m.italic = slant != FC_SLANT_ROMAN;
        m.embolden = bold && !m.bold;
        FcPatternDestroy(found);
        if (m.file.empty()) return std::nullopt;
        return m;
    }

    // The faces of the original machine that the game names, as the faces installed here. Any
    // other name goes to fontconfig as it is; a face it does not know becomes its default
    // sans-serif face.
    static std::string MappedFamily(const std::string& family) {
        static const std::map<std::string, std::string> kFaces = {
            {"ARIAL", "Liberation Sans"},
            {"COURIER NEW", "Liberation Mono"},
            {"TIMES NEW ROMAN", "Liberation Serif"},
            {"SYSTEM", "sans-serif"},
            {"MS SANS SERIF", "Liberation Sans"},
            {"MS SHELL DLG", "sans-serif"},
            {"", "sans-serif"},
        };
        std::string upper = family;
        for (char& c : upper)
            c = ToUpperAscii(c);
        auto it = kFaces.find(upper);
        return it != kFaces.end() ? it->second : family;
    }

    std::shared_ptr<Library> lib_;
    bool ready_ = false;
    std::map<std::string, std::shared_ptr<Face>> faces_;
};

Cache& C() {
    static Cache& cache = *new Cache;  // never destroyed
    return cache;
}

}  // namespace

std::shared_ptr<Face> FindFace(const LOGFONTA& lf) {
    return C().Find(lf);
}

}  // namespace gdi

using namespace gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (Fault("CreateFontIndirectA")) return nullptr;
    if (!lf) return nullptr;
    std::shared_ptr<Face> face = FindFace(*lf);
    if (!face) return nullptr;
    auto font = std::make_unique<Font>();
    font->lf = *lf;
    font->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    font->face = std::move(face);
    return static_cast<HFONT>(Register(std::move(font)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || !tm) return FALSE;
    Face* face = FaceOf(*dc);
    if (!face) return FALSE;
    *tm = TEXTMETRICA{};
    tm->tmAscent = face->ascent;
    tm->tmDescent = face->descent;
    tm->tmHeight = face->ascent + face->descent;
    tm->tmInternalLeading = tm->tmHeight - face->ppem;
    tm->tmAveCharWidth = face->aveCharWidth;
    tm->tmMaxCharWidth = face->maxCharWidth;
    tm->tmWeight = face->weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = face->italic ? 1 : 0;
    tm->tmUnderlined = dc->font->lf.lfUnderline;
    tm->tmStruckOut = dc->font->lf.lfStrikeOut;
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR faceName) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || !faceName || count <= 0) return 0;
    Face* face = FaceOf(*dc);
    if (!face) return 0;
    size_t n = std::min(face->family.size(), static_cast<size_t>(count - 1));
    std::memcpy(faceName, face->family.data(), n);
    faceName[n] = 0;
    return static_cast<int>(n);
}

}  // namespace host
