// The shapes and pictures of the data builder.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/writers/images.h"
#include "tools/writers/primitives.h"

namespace {

Vec3 P(const OxMesh& m, uint16_t i) {
    return {m.verts[i].pos[0], m.verts[i].pos[1], m.verts[i].pos[2]};
}

Vec3 Minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot3(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The game's face normal of triangle f: (P2 - P0) x (P1 - P0).
Vec3 FaceNormal(const OxMesh& m, size_t f) {
    Vec3 p0 = P(m, m.faces[f]), e1 = Minus(P(m, m.faces[f + 1]), p0), e2 = Minus(P(m, m.faces[f + 2]), p0);
    return {e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
}

}  // namespace

TEST(Primitives, EveryTrianglesGameNormalPointsIntoTheShapeAndEveryVertexNormalOut) {
    const Vec3 at = {1, 2, 3};
    // A vase, its profile given upward and the same one downward: both face out.
    const std::vector<LathePoint> vase = {{0.5f, -1}, {1, -0.5f}, {0.6f, 0.5f}, {0.8f, 1}};
    const std::vector<LathePoint> downward(vase.rbegin(), vase.rend());
    for (const OxMesh& m :
         {BoxMesh("b", {2, 4, 6}, at), CylinderMesh("c", 1.5f, 3, 7, at), SphereMesh("s", 2, 5, 6, at),
          ConeMesh("cone", 1.5f, 3, 9, at), WedgeMesh("w", {2, 1, 3}, at), WedgeMesh("mirrored", {-2, 1, -3}, at),
          CapsuleMesh("cap", 0.5f, 3, 8, at), LatheMesh("vase", vase, 10, at), LatheMesh("down", downward, 10, at)}) {
        ASSERT_FALSE(m.faces.empty()) << m.name;
        ASSERT_EQ(m.faces.size() % 3, 0u);
        // The middle of the solid: the mean of its corners (the middle of a wedge lies low and back).
        Vec3 mid = {0, 0, 0};
        for (const OxVertexRec& v : m.verts)
            mid = {mid.x + v.pos[0] / m.verts.size(), mid.y + v.pos[1] / m.verts.size(), mid.z + v.pos[2] / m.verts.size()};
        for (size_t f = 0; f < m.faces.size(); f += 3) {
            Vec3 p0 = P(m, m.faces[f]), p1 = P(m, m.faces[f + 1]), p2 = P(m, m.faces[f + 2]);
            Vec3 out = {(p0.x + p1.x + p2.x) / 3 - mid.x, (p0.y + p1.y + p2.y) / 3 - mid.y,
                        (p0.z + p1.z + p2.z) / 3 - mid.z};
            EXPECT_LT(Dot3(FaceNormal(m, f), out), 0) << m.name << " face " << f / 3;
            for (int k = 0; k < 3; ++k) {
                const float* n = m.verts[m.faces[f + k]].normal;
                EXPECT_GT(Dot3({n[0], n[1], n[2]}, out), 0) << m.name << " face " << f / 3;
            }
        }
        for (const OxVertexRec& v : m.verts) {
            float len =
                std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
            EXPECT_NEAR(len, 1, 1e-5) << m.name;
            EXPECT_GE(v.u, 0);
            EXPECT_LE(v.v, 1);
        }
    }
    const OxMesh box = BoxMesh("b", {2, 4, 6}, at);
    EXPECT_EQ(box.verts.size(), 24u);
    EXPECT_EQ(box.faces.size(), 36u);
    const OxMesh quad = QuadMesh("q", 2, 4, at);
    EXPECT_EQ(quad.verts[2].pos[2], 5.0f);
    EXPECT_EQ(quad.verts[0].normal[1], 1.0f);
}

TEST(Primitives, ACubeSeenStraightFromTheFrontKeepsItsTwoFrontTriangles) {
    // The game keeps a face when (eye - a corner) . normal <= 0.
    const OxMesh cube = BoxMesh("cube", {2, 2, 2});
    const Vec3 eye = {0, 0, 10};
    std::vector<size_t> kept;
    for (size_t f = 0; f < cube.faces.size(); f += 3)
        if (Dot3(Minus(eye, P(cube, cube.faces[f])), FaceNormal(cube, f)) <= 0) kept.push_back(f);
    ASSERT_EQ(kept.size(), 2u);
    for (size_t f : kept)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(P(cube, cube.faces[f + k]).z, 1.0f);
}

TEST(Primitives, ADockMarkerIsTheRightAngledTriangleTheModelTypeReads) {
    const OxMesh d = DockMarkerMesh(3, {1, 2, 3}, {0, 0, 4}, {0, 2, 0});
    EXPECT_EQ(d.name, "DOCK3");
    ASSERT_EQ(d.verts.size(), 3u);
    EXPECT_EQ(d.verts[1].pos[2], 4.0f);  // one along the direction
    EXPECT_EQ(d.verts[2].pos[1], 2.5f);  // a half along up
    EXPECT_EQ(d.faces, (std::vector<uint16_t>{0, 1, 2}));
}

TEST(Pictures, ProceduralPicturesAreBlueGreenRedRowsFromTheTop) {
    const Picture c = CheckerPicture(4, 2, {255, 0, 0}, {0, 0, 255}, 2);
    EXPECT_EQ(c.bgr.size(), 24u);
    EXPECT_EQ(c.bgr.substr(0, 3), std::string("\x00\x00\xFF", 3));  // red at the top left
    EXPECT_EQ(c.bgr.substr(6, 3), std::string("\xFF\x00\x00", 3));  // blue from x = 2
    const Picture g = GradientPicture(1, 3, {0, 0, 0}, {200, 100, 50}, true);
    EXPECT_EQ(g.bgr.substr(0, 3), std::string("\x00\x00\x00", 3));
    EXPECT_EQ(g.bgr.substr(3, 3), std::string("\x19\x32\x64", 3));
    EXPECT_EQ(g.bgr.substr(6, 3), std::string("\x32\x64\xC8", 3));
    // A ring is dark at its centre and its corners and bright three quarters of the way out.
    const Picture ring = RingPicture(9, 9, {0, 0, 200});
    EXPECT_EQ(ring.bgr.substr((4 * 9 + 4) * 3, 3), std::string(3, '\0'));
    EXPECT_EQ(ring.bgr.substr(0, 3), std::string(3, '\0'));
    EXPECT_GT(static_cast<uint8_t>(ring.bgr[(4 * 9 + 7) * 3]), 100);
    const Picture a = NoisePicture(16, 16, {0, 0, 0}, {255, 255, 255}, 5);
    EXPECT_EQ(a.bgr, NoisePicture(16, 16, {0, 0, 0}, {255, 255, 255}, 5).bgr);
    EXPECT_NE(a.bgr, NoisePicture(16, 16, {0, 0, 0}, {255, 255, 255}, 6).bgr);
}
