// Placed DA effects: their frames in time, their owner, and their record in the level file.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "units/unit.h"
#include "world/da.h"
#include "world/da_obj.h"

using host::testkit::Harness;

namespace {

// A definition of three frames, made by hand (its textures play no part here).
struct ThreeFrames {
    // Builds by hand what a load would give: a name, a kind and the frames. Each frame lasts 0.1 s
    // and the edges are 1, 2 and 3.
    ThreeFrames() {
        da.name = QResource::CopyString("DAGlow");
        da.kind = KIND_DA;
        da.frameCount = 3;
        da.frames = new QDAFrame[3];
        for (int i = 0; i < 3; ++i) {
            da.frames[i].duration = 0.1f;
            BuildDASquare(&da.frames[i], 1.0f + i);
        }
    }
    QDA da;
};

// A DA object put into its pool slot the way the pool does it.
QDAObj* PlaceDA(QDA* def, int slot) {
    QDAObj* o = &g_procMan.daObjs.objects[slot];
    o->InitFromType(def);
    // The index must name the slot the object sits in, since it is the value used to free it.
    o->poolIndex = static_cast<WORD>(slot);
    o->inUse = 1;
    // An object in use also has to stand in the active list, and the count is what the tests read
    // to see whether it was freed.
    g_procMan.daObjs.active[g_procMan.daObjs.count++] = static_cast<WORD>(slot);
    return o;
}

// The frames shown over the frame times given; -1 once the DA has freed its slot.
std::vector<int> Play(QDAObj* o, const std::vector<float>& times) {
    std::vector<int> shown;
    for (float t : times) {
        g_frameTime = t;
        o->Update();
        // Read after the update, so each entry is the frame that this frame time led to.
        shown.push_back(o->inUse ? o->frame : -1);
    }
    return shown;
}

std::string Bytes(const std::string& text, size_t at, size_t n) {
    return text.substr(at, n);
}

}  // namespace

TEST(DAObject, WithoutAnOwnerItShowsEachFrameOnceAndEnds) {
    Harness h;
    // The pools must exist before PlaceDA takes a slot from them.
    ASSERT_EQ(g_procMan.Init(), 1);
    ThreeFrames f;
    QDAObj* o = PlaceDA(&f.da, 4);
    EXPECT_EQ(o->curFrame, &f.da.frames[0]);
    // A frame is left only when its time is exceeded: 0.1 exactly keeps it one more frame.
    EXPECT_EQ(Play(o, {0.05f, 0.05f, 0.05f, 0.06f, 0.06f, 0.11f}), (std::vector<int>{0, 0, 1, 1, 2, -1}));
    EXPECT_EQ(g_procMan.daObjs.count, 0);
    // Freeing the object leaves its slot number in freeDA.
    EXPECT_EQ(g_procMan.freeDA, 4);
    // The current frame goes back to the first when the effect ends, so it does not point past the
    // last one.
    EXPECT_EQ(o->curFrame, &f.da.frames[0]);
    g_procMan.Release();
}

TEST(DAObject, WithAnOwnerItRepeatsAndFollows) {
    Harness h;
    ASSERT_EQ(g_procMan.Init(), 1);
    ThreeFrames f;
    QDAObj* o = PlaceDA(&f.da, 0);
    // The unit is taken straight from its pool without a type, because following needs only its
    // position.
    QUnit& owner = g_procMan.units.objects[3];
    owner.vPos = {7, 8, 9};
    o->owner = &owner;
    // Each 0.2 is twice a frame's time, yet an update moves on by one frame at most. After frame 2
    // the owner makes it start again at 0 instead of ending.
    EXPECT_EQ(Play(o, {0.2f, 0.2f, 0.2f, 0.2f}), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(o->vPos.z, 9.0f);
    // The owner's position goes into the matrix as well as into vPos, and drawing depends on the
    // two agreeing.
    EXPECT_EQ(o->mtxXForm._41, 7.0f);
    EXPECT_EQ(o->mtxXForm._44, 1.0f);
    owner.vPos = {1, 2, 3};
    g_procMan.bPaused = 1;  // paused: nothing moves on
    // 0.5 would be enough to change the frame, and the owner has moved, but a paused update does
    // neither.
    EXPECT_EQ(Play(o, {0.5f}), (std::vector<int>{1}));
    EXPECT_EQ(o->vPos.x, 7.0f);
    g_procMan.Release();
}

TEST(DAObject, ItsRecordIs147BytesAndComesBackWithItsOwner) {
    Harness h;
    ASSERT_EQ(g_procMan.Init(), 1);
    ThreeFrames f;
    QUnitType unitType;
    unitType.kind = KIND_UNIT;
    QUnit& owner = g_procMan.units.objects[5];
    // The record names the owner by kind and pool index, so the unit needs a definition to supply
    // its kind.
    owner.definition = &unitType;
    owner.poolIndex = 5;

    QDAObj* o = PlaceDA(&f.da, 2);
    o->daFlags = 0x12345678;
    o->frame = 2;
    o->curFrame = &f.da.frames[2];
    o->PlaceAt({1.5f, -2.0f, 3.25f});
    // 0.0625 is a power of two, so it is stored exactly and can be compared for equality.
    o->deltaTime = 0.0625f;
    o->mtxXForm._12 = 0.5f;
    o->angles[1] = 45.0f;
    o->angles[2] = -90.0f;
    o->owner = &owner;
    QDAObj* plain = PlaceDA(&f.da, 3);  // no owner

    host::FILE* out = host::fopen("da.raw", "wb");
    ASSERT_EQ(o->SaveRaw(out), 1);
    // The second record follows the first directly, so its fields are found at 147 plus their
    // offset.
    ASSERT_EQ(plain->SaveRaw(out), 1);
    host::fclose(out);
    std::string bytes = h.ReadFile("da.raw");
    ASSERT_EQ(bytes.size(), 2u * kDAObjRawSize);
    EXPECT_EQ(kDAObjRawSize, 147);
    // The offsets below add up from the field sizes: name 33, pool index 2, in use 4, flags 4,
    // frame 4, position 12, time 4, matrix 64, angles 12 and owner 8, which makes 147.
    EXPECT_EQ(Bytes(bytes, 0, 7), std::string("DAGlow\0", 7));           // the QObject name
    EXPECT_EQ(Bytes(bytes, 33, 6), std::string("\x02\0\x01\0\0\0", 6));  // pool index, in use
    EXPECT_EQ(Bytes(bytes, 39, 8), std::string("\x78\x56\x34\x12\x02\0\0\0", 8));
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(bytes.data()) + 47), 1.5f);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(bytes.data()) + 59), 0.0625f);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(bytes.data()) + 63 + 4), 0.5f);     // mtxXForm._12
    // The translation starts at the 13th of the matrix's floats, so 12 * 4 = 48 bytes in.
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(bytes.data()) + 63 + 48), 1.5f);    // its translation
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(bytes.data()) + 127 + 8), -90.0f);  // angles[2]
    EXPECT_EQ(Bytes(bytes, 139, 8), std::string("\x05\0\0\0\x0C\0\0\0", 8));           // owner unit 5
    EXPECT_EQ(Bytes(bytes, 147 + 139, 8), std::string("\xFF\xFF\0\0\0\0\0\0", 8));     // none

    // Read back into free slots: the record's slot values are taken.
    QDAObj& back = g_procMan.daObjs.objects[7];
    QDAObj& back2 = g_procMan.daObjs.objects[8];
    // The definition has to be set before the load, because the record holds a frame number and
    // the pointer to the frame is found through the definition.
    back.InitFromType(&f.da);
    back2.InitFromType(&f.da);
    // Starts with an owner, so the null expected below shows that a record without one clears the
    // old pointer.
    back2.owner = &owner;
    host::FILE* in = host::fopen("da.raw", "rb");
    ASSERT_EQ(back.LoadRaw(in), 1);
    ASSERT_EQ(back2.LoadRaw(in), 1);
    host::fclose(in);
    EXPECT_STREQ(back.name, "DAGlow");
    // The target slot was not in use, so the index comes from the record. An object already in use
    // keeps its own, as the next test shows.
    EXPECT_EQ(back.poolIndex, 2);
    EXPECT_EQ(back.inUse, 1u);
    EXPECT_EQ(back.daFlags, 0x12345678u);
    EXPECT_EQ(back.frame, 2);
    EXPECT_EQ(back.curFrame, &f.da.frames[2]);
    EXPECT_EQ(back.vPos.z, 3.25f);
    EXPECT_EQ(back.deltaTime, 0.0625f);
    EXPECT_EQ(back.mtxXForm._12, 0.5f);
    EXPECT_EQ(back.mtxXForm._42, -2.0f);
    EXPECT_EQ(back.angles[1], 45.0f);
    EXPECT_EQ(back.owner, &owner);
    EXPECT_EQ(back2.owner, nullptr);
    g_procMan.Release();
}

TEST(DAObject, ARecordCannotMoveAnObjectOutOfItsSlotOrShowAFrameItLacks) {
    Harness h;
    ASSERT_EQ(g_procMan.Init(), 1);
    ThreeFrames f;
    QDAObj* o = PlaceDA(&f.da, 2);
    o->frame = 1;
    host::FILE* out = host::fopen("da.raw", "wb");
    ASSERT_EQ(o->SaveRaw(out), 1);
    host::fclose(out);

    // The loader has put the object in use at slot 9: the record's slot 2 does not move it.
    QDAObj* loaded = PlaceDA(&f.da, 9);
    host::FILE* in = host::fopen("da.raw", "rb");
    ASSERT_EQ(loaded->LoadRaw(in), 1);
    host::fclose(in);
    EXPECT_EQ(loaded->poolIndex, 9);
    EXPECT_EQ(loaded->frame, 1);
    // Had the load copied the record's index, this would free slot 2 and take the other object
    // with it.
    g_procMan.FreeDA(loaded->poolIndex);
    EXPECT_EQ(o->inUse, 1u);  // the other object stays

    // A frame the definition does not have.
    std::string bytes = h.ReadFile("da.raw");
    // The frame number begins at byte 43, after the flags at 39. With three frames the last valid
    // number is 2, so 3 is the first that must be refused.
    bytes[43] = 3;
    h.WriteFile("bad.raw", bytes);
    QDAObj& other = g_procMan.daObjs.objects[11];
    other.InitFromType(&f.da);
    in = host::fopen("bad.raw", "rb");
    EXPECT_EQ(other.LoadRaw(in), 0);
    host::fclose(in);
    // A record cut short.
    h.WriteFile("short.raw", bytes.substr(0, 100));
    in = host::fopen("short.raw", "rb");
    EXPECT_EQ(other.LoadRaw(in), 0);
    host::fclose(in);
    g_procMan.Release();
}

TEST(DADefinition, TheSquareHasItsTextureTurnedAQuarterTurn) {
    QDAFrame frame;
    BuildDASquare(&frame, 4.0f);
    // Columns are x, y, tu and tv for an edge of 4, starting top left and going clockwise. tu
    // grows from top to bottom and tv from right to left, which is the quarter turn.
    const float expect[4][4] = {{-2, 2, 0, 1}, {2, 2, 0, 0}, {2, -2, 1, 0}, {-2, -2, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const D3DLVERTEX& v = frame.vertices[i];
        EXPECT_EQ(v.x, expect[i][0]);
        EXPECT_EQ(v.y, expect[i][1]);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.tu, expect[i][2]);
        EXPECT_EQ(v.tv, expect[i][3]);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
        EXPECT_EQ(v.specular, 0u);
        EXPECT_EQ(v.dwReserved, 0u);
    }
    // Two triangles share the diagonal from corner 0 to corner 2, and both run the same way round.
    const WORD indices[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(frame.indices[i], indices[i]);
}

TEST(DADefinition, TheTextureStageComesOnlyFromTsAndADigit) {
    // The prefix is matched in lower case only and needs a digit after it. A digit above 0 gives
    // three levels even when multitexturing is off and the stage falls back to 0. The digit is not
    // capped, so ts9 gives stage 9.
    struct Case {
        const char* name;
        DWORD multiTex;
        DWORD stage, mipLevels;
    } cases[] = {
        {"ts2Water", 1, 2, 3}, {"ts2Water", 0, 0, 3}, {"ts0Glow", 1, 0, 1}, {"ts", 1, 0, 1}, {"tsA", 1, 0, 1},
        {"TS2", 1, 0, 1},      {"glow", 1, 0, 1},     {"ts9", 1, 9, 3},     {"", 1, 0, 1},
    };
    for (const Case& c : cases) {
        // 77 is no expected result, so a case passes only if both outputs were written, even for
        // an empty name.
        DWORD stage = 77, levels = 77;
        QDA::TextureStageOf(c.name, c.multiTex, &stage, &levels);
        EXPECT_EQ(stage, c.stage) << c.name << " " << c.multiTex;
        EXPECT_EQ(levels, c.mipLevels) << c.name << " " << c.multiTex;
    }
}

TEST(DAObject, ItsNamedFieldsComeBackWithTheOwnerFromItsKindsPool) {
    Harness h;
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    ASSERT_EQ(g_procMan.Init(), 1);
    ThreeFrames f;
    QUnitType unitType;
    unitType.kind = KIND_UNIT;
    QUnit& owner = g_procMan.units.objects[6];
    owner.definition = &unitType;
    owner.poolIndex = 6;
    QDAObj* o = PlaceDA(&f.da, 1);
    o->daFlags = 9;
    o->frame = 1;
    o->PlaceAt({4, 5, 6});
    o->deltaTime = 0.25f;
    o->owner = &owner;
    QDAObj* lone = PlaceDA(&f.da, 2);
    {
        QSaveFile s;
        ASSERT_EQ(s.Open("fields", 1), 0);
        // The calls for named fields report success as 0, while SaveRaw and LoadRaw report it as
        // 1.
        ASSERT_EQ(o->SaveFields(&s), 0);
        ASSERT_EQ(lone->SaveFields(&s), 0);
        // The writer is closed before the same file is opened for reading, so its contents are
        // complete by then.
        ASSERT_EQ(s.Close(), 0);
    }
    QSaveFile s;
    ASSERT_EQ(s.Open("fields", 0), 0);
    // Slots other than the saved ones, so the values checked below can come only from the file.
    QDAObj& back = g_procMan.daObjs.objects[5];
    QDAObj& back2 = g_procMan.daObjs.objects[6];
    back.InitFromType(&f.da);
    back2.InitFromType(&f.da);
    // An owner is set beforehand, so the load has to clear it for the object that was saved
    // without one.
    back2.owner = &owner;
    ASSERT_EQ(back.LoadFields(&s), 0);
    ASSERT_EQ(back2.LoadFields(&s), 0);
    EXPECT_EQ(back.daFlags, 9u);
    EXPECT_EQ(back.frame, 1);
    EXPECT_EQ(back.curFrame, &f.da.frames[1]);
    EXPECT_EQ(back.vPos.y, 5.0f);
    EXPECT_EQ(back.mtxXForm._43, 6.0f);
    EXPECT_EQ(back.deltaTime, 0.25f);
    // The pointer is rebuilt from the saved pool index 6 and the owner's kind, which selects the
    // pool of units.
    EXPECT_EQ(back.owner, &owner);
    EXPECT_EQ(back2.owner, nullptr);  // "pidOwner" 65535, "rotOwner" 0
    s.Close();
    g_procMan.Release();
}
