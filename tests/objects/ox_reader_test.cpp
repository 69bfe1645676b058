// The object-file reader: a model written by the writer loads back as the reader makes it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/surface_util.h"
#include "tests/objects/ox_fixture.h"
#include "tools/writers/byte_writer.h"

TEST_F(OxReader, AWrittenModelLoadsBackAsTheReaderMakesIt) {
    ASSERT_EQ(Load(Sample()), 1);
    EXPECT_EQ(g_oxLoadStep, 0);
    EXPECT_EQ(file.Remaining(), 0u);

    // The tree: the top frame under the root, its child under it.
    ASSERT_EQ(Children(root).size(), 1u);
    QFrame* body = root.TopFrame();
    EXPECT_STREQ(body->frameName, "Body");
    EXPECT_EQ(body->frameId, 1u);
    EXPECT_EQ(body->parentId, 0u);
    EXPECT_EQ(body->vPivot.y, 2.5f);
    ASSERT_EQ(Children(*body).size(), 1u);
    QFrame* turret = body->pChild;
    EXPECT_STREQ(turret->frameName, "Turret");
    EXPECT_EQ(turret->pParent, body);

    // Tracks: the base track is 0 and gains a copy of its last key a key number later; set k is
    // track k; every track loops; the index covers the whole tree.
    for (QFrame* f : {body, turret}) {
        ASSERT_EQ(f->nTracks, 3u);
        EXPECT_STREQ(f->Track(0)->setName, "AS_BASE");
        EXPECT_STREQ(f->Track(1)->setName, "AS_WALK");
        EXPECT_STREQ(f->Track(2)->setName, "AS_DIE");
        for (DWORD k = 0; k < 3; ++k) {
            EXPECT_EQ(f->Track(k)->trackNumber, k);
            EXPECT_EQ(f->Track(k)->trackFlags, TRACK_LOOP);
            EXPECT_EQ(f->Track(k)->pFrame, f);
        }
    }
    const QAnimTrack* base = body->Track(0);
    ASSERT_EQ(base->nKeys, 4);
    EXPECT_EQ(base->pLastKey, &base->pKeys[3]);
    EXPECT_EQ(base->pKeys[3].keyTime, 3.0f);
    EXPECT_EQ(base->pKeys[3].vTrans.x, 2.0f);
    EXPECT_EQ(base->pKeys[3].vScale.z, 3.0f);
    EXPECT_EQ(base->pKeys[1].vTransDelta.x, 1.0f);
    EXPECT_EQ(base->pKeys[2].vTransDelta.x, 0.0f);
    EXPECT_EQ(base->pKeys[2].vScaleDelta.x, 0.0f);
    EXPECT_EQ(body->Track(1)->nKeys, 2);  // set tracks get no extra key
    EXPECT_EQ(body->Track(1)->pKeys[1].keyTime, 10.0f);
    EXPECT_EQ(turret->Track(2)->nKeys, 3);

    // Meshes: names upper-cased with their flags, colour alpha 0x80, geometry and texture.
    std::vector<QMesh*> meshes = Meshes(*body);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_STREQ(meshes[0]->name, "HULL");
    EXPECT_STREQ(meshes[1]->name, "DECK");
    EXPECT_EQ(meshes[0]->meshColor, 0x80FF7F00u);
    EXPECT_EQ(meshes[0]->pColors[0], 0x80FF7F00u);
    EXPECT_EQ(meshes[0]->nVerts, 24u);
    EXPECT_EQ(meshes[0]->nFaces, 12u);
    EXPECT_EQ(meshes[0]->vBoxMax.x, 1.0f);
    EXPECT_EQ(meshes[0]->vBoxMin.y, -0.5f);
    EXPECT_NE(meshes[0]->pFaceNormals, nullptr);
    ASSERT_EQ(root.nTextures, 1);
    EXPECT_NE(root.ppTextures[0], nullptr);
    EXPECT_EQ(meshes[0]->ppStageTex[0], root.ppTextures[0]);
    EXPECT_EQ(meshes[0]->ppStageSurf[0], root.ppSurfaces[0]);
    EXPECT_EQ(meshes[1]->ppStageTex[0], nullptr);
    EXPECT_STREQ(Meshes(*turret)[0]->name, "DOME");
    // The texture is registered by its path, with two levels.
    QTexEntry e{};
    ASSERT_EQ(textureMan.Find("TEX/HULL.BMP", &e), 1);
    EXPECT_EQ(e.surface, root.ppSurfaces[0]);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    root.ppSurfaces[0]->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwMipMapCount, 2u);
}

TEST_F(OxReader, TheBytesAreTakenAsTheFormatLaysThemOut) {
    // A file built byte by byte: the magic in lower case, the path marker in any case, a 2 x 1
    // texture, one frame with one base key and a mesh, no sets.
    ByteWriter w;
    w.Str("vovovo01.00").Str("").U32(0).U16(1).Raw("Has_Tex_Paths").U8('!');
    w.Str("skin").U16(2).U16(1).Raw(std::string("\x10\x20\x30\x40\x50\x60", 6));  // blue, green, red
    w.I32(1).Str("Only").U32(0).U32(0).U32(1).U32(0).F32(0).F32(0).F32(0);
    w.I32(1).U32(5).F32(1).F32(2).F32(3).F32(10).F32(20).F32(30).F32(4).F32(5).F32(6);
    w.I32(1).Str("Skin1").F32(0).F32(0).F32(1).U32(0).F32(0).U16(0);
    w.U32(3);
    for (int i = 0; i < 3; ++i)
        w.F32(static_cast<float>(i))
            .F32(0)
            .F32(static_cast<float>(i == 2))
            .F32(0)
            .F32(1)
            .F32(0)
            .F32(0.25f)
            .F32(0.5f);
    w.U32(1).U16(0).U16(1).U16(2);
    w.I32(0).Str("").U32(0);
    ASSERT_EQ(Load(w.Bytes()), 1) << g_oxLoadStep;

    const QAnimTrack* base = root.TopFrame()->Track(0);
    ASSERT_EQ(base->nKeys, 2);
    const QAnimKey& k = base->pKeys[0];
    EXPECT_EQ(k.keyTime, 5.0f);
    EXPECT_EQ(k.vTrans.x, 1.0f);
    EXPECT_EQ(k.vTrans.z, 3.0f);
    EXPECT_EQ(k.vRot.x, 20.0f);  // offset 20
    EXPECT_EQ(k.vRot.y, 10.0f);  // offset 16
    EXPECT_EQ(k.vRot.z, 30.0f);  // offset 24
    EXPECT_EQ(k.vScale.x, 4.0f);
    EXPECT_EQ(k.vScale.z, 6.0f);
    EXPECT_EQ(base->pKeys[1].keyTime, 6.0f);  // the extra key
    EXPECT_EQ(base->pKeys[1].vRot.x, 20.0f);
    // The same order in the writer's key record.
    OxKey wk;
    wk.rot[0] = 20;
    wk.rot[1] = 10;
    wk.rot[2] = 30;
    const std::string rec = WriteOxKey(wk);
    float at16, at20, at24;
    std::memcpy(&at16, rec.data() + 16, 4);
    std::memcpy(&at20, rec.data() + 20, 4);
    std::memcpy(&at24, rec.data() + 24, 4);
    EXPECT_EQ(at16, 10.0f);
    EXPECT_EQ(at20, 20.0f);
    EXPECT_EQ(at24, 30.0f);

    // Blue, green, red: the first pixel is red 0x30, green 0x20, blue 0x10; its raw value is
    // the colour key. The flags of the name's mesh and its texture coordinates.
    IDirectDrawSurface4* s = root.ppSurfaces[0];
    EXPECT_EQ(ReadPixel(s->Pixels(), 0, 0), 0x302010u);
    DDCOLORKEY key{};
    ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, SurfGetPixel(s, 0, 0));
    EXPECT_EQ(key.dwColorSpaceHighValue, 0x302010u);
    const QMesh* m = root.TopFrame()->pMeshes;
    EXPECT_STREQ(m->name, "SKIN1");
    EXPECT_EQ(m->pUV1[1], 1.0f);
    EXPECT_EQ(m->meshColor, 0x800000FFu);
}

TEST_F(OxReader, WithoutThePathMarkerTheNextBytesAreTheTexturesSize) {
    OxModel m = Sample();
    m.paths = false;
    // The size that follows the texture count is read as the size: the look-ahead did not move.
    ASSERT_EQ(Load(m), 1) << g_oxLoadStep;
    PixelView v = root.ppSurfaces[0]->Pixels();
    EXPECT_EQ(v.width, 2);
    EXPECT_EQ(v.height, 2);
    EXPECT_EQ(textureMan.count, 1);
    EXPECT_EQ(textureMan.table[0].name, nullptr);  // no path: never shared

    // The same byte by byte: a 3 x 1 texture right after the count, one frame with neither keys
    // nor meshes, no sets. The 14 bytes looked at for the marker are read again as the texture.
    ByteWriter w;
    w.Str("VOVOVO01.00").Str("").U32(0).U16(1);
    w.U16(3).U16(1).Raw(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
    w.I32(1).Str("Only").U32(0).U32(0).U32(1).U32(0).F32(0).F32(0).F32(0).I32(0).I32(0);
    w.I32(0).Str("").U32(0);
    textureMan.Release();
    textureMan.Init();
    ASSERT_EQ(Load(w.Bytes()), 1) << g_oxLoadStep;
    EXPECT_EQ(file.Remaining(), 0u);
    v = root.ppSurfaces[0]->Pixels();
    EXPECT_EQ(v.width, 3);
    EXPECT_EQ(v.height, 1);
    EXPECT_EQ(ReadPixel(v, 0, 0), 0x030201u);
    EXPECT_EQ(textureMan.table[0].name, nullptr);
}

TEST_F(OxReader, TheMagicIsComparedWithoutRegardToCase) {
    struct Case {
        const char* magic;
        int result;
        LONG step;
    };
    for (const Case& c : {Case{"VOVOVO01.00", 1, 0}, Case{"vovovo01.00", 1, 0}, Case{"VOVOVO01.01", 0, 2},
                          Case{"VOVOVO01.00X", 0, 2}, Case{"", 0, 2}}) {
        OxModel m = Sample();
        m.magic = c.magic;
        EXPECT_EQ(Load(m), c.result) << c.magic;
        EXPECT_EQ(g_oxLoadStep, c.step) << c.magic;
    }
}

TEST_F(OxReader, TexturesAreSharedByPathInAnyCaseAndTheirPixelsSkipped) {
    ASSERT_EQ(Load(Sample()), 1);
    IDirectDrawSurface4* first = root.ppSurfaces[0];
    OxModel other = Sample();
    other.textures[0] = Texture("TEX/Hull.BMP", 2, 2, '\x7F');
    QFrame second;
    second.Init();
    ASSERT_EQ(Load(other, &second), 1);
    EXPECT_EQ(second.ppSurfaces[0], first);
    EXPECT_EQ(second.ppTextures[0], root.ppTextures[0]);
    EXPECT_EQ(ReadPixel(first->Pixels(), 0, 0), 0x404040u);  // the first model's pixels
    EXPECT_EQ(textureMan.count, 1);
    EXPECT_EQ(file.Remaining(), 0u);  // the skipped pixels were moved past
    second.Unload();

    // Without paths nothing is shared, even with identical pixels.
    OxModel a = Sample(), b = Sample();
    a.paths = b.paths = false;
    QFrame third, fourth;
    third.Init();
    fourth.Init();
    ASSERT_EQ(Load(a, &third), 1);
    ASSERT_EQ(Load(b, &fourth), 1);
    EXPECT_NE(third.ppSurfaces[0], fourth.ppSurfaces[0]);
    EXPECT_EQ(textureMan.count, 3);
    for (QMesh* mesh : Meshes(*third.TopFrame()))
        EXPECT_FALSE(mesh->meshFlags & MESH_ALPHA_TEXTURE);
    third.Unload();
    fourth.Unload();
}

TEST_F(OxReader, ATextureOfWidthZeroGivesAnEmptyEntryAndAnUntexturedMesh) {
    OxModel m = Sample();
    m.textures[0] = Texture("nothing", 0, 7, 'x');
    ASSERT_EQ(Load(m), 1) << g_oxLoadStep;
    EXPECT_EQ(root.ppTextures[0], nullptr);
    EXPECT_EQ(root.ppSurfaces[0], nullptr);
    EXPECT_EQ(root.TopFrame()->pMeshes->ppStageTex[0], nullptr);
    EXPECT_EQ(textureMan.count, 0);
}

TEST_F(OxReader, AnAlphaPathInExactCaseLoadsWithTheDarkRampAndMarksItsMeshes) {
    OxModel m = Sample();
    m.textures[0] = Texture("fx/ALPHA_glass", 1, 1, '\x01');
    ASSERT_EQ(Load(m), 1);
    const QMesh* hull = root.TopFrame()->pMeshes;
    EXPECT_TRUE(hull->meshFlags & MESH_ALPHA_TEXTURE);
    EXPECT_EQ(hull->meshColor, 0xFFFFFFFFu);
    EXPECT_EQ(hull->pColors[0], 0xFFFFFFFFu);
    EXPECT_FALSE(hull->pNext->meshFlags & MESH_ALPHA_TEXTURE);  // untextured
    EXPECT_EQ(root.ppSurfaces[0]->Format(), kFormat8888);       // the device's alpha format
    EXPECT_EQ(ReadPixel(root.ppSurfaces[0]->Pixels(), 0, 0), 0xF7010101u);
    const std::vector<std::string> log = LogTexts();
    EXPECT_EQ(log, (std::vector<std::string>{"(-1) 8 8 8 8", "FOUND ALPHA TEX", "ALPHA - fx/ALPHA_glass"}));

    m.textures[0].path = "fx/alpha_water";  // another case: no alpha
    QFrame other;
    other.Init();
    ASSERT_EQ(Load(m, &other), 1);
    EXPECT_FALSE(other.TopFrame()->pMeshes->meshFlags & MESH_ALPHA_TEXTURE);
    EXPECT_EQ(other.ppSurfaces[0]->Format(), kFormat888);
    other.Unload();
}

TEST_F(OxReader, TheFileAlphaOnlyChoosesFlags) {
    struct Case {
        float alpha;
        DWORD flags;
    };
    for (const Case& c : {Case{0.5f, MESH_OWN_ALPHA}, Case{0.9f, MESH_OWN_ALPHA}, Case{1.0f, MESH_HIGH_ALPHA},
                          Case{0.0f, 0}, Case{-1.0f, 0}}) {
        OxModel m = Sample();
        m.frames[0].meshes[1].alpha = c.alpha;
        ASSERT_EQ(Load(m), 1);
        const QMesh* deck = root.TopFrame()->pMeshes->pNext;
        EXPECT_EQ(deck->meshFlags & (MESH_OWN_ALPHA | MESH_HIGH_ALPHA), c.flags) << c.alpha;
        EXPECT_EQ(deck->meshColor >> 24, 0x80u);
    }
}

TEST_F(OxReader, OnlyTheFirstTopFrameIsLinkedAndFramesOutsideTheTreeAreFreedToo) {
    OxModel m = Sample();
    auto frame = [](const char* name, uint32_t id, uint32_t parent) {
        OxFrame f = FrameOf(name, id, parent);
        f.meshes = {QuadMesh("leaf", 1, 1)};
        return f;
    };
    m.frames.push_back(frame("Second top", 3, 0));
    m.frames.push_back(frame("Orphan", 4, 9));
    m.frames.push_back(frame("Loop A", 5, 6));
    m.frames.push_back(frame("Loop B", 6, 5));
    m.frames.push_back(frame("Own parent", 7, 7));
    m.frames.push_back(frame("Late child", 8, 1));
    for (OxSet& s : m.sets)
        s.tracks.resize(m.frames.size(), {Key(0)});
    ASSERT_EQ(Load(m), 1) << g_oxLoadStep;
    ASSERT_EQ(Children(root).size(), 1u);
    QFrame* body = root.TopFrame();
    std::vector<QFrame*> kids = Children(*body);
    ASSERT_EQ(kids.size(), 2u);  // in file order
    EXPECT_STREQ(kids[0]->frameName, "Turret");
    EXPECT_STREQ(kids[1]->frameName, "Late child");
    EXPECT_EQ(root.nFrameBlock, 8u);
    QFrame* block = root.pFrameBlock;
    EXPECT_EQ(block[2].pParent, nullptr);    // a second top frame stays outside
    EXPECT_EQ(block[3].pParent, nullptr);    // so does an orphan
    EXPECT_EQ(block[5].pParent, &block[4]);  // a loop is cut where it would close
    EXPECT_EQ(block[4].pParent, nullptr);
    EXPECT_EQ(block[6].pParent, nullptr);
    EXPECT_EQ(block[2].nTracks, 0u);  // indexed only below the top frame
    // Unloading frees the frames outside the tree as well (the leak check sees it).
    root.Unload();
    EXPECT_EQ(root.pFrameBlock, nullptr);
}
