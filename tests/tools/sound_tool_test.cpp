// The data builder's sounds: the record's literal bytes, sound descriptions, WAV files of any
// chunk order converted to the canonical layout, refusals, and "mrxdata sound" showing a sound
// with the game's own reader.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "objects/le_fields.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/sound_desc.h"
#include "tools/mrxdata/sound_source.h"
#include "tools/writers/kdf_writer.h"
#include "tools/writers/sound_writer.h"

using host::testkit::Harness;

namespace {

// The pointer carries no length, so the caller must first make sure that four bytes stand at this
// offset.
uint32_t U32(const std::string& b, size_t at) {
    return GetU32(reinterpret_cast<const host::BYTE*>(b.data() + at));
}
// The result is unsigned. Callers that read 16-bit samples cast it to int16_t, or -1000 would come
// out as 64536.
uint16_t U16(const std::string& b, size_t at) {
    return GetU16(reinterpret_cast<const host::BYTE*>(b.data() + at));
}

// The WAV image of the first record of a data file whose name and second string are given.
std::string ImageOfFirstRecord(const std::string& kdf, const std::string& name) {
    // The explicit length of 4 keeps the three zero bytes in the pattern; built from the bare
    // literal, the string would end after the first byte.
    const size_t record = kdf.find(std::string("\x02\0\0\0", 4) + name);
    if (record == std::string::npos) return "";
    // For "SNDBeep" the skip is 4 + 7 + 1 + 1 + 4 = 17 bytes. It fits only a record whose second
    // string is empty, and the result runs on to the end of the file, so callers may check its
    // least size but not its exact one.
    return kdf.substr(record + 4 + name.size() + 1 + 1 + 4);  // kind, name, empty second, value
}

// A WAV file whose chunks stand as the test gives them.
std::string Riff(const std::string& chunks) {
    ByteWriter w;
    // The RIFF size counts the "WAVE" tag and the chunks, but not the eight bytes of "RIFF" and
    // the size itself.
    w.Raw("RIFF").U32(static_cast<uint32_t>(4 + chunks.size())).Raw("WAVE").Raw(chunks);
    return w.Bytes();
}
std::string Chunk(const std::string& id, const std::string& body) {
    ByteWriter w;
    w.Raw(id).U32(static_cast<uint32_t>(body.size())).Raw(body);
    // Chunks start on even offsets, so an odd body gets a pad byte that its size field leaves out.
    // "INFOabc" is written with size 7 but takes 8 bytes after its header.
    if (body.size() & 1) w.U8(0);
    return w.Bytes();
}
// Builds a format chunk from any values, also ones the reader must refuse. Extra zero bytes make
// it longer than the usual 16, so a reader has to step by the chunk's stated size to find the next
// one.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    ByteWriter w;
    w.U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
    return Chunk("fmt ", w.Bytes() + std::string(extra, '\0'));
}

}  // namespace

TEST(SoundTool, AWrittenSoundRecordHoldsTheCanonicalHeaderAtItsFixedOffsets) {
    Harness h;
    h.WriteFile("src/beep.txt", "wave square\nfrequency 500\namplitude 1000\nduration 0.1\nrate 11025\nbits 8\n"
                                "channels 2\n");
    // The wav= path is taken from the manifest's own folder, and it may name a description as well
    // as a WAV file. The 9 is the value that has to turn up just before the image.
    h.WriteFile("src/m.txt", "sound SNDBeep \"\" 5 u32=9 wav=beep.txt\n");
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("B")});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string image = ImageOfFirstRecord(h.ReadFile("B.KDF"), "SNDBeep");
    // Stops the test here if the record was not found (an empty image) or is cut short, since the
    // reads below reach up to byte 43.
    ASSERT_GE(image.size(), 44u);
    EXPECT_EQ(image.substr(0, 4), "RIFF");
    // The header's 44 bytes less the first eight give 36, and the samples follow.
    EXPECT_EQ(U32(image, 4), 36u + 2204u);
    EXPECT_EQ(image.substr(8, 4), "WAVE");
    EXPECT_EQ(image.substr(12, 4), "fmt ");
    EXPECT_EQ(U32(image, 16), 16u);
    EXPECT_EQ(U16(image, 20), 1);      // PCM
    EXPECT_EQ(U16(image, 22), 2);      // channels
    EXPECT_EQ(U32(image, 24), 11025u); // rate
    EXPECT_EQ(U32(image, 28), 22050u); // bytes per second
    EXPECT_EQ(U16(image, 32), 2);      // block align
    EXPECT_EQ(U16(image, 34), 8);      // bits
    EXPECT_EQ(image.substr(36, 4), "data");
    // 0.1 x 11025 is 1102.5; the half frame is dropped, and 1102 frames of two channels at one
    // byte each make 2204.
    EXPECT_EQ(U32(image, 40), 2204u);  // trunc(0.1 x 11025) frames of two bytes
    // The value stands before the image.
    const std::string kdf = h.ReadFile("B.KDF");
    // The file holds a single sound, so the first "RIFF" is its image and the four bytes before it
    // are the value.
    const size_t value = kdf.find("RIFF") - 4;
    EXPECT_EQ(U32(kdf, value), 9u);
}

TEST(SoundTool, ADescriptionGivesItsWaveAndAlwaysTheSameBytes) {
    SoundDescription d;
    std::string why;
    ASSERT_TRUE(ParseSoundDescription("wave sine\nfrequency 1000\namplitude 16000\nduration 1\n", &d, &why)) << why;
    const WavSound sine = MakeSound(d);
    // The description names no rate, bits or channels, so this also pins the defaults: mono, 22050
    // Hz and 16 bits, with one second giving 22050 frames.
    EXPECT_EQ(sine.data, SineWav(1, 22050, 16, 22050, 1000, 16000).data);

    struct Case {
        const char* text;
        uint16_t channels, bits;
        uint32_t rate;
        size_t bytes;
        int first, second;  // the first two samples (16-bit) or bytes (8-bit)
    };
    // Sizes are whole frames: 0.01 s at 22050 Hz is 220.5, so 220 frames or 440 bytes. A sawtooth
    // at half the rate has two frames a period, the bottom of the ramp and its middle: -1000, then
    // 0. Eight-bit samples are unsigned around 128, so silence is 128 and the top of a full square
    // is 127 + 128 = 255. With an attack the wave starts from 0 and has climbed only to 1 at the
    // second frame.
    const Case cases[] = {
        {"wave square\namplitude 100\nduration 0.01\n", 1, 16, 22050, 440, 100, 100},
        {"wave sawtooth\nfrequency 11025\namplitude 1000\nduration 0.01\n", 1, 16, 22050, 440, -1000, 0},
        {"wave silence\nbits 8\nchannels 2\nrate 8000\nduration 0.5\n", 2, 8, 8000, 8000, 128, 128},
        {"wave square\namplitude 32767\nbits 8\nduration 0.001\n", 1, 8, 22050, 22, 127 + 128, 127 + 128},
        {"wave square\nattack 1\nduration 1\n", 1, 16, 22050, 44100, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same description object serves all the cases, so parsing has to start from the
        // defaults. The fourth case would otherwise inherit two channels from the third, and the
        // fifth 8 bits from the fourth.
        ASSERT_TRUE(ParseSoundDescription(c.text, &d, &why)) << why;
        const WavSound s = MakeSound(d);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.rate, c.rate);
        ASSERT_EQ(s.data.size(), c.bytes);
        if (c.bits == 8) {
            // The cast matters where char is signed: a byte of 255 would otherwise compare as -1.
            // In the stereo case the second byte is the other channel of the first frame.
            EXPECT_EQ(static_cast<uint8_t>(s.data[0]), c.first);
            EXPECT_EQ(static_cast<uint8_t>(s.data[1]), c.second);
        } else {
            EXPECT_EQ(static_cast<int16_t>(U16(s.data, 0)), c.first);
            EXPECT_EQ(static_cast<int16_t>(U16(s.data, 2)), c.second);
        }
    }
    // Noise comes from the seeded generator: the same seed gives the same bytes, another seed others.
    ASSERT_TRUE(ParseSoundDescription("wave noise\nseed 7\nduration 0.1\n", &d, &why));
    const WavSound a = MakeSound(d), b = MakeSound(d);
    // Only the seed changes, after both equal builds are made, so a difference in the third build
    // can come from nothing else.
    d.seed = 8;
    EXPECT_EQ(a.data, b.data);
    EXPECT_NE(a.data, MakeSound(d).data);
    // A slide from 100 Hz to 2000 Hz: the last hundredth of a second has many more crossings.
    ASSERT_TRUE(ParseSoundDescription("frequency 100 2000\nduration 1\n", &d, &why));
    const WavSound slide = MakeSound(d);
    // Counts the sign changes between neighbours over 220 steps, about a hundredth of a second at
    // 22050 Hz; zero counts as positive. It reads 221 samples, so the start must leave that many
    // before the end.
    auto crossings = [&](size_t from) {
        int n = 0;
        for (size_t i = from; i < from + 220; ++i)
            n += (static_cast<int16_t>(U16(slide.data, 2 * i)) < 0) != (static_cast<int16_t>(U16(slide.data, 2 * i + 2)) < 0);
        return n;
    };
    // Near 100 Hz a hundredth of a second holds one period, about 2 crossings; near 2000 Hz it
    // holds about 20 periods, some 40 crossings. A factor of five leaves wide room for the phase.
    // The start at 22050 - 221 makes the last read fall on the final frame.
    EXPECT_GT(crossings(22050 - 221), 5 * crossings(0));
}

TEST(SoundTool, ABadDescriptionIsRefusedAtItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wave hum\n", "line 1: \"wave\" takes sine, square, sawtooth, noise or silence"},
        {"bits 12\n", "line 1: \"bits\" takes 8 or 16"},
        {"channels 3\n", "line 1: \"channels\" takes one whole number from 1 to 2"},
        {"rate 50\n", "line 1: \"rate\" takes one whole number from 100 to 100000"},
        {"# fine\nduration 0\n", "line 2: \"duration\" lies outside its range"},
        {"amplitude 40000\n", "line 1: \"amplitude\" lies outside its range"},
        {"frequency 0\n", "line 1: \"frequency\" takes one or two frequencies above 0"},
        {"frequency 1 2 3\n", "line 1: \"frequency\" takes one or two frequencies above 0"},
        {"loud 1\n", "line 1: unknown statement \"loud\""},
    };
    for (const Case& c : cases) {
        SoundDescription d;
        std::string why;
        EXPECT_FALSE(ParseSoundDescription(c.text, &d, &why)) << c.text;
        EXPECT_EQ(why, c.error) << c.text;
    }
}

TEST(SoundTool, AWavFileIsReadInAnyChunkOrderAndWrittenCanonically) {
    // One channel of 16 bits makes two-byte frames, so nine bytes hold four of them and the ninth
    // has to be dropped.
    const std::string samples = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";  // four frames and a stray byte
    // An extra chunk before the format, a longer format chunk, another extra chunk before the data.
    const std::string file = Riff(Chunk("LIST", "INFOabc") + Fmt(1, 1, 8000, 16, 2) + Chunk("junk", "xy") +
                                  Chunk("data", samples));
    WavSound s;
    std::string why;
    ASSERT_TRUE(ParseWavFile(file, &s, &why)) << why;
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 8000u);
    EXPECT_EQ(s.bits, 16);
    EXPECT_EQ(s.data, samples.substr(0, 8));
    // Writing keeps nothing of the source's layout: the extra chunks and the longer format chunk
    // are gone, and the samples start at byte 44 again.
    const std::string canonical = WriteWav(s);
    EXPECT_EQ(canonical.size(), 44u + 8u);
    EXPECT_EQ(canonical.substr(36, 4), "data");
    EXPECT_EQ(canonical.substr(44), samples.substr(0, 8));

    struct Case {
        const char* what;
        std::string file;
        const char* error;
    };
    // Each file breaks one rule, and the message names the value found. The last one appends a
    // "data" header that claims 255 bytes with two present; its explicit length of 10 keeps the
    // zero bytes of the size. It stands after the end that the RIFF size gives, so the expected
    // message also shows that the reader goes on to the real end of the file.
    const Case cases[] = {
        {"not RIFF", "RIFX", "it is not a RIFF WAVE file"},
        {"float samples", Riff(Fmt(3, 1, 8000, 16) + Chunk("data", "abcd")), "its format tag 3 is not PCM (1)"},
        {"three channels", Riff(Fmt(1, 3, 8000, 16) + Chunk("data", "abcdef")), "it has 3 channels, not 1 or 2"},
        {"24 bits", Riff(Fmt(1, 1, 8000, 24) + Chunk("data", "abc")), "it has 24 bits a sample, not 8 or 16"},
        {"a rate of 10", Riff(Fmt(1, 1, 10, 8) + Chunk("data", "abcd")), "its rate 10 lies outside 100 to 100000"},
        {"no data", Riff(Fmt(1, 1, 8000, 8)), "it has no \"data\" chunk"},
        {"no format", Riff(Chunk("data", "abcd")), "it has no \"fmt \" chunk"},
        {"a chunk past the end", Riff(Fmt(1, 1, 8000, 8)) + std::string("data\xFF\0\0\0ab", 10),
         "its \"data\" chunk runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ParseWavFile(c.file, &s, &why));
        EXPECT_EQ(why, c.error);
    }
}

TEST(SoundTool, AManifestBuildsSoundsThatTheGameReadsAndSoundShowsThem) {
    Harness h;
    h.WriteFile("src/tone.txt", "frequency 1000\nduration 1\n");
    // Half a second at 11025 Hz is 5512.5 frames, cut to 5512; with two one-byte channels that
    // makes 11024 bytes.
    WavSound stereo = SineWav(2, 11025, 8, 5512, 300, 9000);
    const std::string wav = Riff(Fmt(1, 2, 11025, 8) + Chunk("LIST", "INFO") + Chunk("data", stereo.data));
    h.WriteFile("src/stereo.wav", wav);
    h.WriteFile("src/m.txt", "sound SNDTone \"\" 1 u32=0 wav=tone.txt\n"
                             "sound SNDStereo \"\" 2 u32=3 wav=stereo.wav\n");
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("S")});
    ASSERT_EQ(built.status, 0) << built.err;
    // The expected file is put together directly with the writers, without the manifest or the WAV
    // reader. Equal bytes then prove that the tool added nothing and that the "LIST" chunk before
    // the samples did not get through.
    KdfWriter w;
    SoundDescription d;
    std::string why;
    ParseSoundDescription("frequency 1000\nduration 1\n", &d, &why);
    w.Add(1, 2, "SNDTone", "", SoundRecord(MakeSound(d), 0));
    w.Add(2, 2, "SNDStereo", "", SoundRecord(stereo, 3));
    EXPECT_EQ(h.ReadFile("S.KDF"), w.DataBytes());

    // The name is asked for in lower case: the lookup ignores case, and the output shows the name
    // as stored.
    ToolResult tone = RunTool({"sound", h.Path("S"), "sndtone"});
    ASSERT_EQ(tone.status, 0) << tone.err;
    EXPECT_EQ(tone.out, "sound \"SNDTone\" (id 1): value 0, 1 channel, 22050 Hz, 16 bits, 44100 data bytes, 1.000 s\n");
    ToolResult two = RunTool({"sound", h.Path("S"), "SNDStereo"});
    ASSERT_EQ(two.status, 0) << two.err;
    // 11024 bytes at 22050 a second last 0.49995 s, shown rounded to 0.500.
    EXPECT_EQ(two.out, "sound \"SNDStereo\" (id 2): value 3, 2 channels, 11025 Hz, 8 bits, 11024 data bytes, 0.500 s\n");
    ToolResult missing = RunTool({"sound", h.Path("S"), "SNDNone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mrxdata sound: " + h.Path("S") + ": no sound \"SNDNone\"\n");
}

TEST(SoundTool, AManifestRefusesASoundTheGameCannotReadAndANonPcmFile) {
    Harness h;
    h.WriteFile("src/ulaw.wav", Riff(Fmt(7, 1, 8000, 8) + Chunk("data", "abcd")));
    // 0.00005 x 22050 is 1.1, so one frame of 16 bits remains: two bytes.
    h.WriteFile("src/tiny.txt", "duration 0.00005\n");  // one frame: fewer than four bytes
    struct Case {
        const char* line;
        const char* error;
    };
    // The first case can check only the start of its message here, because the path that follows
    // depends on the harness's folder. The build is repeated after the loop to check the rest.
    const Case cases[] = {
        {"sound SNDA \"\" 1 u32=0 wav=ulaw.wav\n",
         "line 1: " /* the folder's path follows */},
        {"sound SNDA \"\" 1 u32=0 wav=tiny.txt\n", "line 1: the game's sound reader refuses the record"},
        {"sound SNDA \"\" 1 wav=tiny.txt\n", "line 1: the game's sound reader refuses the record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        h.WriteFile("src/m.txt", c.line);
        ToolResult r = RunTool({"kdf", h.Path("src/m.txt"), h.Path("S")});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    h.WriteFile("src/m.txt", cases[0].line);
    ToolResult r = RunTool({"kdf", h.Path("src/m.txt"), h.Path("S")});
    EXPECT_NE(r.err.find("ulaw.wav: not a PCM WAV file of 8 or 16 bits, mono or stereo: its format tag 7 is not PCM (1)"),
              std::string::npos)
        << r.err;
}

TEST(ExplosionTool, AManifestLineBuildsAnExplosionTypeThatExplosionShowsWithItsNames) {
    Harness h;
    h.WriteFile("src/boom.txt", "wave noise\nduration 0.2\n");
    h.WriteFile("src/fire.da", "frame 0.1 2 glow 8 8 FFA040\n");
    // The id= fields name records of the earlier lines and are stored as their ids, 1 and 2.
    // XPShort stops two values after its "NULLOX" string, where XPBoom has twelve. The builder
    // still accepts it, so the refusal has to come when the record is loaded.
    h.WriteFile("src/m.txt",
                "da DAFire \"\" 1 da=fire.da\n"
                "sound SNDBoom \"\" 2 u32=0 wav=boom.txt\n"
                "explosion XPBoom \"\" 3 u32=0,0 f32=0 u32=0 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0 "
                "u32=0x20 i32=0 u32=0 i32=0 f32=1.5 u32=0 f32=3,0,5,0,0 u32=0 i32=0 u32=0 f32=0,0,0,0,0,0,0 "
                "i32=0,0,0,0 u32=0,0,0 f32=0,0,0 u32=0 str=NULLOX u32=3 id=DAFire id=SNDBoom i32=40,0,6,0,12,0 "
                "u32=3,0,2\n"
                "explosion XPShort \"\" 4 u32=0,0 f32=0 u32=0 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0 "
                "u32=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 u32=0 str=NULLOX u32=0,0\n");
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("X")});
    ASSERT_EQ(built.status, 0) << built.err;
    ToolResult shown = RunTool({"explosion", h.Path("X"), "xpboom"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The values trace back to the manifest line: f32=1.5 is the lifetime, the 3 and 5 of
    // f32=3,0,5,0,0 are the radius and air speed, i32=40,0,6,0,12,0 gives damage, damage radius
    // and spread, and u32=3,0,2 gives the kinds and the waves.
    EXPECT_EQ(shown.out,
              "explosion \"XPBoom\" (id 3): xFlags 0x3, DA 1 \"DAFire\", sound 2 \"SNDBoom\", damage 40, damage radius 6, "
              "spread 12, kinds 3 and 0, 2 waves; lifetime 1.5 s, radius 3, air speed 5\n");
    // A type that ends inside its own fields does not load with the game's reader.
    ToolResult cut = RunTool({"explosion", h.Path("X"), "XPShort"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "mrxdata explosion: " + h.Path("X") + ": the explosion \"XPShort\" does not load\n");
    ToolResult missing = RunTool({"explosion", h.Path("X"), "XPNone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mrxdata explosion: " + h.Path("X") + ": no explosion \"XPNone\"\n");
}

namespace {

// Parses a text that is expected to be good and builds its sound. The check is an EXPECT because
// an ASSERT cannot stand in a function that returns a value; after a failure the test therefore
// goes on with whatever was parsed.
WavSound Sequence(const std::string& text) {
    SoundDescription d;
    std::string why;
    EXPECT_TRUE(ParseSoundDescription(text, &d, &why)) << text << why;
    return MakeSound(d);
}

// Holds for 16-bit mono only, where frame k starts at byte 2k. Callers check the size first where
// a wrong length is possible.
int16_t SampleAt(const WavSound& s, size_t k) {
    return static_cast<int16_t>(U16(s.data, 2 * k));
}

}  // namespace

TEST(SoundTool, ASequencePlaysItsNotesOneAfterTheOther) {
    // A chord is the sum of its tones, sample by sample.
    const WavSound a = Sequence("amplitude 5000\nnote 0.5 440\n");
    const WavSound b = Sequence("amplitude 5000\nnote 0.5 660\n");
    const WavSound chord = Sequence("amplitude 5000\nnote 0.5 440 660\n");
    ASSERT_EQ(chord.data.size(), 2u * 11025);
    ASSERT_EQ(a.data.size(), chord.data.size());
    bool summed = true;
    // Two tones of amplitude 5000 reach 10000 at most, so 16 bits hold the sum without clipping.
    // Exact equality needs each tone to be rounded on its own before the adding. One flag gathers
    // the result, so a failure prints once and not for thousands of samples.
    for (size_t k = 0; k < 11025; ++k) summed = summed && SampleAt(chord, k) == SampleAt(a, k) + SampleAt(b, k);
    EXPECT_TRUE(summed);
    // A rest is silence, and the note after it starts on its own frame.
    const WavSound rest = Sequence("wave square\namplitude 1000\nnote 0.25 0\nnote 0.25 100\n");
    ASSERT_EQ(rest.data.size(), 2u * 11025);
    // The rest ends at 0.25 x 22050 = 5512.5, so frames 0 to 5512 are silent and the note starts
    // at 5513. The whole still has 11025 frames, which two lengths rounded separately would miss:
    // starts have to follow the running time.
    EXPECT_EQ(rest.data.substr(0, 2 * 5512 + 2).find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(SampleAt(rest, 5513), 1000);
    // Settings apply to the notes after them; each note has its own envelope.
    const WavSound two = Sequence("wave square\namplitude 1000\nnote 0.1 100\namplitude 2000\nattack 0.1\nnote 0.1 1\n");
    EXPECT_EQ(SampleAt(two, 0), 1000);
    EXPECT_EQ(SampleAt(two, 2205), 0);
    EXPECT_EQ(SampleAt(two, 2205 + 2204), 2000 * 2204 / 2205);
    // With a tempo lengths count beats: two beats at 120 a minute last a second.
    EXPECT_EQ(Sequence("tempo 120\nnote 2 440\n").data.size(), 2u * 22050);
    EXPECT_EQ(Sequence("tempo 120\nnote 2 440\n").data, Sequence("note 1 440\n").data);
    // A repeat lays its passage again byte for byte, nested repeats multiply.
    const WavSound once = Sequence("note 0.5 300\nnote 0.25 0\nnote 0.25 500 700\n");
    const WavSound thrice = Sequence("repeat 3\nnote 0.5 300\nnote 0.25 0\nnote 0.25 500 700\nend\n");
    EXPECT_EQ(thrice.data, once.data + once.data + once.data);
    EXPECT_EQ(Sequence("repeat 2\nrepeat 3\nnote 0.5 300\nnote 0.25 0\nnote 0.25 500 700\nend\nend\n").data,
              thrice.data + thrice.data);
    // A tune may last 180 s; two builds of it give the same bytes.
    const std::string longest = "wave noise\nseed 3\ndecay 0.1\nrepeat 180\nnote 0.5 1\nwave sine\nnote 0.5 220 330\nwave noise\nend\n";
    const WavSound tune = Sequence(longest);
    EXPECT_EQ(tune.data.size(), 2u * 22050 * 180);
    EXPECT_EQ(WriteWav(tune), WriteWav(Sequence(longest)));
}

TEST(SoundTool, ABadSequenceIsRefusedAtItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The limit counts repeats and tempo: 4 x (31 + 15) = 184 s is found at the "end", and at 60
    // beats a minute 120 + 61 = 181 s is found at the second note. An unclosed "repeat" is
    // reported at its own line, not at the end of the text. A "duration" before a note is reported
    // at the note, because only there does the text turn out to be a sequence.
    const Case cases[] = {
        {"note 200 440\n", "line 1: the sequence lasts more than 180 s"},
        {"# a minute\nrepeat 4\nnote 31 440\nnote 15 0\nend\n", "line 5: the sequence lasts more than 180 s"},
        {"tempo 60\nnote 120 440\nnote 61 440\n", "line 3: the sequence lasts more than 180 s"},
        {"note\n", "line 1: \"note\" takes a length above 0, then one or more frequencies (0 alone for a rest)"},
        {"note 440\n", "line 1: \"note\" takes a length above 0, then one or more frequencies (0 alone for a rest)"},
        {"note 0 440\n", "line 1: \"note\" takes a length above 0, then one or more frequencies (0 alone for a rest)"},
        {"note 1 440 0\n", "line 1: \"note\" takes frequencies above 0, or 0 alone for a rest"},
        {"note 1 -5\n", "line 1: \"note\" takes frequencies above 0, or 0 alone for a rest"},
        {"tempo 2000\n", "line 1: \"tempo\" takes the beats a minute, 0 to 1000 (0: lengths in seconds)"},
        {"repeat 0\nnote 1 1\nend\n", "line 1: \"repeat\" takes one whole number from 1 to 1000"},
        {"note 1 440\nrepeat 2\nnote 1 440\n", "line 2: \"repeat\" has no \"end\""},
        {"note 1 440\nend\n", "line 2: \"end\" closes no \"repeat\""},
        {"note 1 440\nrate 11025\n", "line 2: \"rate\" holds for the whole sequence and comes before its first note"},
        {"note 1 440\nfrequency 300\n",
         "line 2: \"frequency\" belongs to a single sound: a sequence's notes give their own lengths and frequencies"},
        {"duration 2\nnote 1 440\n",
         "line 2: \"duration\" belongs to a single sound: a sequence's notes give their own lengths and frequencies"},
    };
    for (const Case& c : cases) {
        // A fresh description for each case keeps what a refused text left behind out of the next
        // one.
        SoundDescription d;
        std::string why;
        EXPECT_FALSE(ParseSoundDescription(c.text, &d, &why)) << c.text;
        EXPECT_EQ(why, c.error) << c.text;
    }
}
