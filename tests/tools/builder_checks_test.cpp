// The data builder refuses what the game's readers would refuse: at the line that passes a
// limit, or after reading its output back with the game's readers, and without touching the
// files it would have replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/reader_checks.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/kdf_writer.h"
#include "tools/writers/ox_writer.h"

using host::testkit::Harness;

namespace {

// n lines made by `line` from 0 to n - 1, each with its line break.
std::string Lines(int n, const std::function<std::string(int)>& line) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += line(i) + "\n";
    return text;
}

const std::string kTop = "frame Top 1 0\n";
// A complete model description that builds, so in the caption case below the caption of 256
// characters is the only thing left to refuse.
const std::string kTower = std::string(MURROX_TEST_MODELS) + "/watchtower.txt";

// The names in the harness's folder: after a refused build, only what was there before.
std::set<std::string> Names(const Harness& h) {
    // A sorted set, so two listings compare equal whatever order the folder is walked in. Only the
    // folder's own entries are listed, not what lies inside a subfolder.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h.Dir()))
        names.insert(e.path().filename().string());
    // Erasing a name that is not there does nothing, so a listing taken before any reader has
    // logged works too.
    names.erase("MRXLOG.TXT");  // the game's readers log
    return names;
}

}  // namespace

// Each description goes through both commands that read one: `model` builds it alone, `kdf` builds
// it as part of a manifest's record. Both must end with the same message, and differ only in the
// prefix that leads to the description.
TEST(BuilderChecks, ADescriptionTheGameWouldRefuseBuildsNothingAndNamesItsLineAndLimit) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // after "<description>: "
    } cases[] = {
        {"an empty description", "",
         "the description gives no frame, so the model has no top frame (the game's object-file reader "
         "stops at step 88)"},
        {"frame number 0", "frame A 0 0\n", "line 1: a frame's number runs from 1 to 20"},
        {"frame number 21", "frame A 21 0\n", "line 1: a frame's number runs from 1 to 20"},
        {"a frame number twice", "frame A 1 0\nframe B 1 1\n", "line 2: the frame number 1 is given twice"},
        {"no top frame", "# no parent 0\nframe A 1 2\nframe B 2 1\n",
         "line 2: no frame has parent 0, so the model has no top frame (the game's object-file reader "
         "stops at step 88)"},
        {"21 frames",
         kTop +
             Lines(20,
                   [](int i) { return "frame F" + std::to_string(i) + " " + std::to_string(i + 2) + " 1"; }),
         "line 21: a model has at most 20 frames"},
        {"255 base keys", kTop + Lines(255, [](int i) { return "key Top " + std::to_string(i); }),
         "line 256: a frame has at most 254 base keys"},
        {"256 keys in a set",
         kTop + "set S\n" + Lines(256, [](int i) { return "key Top " + std::to_string(i); }),
         "line 258: a frame has at most 255 keys in a set"},
        {"65 textures", kTop + Lines(65, [](int i) { return "texture t" + std::to_string(i) + " none"; }),
         "line 66: a model has at most 64 textures"},
        {"256 sets", kTop + Lines(256, [](int i) { return "set S" + std::to_string(i); }),
         "line 256: a model has at most 254 animation sets"},
        {"a frame name over 1023", "frame " + std::string(1024, 'F') + " 1 0\n",
         "line 1: a frame's name has at most 1023 characters"},
        {"a mesh name over 63", kTop + "mesh Top " + std::string(64, 'M') + " quad 1 1\n",
         "line 2: a mesh's name has at most 63 characters"},
        {"a texture path over 511", "texture " + std::string(512, 'T') + " none\n" + kTop,
         "line 1: a texture's name (its path in the object file) has at most 511 characters"},
        {"a texture of 65535 x 65535", "texture t checker 65535 65535 000000 FFFFFF\n" + kTop,
         "line 1: a picture has at most 2048 pixels a side"},
        {"a set name over 31", kTop + "set " + std::string(32, 'S') + "\n",
         "line 2: a set's name has at most 31 characters"},
        {"a second string over 2047", "second " + std::string(2048, 's') + "\n" + kTop,
         "line 1: the object file's second string has at most 2047 characters"},
        {"a picture statement with an extra word", "texture t glow 4 4 FFFFFF 000000\n" + kTop,
         "line 1: \"000000\" is one word too many"},
        {"a set statement with an extra word", kTop + "set S x\n", "line 2: \"x\" is one word too many"},
    };
    // Every case gets a harness of its own, so files from one refused build cannot hide what
    // another leaves behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.WriteFile("d.txt", c.text);
        h.WriteFile("O.OX", "old");
        h.WriteFile("m.txt", "static S \"\" 1 model=d.txt\n");
        h.WriteFile("OUT.DIX", "old index");
        h.WriteFile("OUT.KDF", "old data");
        // Taken once the inputs and the old outputs are all in place, so a temporary file left by
        // either command shows up as an extra name.
        const std::set<std::string> before = Names(h);

        ToolResult model = RunTool({"model", "d.txt", "O.OX"});
        EXPECT_EQ(model.status, 1);
        // The whole of the error output is compared, so a second message after the first also
        // fails the case.
        EXPECT_EQ(model.err, "mrxdata model: d.txt: " + c.error + "\n");
        EXPECT_EQ(model.out, "");
        ToolResult kdf = RunTool({"kdf", "m.txt", "OUT"});
        EXPECT_EQ(kdf.status, 1);
        EXPECT_EQ(kdf.err, "mrxdata kdf: m.txt: line 1: d.txt: " + c.error + "\n");

        // The list of names cannot show a file that was overwritten in place, so the old contents
        // are compared as well.
        EXPECT_EQ(h.ReadFile("O.OX"), "old");
        EXPECT_EQ(h.ReadFile("OUT.DIX"), "old index");
        EXPECT_EQ(h.ReadFile("OUT.KDF"), "old data");
        EXPECT_EQ(Names(h), before);
    }
}

// The refusals come from different depths: the manifest's own line, a DA file it names, a picture
// that file names, and the game's readers run on the written archive. In each, the manifest's line
// leads the message, and the nested files follow in the order they were opened.
TEST(BuilderChecks, ManifestAndDAValuesTheGameWouldRefuseAreRefusedAtTheirLine) {
    // One pixel over the limit of 2048 in width and a single row high, so only the width can be
    // refused. At three bytes a pixel that makes 2049 * 3 = 6147 bytes.
    BmpImage wide;
    wide.width = 2049;
    wide.height = 1;
    wide.pixels = std::string(2049 * 3, '\x40');
    struct Case {
        const char* what;
        std::string manifest;
        std::string error;  // after "mrxdata kdf: m.txt: "
    } cases[] = {
        {"a 3000-character name", "da " + std::string(3000, 'N') + " \"\" 1 da=flash.da\n",
         "line 1: a resource's name has at most 2047 characters"},
        {"a second string over 2047", "da D " + std::string(2048, 's') + " 1 da=flash.da\n",
         "line 1: a resource's second string has at most 2047 characters"},
        {"a name with a zero byte", "da D" + std::string(1, '\0') + "x \"\" 1 da=flash.da\n",
         "line 1: a resource's name holds a zero byte"},
        {"a string field over 2047", "\nbutton B \"\" 1 str=" + std::string(2048, 'x') + "\n",
         "line 2: a string field has at most 2047 characters"},
        {"a header over 2047", "index-header " + std::string(2048, 'h') + "\n",
         "line 1: an archive's header has at most 2047 characters"},
        {"a DA frame with an extra word", "da D \"\" 1 da=extra.da\n",
         "line 1: extra.da: line 1: \"spin\" is one word too many"},
        {"a DA statement with an extra word", "da D \"\" 1 da=flags.da\n",
         "line 1: flags.da: line 1: \"flags\" takes one whole number from 0 to 4294967295"},
        {"a DA picture too large", "da D \"\" 1 da=huge.da\n",
         "line 1: huge.da: line 1: a picture has at most 2048 pixels a side"},
        {"a picture file too large", "da D \"\" 1 da=wide.da\n",
         "line 1: wide.da: line 1: ./wide.bmp: larger than 2048 pixels a side"},
        // The fields before the DA's own give it 5000 frames that the record cannot hold: only the
        // game's DA reader, reading the written archive back, finds that.
        {"a DA record the game's reader refuses", "da D \"\" 1 u32=0,0,0,0,0,5000 da=flash.da\n",
         "line 1: the game's DA reader refuses the record"},
        // A model type's caption is a field of 255 characters: the whole record, read back by the
        // reader of its kind, is refused.
        {"a model type's caption over 255",
         "static S \"\" 5 u32=0,0 f32=0 u32=0 str=" + std::string(256, 'c') +
             " str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0 model=" + kTower +
             " u32=0 str=\"\" str=\"\" str=\"\"\n",
         "line 1: the game's reader refuses the record (KDF: id 5: KDFLoad FAILED)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        // The DA file without a fault: the cases that use it must fail on the manifest's values
        // alone. All the helper files are written for every case, though a manifest names at most
        // one of them.
        h.WriteFile("flash.da", "frame 0.1 2 glow 8 8 FFC040\n");
        h.WriteFile("extra.da", "frame 0.1 2 glow 8 8 FFC040 spin\n");
        h.WriteFile("flags.da", "flags 4 8\nframe 0.1 2 glow 8 8 FFC040\n");
        h.WriteFile("huge.da", "frame 0.1 2 checker 1 4096 000000 FFFFFF\n");
        h.WriteFile("wide.bmp", WriteBmp(wide));
        h.WriteFile("wide.da", "frame 0.1 2 picture ./wide.bmp\n");
        h.WriteFile("m.txt", c.manifest);
        const std::set<std::string> before = Names(h);
        ToolResult r = RunTool({"kdf", "m.txt", "OUT"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "mrxdata kdf: m.txt: " + c.error + "\n");
        // No OUT files existed beforehand, so equal names mean that neither half of the archive
        // was created.
        EXPECT_EQ(Names(h), before);
    }
    // At the limits themselves everything builds, and the game lists it.
    Harness h;
    // Each value here is the largest allowed: a picture side of 2048, and a name, a second string
    // and a string field of 2047 characters. One more in any of them is a refused case above or in
    // the test before, so a limit moved by one in either direction is noticed.
    h.WriteFile("flash.da", "frame 0.1 2 checker 2048 1 000000 FFFFFF\n");
    h.WriteFile("m.txt", "da " + std::string(2047, 'N') + " " + std::string(2047, 's') + " 1 da=flash.da\n" +
                             "button B \"\" 2 str=" + std::string(2047, 'x') + "\n");
    ToolResult r = RunTool({"kdf", "m.txt", "OUT"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The build's success alone would not show that such long strings can be read again; listing
    // opens the written pair.
    ToolResult listed = RunTool({"list", "OUT"});
    EXPECT_EQ(listed.status, 0) << listed.err;
}

// Each half of the pair is blocked in turn. If the files are replaced one after the other, one of
// the two cases fails only at the second file, when the first has already changed and must be put
// back.
TEST(BuilderChecks, TheArchivePairIsReplacedTogetherOrNotAtAll) {
    struct Case {
        const char* what;
        const char* folder;  // a non-empty folder that stands where one of the two files goes
    } cases[] = {
        {"the data file cannot be replaced", "OUT.KDF"},
        {"the index cannot be replaced", "OUT.DIX"},
    };
    const struct {
        const char* name;
        const char* old;
    } pair[] = {{"OUT.DIX", "old index"}, {"OUT.KDF", "old data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.WriteFile("m.txt", "button B \"\" 1 u32=1\n");
        for (const auto& file : pair)
            h.WriteFile(file.name, file.old);
        // The old file has to go before a folder can take its name. The file inside keeps the
        // folder from being removed as an empty one would be.
        std::filesystem::remove(h.Path(c.folder));
        h.WriteFile(std::string(c.folder) + "/inside", "x");
        const std::set<std::string> before = Names(h);
        ToolResult r = RunTool({"kdf", "m.txt", "OUT"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot replace"), std::string::npos) << r.err;
        EXPECT_EQ(Names(h), before);
        // The blocked name is now a folder and has no old text to compare; its partner must still
        // hold the old bytes, or the index and the data would no longer belong together.
        for (const auto& file : pair)
            if (std::string(file.name) != c.folder) {
                EXPECT_EQ(h.ReadFile(file.name), file.old);
            }
    }
    // Replaced, both are the new pair.
    Harness h;
    h.WriteFile("m.txt", "button B \"\" 1 u32=1\n");
    h.WriteFile("OUT.DIX", "old index");
    h.WriteFile("OUT.KDF", "old data");
    ASSERT_EQ(RunTool({"kdf", "m.txt", "OUT"}).status, 0);
    // The expected bytes come from the writer itself, given the same id, kind, name and field as
    // the manifest's line. This checks what the command passes to the writer and that both files
    // are new, not the archive format.
    KdfWriter w;
    w.Add(1, KIND_BUTTON, "B", "", ByteWriter().U32(1));
    EXPECT_EQ(h.ReadFile("OUT.DIX"), w.IndexBytes());
    EXPECT_EQ(h.ReadFile("OUT.KDF"), w.DataBytes());
    EXPECT_EQ(Names(h), (std::set<std::string>{"m.txt", "OUT.DIX", "OUT.KDF"}));
}

// The read-back is called directly here with hand-made records, because the builder's own checks
// would keep such contents from being written.
TEST(BuilderChecks, TheReadBackRunsTheReaderOfEveryBuiltPart) {
    Harness h;
    // A model type's record whose object file breaks the format: a bad magic.
    OxModel broken;
    broken.magic = "VOVOVO02.00";
    // Stands for the fields that precede the object file in a record. Its length, 12, is the
    // offset handed to the part's reader below; a wrong offset would make the reader start in the
    // middle of other bytes.
    const std::string fields = "type numbers";
    KdfWriter w;
    w.Add(3, KIND_STATIC, "S", "", ByteWriter().Raw(fields + WriteOx(broken)));
    // Given only a name, the writer does not look into the object file, so the broken record does
    // reach the disk.
    ASSERT_TRUE(w.Write("PAIR"));
    std::vector<BuiltRecord> records = {{3, KIND_STATIC, "S", "", {{fields.size(), ReadModelPart}}, 7}};
    std::string why;
    EXPECT_FALSE(ReadArchiveBack("PAIR", records, &why));
    EXPECT_EQ(why, "line 7: the game's object-file reader stops at step 2");

    // A record that is not what the builder meant to write.
    records[0].parts.clear();
    // With the parts cleared the broken object file is no longer read, which leaves the changed
    // name as the only difference.
    records[0].name = "T";
    EXPECT_FALSE(ReadArchiveBack("PAIR", records, &why));
    EXPECT_EQ(why, "line 7: the game's archive reader does not read the record back as it was written");
    records[0].name = "S";
    // This passes although the object file is still broken: only the parts a record lists are run
    // through a reader.
    EXPECT_TRUE(ReadArchiveBack("PAIR", records, &why)) << why;
    // The archive holds one record and two are now expected. The message carries no line, since a
    // wrong count belongs to no single record.
    records.push_back(records[0]);
    EXPECT_FALSE(ReadArchiveBack("PAIR", records, &why));
    EXPECT_EQ(why, "the game's archive reader finds 1 of 2 records");

    // A refused read-back leaves the old pair and no temporary file.
    auto refuse = [](const std::string&, std::string* reason) {
        *reason = "refused";
        return false;
    };
    // Holds no record, unlike the pair on disk, so a replacement made despite the refusal would
    // change the index.
    KdfWriter other;
    const std::set<std::string> before = Names(h);
    EXPECT_FALSE(other.Write("PAIR", &why, refuse));
    EXPECT_EQ(why, "refused");
    EXPECT_EQ(h.ReadFile("PAIR.DIX"), w.IndexBytes());
    EXPECT_EQ(Names(h), before);

    // With no bytes at all the reader stops at step 1, one step before the bad magic above, so the
    // two failures stay distinguishable.
    h.WriteFile("empty.ox", "");
    EXPECT_FALSE(ReadObjectFileAt(h.Path("empty.ox"), &why));
    EXPECT_EQ(why, "the game's object-file reader stops at step 1");
}
