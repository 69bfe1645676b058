/*
 * Builds a terrain from a text description, one statement at a time. Before the first surface,
 * statements set the head, add textures or change the height map at once, so the order of the
 * shaping lines matters; after it, they fill in the latest surface. Meshes are made only at the
 * end, from the finished height map, and join the terrain with their surface's colour, texture and
 * class. A shorter path over the same text keeps just the extent, the height map and the first
 * water level.
 */
#include "tools/mrxdata/terrain_desc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/crt.h"
#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/file_out.h"
#include "tools/writers/images.h"

namespace {

constexpr size_t kMaxNameLength = 2047;  // the reader's buffers hold 2,048 bytes with the terminator
constexpr size_t kMaxMeshes = 256;
constexpr size_t kMaxIndexed = 65536;  // 16-bit vertex indices and triangle ids
// A side of 8193 points encloses 8192 squares.
constexpr int kMaxGridSide = 8193;
constexpr float kDegrees = 57.29578f;

// Eases from 0 to 1 with no slope at either end: 0.25 gives 0.15625 and 0.5 gives 0.5. It does not
// clamp, so callers pass a t from 0 to 1.
float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Checks only that enough words are there; callers that allow no extra words test the count
// themselves. On failure the numbers before the bad one have already been written to v.
bool Floats(const std::vector<std::string>& w, size_t at, size_t n, float* v, std::string* why) {
    if (w.size() < at + n) {
        *why = "\"" + w[0] + "\" needs " + std::to_string(at + n - 1) + " words";
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (!ParseFloat(w[at + i], &v[i])) {
            *why = "\"" + w[at + i] + "\" is not a number";
            return false;
        }
    return true;
}

bool Exactly(const std::vector<std::string>& w, size_t n, std::string* why) {
    // n counts the statement's own word, while the message leaves it out: "size" is checked with 3
    // and reported as taking 2 words.
    if (w.size() == n) return true;
    *why = "\"" + w[0] + "\" takes " + std::to_string(n - 1) + " words";
    return false;
}

bool Int(const std::string& text, int64_t lo, int64_t hi, int64_t* v, std::string* why) {
    if (ParseInteger(text, lo, hi, v)) return true;
    *why = "\"" + text + "\" is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

bool ShortName(const std::string& text, std::string* why) {
    if (text.size() <= kMaxNameLength) return true;
    *why = "a name of " + std::to_string(text.size()) + " characters is longer than " +
           std::to_string(kMaxNameLength);
    return false;
}

// The height of the map at (x, z) taken from its triangles; false outside the grid.
bool HeightAt(const HeightGrid& g, float x, float z, float* h) {
    const float fx = x / g.step, fz = z / g.step;
    // Written as a negated test so that a NaN coordinate, which fails every comparison, also
    // counts as outside.
    if (!(fx >= 0 && fz >= 0 && fx <= g.nx - 1 && fz <= g.nz - 1)) return false;
    // A point on the far edge belongs to the last square: with nx = 5 and fx = 4, c is 3 and u is
    // 1, so c + 1 stays inside the grid.
    const int c = std::min(static_cast<int>(fx), g.nx - 2), r = std::min(static_cast<int>(fz), g.nz - 2);
    const float u = fx - c, v = fz - r;
    // The square is cut along the diagonal from h00 to h11, and u >= v picks the triangle that
    // holds h10. With h00 = 0, h10 = 4, h11 = 8, u = 0.5 and v = 0.25 the height is 2 + 1 = 3. On
    // the diagonal both formulas agree, so the surface has no step there.
    const float h00 = g.At(c, r), h10 = g.At(c + 1, r), h01 = g.At(c, r + 1), h11 = g.At(c + 1, r + 1);
    *h = u >= v ? h00 + u * (h10 - h00) + v * (h11 - h10) : h00 + v * (h01 - h00) + u * (h11 - h01);
    return true;
}

constexpr float kMinTerrainSide = 32.0f;

// None marks a surface whose geometry statement has not come; Build refuses it.
enum class Geometry { None, HeightMap, Plane, Quad, Sphere };

// What the statements under one "surface" line have gathered so far. A repeated statement
// overwrites the earlier one, and a second geometry statement replaces the first. No mesh exists
// until Build reads this.
struct Surface {
    // Kept for messages, since the geometry is built after all the text has been read.
    int line = 0;
    std::string name;
    Geometry geometry = Geometry::None;
    // The number along each side, so 4 cuts the map into as many as 16 meshes.
    int tiles = 1;
    int heightTest = 0;  // -1 below, 1 above
    float heightY = 0;
    int slopeTest = 0;  // 1 steeper, -1 flatter
    float slopeDegrees = 0;
    float plane[6] = {};  // Y X0 Z0 X1 Z1 STEP
    bool whereBelow = false;
    float quad[4] = {};  // X Y Z SIZE
    float toward[2] = {};
    float sphere[4] = {};  // X Y Z RADIUS
    int rings = 0, segments = 0;
    bool fromBelow = false;
    uint32_t cls = 0;
    float colour[3] = {1, 1, 1};
    float alpha = 0;
    // The index of a texture in the order of definition, or the mark for none.
    uint16_t texture = kTerrainNoTexture;
    float uvScale = 32.0f;
    uint32_t bump = 0;
    uint32_t extra[2] = {0, 0};
};

// Serves one description and one of two uses: Statement for each line and then Finish, or
// HeightsStatement for each line and then FinishHeights.
class Builder {
public:
    Builder(const std::string& folder, const ResourceNames& names) : folder_(folder), names_(names) {}

    bool Statement(const std::vector<std::string>& w, int line, std::string* why);
    bool Finish(TerrainSource* out, std::string* error);
    // The land alone: the extent and the height map; of the surfaces only the first water plane.
    bool HeightsStatement(const std::vector<std::string>& w, std::string* why);
    bool FinishHeights(TerrainHeights* out, std::string* error);

private:
    bool Head(const std::vector<std::string>& w, std::string* why, bool* handled);
    bool HeightMapLine(const std::vector<std::string>& w, std::string* why, bool* handled);
    bool SurfaceLine(const std::vector<std::string>& w, std::string* why);
    bool Resolve(const std::string& word, uint32_t kind, uint32_t* id, std::string* why) const;
    bool Noise(float amplitude, float wavelength, int64_t octaves, std::string* why);
    bool Build(const Surface& s, std::string* why);
    bool AddMesh(const Surface& s, TerrainMeshSource m, std::string* why);
    TerrainMeshSource HeightMapPart(const Surface& s, const std::string& name, int c0, int r0, int c1, int r1) const;
    TerrainMeshSource PlaneMesh(const Surface& s) const;

    std::string folder_;
    // A reference, so the caller's names must outlive the builder.
    const ResourceNames& names_;
    TerrainSource t_;
    // The height map comes in two stages: step_ above 0 means that "heightmap" was read, and
    // haveGrid_ that "picture" or "procedural" has made the points.
    bool haveGrid_ = false;
    // Set only when "procedural" made the grid; the shaping statements are refused without it.
    bool procedural_ = false;
    float step_ = 0;
    HeightGrid grid_;
    // Runs parallel to t_.textures, so a name's place here is the texture's index.
    std::vector<std::string> textureNames_;
    std::vector<Surface> surfaces_;
    bool inSurface_ = false, inWater_ = false;
    TerrainHeights heights_;
};

// Takes a number from 0 to 2047 or a manifest name. Kind 0 accepts a resource of any kind. The id
// is stored before the kind is checked, so it counts only when the result is true.
bool Builder::Resolve(const std::string& word, uint32_t kind, uint32_t* id, std::string* why) const {
    int64_t n;
    const ResourceName* found = nullptr;
    if (ParseInteger(word, 0, 2047, &n)) {
        *id = static_cast<uint32_t>(n);
        // The map is keyed by name, so finding an id takes a full pass; if several names share it,
        // the last one met is checked.
        for (const auto& [name, r] : names_)
            if (r.id == n) found = &r;
        // A number that the manifest does not list is accepted as it stands, and 0 is never
        // checked for its kind.
        if (n == 0 || !found) return true;
    } else {
        auto it = names_.find(ResourceKey(word));
        if (it == names_.end()) {
            *why = "no resource \"" + word + "\" in the manifest";
            return false;
        }
        found = &it->second;
        *id = static_cast<uint32_t>(found->id);
    }
    if (kind == 0 || found->kind == kind) return true;
    *why = "\"" + word + "\" is a " + KindName(found->kind) + ", not a " + KindName(kind);
    return false;
}

bool Builder::Head(const std::vector<std::string>& w, std::string* why, bool* handled) {
    // A word that is not a head statement returns true with handled false, so that the caller can
    // try it elsewhere; false is kept for real errors.
    const std::string& s = w[0];
    *handled = true;
    float v[3];
    if (s == "size") {
        if (!Exactly(w, 3, why) || !Floats(w, 1, 2, v, why)) return false;
        // The camera keeps 16 units inside each edge of the map: a smaller side leaves it no place.
        if (!(v[0] >= kMinTerrainSide && v[1] >= kMinTerrainSide)) {
            *why = "a terrain of " + w[1] + " x " + w[2] + " units is too small: the camera keeps 16 units inside "
                   "each edge, so each side is at least 32";
            return false;
        }
        t_.width = v[0];
        t_.depth = v[1];
    } else if (s == "base") {
        if (!Exactly(w, 4, why) || !Floats(w, 1, 3, t_.base, why)) return false;
    } else if (s == "groundda" || s == "mapbitmap" || s == "resourcea") {
        if (!Exactly(w, 2, why)) return false;
        uint32_t* id = s == "groundda" ? &t_.groundDA : s == "mapbitmap" ? &t_.mapBitmap : &t_.resourceA;
        // The kind is passed on to Resolve; 0 for "resourcea" lets it name a resource of any kind.
        const uint32_t kind = s == "groundda" ? 5 : s == "mapbitmap" ? 1 : 0;
        return Resolve(w[1], kind, id, why);
    } else if (s == "string" || s == "marker") {
        if (!Exactly(w, 2, why) || !ShortName(w[1], why)) return false;
        (s == "string" ? t_.text : t_.marker) = w[1];
    } else if (s == "reserved") {
        int64_t n[3];
        if (!Exactly(w, 4, why)) return false;
        // All three are parsed before any is stored, so a bad word leaves the old values whole.
        for (int i = 0; i < 3; ++i)
            if (!Int(w[1 + i], 0, 0xFFFFFFFFll, &n[i], why)) return false;
        t_.reserved1 = static_cast<uint32_t>(n[0]);
        t_.reserved2 = static_cast<uint32_t>(n[1]);
        t_.reserved3 = static_cast<uint32_t>(n[2]);
    } else if (s == "grid") {
        if (!Exactly(w, 2, why)) return false;
        // Cleared first, so "grid none" undoes an earlier grid, and the flag is 1 only while bytes
        // of the exact size are held.
        t_.gridFlag = 0;
        t_.grid.clear();
        if (w[1] == "none") return true;
        std::string bytes;
        if (!ReadWholeFile(InFolder(folder_, w[1]), &bytes, why)) return false;
        if (bytes.size() != kTerrainGridSize) {
            *why = w[1] + " holds " + std::to_string(bytes.size()) + " bytes, not the " +
                   std::to_string(kTerrainGridSize) + " of a cell-flag grid";
            return false;
        }
        t_.gridFlag = 1;
        t_.grid = bytes;
    } else {
        *handled = false;
    }
    return true;
}

// Adds smooth random hills to the heights already there. Each octave halves both amplitude and
// wavelength: amplitude 8 with 3 octaves moves a point by at most 8 + 4 + 2 = 14. The draws
// continue the sequence that "procedural" seeded, so adding or moving a noise line changes the
// hills of those after it.
bool Builder::Noise(float amplitude, float wavelength, int64_t octaves, std::string* why) {
    if (!(wavelength > 0)) {
        *why = "the noise needs a wavelength above 0";
        return false;
    }
    for (int64_t o = 0; o < octaves; ++o, amplitude *= 0.5f, wavelength *= 0.5f) {
        // Enough lattice points to have one beyond the map's far edge. With 65 points, step 4 and
        // wavelength 64 the map spans 4 cells, and 6 points serve indices 0 to 5.
        const int lx = static_cast<int>(std::floor((grid_.nx - 1) * step_ / wavelength)) + 2;
        const int lz = static_cast<int>(std::floor((grid_.nz - 1) * step_ / wavelength)) + 2;
        // The lattice grows as the wavelength halves, so a later octave can fail here even when
        // the first one fitted. The product is taken in 64 bits to avoid overflow.
        if (static_cast<int64_t>(lx) * lz > 16 * 1024 * 1024) {
            *why = "the noise's wavelength is too short for the height map";
            return false;
        }
        std::vector<float> lattice(static_cast<size_t>(lx) * lz);
        // Maps the 15-bit draw from 0 to 32767 onto -1 to 1. The lattice is filled in a fixed
        // order, which makes a seed give the same land each time.
        for (float& v : lattice)
            v = static_cast<float>(host::rand()) / 32767.0f * 2.0f - 1.0f;
        auto at = [&](int i, int j) { return lattice[static_cast<size_t>(j) * lx + i]; };
        for (int r = 0; r < grid_.nz; ++r)
            for (int c = 0; c < grid_.nx; ++c) {
                const float gx = c * step_ / wavelength, gz = r * step_ / wavelength;
                // The limit of lx - 2 keeps i + 1 and j + 1 inside the lattice, even if rounding
                // carries the last map point past a cell border.
                const int i = std::min(static_cast<int>(gx), lx - 2), j = std::min(static_cast<int>(gz), lz - 2);
                // Smoothing the fractions flattens the slope at the lattice lines, which plain
                // linear blending would show as creases.
                const float fx = Smooth(gx - i), fz = Smooth(gz - j);
                const float top = at(i, j) + (at(i + 1, j) - at(i, j)) * fx;
                const float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx;
                grid_.At(c, r) += amplitude * (top + (bottom - top) * fz);
            }
    }
    return true;
}

// Keeps the order of the height-map statements: "heightmap" gives the step, then one "picture" or
// "procedural" makes the points, and only then may the shaping lines change them. As in Head, a
// foreign word clears handled and is no error.
bool Builder::HeightMapLine(const std::vector<std::string>& w, std::string* why, bool* handled) {
    const std::string& s = w[0];
    *handled = true;
    float v[6];
    if (s == "heightmap") {
        if (haveGrid_ || step_ > 0) {
            *why = "a terrain has one height map";
            return false;
        }
        if (w.size() != 3 || w[1] != "step" || !Floats(w, 2, 1, v, why) || !(v[0] > 0)) {
            // Floats may already have given a more exact reason, which is kept; the general one
            // covers the cases where no helper spoke.
            if (why->empty()) *why = "\"heightmap\" takes \"step S\" with S above 0";
            return false;
        }
        step_ = v[0];
        return true;
    }
    if (s == "picture" || s == "procedural") {
        if (!(step_ > 0) || haveGrid_) {
            *why = "\"" + s + "\" follows \"heightmap step S\" once";
            return false;
        }
        if (s == "picture") {
            if (!Exactly(w, 4, why) || !Floats(w, 2, 2, v, why)) return false;
            GreyPicture p;
            if (!ReadGreyPicture(InFolder(folder_, w[1]), &p, why)) return false;
            if (p.width < 2 || p.height < 2 || p.width > kMaxGridSide || p.height > kMaxGridSide) {
                *why = w[1] + ": a height map needs 2 to " + std::to_string(kMaxGridSide) + " pixels a side";
                return false;
            }
            // Each pixel becomes one map point. The grey level blends between the two heights
            // given: level 0.25 between 10 and 50 gives 20.
            grid_ = HeightGrid(p.width, p.height, step_);
            for (size_t i = 0; i < p.levels.size(); ++i)
                grid_.heights[i] = v[0] + p.levels[i] * (v[1] - v[0]);
        } else {
            int64_t nx, nz, seed;
            if (!Exactly(w, 4, why) || !Int(w[1], 2, kMaxGridSide, &nx, why) ||
                !Int(w[2], 2, kMaxGridSide, &nz, why) || !Int(w[3], 0, 0xFFFFFFFFll, &seed, why))
                return false;
            grid_ = HeightGrid(static_cast<int>(nx), static_cast<int>(nz), step_);
            // Seeded once, here, so the noise lines that follow draw from one sequence in the
            // order they are written.
            host::srand(static_cast<unsigned>(seed));
            procedural_ = true;
        }
        haveGrid_ = true;
        return true;
    }
    if (s != "level" && s != "noise" && s != "plateau" && s != "channel") {
        *handled = false;
        return true;
    }
    if (!procedural_) {
        *why = "\"" + s + "\" shapes a procedural height map";
        return false;
    }
    if (s == "level") {
        if (!Exactly(w, 2, why) || !Floats(w, 1, 1, v, why)) return false;
        // Overwrites every point, so any shaping written before this line is lost.
        std::fill(grid_.heights.begin(), grid_.heights.end(), v[0]);
    } else if (s == "noise") {
        int64_t octaves;
        if (!Exactly(w, 4, why) || !Floats(w, 1, 2, v, why) || !Int(w[3], 1, 16, &octaves, why)) return false;
        return Noise(v[0], v[1], octaves, why);
    } else if (s == "plateau") {
        if (!Exactly(w, 5, why) || !Floats(w, 1, 4, v, why)) return false;
        // The height is exactly y within the radius and blends back to the old land at 1.5 times
        // the radius. With radius 20, y = 10 and old land at 30, a point 25 away gets 10 + 20 x
        // 0.5 = 20.
        const float radius = v[2], y = v[3];
        for (int r = 0; r < grid_.nz; ++r)
            for (int c = 0; c < grid_.nx; ++c) {
                const Vec3 p = grid_.Point(c, r);
                const float d = std::hypot(p.x - v[0], p.z - v[1]);
                float& h = grid_.At(c, r);
                if (d <= radius)
                    h = y;
                else if (d < radius * 1.5f)
                    h = y + (h - y) * Smooth((d - radius) / (radius * 0.5f));
            }
    } else {
        if (!Exactly(w, 7, why) || !Floats(w, 1, 6, v, why)) return false;
        const float ax = v[0], az = v[1], bx = v[2], bz = v[3], width = v[4], depthBy = v[5];
        const float ex = bx - ax, ez = bz - az, lengthSq = ex * ex + ez * ez;
        for (int r = 0; r < grid_.nz; ++r)
            for (int c = 0; c < grid_.nx; ++c) {
                const Vec3 p = grid_.Point(c, r);
                // The place of the nearest point along the line from A to B, 0 at A and 1 at B.
                // The clamp rounds off the channel's ends, and a line of no length digs a round
                // pit instead of dividing by 0.
                float t = lengthSq > 0 ? ((p.x - ax) * ex + (p.z - az) * ez) / lengthSq : 0.0f;
                t = std::clamp(t, 0.0f, 1.0f);
                const float d = std::hypot(p.x - (ax + t * ex), p.z - (az + t * ez));
                // Full depth reaches half the width to each side, and the banks fade out at the
                // whole width. With width 20 and depth 4, a point 10 away sinks by 4 and one 15
                // away by 2.
                if (d <= width * 0.5f)
                    grid_.At(c, r) -= depthBy;
                else if (d < width)
                    grid_.At(c, r) -= depthBy * (1.0f - Smooth((d - width * 0.5f) / (width * 0.5f)));
            }
    }
    return true;
}

bool Builder::SurfaceLine(const std::vector<std::string>& w, std::string* why) {
    // Statement comes here only when a surface has been opened, so back() is valid.
    Surface& s = surfaces_.back();
    const std::string& k = w[0];
    float v[6];
    int64_t n;
    if (k == "from") {
        if (w.size() < 2 || w[1] != "heightmap") {
            *why = "\"from\" takes \"heightmap\" and its options";
            return false;
        }
        s.geometry = Geometry::HeightMap;
        // Options come in pairs of word and number. "below" and "above" share one test, as do
        // "steeper" and "flatter", so the last of each pair wins; a height test and a slope test
        // can hold together.
        for (size_t i = 2; i < w.size(); i += 2) {
            if (i + 1 >= w.size()) {
                *why = "\"" + w[i] + "\" needs a number";
                return false;
            }
            const std::string& o = w[i];
            if (o == "tiles") {
                if (!Int(w[i + 1], 1, 16, &n, why)) return false;
                s.tiles = static_cast<int>(n);
            } else if (o == "below" || o == "above") {
                if (!Floats(w, i + 1, 1, &s.heightY, why)) return false;
                s.heightTest = o == "below" ? -1 : 1;
            } else if (o == "steeper" || o == "flatter") {
                if (!Floats(w, i + 1, 1, &s.slopeDegrees, why)) return false;
                s.slopeTest = o == "steeper" ? 1 : -1;
            } else {
                *why = "unknown height-map option \"" + o + "\"";
                return false;
            }
        }
    } else if (k == "plane") {
        // The two extra words count only in this exact form; 7 words make a full plane and any
        // other number is refused.
        const bool where = w.size() == 9 && w[7] == "where" && w[8] == "below";
        if (!(w.size() == 7 || where) || !Floats(w, 1, 6, s.plane, why)) {
            if (why->empty()) *why = "\"plane\" takes Y X0 Z0 X1 Z1 STEP [where below]";
            return false;
        }
        if (!(s.plane[5] > 0) || !(s.plane[3] > s.plane[1]) || !(s.plane[4] > s.plane[2])) {
            *why = "a plane needs X1 above X0, Z1 above Z0 and a step above 0";
            return false;
        }
        s.geometry = Geometry::Plane;
        s.whereBelow = where;
    } else if (k == "quad") {
        if (w.size() != 8 || w[5] != "toward" || !Floats(w, 1, 4, s.quad, why) || !Floats(w, 6, 2, s.toward, why)) {
            if (why->empty()) *why = "\"quad\" takes X Y Z SIZE toward DX DZ";
            return false;
        }
        s.geometry = Geometry::Quad;
    } else if (k == "sphere") {
        int64_t rings, segments;
        if (w.size() != 7 || !Floats(w, 1, 4, s.sphere, why) || !Int(w[5], 2, 128, &rings, why) ||
            !Int(w[6], 3, 128, &segments, why)) {
            if (why->empty()) *why = "\"sphere\" takes X Y Z RADIUS RINGS SEGMENTS";
            return false;
        }
        if (!(s.sphere[3] > 0)) {
            *why = "a sphere needs a radius above 0";
            return false;
        }
        s.geometry = Geometry::Sphere;
        s.rings = static_cast<int>(rings);
        s.segments = static_cast<int>(segments);
    } else if (k == "seen") {
        if (w.size() != 3 || w[1] != "from" || (w[2] != "above" && w[2] != "below")) {
            *why = "\"seen\" takes \"from above\" or \"from below\"";
            return false;
        }
        s.fromBelow = w[2] == "below";
    } else if (k == "class") {
        if (!Exactly(w, 2, why) || !Int(w[1], 0, 0xFFFFFFFFll, &n, why)) return false;
        s.cls = static_cast<uint32_t>(n);
    } else if (k == "colour") {
        if (!Exactly(w, 4, why) || !Floats(w, 1, 3, s.colour, why)) return false;
    } else if (k == "alpha") {
        if (!Exactly(w, 2, why) || !Floats(w, 1, 1, &s.alpha, why)) return false;
    } else if (k == "texture") {
        if (!Exactly(w, 2, why)) return false;
        if (w[1] == "none") {
            s.texture = kTerrainNoTexture;
            return true;
        }
        // Finds the first texture of that name. The index cannot shift later, because no texture
        // can be defined once a surface is open.
        auto it = std::find(textureNames_.begin(), textureNames_.end(), w[1]);
        if (it == textureNames_.end()) {
            *why = "no texture \"" + w[1] + "\" is defined";
            return false;
        }
        s.texture = static_cast<uint16_t>(it - textureNames_.begin());
    } else if (k == "uv") {
        if (!Exactly(w, 2, why) || !Floats(w, 1, 1, v, why) || !(v[0] != 0)) {
            if (why->empty()) *why = "\"uv\" takes a scale other than 0";
            return false;
        }
        s.uvScale = v[0];
    } else if (k == "bump") {
        return Exactly(w, 2, why) && Resolve(w[1], 5, &s.bump, why);
    } else if (k == "extra") {
        int64_t e[2];
        if (!Exactly(w, 3, why) || !Int(w[1], 0, 0xFFFFFFFFll, &e[0], why) || !Int(w[2], 0, 0xFFFFFFFFll, &e[1], why))
            return false;
        s.extra[0] = static_cast<uint32_t>(e[0]);
        s.extra[1] = static_cast<uint32_t>(e[1]);
    } else {
        *why = "unknown statement \"" + k + "\" in a surface";
        return false;
    }
    return true;
}

bool Builder::Statement(const std::vector<std::string>& w, int line, std::string* why) {
    const std::string& s = w[0];
    if (s == "surface") {
        if (!Exactly(w, 2, why) || !ShortName(w[1], why)) return false;
        Surface next;
        next.line = line;
        next.name = w[1];
        surfaces_.push_back(next);
        return true;
    }
    // From the first surface on, every other statement belongs to a surface. "texture" therefore
    // changes its meaning here: above it defines a picture, below it chooses one.
    if (!surfaces_.empty()) return SurfaceLine(w, why);
    if (s == "texture") {
        if (w.size() < 3) {
            *why = "\"texture\" takes a name and a picture";
            return false;
        }
        Picture p;
        if (!ParsePictureWords(w, 2, folder_, &p, why)) return false;
        // Name and picture are added together, and only after the picture was read, which keeps
        // the two lists in step.
        textureNames_.push_back(w[1]);
        TerrainTextureSource tex;
        tex.width = static_cast<uint16_t>(p.width);
        tex.height = static_cast<uint16_t>(p.height);
        tex.bgr = p.bgr;
        t_.textures.push_back(tex);
        return true;
    }
    bool handled = false;
    // Head is tried first and the height map second; a word that neither handles is unknown.
    if (!Head(w, why, &handled)) return false;
    if (!handled && !HeightMapLine(w, why, &handled)) return false;
    if (!handled) {
        *why = "unknown statement \"" + s + "\"";
        return false;
    }
    return true;
}

// Follows the text for the land alone. Statements it does not need are passed over without a
// check, unknown words included. The height-map lines run through the same code in the same order,
// so a seed gives the same heights as in the full build.
bool Builder::HeightsStatement(const std::vector<std::string>& w, std::string* why) {
    const std::string& s = w[0];
    if (s == "surface") {
        inSurface_ = true;
        // A surface counts as water when its name contains WATER in capitals.
        inWater_ = w.size() == 2 && w[1].find("WATER") != std::string::npos;
        return true;
    }
    if (inSurface_) {
        float y;
        // Only the first readable water plane sets the level; later ones are ignored.
        if (s == "plane" && inWater_ && !heights_.hasWater && w.size() > 1 && ParseFloat(w[1], &y)) {
            heights_.hasWater = true;
            heights_.waterLevel = y;
        }
        return true;
    }
    bool handled = false;
    if (s == "size") return Head(w, why, &handled);
    return HeightMapLine(w, why, &handled);
}

bool Builder::FinishHeights(TerrainHeights* out, std::string* error) {
    if (!haveGrid_) {
        *error = "the description gives no height map";
        return false;
    }
    heights_.grid = grid_;
    heights_.width = t_.width;
    heights_.depth = t_.depth;
    *out = heights_;
    return true;
}

TerrainMeshSource Builder::HeightMapPart(const Surface& s, const std::string& name, int c0, int r0, int c1,
                                         int r1) const {
    const HeightGrid& g = grid_;
    // Decides for one triangle of the square at (c, r). The height test looks at the whole square,
    // so its two triangles stand or fall together, while the slope test judges each triangle by
    // itself.
    auto keep = [&](const Vec3 corners[3], int c, int r) {
        if (s.heightTest) {
            // A square is below only when all four corners are; one that crosses the level counts
            // as above. Two surfaces with "below" and "above" at the same height thus share the
            // map without gap or overlap.
            const bool below = g.At(c, r) < s.heightY && g.At(c + 1, r) < s.heightY && g.At(c, r + 1) < s.heightY &&
                               g.At(c + 1, r + 1) < s.heightY;
            if (below != (s.heightTest < 0)) return false;
        }
        if (s.slopeTest) {
            const Vec3 a = {corners[1].x - corners[0].x, corners[1].y - corners[0].y, corners[1].z - corners[0].z};
            const Vec3 b = {corners[2].x - corners[0].x, corners[2].y - corners[0].y, corners[2].z - corners[0].z};
            // The cross product of two edges is the triangle's normal, and its angle to the
            // vertical is the slope. Land that rises 1 for each unit across has a normal like (-1,
            // 1, 0), which gives 45 degrees.
            const Vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // The absolute value makes the corners' order irrelevant, and the limit of 1 keeps a
            // rounding error out of acos. A triangle without area counts as flat.
            const float angle = length > 0 ? std::acos(std::min(std::fabs(n.y) / length, 1.0f)) * kDegrees : 0.0f;
            // A slope exactly at the limit belongs to "flatter".
            if ((angle > s.slopeDegrees) != (s.slopeTest > 0)) return false;
        }
        return true;
    };
    return HeightMapMesh(name, g, c0, r0, c1, r1, s.fromBelow, keep, s.uvScale);
}

TerrainMeshSource Builder::PlaneMesh(const Surface& s) const {
    const float y = s.plane[0], x0 = s.plane[1], z0 = s.plane[2], x1 = s.plane[3], z1 = s.plane[4];
    const float step = s.plane[5];
    TerrainMeshSource all = FlatGroundMesh(s.name, x0, z0, x1, z1, y, step, s.fromBelow, s.uvScale);
    if (!s.whereBelow) return all;
    // Keep the squares (two triangles each, in order) at one of whose corners the map lies below.
    TerrainMeshSource kept;
    kept.name = s.name;
    // Maps each old vertex to its place in the kept mesh, -1 while not copied. Vertices shared by
    // neighbouring squares so stay shared, and unused ones are dropped.
    std::vector<int> index(all.verts.size(), -1);
    // A corner outside the height map is not below it, and without a height map none is, so
    // nothing is kept and Build refuses the surface.
    auto below = [&](uint16_t v) {
        float h;
        return haveGrid_ && HeightAt(grid_, all.verts[v].pos[0], all.verts[v].pos[2], &h) && h < y;
    };
    for (size_t f = 0; f + 6 <= all.faces.size(); f += 6) {
        bool any = false;
        for (size_t i = 0; i < 6; ++i)
            any = any || below(all.faces[f + i]);
        if (!any) continue;
        for (size_t i = 0; i < 6; ++i) {
            int& to = index[all.faces[f + i]];
            if (to < 0) {
                to = static_cast<int>(kept.verts.size());
                kept.verts.push_back(all.verts[all.faces[f + i]]);
            }
            kept.faces.push_back(static_cast<uint16_t>(to));
        }
    }
    return kept;
}

// Checks the limits before anything is appended, so a refused mesh leaves the terrain as it was.
// The mesh count covers all surfaces together, tiles included.
bool Builder::AddMesh(const Surface& s, TerrainMeshSource m, std::string* why) {
    if (!ShortName(m.name, why)) return false;
    const size_t triangles = m.faces.size() / 3;
    if (m.verts.size() > kMaxIndexed || triangles > kMaxIndexed) {
        *why = "mesh " + m.name + " has " + std::to_string(m.verts.size()) + " vertices and " +
               std::to_string(triangles) + " triangles; 16-bit indices hold " + std::to_string(kMaxIndexed);
        return false;
    }
    if (t_.meshes.size() >= kMaxMeshes) {
        *why = "more than " + std::to_string(kMaxMeshes) + " meshes";
        return false;
    }
    m.colour[0] = s.colour[0];
    m.colour[1] = s.colour[1];
    m.colour[2] = s.colour[2];
    m.alpha = s.alpha;
    m.texture = s.texture;
    // Appends the mesh together with its per-mesh entries, so the two back() calls after it reach
    // the extra words of this mesh. They must stay behind it.
    AddTerrainMesh(t_, std::move(m), s.cls, s.bump);
    t_.extraA.back() = s.extra[0];
    t_.extraB.back() = s.extra[1];
    return true;
}

bool Builder::Build(const Surface& s, std::string* why) {
    // Remembered so that the check at the end can tell whether this surface added a mesh.
    const size_t before = t_.meshes.size();
    switch (s.geometry) {
        case Geometry::None:
            *why = "surface " + s.name + " has no geometry (from heightmap, plane, quad or sphere)";
            return false;
        case Geometry::HeightMap: {
            if (!haveGrid_) {
                *why = "surface " + s.name + " needs a height map";
                return false;
            }
            const int cols = grid_.nx - 1, rows = grid_.nz - 1;
            for (int j = 0; j < s.tiles; ++j)
                for (int i = 0; i < s.tiles; ++i) {
                    const std::string name =
                        s.tiles == 1 ? s.name : s.name + "_" + std::to_string(i) + "_" + std::to_string(j);
                    // Integer division spreads the squares, and each tile starts where the one
                    // before it ended: 10 columns in 3 tiles give 0 to 3, 3 to 6 and 6 to 10.
                    TerrainMeshSource m = HeightMapPart(s, name, i * cols / s.tiles, j * rows / s.tiles,
                                                        (i + 1) * cols / s.tiles, (j + 1) * rows / s.tiles);
                    // A mesh with no triangles but too many vertices is not skipped: it goes on to
                    // AddMesh, which refuses it with the numbers.
                    if (m.faces.empty() && m.verts.size() <= kMaxIndexed) continue;  // a tile that keeps nothing
                    if (!AddMesh(s, std::move(m), why)) return false;
                }
            break;
        }
        case Geometry::Plane:
            if (!AddMesh(s, PlaneMesh(s), why)) return false;
            break;
        case Geometry::Quad:
            if (s.fromBelow) {
                *why = "a quad is seen from its direction, not from below";
                return false;
            }
            if (!AddMesh(s, UprightQuadMesh(s.name, {s.quad[0], s.quad[1], s.quad[2]}, s.quad[3], s.toward[0], s.toward[1]),
                         why))
                return false;
            break;
        case Geometry::Sphere:
            if (s.fromBelow) {
                *why = "a sphere is seen from inside, not from below";
                return false;
            }
            if (!AddMesh(s, InsideSphereMesh(s.name, {s.sphere[0], s.sphere[1], s.sphere[2]}, s.sphere[3], s.rings,
                                             s.segments),
                         why))
                return false;
            break;
    }
    // The first test catches a height map whose tiles were all skipped, the second a plane, quad
    // or sphere that was added without triangles.
    if (t_.meshes.size() == before || t_.meshes.back().faces.empty()) {
        *why = "surface " + s.name + " keeps no triangle";
        return false;
    }
    return true;
}

bool Builder::Finish(TerrainSource* out, std::string* error) {
    // A "heightmap" line alone gives only the step, so the description is incomplete.
    if (step_ > 0 && !haveGrid_) {
        *error = "the height map needs \"picture\" or \"procedural\"";
        return false;
    }
    if (surfaces_.empty()) {
        *error = "the description gives no surface: a level on it would have no ground to stand on";
        return false;
    }
    for (const Surface& s : surfaces_) {
        std::string why;
        // Surfaces are built in the order written, which is also the order of their meshes. The
        // first failure ends the work, and out is then left untouched.
        if (!Build(s, &why)) {
            *error = "line " + std::to_string(s.line) + ": " + why;
            return false;
        }
    }
    *out = t_;
    return true;
}

}  // namespace

bool ParseTerrainDescription(const std::string& text, const std::string& folder, const ResourceNames& names,
                             TerrainSource* out, std::string* error) {
    Builder b(folder, names);
    auto statement = [&b](const std::vector<std::string>& w, int line, std::string* why) {
        return b.Statement(w, line, why);
    };
    // Finish runs only when every statement was accepted; otherwise the error already describes
    // the failing one.
    return ForEachStatement(text, statement, error) && b.Finish(out, error);
}

bool ReadTerrainDescription(const std::string& path, const ResourceNames& names, TerrainSource* out,
                            std::string* error) {
    auto parse = [&](const std::string& text, const std::string& folder, std::string* e) {
        return ParseTerrainDescription(text, folder, names, out, e);
    };
    return ReadSourceFile(path, parse, error);
}

bool ReadTerrainHeights(const std::string& path, TerrainHeights* out, std::string* error) {
    auto parse = [&](const std::string& text, const std::string& folder, std::string* e) {
        // The land needs no resource names: of the head statements only "size" is read, and it
        // looks none up. The empty list is declared before the builder, which keeps a reference to
        // it.
        const ResourceNames none;
        Builder b(folder, none);
        auto statement = [&b](const std::vector<std::string>& w, int, std::string* why) {
            return b.HeightsStatement(w, why);
        };
        return ForEachStatement(text, statement, e) && b.FinishHeights(out, e);
    };
    return ReadSourceFile(path, parse, error);
}
