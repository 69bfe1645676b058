// The terrain entry read by the game's loader: the head and fog defaults, the log, the meshes
// and their vertex arrays, the textures, the map-def grid, the classes, the slots and Release.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/crt.h"
#include "platform/surface_util.h"
#include "platform/texture_man.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tests/world/terrain_world.h"
#include "world/da.h"

namespace {

// A DA of one 2 x 2 frame.
ByteWriter OneFrameDA() {
    DASource da;
    da.frames.push_back(SolidFrame(1, 1, 2, 2, {10, 20, 30}));
    return DARecord(da);
}

// Every kind of surface: ground, water with alpha, lava, sky, moon, fog layers.
TerrainSource EveryKind() {
    // Later tests reach these meshes by the order of the calls: 0 land, 1 water, 2 lava, 3 sky, 4
    // moon, 5 the fog layer, 6 the fog layer that is also water, 7 glass. A mesh inserted in the
    // middle shifts every expected flag, name and colour that follows it.
    TerrainSource t;
    AddTerrainMesh(t, FlatGroundMesh("land", 0, 0, 16, 16, 0, 8), 0x0B);
    // The odd spelling checks two things at once: the kind is found without regard to case, and
    // the stored name comes back in capitals as WATER.
    TerrainMeshSource water = FlatGroundMesh("WaTeR", 16, 0, 32, 16, 1, 8);
    water.alpha = 0.5f;
    AddTerrainMesh(t, water, 0x06);
    AddTerrainMesh(t, FlatGroundMesh("lava", 32, 0, 48, 16, 0, 8));
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 64, 64, 30, 32, true));
    AddTerrainMesh(t, UprightQuadMesh("moon", {8, 20, 8}, 4, 0, -1));
    TerrainMeshSource fog = FlatGroundMesh("foglayer", 0, 16, 16, 32, 20, 8, true);
    fog.alpha = 0.25f;
    AddTerrainMesh(t, fog);
    // One name that holds both words must earn the water flag and the fog-layer flag together.
    TerrainMeshSource wetFog = FlatGroundMesh("waterfoglayer", 16, 16, 32, 32, 20, 8, true);
    wetFog.alpha = 0.25f;
    AddTerrainMesh(t, wetFog);
    // This name matches no special kind, so the only flag the mesh can get is the one its alpha
    // gives it.
    TerrainMeshSource glass = FlatGroundMesh("glass", 32, 16, 48, 32, 0, 8);
    glass.alpha = 0.75f;
    AddTerrainMesh(t, glass);
    return t;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(TerrainLoad, TheMarkerMatchesWithoutRegardToCaseOnly) {
    // The whole string is compared: one trailing blank or a different last digit is enough to
    // refuse the entry.
    struct Case {
        const char* marker;
        bool loads;
    } cases[] = {{"TERX01.00", true}, {"terx01.00", true}, {"TeRx01.00", true},
                 {"TERX01.01", false}, {"TERX01.00 ", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        TerrainWorld w;
        TerrainSource t = FlatTerrain();
        t.marker = c.marker;
        EXPECT_EQ(w.Load(t) != nullptr, c.loads);
        // The marker is logged before it is judged, so its line is expected for refused entries as
        // well as for accepted ones.
        EXPECT_TRUE(Has(w.LogLines(), c.marker));
    }
}

TEST(TerrainLoad, TheHeadGivesTheFogDefaultsAndTheLogFollowsTheSteps) {
    TerrainWorld w;
    // Bumps are fetched during Load and only while this is set, so it must be on before the call.
    g_sysInfo.MultiTex = 1;
    TerrainSource t = FlatTerrain();
    // The three reserved words get different values, so that two of them read in the wrong order
    // would show.
    t.reserved1 = 7;
    t.reserved2 = 8;
    t.reserved3 = 9;
    t.width = 300;
    t.depth = 200;
    t.base[0] = 0.5f, t.base[1] = 0.25f, t.base[2] = 1.0f;
    t.text = "a string";
    // The second mesh raises the class count to 2, which gives the bump and extra arrays below one
    // entry for each mesh.
    AddFlatGround(t, "more", 64, 0, 80, 16, 0, 0x0B);
    // Id 0 means no bump: the texture stays null and no line is logged, so the expected log goes
    // from bump 3 straight to the marker.
    t.bumpIds = {3, 0};
    t.extraA = {11, 12};
    t.extraB = {13, 14};
    KdfWriter k;
    k.Add(3, KIND_DA, "DABump", "", OneFrameDA());
    QTerrain* terrain = w.Load(t, k);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->reserved1, 7u);
    EXPECT_EQ(terrain->reserved2, 8u);
    EXPECT_EQ(terrain->reserved3, 9u);
    EXPECT_EQ(terrain->width, 300.0f);
    EXPECT_EQ(terrain->depth, 200.0f);
    EXPECT_EQ(terrain->fogDensity, 1.0f);
    EXPECT_EQ(terrain->fogStart, 60.0f);
    EXPECT_EQ(terrain->fogEnd, 80.0f);
    EXPECT_EQ(terrain->fogStart2, 39000.0f);
    EXPECT_EQ(terrain->fogEnd2, 40000.0f);
    // The fog colour is the base colour with each part scaled by 255 and cut down: 0.5 gives 127.5
    // and so 7F, 0.25 gives 63.75 and so 3F, 1.0 gives FF. The top byte stays 0, and both fogs
    // begin with the same colour.
    EXPECT_EQ(terrain->fogColour, 0x007F3FFFu);
    EXPECT_EQ(terrain->fogColour2, 0x007F3FFFu);
    ASSERT_EQ(terrain->classCount, 2u);
    EXPECT_EQ(terrain->extraA[1], 12u);
    EXPECT_EQ(terrain->extraB[0], 13u);
    // The bump is loaded (multi-texturing is on) and gives its first frame's texture.
    const QDA* bump = dynamic_cast<const QDA*>(g_kdf.Slot(3).object);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(terrain->bumpTextures[0], bump->frames[0].texture);
    EXPECT_EQ(terrain->bumpTextures[1], nullptr);

    // These lines fix the order of the load: bumps come before the marker, meshes before textures,
    // and the map-def grid is built only after the surface attributes are set. A step moved within
    // the loader has to be moved here too.
    const std::vector<std::string> expected = {"Load Bump 3...",
                                               "TERX01.00",
                                               "a string",
                                               "loading surface meshes...",
                                               "loading surface meshes...OK",
                                               "loading surface textures...",
                                               "loading surface textures...OK",
                                               "setting surface attribs...",
                                               "setting surface attribs...OK",
                                               "build map def...",
                                               "build map def...OK",
                                               "filter FTW meshes...",
                                               "filter FTW meshes...OK",
                                               "link opt pointers...",
                                               "link opt pointers...OK",
                                               "ResetTriDist()...OK"};
    std::vector<std::string> lines = w.LogLines();
    // The log may hold other lines before the first expected one and after the last, but none in
    // between: the comparison takes one unbroken run from here.
    auto from = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(from, lines.end());
    // The length is capped at what the log still holds, so a load that stops early gives a shorter
    // list and a readable mismatch instead of a read past the end.
    EXPECT_EQ(std::vector<std::string>(from, from + std::min<ptrdiff_t>(lines.end() - from, expected.size())),
              expected);
}

TEST(TerrainLoad, BumpsLoadOnlyWhileMultiTexturingIsOn) {
    for (LONG multiTex : {0, 1}) {
        TerrainWorld w;
        g_sysInfo.MultiTex = multiTex;
        TerrainSource t = FlatTerrain();
        t.bumpIds = {3};
        KdfWriter k;
        k.Add(3, KIND_DA, "DABump", "", OneFrameDA());
        QTerrain* terrain = w.Load(t, k);
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(g_kdf.Slot(3).object != nullptr, multiTex == 1);
        EXPECT_EQ(terrain->bumpTextures[0] != nullptr, multiTex == 1);
        // The line appears with multi-texturing off as well, so it tells that a bump was named and
        // not that it was loaded. The slot and the texture pointer are what prove the load.
        EXPECT_TRUE(Has(w.LogLines(), "Load Bump 3..."));
    }
}

TEST(TerrainLoad, MeshesTakeTheirFlagsColoursAndFirstVertexColours) {
    TerrainWorld w;
    // The water's vertex alphas come from this generator. Seeding it here and again before the
    // water check lets the test replay the same numbers; that works because the land, loaded
    // before the water, draws none.
    host::srand(77);
    TerrainSource t = EveryKind();
    // One ground vertex faces down.
    t.meshes[0].verts[0].normal[1] = -1;
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->meshCount, 8);
    // The flags follow from the name and the alpha: a name can set several of them, and a mesh
    // with an alpha above 0 gets MESH_OWN_ALPHA in addition.
    const DWORD flags[8] = {0, MESH_WATER | MESH_OWN_ALPHA, MESH_LAVA, MESH_SKY, MESH_MOON,
                            MESH_FOGLAYER | MESH_OWN_ALPHA, MESH_WATER | MESH_FOGLAYER | MESH_OWN_ALPHA, MESH_OWN_ALPHA};
    const char* names[8] = {"LAND", "WATER", "LAVA", "SKY", "MOON", "FOGLAYER", "WATERFOGLAYER", "GLASS"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(terrain->meshes[i]->name, names[i]);
        EXPECT_EQ(terrain->meshes[i]->meshFlags, flags[i]);
    }
    // Alpha 0 keeps the colour opaque; 0.5 gives the byte trunc(0.5 x 255).
    EXPECT_EQ(terrain->meshes[0]->meshColor, 0xFFFFFFFFu);
    EXPECT_EQ(terrain->meshes[1]->meshColor >> 24, 127u);

    // The first vertex colours, by the first rule that matches.
    const TerrainVertexList& land = terrain->drawVerts[0];
    EXPECT_EQ(land.verts[0].diffuse, 0x001F1F1Fu);  // normal (0, -1, 0)
    EXPECT_EQ(land.verts[1].diffuse, 0x00D2D2D2u);  // normal (0, 1, 0)
    // Replays the sequence from its start. The loop must draw exactly one number for each vertex,
    // in vertex order, or all later alphas disagree.
    host::srand(77);
    const TerrainVertexList& water = terrain->drawVerts[1];
    for (DWORD j = 0; j < water.count; ++j) {
        const float r = static_cast<float>(host::rand()) / 32767.0f;
        // The random part r runs from 0 to 1, so the alpha runs from 64 to 128: a draw of 0 gives
        // 1 x 64, and a draw of 32767 gives 2 x 64.
        const DWORD a = static_cast<DWORD>((r + 1.0f) * 64.0f);
        EXPECT_EQ(water.verts[j].diffuse, (a << 24) | 0x808080u) << j;
        EXPECT_GE(a, 64u);
        EXPECT_LE(a, 128u);
    }
    EXPECT_EQ(terrain->drawVerts[2].verts[0].diffuse, 0x00FFFFFFu);  // lava
    EXPECT_EQ(terrain->drawVerts[3].verts[0].diffuse, 0x00FFFFFFu);  // sky
    EXPECT_EQ(terrain->drawVerts[4].verts[0].diffuse, 0x00D2D2D2u);  // the moon is lit as ground
    // The glass alpha is 0.75 x 255 = 191.25, cut to 191, which is BF; it sits above the same D2
    // shade that the upward land vertices get.
    EXPECT_EQ(terrain->drawVerts[7].verts[0].diffuse, 0xBF000000u | 0xD2D2D2u);  // alpha of its own, shaded
    // A 2 x 2 fog layer: the centre vertex is inside, every other on the rim. A fog layer that is
    // also water takes the water's colour inside and a rim of its own.
    for (int i : {5, 6}) {
        const TerrainVertexList& fog = terrain->drawVerts[i];
        // A 16 x 16 layer in steps of 8 has 3 x 3 vertices, so index 4 is the one vertex that does
        // not touch the edge.
        ASSERT_EQ(fog.count, 9u);
        // Mesh 6 has the water's random alpha at its centre, so only the colour below the alpha
        // byte can be compared there.
        if (i == 5)
            EXPECT_EQ(fog.verts[4].diffuse, 0xF2404040u);
        else
            EXPECT_EQ(fog.verts[4].diffuse & 0xFFFFFF, 0x808080u);
        for (int j : {0, 1, 2, 3, 5, 6, 7, 8}) {
            EXPECT_EQ(fog.verts[j].diffuse, i == 5 ? 0xFF000000u : 0xE6404040u) << j;
            EXPECT_EQ(terrain->baseVerts[i].verts[j].diffuse, fog.verts[j].diffuse);
        }
    }
    // The second texture coordinates from the position; the sky's at its own scale.
    const TerrainVertex& v = land.verts[4];
    EXPECT_EQ(v.pos.x, 8.0f);
    // The factor is 1/512, so x = 8 gives 0.015625. Both numbers are exact in binary, which is why
    // plain equality holds here.
    EXPECT_EQ(v.tu2, 8.0f * 0.001953125f);
    EXPECT_EQ(v.tv2, v.pos.z * 0.001953125f);
    EXPECT_EQ(v.tu, 8.0f / 32.0f);
    const TerrainVertex& s = terrain->drawVerts[3].verts[1];
    EXPECT_EQ(s.tu2, s.pos.x * 0.00005f);
    EXPECT_EQ(s.tv2, s.pos.z * 0.00005f);
    // The lit copy, and the triangle copies.
    for (LONG i = 0; i < terrain->meshCount; ++i) {
        const TerrainVertexList &d = terrain->drawVerts[i], &b = terrain->baseVerts[i];
        // The counts are asserted first because the loops below use them to index both vertex
        // arrays and the mesh's own triangle list.
        ASSERT_EQ(d.count, terrain->meshes[i]->nVerts);
        ASSERT_EQ(b.count, d.count);
        ASSERT_EQ(d.triCount, terrain->meshes[i]->nFaces);
        for (DWORD j = 0; j < d.count; ++j)
            EXPECT_EQ(std::memcmp(&d.verts[j], &b.verts[j], sizeof(TerrainVertex)), 0);
        for (DWORD j = 0; j < d.triCount * 3; ++j)
            EXPECT_EQ(d.tris[j], terrain->meshes[i]->pFaces[j]);
    }
}

TEST(TerrainLoad, TexturesAreMadeOnlyForMeshesThatUseThem) {
    TerrainWorld w;
    TerrainSource t = EveryKind();
    // 0: ground first (3 levels), then a fog layer; 1: used by nobody; 2: width 0; 3 to 7: the
    // water's, the sky's, the moon's, the fog layer's and the glass's (1 level each).
    TerrainTextureSource red{4, 4, ""};
    // The length 3 is needed: the bytes begin with zeros, and without it the string would end at
    // the first one and stay empty. Sixteen texels of three bytes fill the 4 x 4 picture.
    for (int i = 0; i < 16; ++i)
        red.bgr += std::string("\x00\x00\xFF", 3);
    TerrainTextureSource grey{8, 8, std::string(192, '\x40')};
    t.textures = {red, grey, {0, 0, ""}, grey, red, red, red, red};
    // No mesh names texture 1, the lava names the empty texture 2, and texture 0 is shared by the
    // land and the wet fog layer.
    const uint16_t used[8] = {0, 3, 2, 4, 5, 6, 0, 7};
    for (int i = 0; i < 8; ++i)
        t.meshes[static_cast<size_t>(i)].texture = used[i];
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->textureCount, 8);
    // A surface without the mip-map flag has a single level, so the count is read only when the
    // flag says it is valid. DirectDraw wants dwSize filled in before the call.
    auto levels = [&](int k) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        terrain->textureSurfaces[k]->GetSurfaceDesc(&d);
        return (d.dwFlags & DDSD_MIPMAPCOUNT) ? d.dwMipMapCount : 1;
    };
    ASSERT_NE(terrain->textures[0], nullptr);
    // Three levels are 4 x 4, 2 x 2 and 1 x 1. The land comes first in mesh order and decides
    // this; the fog layer that uses the same texture later does not reduce it.
    EXPECT_EQ(levels(0), 3u);
    EXPECT_EQ(terrain->textures[1], nullptr);
    EXPECT_EQ(terrain->textures[2], nullptr);
    ASSERT_NE(terrain->textures[3], nullptr);
    for (int k = 3; k < 8; ++k)
        EXPECT_EQ(levels(k), 1u) << k;
    // Bytes 00 00 FF are blue, green, red: the texel is red.
    EXPECT_EQ(SurfGetPixelRGB(terrain->textureSurfaces[0], 1, 1) & 0xFFFFFF, 0xFF0000u);
    // The record after one passed over is read where it lies: the water's texture is grey.
    EXPECT_EQ(SurfGetPixelRGB(terrain->textureSurfaces[3], 0, 0) & 0xFFFFFF, 0x404040u);
    for (LONG i = 0; i < terrain->meshCount; ++i) {
        const WORD k = terrain->meshTexture[i];
        // The lava is the special case: it names a texture of width 0, so no texture was made and
        // both sides are null.
        EXPECT_EQ(terrain->meshes[i]->ppStageTex[0], k == 0xFFFF ? nullptr : terrain->textures[k]) << i;
        EXPECT_EQ(terrain->meshes[i]->ppStageSurf[0], k == 0xFFFF ? nullptr : terrain->textureSurfaces[k]);
    }
}

TEST(TerrainLoad, TheMapDefGridListsEachTriangleOncePerCellAndIsDumped) {
    TerrainWorld w;
    TerrainSource t;
    TerrainMeshSource tri;
    tri.name = "ground";
    // The triangle runs from x = 3.2 to x = 5.0 and stays below z = 1, so it crosses one cell
    // border in x and none in z. That puts it in cells 1 and 2 of row 0.
    AddTerrainVertex(tri, {3.2f, 0, 0.2f}, 1);
    AddTerrainVertex(tri, {3.2f, 0, 1.0f}, 1);
    AddTerrainVertex(tri, {5.0f, 0, 0.2f}, 1);
    AddSurfaceTriangle(tri, 0, 1, 2, {0, 1, 0});
    AddTerrainMesh(t, tri);
    // Sky, moon and fog layers stay out of the grid.
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 8, 8, 9, 8, true));
    AddTerrainMesh(t, FlatGroundMesh("moon", 0, 0, 8, 8, 9, 8));
    AddTerrainMesh(t, FlatGroundMesh("foglayer", 0, 0, 8, 8, 9, 8, true));
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    int cells = 0;
    // The whole grid is counted, because a sky, moon or fog layer let in by mistake would fill
    // cells far from the triangle.
    for (int i = 0; i < kMapDefCells * kMapDefCells; ++i)
        cells += terrain->mapDef[i] != nullptr;
    EXPECT_EQ(cells, 2);
    for (int cx : {1, 2}) {
        // Row 0 is the start of the array, so the cell's x alone is the index.
        const MapDefNode* n = terrain->mapDef[cx];
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->entry.mesh, 0);
        EXPECT_EQ(n->entry.tri, 0);
        EXPECT_EQ(n->next, nullptr);
    }
    // The dump has one line for each cell that is not empty: the cell's x and z, then a mesh and
    // triangle number for every entry, ended by a carriage return and a line feed.
    EXPECT_EQ(w.device.h.ReadFile("MapDef.txt"), "(1, 0) : 0 0, \r\n(2, 0) : 0 0, \r\n");
}

TEST(TerrainLoad, ClassesGoIntoTheTriangleFlagsAndTheSlotsTakeSkiesAndMoons) {
    TerrainWorld w;
    g_sysInfo.MultiTex = 1;
    TerrainSource t;
    // Mesh numbers used below: 0 land, 1 river bottom, 2 sky, 3 to 6 the moons, 7 sky2, 8 sky3, 9
    // beyond. There is one sky and one moon more than there are slots.
    AddTerrainMesh(t, FlatGroundMesh("land", 0, 0, 8, 8, 0, 8), 0x0B);
    // Of the class 0x106 only 06 survives; moved up one byte it is 0x0600, and with the river
    // bottom's 0x1000 it makes the 0x1600 expected below.
    AddTerrainMesh(t, FlatGroundMesh("riverbottom", 8, 0, 16, 8, -1, 8), 0x106);
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 8, 8, 30, 8, true), 0, 3);
    for (const char* name : {"moon1", "moon2", "moon3", "moon4"})
        AddTerrainMesh(t, UprightQuadMesh(name, {4, 20, 4}, 2, 1, 0));
    AddTerrainMesh(t, FlatGroundMesh("sky2", 0, 0, 8, 8, 31, 8, true));
    AddTerrainMesh(t, FlatGroundMesh("sky3", 0, 0, 8, 8, 32, 8, true));
    AddTerrainMesh(t, FlatGroundMesh("beyond", 16, 0, 24, 8, 0, 8));
    // The class count stops before the last three meshes: they get no class and no bump.
    t.classes.resize(7);
    KdfWriter k;
    k.Add(3, KIND_DA, "DABump", "", OneFrameDA());
    QTerrain* terrain = w.Load(t, k);
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->classCount, 7u);
    auto triFlags = [&](int mesh, int tri) { return terrain->meshes[mesh]->pTriFlags[tri]; };
    EXPECT_EQ(triFlags(0, 0) & 0xFF00, 0x0B00);
    EXPECT_EQ(triFlags(0, 1) & 0xFF00, 0x0B00);
    EXPECT_EQ(triFlags(1, 0) & 0xFF00, 0x1600);  // the low byte only, and the river bottom's 0x1000
    EXPECT_EQ(triFlags(9, 0) & 0xFF00, 0);
    EXPECT_EQ(triFlags(0, 0) & 0xFF, TRI_AXIS_Y);
    // The first two skies with their bump and index, the first three moons.
    EXPECT_EQ(terrain->skyMesh[0], terrain->meshes[2]);
    EXPECT_EQ(terrain->skyIndex[0], 2);
    EXPECT_NE(terrain->skyBump[0], nullptr);
    EXPECT_EQ(terrain->skyBump[0], terrain->bumpTextures[2]);
    EXPECT_EQ(terrain->skyMesh[1], terrain->meshes[7]);
    EXPECT_EQ(terrain->skyIndex[1], 7);
    EXPECT_EQ(terrain->skyBump[1], nullptr);
    // The fourth moon, mesh 6, finds no free slot and must not push out an earlier one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(terrain->moonMesh[i], terrain->meshes[3 + i]);
}

TEST(TerrainLoad, ReleaseLogsAndFreesEverythingAlsoAfterAFailedLoad) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        TerrainWorld w;
        TerrainSource t = EveryKind();
        t.textures = {{4, 4, std::string(48, '\x20')}};
        t.meshes[0].texture = 0;
        // The broken index sits in the last mesh, so the load fails with seven meshes already
        // built, and Release has real work to do on a half-made terrain.
        if (fails) t.meshes.back().faces[0] = 200;  // a vertex the mesh does not have
        QTerrain* terrain = w.Load(t);
        EXPECT_EQ(terrain == nullptr, fails);
        // Load returns null after a failure, but the object stays in its archive slot; this is the
        // way to reach it and release it.
        QTerrain* held = dynamic_cast<QTerrain*>(g_kdf.Slot(kTerrainId).object);
        ASSERT_NE(held, nullptr);
        // The global is pointed at this terrain so that the check below can see Release clear it.
        g_pTerrain = held;
        held->Release();
        EXPECT_EQ(g_pTerrain, nullptr);
        EXPECT_EQ(held->meshCount, 0);
        EXPECT_EQ(held->meshes[0], nullptr);
        EXPECT_EQ(held->drawVerts[0].verts, nullptr);
        EXPECT_EQ(held->baseVerts[0].verts, nullptr);
        EXPECT_EQ(held->textures, nullptr);
        EXPECT_EQ(held->cellFlags, nullptr);
        EXPECT_EQ(held->mapDef[0], nullptr);
        EXPECT_EQ(held->name, nullptr);
        EXPECT_TRUE(Has(w.LogLines(), "Release TERRAIN : TERRTest"));
        // The archive destroys it without a second Release's harm.
        g_kdf.Release(kTerrainId);
    }
}

TEST(TerrainLoad, SegmentsThatAreParallelNeverCross) {
    EXPECT_EQ(SegmentsCross2D({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}), 0);
    // Segments that overlap along one line share many points, yet they count as parallel and give
    // 0.
    EXPECT_EQ(SegmentsCross2D({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}), 0);  // on one line
    // The two diagonals of a square meet at x = 1, z = 1, which is the ordinary crossing.
    EXPECT_EQ(SegmentsCross2D({0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}), 1);
}

TEST(TerrainLoad, EveryGroundMeshShowsItsLineInTheLoadingLog) {
    TerrainWorld w;
    ASSERT_EQ(g_pBackSurf, nullptr);  // the lines are kept, nothing is drawn
    g_bLoadingText = 1;
    // The line count is a global that outlives a test, so it is set to 0 before the load and again
    // at the end.
    g_nLoadingLines = 0;
    ASSERT_NE(w.Load(EveryKind()), nullptr);
    std::vector<std::string> kept(g_loadingLines, g_loadingLines + g_nLoadingLines);
    // Skies, moons and both fog layers leave no line, even the fog layer that is also water.
    EXPECT_EQ(kept, (std::vector<std::string>{"> loading terrain mesh: LAND...OK", "> loading terrain mesh: WATER...OK",
                                              "> loading terrain mesh: LAVA...OK",
                                              "> loading terrain mesh: GLASS...OK"}));
    g_nLoadingLines = 0;
}
