/*
 * Builds triangle meshes of simple solids and flat shapes. A builder appends vertices through
 * AddVertex and hands their indices to AddTriangle, which reads the stored positions back to pick
 * the winding, so vertices must be added before the triangles that use them. Cones, capsules and
 * free profiles share Lathe, which turns a profile about the y axis. Vertices are duplicated where
 * faces need different normals or texture coordinates, which keeps hard edges hard. TriangleMesh
 * bypasses AddTriangle and keeps its corner order.
 */
#include "tools/writers/primitives.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Scale(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged, which avoids a division by zero.
Vec3 Unit(Vec3 a) {
    float l = std::sqrt(Dot(a, a));
    return l > 0 ? Scale(a, 1.0f / l) : a;
}

// The returned index is 16 bits wide, like the face list, so indices reach only the first 65536
// vertices of a mesh.
uint16_t AddVertex(OxMesh& m, Vec3 p, Vec3 n, float u, float v) {
    m.verts.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, u, v});
    return static_cast<uint16_t>(m.verts.size() - 1);
}

Vec3 Pos(const OxMesh& m, uint16_t i) {
    const float* p = m.verts[i].pos;
    return {p[0], p[1], p[2]};
}

// Adds the triangle wound so that the game's face normal points against `outward`, into the
// object: the game keeps a face whose normal points away from the eye, and the device then sees
// it clockwise, which its counter-clockwise culling keeps.
void AddTriangle(OxMesh& m, uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
    Vec3 n = Cross(Sub(Pos(m, c), Pos(m, a)), Sub(Pos(m, b), Pos(m, a)));
    // For a = (0,0,0), b = (1,0,0), c = (0,0,1) and outward = (0,1,0), n is (0,1,0), so b and c
    // change places. A product of zero, as from a triangle without area, keeps the given order.
    if (Dot(n, outward) > 0) std::swap(b, c);
    m.faces.insert(m.faces.end(), {a, b, c});
}

// A flat rectangle of four corners (in order around it) facing `normal`.
void AddQuad(OxMesh& m, const Vec3 corners[4], Vec3 normal) {
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    uint16_t i[4];
    for (int k = 0; k < 4; ++k)
        i[k] = AddVertex(m, corners[k], normal, kUv[k][0], kUv[k][1]);
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must run around
    // the rectangle and not cross it.
    AddTriangle(m, i[0], i[1], i[2], normal);
    AddTriangle(m, i[0], i[2], i[3], normal);
}

OxMesh Named(const std::string& name) {
    OxMesh m;
    m.name = name;
    return m;
}

}  // namespace

OxMesh BoxMesh(const std::string& name, Vec3 size, Vec3 at) {
    OxMesh m = Named(name);
    const Vec3 h = Scale(size, 0.5f);
    // Each face: its normal and two axes across it.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        // Scales a unit axis by the half size of the box along it. With size (2,4,6) the +x face
        // is centred 1 from the middle, and its corners lie 2 away in y and 3 away in z.
        auto along = [&](Vec3 axis, float s) { return Scale({axis.x * h.x, axis.y * h.y, axis.z * h.z}, s); };
        Vec3 centre = Add(at, along(f[0], 1));
        Vec3 corners[4] = {Add(Add(centre, along(f[1], -1)), along(f[2], -1)),
                           Add(Add(centre, along(f[1], 1)), along(f[2], -1)),
                           Add(Add(centre, along(f[1], 1)), along(f[2], 1)),
                           Add(Add(centre, along(f[1], -1)), along(f[2], 1))};
        // Each face gets four vertices of its own, 24 in all, because the three faces that meet at
        // a corner need three different normals.
        AddQuad(m, corners, f[0]);
    }
    return m;
}

OxMesh CylinderMesh(const std::string& name, float radius, float height, int segments, Vec3 at) {
    OxMesh m = Named(name);
    if (segments < 3) segments = 3;
    const float y0 = at.y - height * 0.5f, y1 = at.y + height * 0.5f;
    // The loop includes s == segments: that last column repeats the first position with u = 1
    // instead of 0, so the texture does not run backwards across the last segment.
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 n = {std::cos(a), 0, std::sin(a)};
        float u = static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(m, {at.x + radius * n.x, y0, at.z + radius * n.z}, n, u, 1);
        AddVertex(m, {at.x + radius * n.x, y1, at.z + radius * n.z}, n, u, 0);
    }
    for (int s = 0; s < segments; ++s) {
        // Each column holds its bottom vertex at an even index and its top vertex at the next odd
        // one, so the next column starts 2 further on.
        uint16_t b0 = static_cast<uint16_t>(s * 2), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        // The outward direction is taken at the middle of the segment, where the flat side really
        // faces.
        float a = 2 * kPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
        Vec3 out = {std::cos(a), 0, std::sin(a)};
        AddTriangle(m, b0, b1, t1, out);
        AddTriangle(m, b0, t1, t0, out);
    }
    for (int cap = 0; cap < 2; ++cap) {
        Vec3 n = {0, cap ? 1.0f : -1.0f, 0};
        float y = cap ? y1 : y0;
        // The caps do not reuse the side's rings, since their normals point straight down or up.
        // Their texture coordinates map the disc into the unit square around (0.5, 0.5).
        uint16_t centre = AddVertex(m, {at.x, y, at.z}, n, 0.5f, 0.5f);
        uint16_t first = static_cast<uint16_t>(m.verts.size());
        for (int s = 0; s < segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            AddVertex(m, {at.x + radius * std::cos(a), y, at.z + radius * std::sin(a)}, n,
                      0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        }
        // The cap ring has no repeated column, so the modulo joins the last segment to the first
        // vertex.
        for (int s = 0; s < segments; ++s)
            AddTriangle(m, centre, static_cast<uint16_t>(first + s),
                        static_cast<uint16_t>(first + (s + 1) % segments), n);
    }
    return m;
}

OxMesh SphereMesh(const std::string& name, float radius, int rings, int segments, Vec3 at) {
    OxMesh m = Named(name);
    if (rings < 2) rings = 2;
    if (segments < 3) segments = 3;
    for (int r = 0; r <= rings; ++r) {
        // The polar angle runs from 0 at the top pole to pi at the bottom one, so v grows
        // downwards.
        float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 n = {std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
            AddVertex(m, Add(at, Scale(n, radius)), n, static_cast<float>(s) / static_cast<float>(segments),
                      static_cast<float>(r) / static_cast<float>(rings));
        }
    }
    // Vertices lie row by row, each row one longer than segments because of the repeated seam
    // column.
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint16_t a = static_cast<uint16_t>(r * row + s), b = a + 1;
            uint16_t c = static_cast<uint16_t>(a + row), d = c + 1;
            float polar = kPi * (static_cast<float>(r) + 0.5f) / static_cast<float>(rings);
            float az = 2 * kPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
            Vec3 out = {std::sin(polar) * std::cos(az), std::cos(polar), std::sin(polar) * std::sin(az)};
            // In the first row a and b coincide at the top pole, and in the last row c and d
            // coincide at the bottom one, so the triangle holding both would have no area. With 4
            // rings and 8 segments, 48 triangles remain of 64.
            if (r > 0) AddTriangle(m, a, b, d, out);  // the rings at the poles are single triangles
            if (r < rings - 1) AddTriangle(m, a, d, c, out);
        }
    return m;
}

OxMesh QuadMesh(const std::string& name, float width, float depth, Vec3 at) {
    OxMesh m = Named(name);
    float w = width * 0.5f, d = depth * 0.5f;
    Vec3 corners[4] = {{at.x - w, at.y, at.z - d},
                       {at.x + w, at.y, at.z - d},
                       {at.x + w, at.y, at.z + d},
                       {at.x - w, at.y, at.z + d}};
    AddQuad(m, corners, {0, 1, 0});
    return m;
}

OxMesh TriangleMesh(const std::string& name, Vec3 a, Vec3 b, Vec3 c) {
    OxMesh m = Named(name);
    // This is the game's face normal formula, so the vertex normals point the same way as the face
    // normal; on the solids above they point against it.
    Vec3 n = Unit(Cross(Sub(c, a), Sub(b, a)));
    AddVertex(m, a, n, 0, 0);
    AddVertex(m, b, n, 1, 0);
    AddVertex(m, c, n, 0, 1);
    // The indices are set directly because AddTriangle might swap two corners, and the corner
    // order carries meaning for the dock markers.
    m.faces = {0, 1, 2};
    return m;
}

// The corners are the dock point, the tip along dir and the tip along up. Only lengths are
// normalised, so the right angle needs dir and up to be perpendicular.
OxMesh DockMarkerMesh(int dock, Vec3 at, Vec3 dir, Vec3 up) {
    return TriangleMesh("DOCK" + std::to_string(dock), at, Add(at, Unit(dir)),
                        Add(at, Scale(Unit(up), 0.5f)));
}

namespace {

// A flat face of a solid, its normal turned away from the solid's centre.
void AddFlatFace(OxMesh& m, const std::vector<Vec3>& corners, Vec3 solidCentre) {
    Vec3 centre = {0, 0, 0};
    for (Vec3 c : corners)
        centre = Add(centre, Scale(c, 1.0f / static_cast<float>(corners.size())));
    Vec3 n = Unit(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])));
    // The flip makes the direction in which the corners run irrelevant, so a wedge mirrored by a
    // negative size still gets outward normals.
    if (Dot(n, Sub(centre, solidCentre)) < 0) n = Scale(n, -1);
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t first = static_cast<uint16_t>(m.verts.size());
    for (size_t k = 0; k < corners.size(); ++k)
        AddVertex(m, corners[k], n, kUv[k][0], kUv[k][1]);
    // Fans out from the first corner: three corners give one triangle, four give two.
    for (size_t k = 2; k < corners.size(); ++k)
        AddTriangle(m, first, static_cast<uint16_t>(first + k - 1), static_cast<uint16_t>(first + k), n);
}

// A normal in the profile's plane: r points away from the axis, y along it. Lathe reads {0, 0} in
// a given list as no normal for that point.
struct Normal2 {
    float r, y;
};

Normal2 Unit2(float r, float y) {
    const float l = std::sqrt(r * r + y * y);
    return l > 0 ? Normal2{r / l, y / l} : Normal2{0, 0};
}

// The profile with its ends on the axis: an end off the axis gets the point of its flat cap.
std::vector<LathePoint> ClosedProfile(const std::vector<LathePoint>& profile, std::vector<Normal2>* normals) {
    std::vector<LathePoint> p = profile;
    if (!p.empty() && p.front().r != 0) {
        p.insert(p.begin(), {0, p.front().y});
        if (!normals->empty()) normals->insert(normals->begin(), {0, 0});
    }
    if (!p.empty() && p.back().r != 0) {
        p.push_back({0, p.back().y});
        if (!normals->empty()) normals->push_back({0, 0});
    }
    return p;
}

// The profile turned about y. `given` holds a normal per profile point (the capsule's exact
// ones), or nothing to derive them from the stretches.
OxMesh Lathe(const std::string& name, const std::vector<LathePoint>& profile, std::vector<Normal2> given,
             int segments, Vec3 at) {
    OxMesh m = Named(name);
    if (segments < 3) segments = 3;
    const std::vector<LathePoint> p = ClosedProfile(profile, &given);
    // The sense of the profile: the shoelace area of the outline it closes with the axis.
    double area = 0;
    // The closing edge along the axis adds nothing, since r is 0 at both its ends. The upward
    // profile (0,0), (1,0), (1,2), (0,2) sums to 4, twice its area, and the same points in reverse
    // give -4. The sign then turns the flat normals outward for either direction.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        area += double{p[i].r} * p[i + 1].y - double{p[i + 1].r} * p[i].y;
    const float sense = area >= 0 ? 1.0f : -1.0f;
    std::vector<size_t> from;  // the stretches of nonzero length: the index of their first point
    std::vector<Normal2> flat;
    float total = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const float dr = p[i + 1].r - p[i].r, dy = p[i + 1].y - p[i].y;
        // Repeated points have no direction to derive a normal from. Leaving them out also makes
        // the real neighbours adjacent in `from`, which endNormal relies on.
        if (dr == 0 && dy == 0) continue;
        from.push_back(i);
        flat.push_back(Unit2(sense * dy, -sense * dr));
        total += std::sqrt(dr * dr + dy * dy);
    }
    // Picks the normal for one end of stretch s: a given one first, else the average with the
    // neighbour across that end, else the stretch's own. The limit 0.5 is the cosine of 60
    // degrees: a wall meeting a flat cap has a product of 0 and stays hard, while a 45 degree bend
    // has 0.71 and is smoothed.
    auto endNormal = [&](size_t s, bool atEnd) {
        const size_t point = atEnd ? from[s] + 1 : from[s];
        if (!given.empty() && (given[point].r != 0 || given[point].y != 0)) return given[point];
        const size_t other = atEnd ? s + 1 : s - 1;
        // For s = 0 at its start, `other` wraps around, so the range test must come before
        // flat[other] is read.
        if ((atEnd ? s + 1 < from.size() : s > 0) && flat[s].r * flat[other].r + flat[s].y * flat[other].y > 0.5f)
            return Unit2(flat[s].r + flat[other].r, flat[s].y + flat[other].y);
        return flat[s];
    };
    float along = 0;
    for (size_t s = 0; s < from.size(); ++s) {
        const LathePoint a = p[from[s]], b = p[from[s] + 1];
        const float length = std::sqrt((b.r - a.r) * (b.r - a.r) + (b.y - a.y) * (b.y - a.y));
        const Normal2 na = endNormal(s, false), nb = endNormal(s, true);
        // v follows the distance travelled along the whole profile, caps included, so the texture
        // is spread by length and not by point count.
        const float va = total > 0 ? along / total : 0, vb = total > 0 ? (along + length) / total : 1;
        along += length;
        const uint16_t first = static_cast<uint16_t>(m.verts.size());
        for (int k = 0; k <= segments; ++k) {
            const float angle = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
            const float c = std::cos(angle), sn = std::sin(angle);
            const float u = static_cast<float>(k) / static_cast<float>(segments);
            AddVertex(m, {at.x + a.r * c, at.y + a.y, at.z + a.r * sn}, {na.r * c, na.y, na.r * sn}, u, va);
            AddVertex(m, {at.x + b.r * c, at.y + b.y, at.z + b.r * sn}, {nb.r * c, nb.y, nb.r * sn}, u, vb);
        }
        for (int k = 0; k < segments; ++k) {
            const float mid = 2 * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(segments);
            // The winding uses the flat normal, not the smoothed ones, so it follows the direction
            // the surface really faces.
            const Vec3 out = {flat[s].r * std::cos(mid), flat[s].y, flat[s].r * std::sin(mid)};
            // The two rings are interleaved, a's vertex before b's, so one step around is 2
            // indices.
            const uint16_t a0 = static_cast<uint16_t>(first + 2 * k), b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
            if (a.r != 0) AddTriangle(m, a0, a1, b1, out);  // a ring on the axis leaves one triangle
            if (b.r != 0) AddTriangle(m, a0, b1, b0, out);
        }
    }
    return m;
}

}  // namespace

OxMesh ConeMesh(const std::string& name, float radius, float height, int segments, Vec3 at) {
    // The base rim lies off the axis, so Lathe closes it with a disc. With positive sizes the disc
    // and the slope meet at more than 60 degrees, so the rim stays sharp.
    return Lathe(name, {{radius, -height * 0.5f}, {0, height * 0.5f}}, {}, segments, at);
}

OxMesh WedgeMesh(const std::string& name, Vec3 size, Vec3 at) {
    OxMesh m = Named(name);
    const Vec3 h = Scale(size, 0.5f);
    auto corner = [&](float x, float y, float z) { return Vec3{at.x + x * h.x, at.y + y * h.y, at.z + z * h.z}; };
    const Vec3 b0 = corner(-1, -1, -1), b1 = corner(1, -1, -1), b2 = corner(1, -1, 1), b3 = corner(-1, -1, 1);
    const Vec3 t0 = corner(-1, 1, -1), t1 = corner(1, 1, -1);
    // The mean of the six corners lies strictly inside the wedge. The box's middle would not
    // serve: it lies on the slope itself, which leaves no side to turn that face's normal away
    // from.
    const Vec3 centre = Scale(Add(Add(Add(b0, b1), Add(b2, b3)), Add(t0, t1)), 1.0f / 6.0f);
    AddFlatFace(m, {b0, b1, b2, b3}, centre);  // the bottom
    AddFlatFace(m, {b0, b1, t1, t0}, centre);  // the back
    AddFlatFace(m, {t0, t1, b2, b3}, centre);  // the slope
    AddFlatFace(m, {b0, b3, t0}, centre);      // the two sides
    AddFlatFace(m, {b1, b2, t1}, centre);
    return m;
}

OxMesh CapsuleMesh(const std::string& name, float radius, float length, int segments, Vec3 at) {
    // A quarter of the segments per half sphere gives equal steps both ways: 16 segments make 4
    // rings of 22.5 degrees.
    const int rings = segments / 4 > 2 ? segments / 4 : 2;
    // A length below twice the radius is raised to it. The two equators then coincide, and Lathe
    // skips the empty stretch between them, leaving a sphere.
    const float half = length * 0.5f > radius ? length * 0.5f : radius;
    std::vector<LathePoint> profile;
    std::vector<Normal2> normals;
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k <= rings; ++k) {
            // From the bottom pole up to the equator, then from the equator up to the top pole.
            const float angle = kPi * 0.5f * (static_cast<float>(end ? k : k - rings) / static_cast<float>(rings));
            // With radius 1 and length 4, half is 2 and the half spheres are centred at -1 and 1.
            // The stretch between the two equator points becomes the straight wall.
            const float centre = end ? half - radius : radius - half;
            profile.push_back({radius * std::cos(angle), centre + radius * std::sin(angle)});
            normals.push_back({std::cos(angle), std::sin(angle)});
        }
    // The computed cosine at a pole need not be exactly 0. A small remainder would make
    // ClosedProfile add a cap point and Lathe add sliver triangles.
    profile.front().r = profile.back().r = 0;  // the poles lie on the axis exactly
    return Lathe(name, profile, normals, segments, at);
}

OxMesh LatheMesh(const std::string& name, const std::vector<LathePoint>& profile, int segments, Vec3 at) {
    // Without given normals the shading comes from the stretches alone. An empty profile yields a
    // mesh with no vertices.
    return Lathe(name, profile, {}, segments, at);
}
