// Bad object files: every cut and every broken limit fails at its own step, without reading or
// writing outside what the file and the tables hold, and leaves nothing behind once unloaded.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/objects/ox_fixture.h"
#include "tools/writers/byte_writer.h"

namespace {

// Writes a file field by field and notes the failure step of each field.
struct Stepped {
    ByteWriter w;
    std::vector<std::pair<size_t, LONG>> marks;

    ByteWriter& At(LONG step) {
        marks.push_back({w.Size(), step});
        return w;
    }
    // The step at which a file cut to `size` bytes fails: that of the field the cut falls in.
    LONG StepOfCut(size_t size) const {
        LONG step = 0;
        // Offsets rise in writing order, so the last mark at or before the cut wins. The magic
        // takes 12 bytes with its terminator: a cut to 11 gives OX_MAGIC_READ, while a cut to 12
        // leaves none of the second string and gives OX_SECOND_STRING.
        for (const auto& [offset, s] : marks)
            if (offset <= size) step = s;
        return step;
    }
    void Key(LONG step, uint32_t number) {
        // The number and the nine floats share one mark, so a cut anywhere in these 40 bytes
        // expects the same step.
        At(step).U32(number);
        for (int i = 0; i < 9; ++i)
            w.F32(static_cast<float>(i));
    }
};

Stepped SteppedFile() {
    Stepped s;
    s.At(OX_MAGIC_READ).Str("VOVOVO01.00");
    s.At(OX_SECOND_STRING).Str("second");
    s.At(OX_HEADER_WORD).U32(7);
    s.At(OX_TEXTURE_COUNT).U16(1);
    s.At(OX_PATH_MARKER).Raw("HAS_TEX_PATHS").U8(0);
    s.At(OX_TEXTURE_PATH).Str("skin");
    s.At(OX_TEXTURE_WIDTH).U16(2);
    s.At(OX_TEXTURE_HEIGHT).U16(1);
    s.At(OX_LOAD_TEXTURE).Raw("abcdef");
    s.At(OX_FRAME_COUNT).I32(2);
    for (uint32_t id : {1u, 2u}) {
        s.At(OX_FRAME_NAME).Str(id == 1 ? "Body" : "Arm");
        s.At(OX_FRAME_WORD1).U32(0);
        s.At(OX_FRAME_WORD2).U32(0);
        s.At(OX_FRAME_ID).U32(id);
        s.At(OX_PARENT_ID).U32(id - 1);
        s.At(OX_PIVOT).F32(1).F32(2).F32(3);
        s.At(OX_BASE_KEY_COUNT).I32(id == 1 ? 1 : 0);
        if (id == 1) s.Key(OX_BASE_KEY, 4);
        s.At(OX_MESH_COUNT).I32(id == 1 ? 1 : 0);
        if (id != 1) continue;
        s.At(OX_MESH_NAME).Str("hull");
        s.At(OX_MESH_RED).F32(1);
        s.At(OX_MESH_GREEN).F32(0.5f);
        s.At(OX_MESH_BLUE).F32(0);
        s.At(OX_MESH_WORD).U32(0);
        s.At(OX_MESH_ALPHA).F32(0.5f);
        s.At(OX_TEXTURE_INDEX).U16(0);
        s.At(OX_VERTEX_COUNT).U32(3);
        s.At(OX_VERTICES);
        // Eight floats a vertex, v / 8 being the vertex. The positions come out as (1, 0, 0), (0,
        // 0, 1) and (0, 1, 0), three distinct corners for the face.
        for (int v = 0; v < 3 * 8; ++v)
            s.w.F32(static_cast<float>(v % 3 == v / 8));
        s.At(OX_FACE_COUNT).U32(1);
        s.At(OX_FACES).U16(0).U16(1).U16(2);
    }
    s.At(OX_SET_COUNT).I32(1);
    s.At(OX_SET_NAME).Str("AS_WAVE");
    s.At(OX_SET_KEY_COUNT).I32(1);
    s.Key(OX_SET_KEY, 0);
    // A set holds one track per frame, in frame order, so this second count belongs to frame 2.
    s.At(OX_SET_KEY_COUNT).I32(2);
    s.Key(OX_SET_KEY, 0);
    s.Key(OX_SET_KEY, 3);
    s.At(OX_TRAILER_STRING).Str("end");
    s.At(OX_TRAILER_COUNT).U32(2);
    s.At(OX_TRAILER_STRINGS).Str("a").Str("b");
    return s;
}

// The least model: one frame without base keys or meshes, one set of one key. Its numbers lie
// at fixed offsets.
OxModel Least() {
    OxModel m;
    m.paths = false;
    OxFrame f;
    f.name = "F";
    m.frames = {f};
    m.sets = {{"S", {{Key(0)}}}};
    return m;
}
constexpr size_t kLeastSize = 116;
// The magic's 12 bytes, the empty second string's 1, the header word's 4 and the texture count's 2
// put the frame count at 19. Its 4 bytes, the name's 2, four words and the pivot's 12 lead to 53.
constexpr size_t kFrameCountAt = 19, kBaseKeysAt = 53, kMeshCountAt = 57, kSetCountAt = 61, kSetKeysAt = 67;

// The least model with one empty mesh named "M".
OxModel LeastWithMesh() {
    OxModel m = Least();
    OxMesh mesh;
    mesh.name = "M";
    m.frames[0].meshes = {mesh};
    return m;
}
constexpr size_t kMeshNameAt = 61, kVertexCountAt = 85, kFaceCountAt = 89;

std::string Patched(const OxModel& m, size_t at, int32_t v) {
    ByteWriter w;
    w.Raw(WriteOx(m));
    // Overwrites four bytes in place, so the file keeps its length. This gives counts such as -1,
    // which a model's vectors cannot have.
    w.PatchU32(at, static_cast<uint32_t>(v));
    return w.Bytes();
}

}  // namespace

TEST_F(OxReader, AFileCutAnywhereFailsAtTheStepOfTheFieldTheCutFallsIn) {
    const Stepped s = SteppedFile();
    const std::string whole = s.w.Bytes();
    ASSERT_EQ(Load(whole), 1) << g_oxLoadStep;
    for (size_t size = 1; size < whole.size(); ++size) {
        textureMan.Release();  // the texture of an earlier load would be shared
        textureMan.Init();
        EXPECT_EQ(Load(whole.substr(0, size)), 0) << size;
        EXPECT_EQ(g_oxLoadStep, s.StepOfCut(size)) << "cut to " << size << " bytes";
        root.Unload();
    }
}

TEST_F(OxReader, LimitsOfTheFormatAreRefusedAtStepsOfTheirOwn) {
    // The fixed offsets hold only while the writer keeps this layout. These checks stop the test
    // before a patch can land on the wrong bytes, and the two loads show that the unpatched files
    // are accepted.
    ASSERT_EQ(WriteOx(Least()).size(), kLeastSize);
    ASSERT_EQ(WriteOx(LeastWithMesh()).substr(kMeshNameAt, 2), std::string("M", 2));
    ASSERT_EQ(Load(LeastWithMesh()), 1) << g_oxLoadStep;
    ASSERT_EQ(Load(Least()), 1) << g_oxLoadStep;

    struct Case {
        const char* what;
        std::string bytes;
        LONG step;
    };
    std::vector<Case> cases;
    auto model = [&](const char* what, LONG step, auto change) {
        OxModel m = Sample();
        change(m);
        cases.push_back({what, WriteOx(m), step});
    };
    model("65 textures", OX_TOO_MANY_TEXTURES, [](OxModel& m) { m.textures.resize(65); });
    model("a path of 512 characters", OX_TEXTURE_PATH,
          [](OxModel& m) { m.textures[0].path = std::string(512, 'p'); });
    model("21 frames", OX_BAD_FRAME_COUNT, [](OxModel& m) {
        // The added frames are copies of frame 2, so they are renumbered to avoid duplicates.
        // Number 21 is itself out of range; the expected step shows that the count is refused
        // first.
        m.frames.resize(21, m.frames[1]);
        for (uint32_t i = 0; i < 21; ++i)
            m.frames[i].id = i + 1;
    });
    model("frame number 0", OX_BAD_FRAME_ID, [](OxModel& m) { m.frames[1].id = 0; });
    model("frame number 21", OX_BAD_FRAME_ID, [](OxModel& m) { m.frames[1].id = 21; });
    model("a frame number twice", OX_DUPLICATE_FRAME_ID, [](OxModel& m) { m.frames[1].id = 1; });
    model("255 base keys", OX_BAD_BASE_KEY_COUNT, [](OxModel& m) { m.frames[1].baseKeys.resize(255); });
    model("a frame name of 1024 characters", OX_FRAME_NAME,
          [](OxModel& m) { m.frames[1].name = std::string(1024, 'f'); });
    model("a mesh name of 64 characters", OX_MESH_NAME,
          [](OxModel& m) { m.frames[0].meshes[1].name = std::string(64, 'm'); });
    model("texture index 1 of 1", OX_BAD_TEXTURE_INDEX,
          [](OxModel& m) { m.frames[0].meshes[1].texture = 1; });
    model("a face beyond the vertices", OX_BAD_FACE_INDEX, [](OxModel& m) {
        OxMesh& mesh = m.frames[1].meshes[0];
        // The vertex count is the first index past the end; entry 4 is the middle corner of the
        // second triangle.
        mesh.faces[4] = static_cast<uint16_t>(mesh.verts.size());
    });
    model("a set name of 32 characters", OX_SET_NAME,
          [](OxModel& m) { m.sets[1].name = std::string(32, 's'); });
    model("a set track without keys", OX_BAD_SET_KEY_COUNT, [](OxModel& m) { m.sets[0].tracks[1].clear(); });
    model("a set track of 256 keys", OX_BAD_SET_KEY_COUNT,
          [](OxModel& m) { m.sets[0].tracks[1].resize(256); });
    // Frame 1 now hangs under 2 and 2 under 1, so no frame has parent 0.
    model("no top frame", OX_NO_TOP_FRAME, [](OxModel& m) { m.frames[0].parent = 2; });
    model("no frames", OX_NO_TOP_FRAME, [](OxModel& m) {
        m.frames.clear();
        m.sets.clear();
    });
    model("pixels past the end", OX_LOAD_TEXTURE, [](OxModel& m) {
        m.textures[0].width = m.textures[0].height = 300;
        m.textures[0].bgr.clear();
    });
    cases.push_back({"a negative frame count", Patched(Least(), kFrameCountAt, -1), OX_BAD_FRAME_COUNT});
    cases.push_back({"a negative base key count", Patched(Least(), kBaseKeysAt, -1), OX_BAD_BASE_KEY_COUNT});
    cases.push_back({"a negative mesh count", Patched(Least(), kMeshCountAt, -1), OX_BAD_MESH_COUNT});
    cases.push_back({"a negative set count", Patched(Least(), kSetCountAt, -1), OX_BAD_SET_COUNT});
    cases.push_back({"255 sets", Patched(Least(), kSetCountAt, 255), OX_BAD_SET_COUNT});
    cases.push_back({"a set key count of 0", Patched(Least(), kSetKeysAt, 0), OX_BAD_SET_KEY_COUNT});
    cases.push_back({"a negative set key count", Patched(Least(), kSetKeysAt, -5), OX_BAD_SET_KEY_COUNT});
    // The patched -1 reads as 4294967295. The expected step is that of the vertex data, not of the
    // count: at 32 bytes a vertex, the data cannot fit in the file.
    cases.push_back({"4294967295 vertices", Patched(LeastWithMesh(), kVertexCountAt, -1), OX_VERTICES});
    cases.push_back({"4294967295 faces", Patched(LeastWithMesh(), kFaceCountAt, -1), OX_FACES});

    for (const Case& c : cases) {
        // With the table kept, a later case could find tex/hull.bmp already registered and skip
        // its pixels; the oversized texture would then fail at OX_SHARED_PIXELS instead of
        // OX_LOAD_TEXTURE.
        textureMan.Release();
        textureMan.Init();
        EXPECT_EQ(Load(c.bytes), 0) << c.what;
        EXPECT_EQ(g_oxLoadStep, c.step) << c.what;
        root.Unload();
    }
    // At the limits themselves the files load.
    OxModel m = Sample();
    // The base track gains a copy of its last key, so 254 keys in the file become 255. Set tracks
    // gain none and may have 255 in the file.
    m.frames[1].baseKeys.resize(254);
    m.sets[0].tracks[1].resize(255);
    m.frames[0].meshes[1].name = std::string(63, 'm');
    m.frames[0].meshes[1].texture = kOxNoTexture;
    EXPECT_EQ(Load(m), 1) << g_oxLoadStep;
}

TEST_F(OxReader, TheSkippedPixelsOfASharedTextureMustBeInTheFile) {
    ASSERT_EQ(Load(Sample()), 1);
    OxModel m = Least();
    m.paths = true;
    // The path matches the texture that root still holds, so the pixels are to be skipped, not
    // loaded. The size calls for 100 * 100 * 3 = 30000 bytes; the file has 10, and the little that
    // follows cannot make up the difference.
    m.textures = {Texture("tex/hull.bmp", 100, 100, 'x')};
    m.textures[0].bgr.resize(10);
    // A second frame is needed because Load unloads its target first, which would drop root's hold
    // on the texture to be shared. TearDown unloads only root, so this one is unloaded by hand.
    QFrame other;
    other.Init();
    EXPECT_EQ(Load(m, &other), 0);
    EXPECT_EQ(g_oxLoadStep, OX_SHARED_PIXELS);
    other.Unload();
}
