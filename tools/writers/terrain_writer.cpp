/*
 * Writes terrain records and builds the meshes that go into them. The mesh builders produce a
 * TerrainMeshSource, AddTerrainMesh files it in a TerrainSource together with its per-mesh words,
 * and TerrainRecord writes the whole source in one pass. Triangles are wound by the direction they
 * are seen from: the face normal (c - a) x (b - a) must point away from the viewer. Vertex normals
 * are set separately and do not decide the winding.
 */
#include "tools/writers/terrain_writer.h"

#include <cmath>
#include <utility>

namespace {

Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Normalised(Vec3 v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}

Vec3 Pos(const TerrainMeshSource& m, uint16_t i) {
    const OxVertexRec& v = m.verts[i];
    return {v.pos[0], v.pos[1], v.pos[2]};
}

// `n` words of the list, cut or filled with zeros.
void Words(ByteWriter& w, const std::vector<uint32_t>& list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        w.U32(i < list.size() ? list[i] : 0);
}

// Writes a mesh without its name, because TerrainRecord puts all names in a table ahead of the
// mesh bodies.
void WriteMesh(ByteWriter& w, const TerrainMeshSource& m) {
    w.F32(m.colour[0]).F32(m.colour[1]).F32(m.colour[2]).Raw(m.skipped).F32(m.alpha).U16(m.texture);
    w.U32(static_cast<uint32_t>(m.verts.size()));
    for (const OxVertexRec& v : m.verts) {
        for (float f : v.pos)
            w.F32(f);
        for (float f : v.normal)
            w.F32(f);
        w.F32(v.u).F32(v.v);
    }
    // Indices beyond the last whole triple are dropped so that count and list agree: 7 indices
    // give 2 triangles and 6 written indices.
    const size_t triangles = m.faces.size() / 3;
    w.U32(static_cast<uint32_t>(triangles));
    for (size_t i = 0; i < triangles * 3; ++i)
        w.U16(m.faces[i]);
    std::string neighbours = m.neighbours;
    // The neighbour block has no length of its own, so it must match the triangle count exactly: a
    // short one is filled with zeros and a long one is cut.
    neighbours.resize(triangles * kTerrainNeighbourBytes, '\0');
    w.Raw(neighbours);
}

}  // namespace

ByteWriter TerrainRecord(const TerrainSource& t) {
    ByteWriter w;
    w.U32(t.reserved1).F32(t.width).U32(t.reserved2).F32(t.depth);
    w.F32(t.base[0]).F32(t.base[1]).F32(t.base[2]);
    w.U32(t.resourceA).U32(t.groundDA).U32(t.mapBitmap);
    w.U32(t.gridFlag);
    // The grid is written without a length, and only when the flag is not zero.
    if (t.gridFlag) w.Raw(t.grid);
    // The number of classes sets the length of all four word lists; Words cuts or fills the other
    // three to match. The mesh count is written separately, so classes should hold one entry per
    // mesh.
    const size_t n = t.classes.size();
    w.U32(static_cast<uint32_t>(n));
    Words(w, t.classes, n);
    w.U32(t.reserved3);
    Words(w, t.extraA, n);
    Words(w, t.extraB, n);
    Words(w, t.bumpIds, n);
    w.Str(t.marker).Str(t.text);
    w.U32(static_cast<uint32_t>(t.meshes.size()));
    for (const TerrainMeshSource& m : t.meshes)
        w.Str(m.name);
    for (const TerrainMeshSource& m : t.meshes)
        WriteMesh(w, m);
    w.U16(static_cast<uint16_t>(t.textures.size()));
    for (const TerrainTextureSource& tex : t.textures) {
        w.U16(tex.width).U16(tex.height);
        if (tex.width) w.Raw(tex.bgr);
    }
    return w;
}

// Keeps meshes, classes, extraA, extraB and bumpIds in step, so that one index means the same mesh
// in each. A mesh pushed onto t.meshes directly would have no class.
void AddTerrainMesh(TerrainSource& t, TerrainMeshSource mesh, uint32_t cls, uint32_t bump) {
    t.meshes.push_back(std::move(mesh));
    t.classes.push_back(cls);
    t.extraA.push_back(0);
    t.extraB.push_back(0);
    t.bumpIds.push_back(bump);
}

// seenFrom points from the triangle towards the viewer; its length does not matter, only the sign
// of the product. The three vertices must already be in the mesh, since their positions are read
// from it.
void AddSurfaceTriangle(TerrainMeshSource& m, uint16_t a, uint16_t b, uint16_t c, Vec3 seenFrom) {
    const Vec3 n = Cross(Sub(Pos(m, c), Pos(m, a)), Sub(Pos(m, b), Pos(m, a)));
    if (Dot(n, seenFrom) > 0) std::swap(b, c);
    m.faces.insert(m.faces.end(), {a, b, c});
}

uint16_t AddTerrainVertex(TerrainMeshSource& m, Vec3 at, float uvScale) {
    // Texture coordinates come from the position, not from the mesh's edge, so neighbouring meshes
    // with the same scale continue the texture: x = 25 with uvScale 10 gives u = 2.5. uvScale must
    // not be 0.
    m.verts.push_back({{at.x, at.y, at.z}, {0, 1, 0}, at.x / uvScale, at.z / uvScale});
    return static_cast<uint16_t>(m.verts.size() - 1);
}

TerrainMeshSource FlatGroundMesh(const std::string& name, float x0, float z0, float x1, float z1, float y,
                                 float step, bool seenFromBelow, float uvScale) {
    TerrainMeshSource m;
    m.name = name;
    std::vector<float> xs, zs;
    // The step must be above 0, or the loop never reaches x1. The far edge is added separately so
    // that it is met exactly: 0 to 10 with step 4 gives 0, 4, 8, 10, the last column being
    // narrower. If x1 is not beyond x0, a single line remains and no triangles are made.
    for (float x = x0; x < x1; x += step)
        xs.push_back(x);
    xs.push_back(x1);
    for (float z = z0; z < z1; z += step)
        zs.push_back(z);
    zs.push_back(z1);
    const size_t nx = xs.size();
    for (float z : zs)
        for (float x : xs)
            AddTerrainVertex(m, {x, y, z}, uvScale);
    // The side only turns the winding; the vertex normals point up in both cases.
    const Vec3 from = {0, seenFromBelow ? -1.0f : 1.0f, 0};
    for (size_t r = 0; r + 1 < zs.size(); ++r)
        for (size_t c = 0; c + 1 < nx; ++c) {
            // Vertices lie row by row, nx to a row, so the next row's vertex is nx further on. The
            // 16-bit indices allow at most 65536 vertices.
            const auto v00 = static_cast<uint16_t>(r * nx + c), v10 = static_cast<uint16_t>(v00 + 1);
            const auto v01 = static_cast<uint16_t>(v00 + nx), v11 = static_cast<uint16_t>(v01 + 1);
            AddSurfaceTriangle(m, v00, v10, v11, from);
            AddSurfaceTriangle(m, v00, v11, v01, from);
        }
    return m;
}

void AddFlatGround(TerrainSource& t, const std::string& name, float x0, float z0, float x1, float z1, float y,
                   uint32_t cls, float step) {
    // Going through AddTerrainMesh gives the new mesh its entry in each per-mesh list.
    AddTerrainMesh(t, FlatGroundMesh(name, x0, z0, x1, z1, y, step), cls);
}

// Takes the slope between the neighbours on both sides, or on one side at the grid's border; a
// grid one point wide counts as level. With step 2 and neighbour heights 0 and 4 along x, dx is 4
// / 4 = 1 and the normal is (-0.71, 0.71, 0).
Vec3 HeightGrid::Normal(int c, int r) const {
    const int cl = c > 0 ? c - 1 : c, ch = c + 1 < nx ? c + 1 : c;
    const int rl = r > 0 ? r - 1 : r, rh = r + 1 < nz ? r + 1 : r;
    const float dx = ch > cl ? (At(ch, r) - At(cl, r)) / ((ch - cl) * step) : 0.0f;
    const float dz = rh > rl ? (At(c, rh) - At(c, rl)) / ((rh - rl) * step) : 0.0f;
    return Normalised({-dx, 1.0f, -dz});
}

// Covers the cells from c0, r0 up to but not including c1, r1. The upper ends are clipped to the
// grid, but c0 and r0 must not be negative.
TerrainMeshSource HeightMapMesh(const std::string& name, const HeightGrid& g, int c0, int r0, int c1, int r1,
                                bool seenFromBelow, const KeepTriangleFn& keep, float uvScale) {
    TerrainMeshSource m;
    m.name = name;
    // Grid vertex -> mesh vertex, made when a kept triangle first uses it.
    std::vector<int> index(static_cast<size_t>(g.nx) * g.nz, -1);
    // Indices are held in 32 bits until the final vertex count is known; narrowing them earlier
    // could wrap them unnoticed.
    std::vector<uint32_t> faces;
    auto vertex = [&](int c, int r) {
        int& i = index[static_cast<size_t>(r) * g.nx + c];
        if (i < 0) {
            i = static_cast<int>(m.verts.size());
            // The normal comes from the whole grid and not from the kept triangles, so patches cut
            // from one grid are shaded alike along their common border.
            const Vec3 p = g.Point(c, r), n = g.Normal(c, r);
            m.verts.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, p.x / uvScale, p.z / uvScale});
        }
        return static_cast<uint32_t>(i);
    };
    const Vec3 from = {0, seenFromBelow ? -1.0f : 1.0f, 0};
    for (int r = r0; r < r1 && r + 1 < g.nz; ++r)
        for (int c = c0; c < c1 && c + 1 < g.nx; ++c) {
            const int tris[2][3][2] = {{{c, r}, {c + 1, r}, {c + 1, r + 1}}, {{c, r}, {c + 1, r + 1}, {c, r + 1}}};
            for (const auto& t : tris) {
                const Vec3 corners[3] = {g.Point(t[0][0], t[0][1]), g.Point(t[1][0], t[1][1]),
                                         g.Point(t[2][0], t[2][1])};
                // An empty `keep` accepts each triangle. The test runs before vertex() is called,
                // so a rejected triangle leaves no unused vertices behind.
                if (keep && !keep(corners, c, r)) continue;
                uint32_t v[3] = {vertex(t[0][0], t[0][1]), vertex(t[1][0], t[1][1]), vertex(t[2][0], t[2][1])};
                const Vec3 n = Cross(Sub(corners[2], corners[0]), Sub(corners[1], corners[0]));
                // The winding is settled here because AddSurfaceTriangle takes 16-bit indices.
                if (Dot(n, from) > 0) std::swap(v[1], v[2]);
                faces.insert(faces.end(), {v[0], v[1], v[2]});
            }
        }
    // More vertices than 16-bit indices reach: the faces are left empty, for the caller to refuse.
    if (m.verts.size() <= 65536)
        for (uint32_t f : faces)
            m.faces.push_back(static_cast<uint16_t>(f));
    return m;
}

TerrainMeshSource UprightQuadMesh(const std::string& name, Vec3 centre, float size, float dx, float dz) {
    TerrainMeshSource m;
    m.name = name;
    // dx and dz point towards the viewer, at any length. If both are 0 the quad collapses to an
    // upright line.
    const Vec3 toward = Normalised({dx, 0, dz});
    // Across the quad, to the viewer's right, and up.
    const Vec3 across = {-toward.z * size * 0.5f, 0, toward.x * size * 0.5f};
    const float h = size * 0.5f;
    // The corners run from the viewer's top left around to the bottom left, matching the order of
    // uv.
    const Vec3 corners[4] = {{centre.x - across.x, centre.y + h, centre.z - across.z},
                             {centre.x + across.x, centre.y + h, centre.z + across.z},
                             {centre.x + across.x, centre.y - h, centre.z + across.z},
                             {centre.x - across.x, centre.y - h, centre.z - across.z}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
        m.verts.push_back({{corners[k].x, corners[k].y, corners[k].z}, {0, 1, 0}, uv[k][0], uv[k][1]});
    AddSurfaceTriangle(m, 0, 1, 2, toward);
    AddSurfaceTriangle(m, 0, 2, 3, toward);
    return m;
}

// Needs at least 2 rings and 3 segments to enclose a space; with a single ring both pole tests
// fail and no triangle is made.
TerrainMeshSource InsideSphereMesh(const std::string& name, Vec3 centre, float radius, int rings, int segments) {
    TerrainMeshSource m;
    m.name = name;
    const float pi = 3.14159265358979f;
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 d = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            // d points outward, so its negative gives normals that face the centre. The last
            // column repeats the first position with u = 1 for the texture seam.
            m.verts.push_back({{centre.x + radius * d.x, centre.y + radius * d.y, centre.z + radius * d.z},
                               {-d.x, -d.y, -d.z},
                               static_cast<float>(s) / static_cast<float>(segments),
                               static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const auto at = [&](int r, int s) { return static_cast<uint16_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
            // Seen from the centre; the pole rows have one triangle a square.
            const auto tri = [&](uint16_t p, uint16_t q, uint16_t t) {
                const OxVertexRec& v = m.verts[p];
                // The vector from the first corner to the centre serves as the viewing direction,
                // which winds the faces to be seen from inside.
                AddSurfaceTriangle(m, p, q, t, {centre.x - v.pos[0], centre.y - v.pos[1], centre.z - v.pos[2]});
            };
            if (r > 0) tri(a, b, d);
            if (r < rings - 1) tri(a, d, c);
        }
    return m;
}
