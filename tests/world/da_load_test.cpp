// DA definitions read from archives that the writers built: frames, textures, colour keys,
// materials, the texture stage from the name, and bad records.
#include <gtest/gtest.h>

#include <string>

#include "platform/material.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/frame.h"
#include "tests/world/da_world.h"
#include "world/da.h"
#include "world/da_obj.h"

namespace {

// Two frames: 0.1 s of edge 2 on a 4 x 2 picture whose top-left pixel is 0x112233, then 0.25 s
// of edge 3 in one colour.
DASource TwoFrames() {
    DASource da;
    da.flags = DA_TURN_YAW | DA_TURN_ROLL | DA_WATER_MIRROR;
    da.rate0 = 1.0f;
    da.yawRate = 90.0f;
    da.rollRate = -45.0f;
    DAFrameSource a = SolidFrame(0.1f, 2.0f, 4, 2, {128, 128, 128});
    // Pixels are stored blue first, so the bytes 33 22 11 make the colour 0x112233. The rest stays
    // grey, which lets the test tell this pixel from its neighbours.
    a.picture.bgr.replace(0, 3, "\x33\x22\x11");
    a.extra0 = 7.0f;
    a.extra1 = 8.0f;
    da.frames.push_back(a);
    da.frames.push_back(SolidFrame(0.25f, 3.0f, 2, 2, {255, 0, 0}));
    return da;
}

// Gives null both when the load fails and when the object is no QDA. The archive must already be
// open in g_kdf, and a Reset there ends the use of the result.
QDA* LoadDA(LONG id) {
    return dynamic_cast<QDA*>(g_kdf.LoadObject(id, 1));
}

}  // namespace

TEST(DALoad, AnArchiveDAHasItsFramesSquaresTexturesKeysAndMaterials) {
    DAWorld w;
    KdfWriter k;
    k.Add(3, KIND_DA, "DAFlash", "flash", DARecord(TwoFrames()));
    ASSERT_TRUE(w.Open(k));
    QDA* da = LoadDA(3);
    ASSERT_NE(da, nullptr);
    // The three flags of TwoFrames combined.
    EXPECT_EQ(da->flags, 0x1Cu);
    EXPECT_EQ(da->rate0, 1.0f);
    EXPECT_EQ(da->yawRate, 90.0f);
    EXPECT_EQ(da->rollRate, -45.0f);
    EXPECT_EQ(da->texFormat, 0u);
    ASSERT_EQ(da->frameCount, 2u);
    const float sizes[2] = {2.0f, 3.0f};
    for (int i = 0; i < 2; ++i) {
        const QDAFrame& f = da->frames[i];
        SCOPED_TRACE(i);
        QDAFrame square;
        // A square built from the frame's edge serves as the expected value, so this test checks
        // that the loader uses the record's size and leaves the geometry itself to the test of
        // BuildDASquare.
        BuildDASquare(&square, sizes[i]);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(f.vertices[v].x, square.vertices[v].x);
            EXPECT_EQ(f.vertices[v].y, square.vertices[v].y);
            EXPECT_EQ(f.vertices[v].tu, square.vertices[v].tu);
            EXPECT_EQ(f.vertices[v].tv, square.vertices[v].tv);
            EXPECT_EQ(f.vertices[v].color, 0xFFFFFFFFu);
        }
        EXPECT_EQ(f.indices[3], 2);
        ASSERT_NE(f.texture, nullptr);
        ASSERT_NE(f.surface, nullptr);
        EXPECT_EQ(f.texture->Surface(), f.surface);
        // The colour key is the top-left pixel as the surface stores it.
        DDCOLORKEY key{};
        ASSERT_EQ(f.surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        // The expected key is read back from the surface, because the stored pixel format need not
        // match the picture's. Low and high are equal, so exactly one colour is transparent.
        EXPECT_EQ(key.dwColorSpaceLowValue, SurfGetPixel(f.surface, 0, 0));
        EXPECT_EQ(key.dwColorSpaceHighValue, key.dwColorSpaceLowValue);
        ASSERT_NE(f.material, nullptr);
        EXPECT_TRUE(f.material->HasMaterial());
        EXPECT_EQ(f.material->texture, f.texture);
        const D3DMATERIAL& m = f.material->material;
        EXPECT_EQ(m.diffuse.r, 1.0f);
        EXPECT_EQ(m.diffuse.b, 1.0f);
        EXPECT_EQ(m.diffuse.a, 0.5f);
        EXPECT_EQ(m.ambient.g, 1.0f);
        // Asks the material object for its own values. The struct checked above could be right
        // without ever having been sent to it.
        D3DMATERIAL sent{};
        sent.dwSize = sizeof sent;
        f.material->object->GetMaterial(&sent);
        EXPECT_EQ(sent.diffuse.a, 0.5f);  // set on the material object
    }
    // The mask drops the top byte, which is not part of the colour.
    EXPECT_EQ(SurfGetPixel(da->frames[0].surface, 0, 0) & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(da->frames[0].extra0, 7.0f);
    EXPECT_EQ(da->frames[1].duration, 0.25f);
    EXPECT_EQ(g_texStage, 0);
    g_kdf.Reset();
    EXPECT_TRUE(w.Logged("Release DA : DAFlash"));
}

// A name starting with ts and a digit above 0 asks for that stage and for three mip levels.
// Without multitexturing the stage falls back to 0 but the three levels remain, as the first two
// cases show.
TEST(DALoad, TheNameChoosesTheTextureStageAndTheMipLevels) {
    struct Case {
        const char* name;
        LONG multiTex;
        DWORD stage;
        DWORD levels;  // 0: a single level
    } cases[] = {
        {"ts2Glow", 1, 2, 3}, {"ts2Glow", 0, 0, 3}, {"ts0Glow", 1, 0, 0},
        {"tsGlow", 1, 0, 0},  {"DAGlow", 1, 0, 0},
    };
    for (const Case& c : cases) {
        DAWorld w;
        // Set after the world is built and before the load, which is when the stage is chosen.
        g_sysInfo.MultiTex = c.multiTex;
        DASource s;
        s.frames.push_back(SolidFrame(0.1f, 1.0f, 4, 4, {64, 64, 64}));
        KdfWriter k;
        k.Add(2, KIND_DA, c.name, "", DARecord(s));
        ASSERT_TRUE(w.Open(k));
        QDA* da = LoadDA(2);
        ASSERT_NE(da, nullptr) << c.name;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(da->frames[0].surface->GetSurfaceDesc(&d), DD_OK);
        EXPECT_EQ(d.dwTextureStage, c.stage) << c.name << " " << c.multiTex;
        // The count field means something only when its flag is set, so a surface without the flag
        // is read as 0.
        EXPECT_EQ((d.dwFlags & DDSD_MIPMAPCOUNT) ? d.dwMipMapCount : 0, c.levels)
            << c.name << " " << c.multiTex;
    }
}

TEST(DALoad, ABadRecordLoadsNothingAndLeaksNothing) {
    DAWorld w;
    KdfWriter k;
    ByteWriter whole = DARecord(TwoFrames());
    DASource none;
    k.Add(1, KIND_DA, "DANone", "", DARecord(none));  // no frames: loads, with nothing to show
    ASSERT_TRUE(w.Open(k));
    QDA* empty = LoadDA(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->frameCount, 0u);
    EXPECT_EQ(empty->frames, nullptr);
    g_kdf.Reset();
    // Every cut of the record, the last one in the data file so that nothing follows it.
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        KdfWriter c;
        c.Add(1, KIND_DA, "DACut", "", ByteWriter().Raw(whole.Bytes().substr(0, cut)));
        ASSERT_TRUE(c.Write("cut") && g_kdf.Open("cut") == 1);
        EXPECT_EQ(LoadDA(1), nullptr) << "cut at " << cut;
        // Closes this archive before the next pass writes another under the same name.
        g_kdf.Reset();
    }
    // A frame without pixels, and a count the record cannot hold.
    DASource flat;
    // The picture is 0 pixels wide and 4 high, so the record is complete but no texture can be
    // made from it.
    flat.frames.push_back(SolidFrame(0.1f, 1.0f, 0, 4, {0, 0, 0}));
    ByteWriter many;
    // The record stops right after the frame count. 0x10000000 is about 268 million frames, so the
    // count has to be checked against the bytes that remain before it is used for an allocation.
    many.U32(0).F32(0).F32(0).F32(0).U32(0).U32(0x10000000);
    KdfWriter bad;
    bad.Add(1, KIND_DA, "DAFlat", "", DARecord(flat));
    bad.Add(2, KIND_DA, "DAMany", "", many);
    ASSERT_TRUE(bad.Write("bad") && g_kdf.Open("bad") == 1);
    EXPECT_EQ(LoadDA(1), nullptr);
    EXPECT_TRUE(w.Logged("QDA: Load Tex FAILED."));
    EXPECT_EQ(LoadDA(2), nullptr);
}

TEST(DALoad, APlacedDAPlaysItsFramesAndEnds) {
    DAWorld w;
    KdfWriter k;
    k.Add(3, KIND_DA, "DAFlash", "", DARecord(TwoFrames()));
    ASSERT_TRUE(w.Open(k));
    DASpawn s;
    s.defId = 3;
    // The position counts only with this flag; the second spawn below keeps the same position but
    // clears the flag and lands at the origin.
    s.flags = DASPAWN_PLACE;
    s.position = {10, 2, 30};
    QDAObj* o = g_procMan.CreateDA(s);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->vPos.z, 30.0f);
    EXPECT_EQ(o->mtxXForm._42, 2.0f);
    EXPECT_EQ(o->mtxXForm._11, 1.0f);
    EXPECT_STREQ(o->name, "DAFlash");
    s.flags = 0;  // not placed: at the origin
    QDAObj* there = g_procMan.CreateDA(s);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->mtxXForm._43, 0.0f);
    // 0.15 exceeds the 0.1 of frame 0, so one update moves on to frame 1. There 0.15 is within
    // 0.25, and the next update makes 0.3 and ends the effect, as it has no owner to repeat for.
    g_frameTime = 0.15f;
    o->Update();  // frame 0 over
    EXPECT_EQ(o->frame, 1);
    o->Update();
    EXPECT_EQ(o->inUse, 1u);  // 0.15 of 0.25
    o->Update();
    EXPECT_EQ(o->inUse, 0u);
    // The second effect was never updated, so it is the one left in the pool.
    EXPECT_EQ(g_procMan.daObjs.count, 1);
}
