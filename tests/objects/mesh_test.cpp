// Meshes: flags from names, colours, geometry and the per-face data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/mesh.h"

namespace {

// Ties Init and Release to scope, so a test that leaves early through a failed ASSERT still
// releases what the mesh holds.
struct Mesh : QMesh {
    explicit Mesh(const char* meshName = "M") {
        Init();
        name = CopyString(meshName);
    }
    ~Mesh() override { Release(); }
};

// The vertex normal is fixed at (0, 1, 0) whatever the position. A test expecting another face
// normal, such as (-0.7, 0.7, 0), thereby shows that face normals come from positions.
OxVertex V(float x, float y, float z, float u = 0, float v = 0) {
    return {{x, y, z}, {0, 1, 0}, u, v};
}

}  // namespace

TEST(Meshes, NameFlagsTestContainsOnTheStoredNameAndEqualsInAnyCase) {
    struct Case {
        const char* name;
        DWORD flags;
    };
    // Two kinds of match meet here. Dock, mount and numbered fire names must equal the whole name,
    // in any case, so DOCK10 and FIRE3X give 0. The others need only appear inside the name, in
    // capitals: GIANT and PLANT both hold ANT, while waterfall gives 0. Several contained words
    // add up, as in SKY_MOON.
    const Case cases[] = {
        {"DOCK1", MESH_DOCK1},
        {"dock1", MESH_DOCK1},
        {"DOCK10", 0},
        {"XDOCK1", 0},
        {"DOCK4", MESH_DOCK4},
        {"Mount", MESH_MOUNT},
        {"WATERFALL", MESH_WATER},
        {"waterfall", 0},
        {"GIANT", MESH_ANT},
        {"PLANT", MESH_ANT},
        {"BASEMENT", MESH_BASE},
        {"FIRE2", MESH_FIRE2},
        {"FIRE3X", 0},
        {"SKY_MOON", MESH_SKY | MESH_MOON},
        {"PLAYERBASE", MESH_PLAYER | MESH_BASE},
        {"CHROME FOGLAYER VOLFOG", MESH_CHROME | MESH_FOGLAYER | MESH_VOLFOG},
        {"RIVERBOTTOM", MESH_RIVERBOTTOM},
        {"LAVA", MESH_LAVA},
    };
    for (const Case& c : cases) {
        Mesh m(c.name);
        m.meshFlags = 0x40;  // replaced, not added to
        EXPECT_EQ(m.SetFlagsFromName(), 1);
        EXPECT_EQ(m.meshFlags, c.flags) << c.name;
    }
}

// -1 means no dock, because 0 is the number of the first one. With several dock flags the lowest
// number wins: docks 2 and 4 together give 1.
TEST(Meshes, TheDockOfAMeshIsTheFirstDockFlagItHas) {
    const struct {
        DWORD flags;
        int dock;
    } cases[] = {
        {0, -1},
        {MESH_MOUNT | MESH_PLAYER, -1},
        {MESH_DOCK1, 0},
        {MESH_DOCK2 | MESH_WATER, 1},
        {MESH_DOCK3, 2},
        {MESH_DOCK4, 3},
        {MESH_DOCK4 | MESH_DOCK2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeshDock(c.flags), c.dock) << std::hex << c.flags;
}

TEST(Meshes, SetColorShiftsInThirtyTwoBitsAndSetAlphaKeepsTheColour) {
    Mesh m;
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5, stored as 0x7F. The packed
    // order is alpha, red, green, blue.
    m.SetColor(1, 0.5f, 0, 1);
    EXPECT_EQ(m.meshColor, 0xFFFF7F00u);
    // The object-file reader passes 128 for alpha: 128 x 255 = 0x7F80, of which 0x80 remains.
    m.SetColor(1, 1, 1, 128);
    EXPECT_EQ(m.meshColor, 0x80FFFFFFu);
    m.SetColor(0.2f, 0.4f, 0.6f, 128);
    // Only the alpha byte is compared: 0.2f x 255 lies right at the whole number 51, so the cut of
    // such channels depends on float rounding.
    EXPECT_EQ(m.meshColor >> 24, 0x80u);
    m.meshColor = 0xFFFFFFFF;
    // SetAlpha replaces the top byte alone, 127.5 cut to 0x7F. The flag comparison below is exact,
    // so it also shows that the SetColor calls before it set no flag.
    m.SetAlpha(0.5f);
    EXPECT_EQ(m.meshColor, 0x7FFFFFFFu);
    EXPECT_EQ(m.meshFlags, MESH_OWN_ALPHA);
    // Values no integer holds do not make the cut undefined.
    m.SetColor(NAN, 1e30f, -1e30f, 0);
    EXPECT_EQ(m.meshColor & 0xFF, 0u);
}

TEST(Meshes, GeometryFillsTheStridedArraysAndRefusesFacesBeyondTheVertices) {
    Mesh m;
    // The colour has to be set before SetGeometry, which copies it into every entry of the vertex
    // colours; the check on pColors[2] reads it back as 0xFF00FF00.
    m.SetColor(0, 1, 0, 1);
    const OxVertex verts[] = {{{1, 2, 3}, {0, 0, 1}, 0.25f, 0.5f}, V(4, 5, 6), V(7, 8, 9)};
    const WORD faces[] = {0, 1, 2, 2, 1, 0};
    ASSERT_EQ(m.SetGeometry(verts, 3, faces, 2), 1);
    EXPECT_EQ(m.nVerts, 3u);
    EXPECT_EQ(m.nFaces, 2u);
    EXPECT_EQ(m.pVerts[0].z, 3.0f);
    EXPECT_EQ(m.pNormals[0].z, 1.0f);
    EXPECT_EQ(m.pColors[2], 0xFF00FF00u);
    EXPECT_EQ(m.pSpecular[1], 0u);
    EXPECT_EQ(m.pUV0[0], 0.25f);
    EXPECT_EQ(m.pUV0[1], 0.5f);
    // The second texture coordinate set is the first one doubled: (0.25, 0.5) becomes (0.5, 1.0).
    EXPECT_EQ(m.pUV1[0], 0.5f);
    EXPECT_EQ(m.pUV1[1], 1.0f);
    EXPECT_EQ(m.pFaces[3], 2);
    // The strided description points into the mesh's own arrays, so the pointers must change
    // together whenever the arrays are replaced.
    EXPECT_EQ(m.strided.position.lpvData, m.pVerts);
    EXPECT_EQ(m.strided.normal.lpvData, m.pNormals);
    EXPECT_EQ(m.strided.diffuse.lpvData, m.pColors);
    EXPECT_EQ(m.strided.specular.lpvData, m.pSpecular);
    EXPECT_EQ(m.strided.textureCoords[0].lpvData, m.pUV0);
    EXPECT_EQ(m.strided.textureCoords[1].lpvData, m.pUV1);
    const DWORD strides[] = {m.strided.position.dwStride,         m.strided.normal.dwStride,
                             m.strided.diffuse.dwStride,          m.strided.specular.dwStride,
                             m.strided.textureCoords[0].dwStride, m.strided.textureCoords[1].dwStride};
    // Strides are in bytes and leave no gaps: three floats take 12, a packed colour 4 and a
    // coordinate pair 8.
    EXPECT_EQ(std::vector<DWORD>(strides, strides + 6), (std::vector<DWORD>{12, 12, 4, 4, 8, 8}));

    // Index 3 is one past the last of the three vertices, the smallest index that must be refused.
    const WORD bad[] = {0, 1, 3};
    // The refusal has to come before the old geometry is given up: the same position pointer and
    // the earlier two faces must still be there afterwards.
    D3DVECTOR* before = m.pVerts;
    EXPECT_EQ(m.SetGeometry(verts, 3, bad, 1), 0);
    EXPECT_EQ(m.pVerts, before);
    EXPECT_EQ(m.nFaces, 2u);
}

TEST(Meshes, ATriangleGetsItsCentreNormalRadiusAxisAndBounds) {
    Mesh m;
    // The winding decides the sign of the normal: (P2 - P0) x (P1 - P0) = (0, 0, 1) x (1, 0, 0) =
    // (0, 1, 0). Swapping P1 and P2 would turn it down.
    const OxVertex verts[] = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
    const WORD faces[] = {0, 1, 2};
    ASSERT_EQ(m.SetGeometry(verts, 3, faces, 1), 1);
    ASSERT_EQ(m.ComputeFaceCentres(), 1);
    ASSERT_EQ(m.ComputeFaceNormals(), 1);
    m.ComputeBounds();
    // The midpoint of P0 and P1 moved a third (0.33333334) of the way to P2: x comes out one
    // bit below a plain third, z at it.
    const D3DVECTOR c = m.pFaceCentres[0];
    EXPECT_EQ(c.x, 0.5f + (0.0f - 0.5f) * 0.33333334f);
    EXPECT_NE(c.x, 1.0f / 3);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.z, 0.33333334f);
    EXPECT_EQ(m.pFaceNormals[0].x, 0.0f);
    EXPECT_EQ(m.pFaceNormals[0].y, 1.0f);
    EXPECT_EQ(m.pFaceNormals[0].z, 0.0f);
    // The radius reaches the vertex farthest from the centre: P1 lies about 0.745 away, P0 only
    // about 0.471.
    EXPECT_FLOAT_EQ(m.pFaceRadii[0], std::sqrt((1 - c.x) * (1 - c.x) + c.z * c.z));
    ASSERT_EQ(m.SetAxisFlags(), 1);
    EXPECT_EQ(m.pTriFlags[0], TRI_AXIS_Y);
    EXPECT_EQ(m.vBoxMin.x, 0.0f);
    EXPECT_EQ(m.vBoxMax.x, 1.0f);
    EXPECT_EQ(m.vBoxMax.z, 1.0f);
    EXPECT_EQ(m.vBoxCentre.x, 0.5f);
    EXPECT_EQ(m.vBoxCentre.y, 0.0f);
    // Half the diagonal of the box: its sides are 1, 0 and 1, so the radius is about 0.707.
    EXPECT_FLOAT_EQ(m.boxRadius, 0.5f * std::sqrt(2.0f));
    EXPECT_EQ(m.boxRadiusSq, m.boxRadius * m.boxRadius);
}

TEST(Meshes, AFaceNormalIsDividedByItsLength) {
    // (P2 - P0) x (P1 - P0) = (-5, 5, 0): divided by sqrt(50) each component is -0.707106769,
    // where a multiplication by the inverse length gives -0.707106829.
    Mesh m;
    const OxVertex verts[] = {V(0, 0, 0), V(1, 1, 0), V(0, 0, 5), V(2, 2, 2)};
    // The second face repeats vertex 3, so its edges and the length of its normal are 0. It must
    // keep a zero normal instead of dividing 0 by 0.
    const WORD faces[] = {0, 1, 2, 3, 3, 3};
    ASSERT_EQ(m.SetGeometry(verts, 4, faces, 2), 1);
    ASSERT_EQ(m.ComputeFaceNormals(), 1);
    const float length = std::sqrt(50.0f);
    EXPECT_EQ(m.pFaceNormals[0].x, -5.0f / length);
    EXPECT_EQ(m.pFaceNormals[0].y, 5.0f / length);
    EXPECT_EQ(m.pFaceNormals[0].z, 0.0f);
    EXPECT_NE(m.pFaceNormals[0].x, -5.0f * (1.0f / length));
    EXPECT_EQ(m.pFaceNormals[1].x, 0.0f);  // degenerate
    EXPECT_EQ(m.pFaceNormals[1].y, 0.0f);
}

TEST(Meshes, AxisTiesGoToYAndZNeedsAStrictlyLargerComponent) {
    Mesh m("ROAD WATER");
    const OxVertex verts[] = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
    const WORD faces[] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    ASSERT_EQ(m.SetGeometry(verts, 3, faces, 4), 1);
    // This call creates the normal array; its values are then overwritten by hand to set up the
    // ties.
    ASSERT_EQ(m.ComputeFaceNormals(), 1);
    m.pFaceNormals[0] = {0.5f, -0.5f, 0.1f};  // |x| = |y|: y
    m.pFaceNormals[1] = {-0.6f, 0.2f, 0.6f};  // |z| = |x|, the larger: x stays
    m.pFaceNormals[2] = {0.1f, 0.5f, -0.6f};  // z
    m.pFaceNormals[3] = {0, 0, 0};            // a degenerate face: y
    // Water and road can now come only from the mesh name, since this flag stands alone, and the
    // river bottom only from the flag, since the name lacks it.
    m.meshFlags = MESH_RIVERBOTTOM;
    ASSERT_EQ(m.SetTriangleFlags(), 1);
    const WORD extra = TRI_WATER | TRI_ROAD | TRI_RIVERBOTTOM;
    const std::vector<WORD> once(m.pTriFlags, m.pTriFlags + 4);
    EXPECT_EQ(once, (std::vector<WORD>{WORD(TRI_AXIS_Y | extra), WORD(TRI_AXIS_X | extra),
                                       WORD(TRI_AXIS_Z | extra), WORD(TRI_AXIS_Y | extra)}));
    // A second pass over the same normals must leave the same words, so the step can be repeated.
    ASSERT_EQ(m.SetTriangleFlags(), 1);
    EXPECT_EQ(std::vector<WORD>(m.pTriFlags, m.pTriFlags + 4), once);
}

TEST(Meshes, AnEmptyMeshHasTheStartingBoundsAndNoFaceData) {
    Mesh m;
    m.ComputeBounds();
    // The box starts inside out, minimum 100000 and maximum -100000, so that the first vertex
    // would replace both. With no vertices the two cancel and the centre is 0.
    EXPECT_EQ(m.vBoxMin.x, 100000.0f);
    EXPECT_EQ(m.vBoxMax.y, -100000.0f);
    EXPECT_EQ(m.vBoxCentre.z, 0.0f);
    EXPECT_EQ(m.ComputeFaceCentres(), 0);  // no positions, no faces
    EXPECT_EQ(m.ComputeFaceNormals(), 0);
    // Empty geometry is valid. The same computations that returned 0 before this call now succeed
    // with nothing to do.
    ASSERT_EQ(m.SetGeometry(nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(m.ComputeFaceCentres(), 1);
    EXPECT_EQ(m.ComputeFaceNormals(), 1);
    EXPECT_EQ(m.SetTriangleFlags(), 1);
    m.ComputeBounds();
    EXPECT_EQ(m.vBoxMin.z, 100000.0f);
}
