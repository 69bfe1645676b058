// The data builder's model descriptions and object files: "mrxdata model", "mrxdata show" and
// model types in archive manifests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/model_desc.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/file_out.h"
#include "units/static_type.h"

using host::testkit::Harness;

namespace {

using Result = ToolResult;

// The program run and the archive test both build from this description, so a change to it can
// alter what both expect.
const std::string kTower = std::string(MURROX_TEST_MODELS) + "/watchtower.txt";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ModelTool, TheTestModelBuildsAndShowsWithTheGamesReader) {
    Harness h;
    const std::string program = MURROX_MRXDATA;
    // The tool runs through the shell with its errors joined to model.out, so a failure shows what
    // it said. The bare file names are read back through the harness, so the working folder must
    // be the harness's own.
    ASSERT_EQ(std::system((program + " model " + kTower + " TOWER.OX > model.out 2>&1").c_str()), 0)
        << h.ReadFile("model.out");
    EXPECT_EQ(h.ReadFile("model.out"), "wrote TOWER.OX: 4 textures, 3 frames, 6 meshes, 1 animation sets\n");
    ModelDescription d;
    std::string error;
    // The same description is read again inside the test, and writing it must give the program's
    // file byte for byte.
    ASSERT_TRUE(ReadModelDescription(kTower, &d, &error)) << error;
    EXPECT_EQ(h.ReadFile("TOWER.OX"), WriteOx(d.model));

    ASSERT_EQ(std::system((program + " show TOWER.OX > show.out 2>&1").c_str()), 0) << h.ReadFile("show.out");
    const std::string shown = h.ReadFile("show.out");
    // Each text is looked for by itself, so their order here is free. The indent is part of the
    // match and shows the depth in the frame tree; entries without a line end match just the start
    // of a line.
    for (const std::string& line : std::vector<std::string>{
             "  track 0 AS_BASE: 3 keys 0, 20, 21, loops\n",
             "TOWER.OX: 4 textures, 3 frames (3 in the tree)\n",
             "texture 3: 8x8, 2 levels, with alpha, key 0xFF000000, path \"ALPHA_glow\"\n",
             "frame 1 \"Tower\" parent 0 pivot (0, 0, 0)\n",
             "  mesh PLINTH: flags 0x00000000, colour 0x80FFFFFF, 52 vertices, 48 faces, texture 0, box (-2, "
             "0, -2) "
             "(2, 6, 2)\n",
             "  frame 2 \"Cabin\" parent 1 pivot (0, 6, 0)\n",
             "    track 1 AS_SWAY: 3 keys 0, 5, 10, loops\n",
             "    mesh ROOF: flags 0x00000040, colour 0x80993319, 45 vertices, 48 faces, no texture",
             "    mesh DOCK1: flags 0x00000002",
             "    frame 3 \"Lamp\" parent 2 pivot (0, 8, 0)\n",
             "      mesh GLOW: flags 0x01000000, colour 0xFFFFFFFF, 4 vertices, 2 faces, texture 3",
         })
        EXPECT_TRUE(Has(shown, line)) << line << "\n" << shown;
}

TEST(ModelTool, ShowFailsWithTheStepOfABadFile) {
    Harness h;
    // The length is given because the text holds a zero byte, at which a plain conversion would
    // stop. The 23 bytes are 11, the zero, 10 more and the literal's own closing zero.
    h.WriteFile("bad.ox", std::string("VOVOVO02.00\0rest of it", 23));
    Result r = RunTool({"show", "bad.ox"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mrxdata show: bad.ox: the object file fails at step 2\n");
    EXPECT_EQ(r.out, "");
    Result missing = RunTool({"show", "none.ox"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mrxdata show: none.ox: cannot be read\n");
    // An empty file fails one step sooner than the one above, so the step number does tell how far
    // the reader came.
    h.WriteFile("empty.ox", "");
    Result empty = RunTool({"show", "empty.ox"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "mrxdata show: empty.ox: the object file fails at step 1\n");
    // A call without the output name is a mistake in the command and gives 2, not the 1 of a file
    // that fails.
    EXPECT_EQ(RunTool({"model", "x"}).status, 2);
}

// The picture goes through WriteBmp and back through the description reader, and must come out as
// the pixels put in.
TEST(ModelTool, APictureFileGivesItsPixelsRowsFromTheTop) {
    Harness h;
    BmpImage b;
    b.width = 2;
    b.height = 2;  // bottom-up in the file
    // All 12 bytes differ, so swapped rows, pixels or colours would show. A row is 6 bytes here
    // but 8 in the file, since BMP rows are padded to a multiple of 4, and the padding must not
    // come back.
    b.pixels = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
    h.WriteFile("art/pic.bmp", WriteBmp(b));
    // The picture is named without a folder and found beside the description in art/, not in the
    // working folder.
    h.WriteFile("art/pic.txt", "texture pic picture pic.bmp\nframe F 1 0\nmesh F m quad 1 1 texture=pic\n");
    ModelDescription d;
    std::string error;
    ASSERT_TRUE(ReadModelDescription(h.Path("art/pic.txt"), &d, &error)) << error;
    ASSERT_EQ(d.model.textures.size(), 1u);
    EXPECT_EQ(d.model.textures[0].path, "pic");
    EXPECT_EQ(d.model.textures[0].width, 2);
    EXPECT_EQ(d.model.textures[0].bgr, b.pixels);
    EXPECT_EQ(d.model.frames[0].meshes[0].texture, 0);
    h.WriteFile("art/bad.txt", "texture pic picture none.png\n");
    EXPECT_FALSE(ReadModelDescription(h.Path("art/bad.txt"), &d, &error));
    EXPECT_TRUE(Has(error, "none.png")) << error;
}

TEST(ModelTool, DescriptionErrorsNameTheLine) {
    // Several rows sit at the edge of a rule. A motion to 255 is refused because it sets a key at
    // every number from 0, and 254 already makes the 255 keys a frame may have. The dock with up
    // 0,0.6,0.8 fails because its product with 0,0,1 is 0.8 and not 0; the next one has no
    // direction at all.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"spin 1\n", "line 1: unknown statement \"spin\""},
        {"frame A 1\n", "line 1: \"frame\" needs 3 words"},
        {"frame A x 0\n", "line 1: \"x\" is not a number from 0 to 4294967295"},
        {"frame A 1 0\nframe A 2 1\n", "line 2: the frame \"A\" is given twice"},
        {"mesh A m box 1,1,1\n", "line 1: no frame \"A\""},
        {"frame A 1 0\nmesh A m spiral 1\n", "line 2: unknown shape \"spiral\""},
        {"frame A 1 0\nmesh A m cone 1\n", "line 2: \"mesh\" needs 6 words"},
        {"frame A 1 0\nmesh A m capsule 1 1 8\n", "line 2: a capsule's radius is above 0 and its length at least twice it"},
        {"frame A 1 0\nmesh A m lathe 8 1,0\n", "line 2: \"mesh\" needs 6 words"},
        {"frame A 1 0\nmesh A m lathe 8 1,0 -1,1\n", "line 2: a lathe's radius \"-1,1\" is below 0"},
        {"frame A 1 0\nset S\nmotion S A hop 5 10\n",
         "line 3: unknown motion \"hop\" (walk, bob, recoil, swing, raise, topple, sink, flap or spin)"},
        {"frame A 1 0\nset S\nmotion T A walk 5 10\n", "line 3: no set \"T\""},
        {"frame A 1 0\nset S\nmotion S A spin 100 10\n",
         "line 3: a spin turns a whole number of times: its amplitude is a multiple of 360"},
        {"frame A 1 0\nset S\nmotion S A walk 5 10 1\n", "line 3: a motion's phase runs from 0 to below 1"},
        {"frame A 1 0\nset S\nkey A 0\nmotion S A walk 5 10\n",
         "line 4: the frame \"A\" has keys in the set \"S\" already"},
        {"frame A 1 0\nset S\nmotion S A walk 5 255\n", "line 3: \"255\" is not a number from 1 to 254"},
        {"include missing.txt\n", "line 1: cannot open missing.txt: No such file or directory"},
        {"frame A 1 0\nmesh A m box 1,1\n", "line 2: \"1,1\" needs 3 numbers"},
        {"frame A 1 0\nmesh A m quad 1 1 2\n", "line 2: \"2\" is one word too many"},
        {"frame A 1 0\nmesh A m quad 1 1 texture=t\n", "line 2: no texture \"t\""},
        {"frame A 1 0\nmesh A m quad 1 1 shine=1\n", "line 2: unknown mesh option \"shine\""},
        {"texture t checker 4 4 FF00FF 00GG00\n", "line 1: \"00GG00\" is not a colour RRGGBB"},
        {"texture t checker 0 4 FF00FF 000000\n", "line 1: \"0\" is not a number from 1 to 65535"},
        {"texture t plaid 4 4\n", "line 1: unknown texture kind \"plaid\""},
        {"texture t none\ntexture t none\n", "line 2: the texture \"t\" is given twice"},
        {"frame A 1 0\nkey A 0 spin=1\n", "line 2: unknown key option \"spin\""},
        {"set S\nframe A 1 0\n", "line 2: frames come before the first set"},
        {"set ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n", "line 1: a set's name has at most 31 characters"},
        {"type speed=3\n", "line 1: unknown type field \"speed\""},
        {"type hitPoints=x\n", "line 1: \"x\" is not a number from -2147483648 to 2147483647"},
        {"event AS_RUN 1 1\n", "line 1: no set \"AS_RUN\""},
        {"paths maybe\n", "line 1: paths is on or off"},
        {"frame A 1 0\ndock 5 A 0,0,0 0,0,1 0,1,0\n", "line 2: \"5\" is not a number from 1 to 4"},
        {"frame A 1 0\ndock 1 A 0,0,0 0,0,1 0,0.6,0.8\n",
         "line 2: a dock's direction and up must be at right angles and not zero"},
        {"frame A 1 0\ndock 1 A 0,0,0 0,0,0 0,1,0\n",
         "line 2: a dock's direction and up must be at right angles and not zero"},
    };
    for (const Case& c : cases) {
        // Each case gets a new description and error text, so nothing left from one can pass for
        // the result of the next.
        ModelDescription d;
        std::string error;
        EXPECT_FALSE(ParseModelDescription(c.text, "", &d, &error)) << c.text;
        // The whole message must match, so a change of wording in the parser has to be made in the
        // table too.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ModelTool, AManifestTakesAModelTypeFromADescriptionAndTheGameLoadsIt) {
    Harness h;
    // It stands from before the load until after g_kdf.Reset() at the end of the test.
    TextureDevice device;
    // A static: the QMenu part, the model type from the description, then the static's flags and
    // the sets of its three actions.
    std::string tower;
    // The description is copied beside the manifest because "model=tower.txt" names it without a
    // folder.
    ASSERT_TRUE(ReadWholeFile(kTower, &tower));
    h.WriteFile("src/tower.txt", tower);
    h.WriteFile("src/statics.txt",
                "static Tower \"\" 5 u32=0x2,0 f32=0 u32=0 str=\"Watch tower\" str=\"\" i32=0,0,0,0,100 "
                "i32=0,0,0,0,0 u32=0,0,0 model=tower.txt u32=7 str=as_sway str=\"\" str=\"\"\n");
    Result built = RunTool({"kdf", h.Path("src/statics.txt"), "STATICS"});
    ASSERT_EQ(built.status, 0) << built.err;
    ASSERT_EQ(g_kdf.Open("STATICS"), 1);
    // The manifest writes "Tower" and the search "tower", so the case of a name does not count.
    // The cast gives null for an object of another type, which the check below catches.
    auto* t = dynamic_cast<QStaticType*>(g_kdf.LoadObject(g_kdf.FindId("tower", KIND_STATIC), 1));
    // Checked before the null test, so a box raised by the load is reported even when no object
    // came back.
    EXPECT_TRUE(h.Null().Boxes().empty());
    ASSERT_NE(t, nullptr);
    // 500 stands nowhere in the manifest line, so it must have come through the model description.
    EXPECT_EQ(t->hitPoints, 500);
    EXPECT_EQ(t->armour, 20);
    EXPECT_EQ(t->vLightColor.y, 200.0f);
    EXPECT_EQ(t->maxHalfExtent, 5.0f);
    EXPECT_EQ(t->occupancyRadius, 3);
    // The fifth number of the manifest's "0,0,0,0,100": fields on both sides of the model type
    // come out right only if the model takes up exactly its own bytes.
    EXPECT_EQ(t->cost[4], 100);
    EXPECT_EQ(t->staticFlags, 7u);
    // "as_sway" in the manifest finds the set AS_SWAY, number 1 after AS_BASE, whatever the case
    // of its letters.
    EXPECT_EQ(t->actionAnims[0], 1);
    const QFrame* top = t->root.TopFrame();
    ASSERT_NE(top, nullptr);
    // Events hang on the keys of the top frame: the second key of set 0 carries 42 and the first
    // key of set 1 carries 43.
    EXPECT_EQ(top->Track(0)->pKeys[1].nEvents, 1);
    EXPECT_EQ(top->Track(0)->pKeys[1].pEvents[0].param, 42u);
    EXPECT_EQ(top->Track(1)->pKeys[0].pEvents[0].param, 43u);
    EXPECT_EQ(t->docks[0].vMarkPos.z, 1.5f);
    EXPECT_EQ(t->docks[0].vMarkDir.z, 1.0f);
    EXPECT_EQ(t->docks[0].vMarkUp.y, 1.0f);
    // g_kdf is shared by the whole program, so the archive is let go before another test opens
    // one.
    g_kdf.Reset();
}

TEST(ModelTool, AnIncludedRigAndItsMotionBuildOneModel) {
    Harness h;
    // The rig and its walk in a folder of their own; the rig includes the walk from its folder.
    h.WriteFile("src/rigs/biped.txt",
                "frame Body 1 0\nframe Leg 2 1 pivot=0,1,0\n"
                "mesh Body torso capsule 0.4 1.6 8 at=0,1.6,0\nmesh Leg leg cone 0.2 1 6 at=0,0.5,0\n"
                "key Leg 0 pos=0.3,0,0\n"
                "set Walk\ninclude walk.txt\n");
    // After the kind come the amplitude, the last key number and, if given, the phase: the leg
    // swings by 30 over 8 numbers, the body bobs by 0.1 over 4 and starts half a period in.
    h.WriteFile("src/rigs/walk.txt", "motion Walk Leg walk 30 8\nmotion Walk Body bob 0.1 4 0.5\n");
    h.WriteFile("src/soldier.txt", "include rigs/biped.txt\nset Spin\nmotion Spin Leg spin 720 4\n");
    h.WriteFile("src/loop.txt", "include loop.txt\n");
    ModelDescription d;
    std::string error;
    ASSERT_TRUE(ReadModelDescription(h.Path("src/soldier.txt"), &d, &error)) << error;
    ASSERT_EQ(d.model.frames.size(), 2u);
    ASSERT_EQ(d.model.sets.size(), 2u);
    // Tracks are reached by set and then by frame: set 0 is Walk, frame 0 Body and frame 1 Leg.
    const std::vector<OxKey>& leg = d.model.sets[0].tracks[1];
    ASSERT_EQ(leg.size(), 9u);  // a key at every number 0 to 8
    for (size_t i = 0; i < leg.size(); ++i)
        EXPECT_EQ(leg[i].number, i);
    EXPECT_EQ(leg[0].pos[0], 0.3f);  // moved from the frame's rest key
    // The swing follows a sine over 8 numbers: number 2 is a quarter of the way and gives 30,
    // number 6 three quarters and gives -30.
    EXPECT_NEAR(leg[2].rot[0], 30, 1e-4);
    EXPECT_NEAR(leg[6].rot[0], -30, 1e-4);
    // The last key must equal the first bit for bit, so the loop closes without a jump. A sine
    // worked out for a whole turn in floating point need not come to exactly 0.
    EXPECT_EQ(std::memcmp(&leg[8].pos, &leg[0].pos, sizeof leg[0].pos), 0);
    EXPECT_EQ(std::memcmp(&leg[8].rot, &leg[0].rot, sizeof leg[0].rot), 0);
    const std::vector<OxKey>& body = d.model.sets[0].tracks[0];
    ASSERT_EQ(body.size(), 5u);
    EXPECT_NEAR(body[0].pos[1], 0.1f, 1e-6);  // half a period on: at the top of the step
    EXPECT_EQ(body[4].pos[1], body[0].pos[1]);
    const std::vector<OxKey>& spin = d.model.sets[1].tracks[1];
    ASSERT_EQ(spin.size(), 5u);
    // Unlike the walk, a spin does not come back to its first value. Ending on a multiple of 360
    // gives the same pose, which is why other amplitudes are refused.
    EXPECT_EQ(spin[4].rot[0], 720.0f);  // two whole turns on
    EXPECT_FALSE(ReadModelDescription(h.Path("src/loop.txt"), &d, &error));
    // The message nests: the including line and its file come first, then the line inside the file
    // it includes, here the same one.
    EXPECT_NE(error.find("line 1: " + h.Path("src/loop.txt") + ": line 1: \"loop.txt\" includes itself"),
              std::string::npos)
        << error;
}

TEST(ModelTool, ASetWithEventsGetsTheTopFrameKeysItsEventsNeed) {
    // "Fire": the top frame has no key of its own, its arm recoils over 6 keys and the shot is at
    // key 3, so the top frame holds its rest at every number to 6; "Cast": the top frame's own
    // keys 0 and 6 gain the cast's key 2, blended between them; "Stand" has no event and keeps
    // the one key it was given.
    const char* text = "frame Body 1 0\nframe Arm 2 1\n"
                       "key Body 0 pos=0,0.5,0\n"
                       "set Stand\nset Fire\nmotion Fire Arm recoil 0.3 6\n"
                       "set Cast\nkey Body 0\nkey Body 6 rot=0,60,0\n"
                       "event Fire 3 4\nevent Cast 2 5\n";
    ModelDescription d;
    std::string error;
    ASSERT_TRUE(ParseModelDescription(text, "", &d, &error)) << error;
    // Sets count in the order given: Stand is 0, Fire 1 and Cast 2, and track 0 belongs to Body,
    // the top frame.
    EXPECT_EQ(d.model.sets[0].tracks[0].size(), 1u);
    const std::vector<OxKey>& fire = d.model.sets[1].tracks[0];
    // Seven keys, 0 to 6: they run to the end of the arm's motion and not just to the event at 3.
    ASSERT_EQ(fire.size(), 7u);
    for (size_t i = 0; i < fire.size(); ++i) {
        EXPECT_EQ(fire[i].number, i);
        EXPECT_EQ(fire[i].pos[1], 0.5f);  // the rest key held
    }
    const std::vector<OxKey>& cast = d.model.sets[2].tracks[0];
    // Here the frame has keys of its own, so one key is added, not one at every number.
    ASSERT_EQ(cast.size(), 3u);
    EXPECT_EQ(cast[1].number, 2u);
    // Number 2 lies a third of the way from 0 to 6, so the turn is 60 * 2 / 6 = 20; the float
    // comparison allows for rounding.
    EXPECT_FLOAT_EQ(cast[1].rot[1], 20.0f);
    EXPECT_EQ(cast[2].number, 6u);
    // A key at every number up to 300 would make 301, over the limit of 255. The message calls the
    // sole set "set 1", so it counts sets from 1, not from 0 as the vector does.
    EXPECT_FALSE(ParseModelDescription("frame Body 1 0\nset Fire\nevent Fire 300 4\n", "", &d, &error));
    EXPECT_NE(error.find("the events of set 1 need top-frame keys to 300: a frame has at most 255 keys in a set"),
              std::string::npos)
        << error;
}
