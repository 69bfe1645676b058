// The object renderer beyond the sizes it was made for: meshes larger than its first buffers,
// and system DAs with fewer frames than it asks for.
#include "tests/objects/render_world.h"

#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "shell/frame.h"
#include "world/da.h"

using host::D3DRecorder;

namespace {

// 1100 vertices and 600 triangles that all face the camera (each a FacingTriangle's corners).
OxMesh LargeMesh(const std::string& name) {
    OxMesh m;
    m.name = name;
    const Vec3 corners[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    for (int k = 0; k < 1100; ++k) {
        const Vec3& p = corners[k % 3];
        m.verts.push_back({{p.x, p.y, p.z - 0.001f * static_cast<float>(k)}, {0, 0, -1}, 0.001f * k, 0.5f});
    }
    for (int t = 0; t < 600; ++t) {
        const uint16_t base = static_cast<uint16_t>(3 * (t % 366));
        m.faces.insert(m.faces.end(), {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1)});
    }
    return m;
}

}  // namespace

TEST(ObjRenderLimits, MeshesLargerThanTheFirstBuffersAreDrawnWhole) {
    KdfWriter a = RenderWorld::Archive();
    AddModelType(a, 950, KIND_UNIT, OneFrameModel({LargeMesh("CHROME"), LargeMesh("HULL")}));
    RenderWorld w(a);
    ASSERT_TRUE(w.ok);
    QGameObj* u = w.Create(950);
    ASSERT_NE(u, nullptr);
    u->oFlags |= OF_INVULNERABLE;  // a chrome pass over the hull, whose coordinates come back
    QMesh* hull = u->nodes[0].meshes->pNext;
    ASSERT_EQ(hull->nVerts, 1100u);
    const std::vector<float> uv(hull->pUV0, hull->pUV0 + 2 * hull->nVerts);
    D3DRecorder rec;
    u->QGameObj::Render();
    const auto draws = MeshDrawsOf(rec);
    ASSERT_EQ(draws.size(), 4u);
    for (const auto& d : draws) {
        EXPECT_EQ(d.indexCount, 1800u);
        EXPECT_EQ(d.vertexCount, 1100u);
    }
    EXPECT_EQ(std::vector<float>(hull->pUV0, hull->pUV0 + 2 * hull->nVerts), uv);
    // Grown once, the buffers stay: the next frame allocates nothing.
    const WORD* indices = KeptIndices();
    u->QGameObj::Render();
    EXPECT_EQ(KeptIndices(), indices);
    EXPECT_EQ(std::vector<float>(hull->pUV0, hull->pUV0 + 2 * hull->nVerts), uv);
}

TEST(ObjRenderLimits, AFrameASystemDADoesNotHaveDrawsUntextured) {
    KdfWriter a = RenderWorld::Archive(0, 0, 3);
    AddModelType(a, 951, KIND_UNIT, OneFrameModel({BoxMesh("CHROME", {1, 1, 1})}));
    AddModelType(a, 952, KIND_BUILDING, OneFrameModel({BoxMesh("ANT", {0.2f, 5, 0.2f})}));
    RenderWorld w(a);
    ASSERT_TRUE(w.ok);
    QGameObj* u = w.Create(951);
    QGameObj* b = w.Create(952, {110, 0, 100});
    ASSERT_TRUE(u && b);
    u->oFlags |= OF_GLOWING;
    b->oFlags |= OF_IN_VIEW;
    for (DWORD frame : {0u, 1u, 5u}) {
        g_elecFrame = frame;
        D3DRecorder rec;
        u->QGameObj::Render();
        b->QGameObj::Render();
        ASSERT_FALSE(rec.Draws().empty());
        for (const auto& d : rec.Draws())
            EXPECT_EQ(d.texture[0], nullptr) << frame;
    }
}
