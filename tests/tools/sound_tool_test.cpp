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

uint32_t U32(const std::string& b, size_t at) {
    return GetU32(reinterpret_cast<const host::BYTE*>(b.data() + at));
}
uint16_t U16(const std::string& b, size_t at) {
    return GetU16(reinterpret_cast<const host::BYTE*>(b.data() + at));
}

// The WAV image of the first record of a data file whose name and second string are given.
std::string ImageOfFirstRecord(const std::string& kdf, const std::string& name) {
    const size_t record = kdf.find(std::string("\x02\0\0\0", 4) + name);
    if (record == std::string::npos) return "";
    return kdf.substr(record + 4 + name.size() + 1 + 1 + 4);  // kind, name, empty second, value
}

// A WAV file whose chunks stand as the test gives them.
std::string Riff(const std::string& chunks) {
    ByteWriter w;
    w.Raw("RIFF").U32(static_cast<uint32_t>(4 + chunks.size())).Raw("WAVE").Raw(chunks);
    return w.Bytes();
}
std::string Chunk(const std::string& id, const std::string& body) {
    ByteWriter w;
    w.Raw(id).U32(static_cast<uint32_t>(body.size())).Raw(body);
    if (body.size() & 1) w.U8(0);
    return w.Bytes();
}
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
    h.WriteFile("src/m.txt", "sound SNDBeep \"\" 5 u32=9 wav=beep.txt\n");
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("B")});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string image = ImageOfFirstRecord(h.ReadFile("B.KDF"), "SNDBeep");
    ASSERT_GE(image.size(), 44u);
    EXPECT_EQ(image.substr(0, 4), "RIFF");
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
    EXPECT_EQ(U32(image, 40), 2204u);  // trunc(0.1 x 11025) frames of two bytes
    // The value stands before the image.
    const std::string kdf = h.ReadFile("B.KDF");
    const size_t value = kdf.find("RIFF") - 4;
    EXPECT_EQ(U32(kdf, value), 9u);
}

TEST(SoundTool, ADescriptionGivesItsWaveAndAlwaysTheSameBytes) {
    SoundDescription d;
    std::string why;
    ASSERT_TRUE(ParseSoundDescription("wave sine\nfrequency 1000\namplitude 16000\nduration 1\n", &d, &why)) << why;
    const WavSound sine = MakeSound(d);
    EXPECT_EQ(sine.data, SineWav(1, 22050, 16, 22050, 1000, 16000).data);

    struct Case {
        const char* text;
        uint16_t channels, bits;
        uint32_t rate;
        size_t bytes;
        int first, second;  // the first two samples (16-bit) or bytes (8-bit)
    };
    const Case cases[] = {
        {"wave square\namplitude 100\nduration 0.01\n", 1, 16, 22050, 440, 100, 100},
        {"wave sawtooth\nfrequency 11025\namplitude 1000\nduration 0.01\n", 1, 16, 22050, 440, -1000, 0},
        {"wave silence\nbits 8\nchannels 2\nrate 8000\nduration 0.5\n", 2, 8, 8000, 8000, 128, 128},
        {"wave square\namplitude 32767\nbits 8\nduration 0.001\n", 1, 8, 22050, 22, 127 + 128, 127 + 128},
        {"wave square\nattack 1\nduration 1\n", 1, 16, 22050, 44100, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ParseSoundDescription(c.text, &d, &why)) << why;
        const WavSound s = MakeSound(d);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.rate, c.rate);
        ASSERT_EQ(s.data.size(), c.bytes);
        if (c.bits == 8) {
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
    d.seed = 8;
    EXPECT_EQ(a.data, b.data);
    EXPECT_NE(a.data, MakeSound(d).data);
    // A slide from 100 Hz to 2000 Hz: the last hundredth of a second has many more crossings.
    ASSERT_TRUE(ParseSoundDescription("frequency 100 2000\nduration 1\n", &d, &why));
    const WavSound slide = MakeSound(d);
    auto crossings = [&](size_t from) {
        int n = 0;
        for (size_t i = from; i < from + 220; ++i)
            n += (static_cast<int16_t>(U16(slide.data, 2 * i)) < 0) != (static_cast<int16_t>(U16(slide.data, 2 * i + 2)) < 0);
        return n;
    };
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
    const std::string canonical = WriteWav(s);
    EXPECT_EQ(canonical.size(), 44u + 8u);
    EXPECT_EQ(canonical.substr(36, 4), "data");
    EXPECT_EQ(canonical.substr(44), samples.substr(0, 8));

    struct Case {
        const char* what;
        std::string file;
        const char* error;
    };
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
    WavSound stereo = SineWav(2, 11025, 8, 5512, 300, 9000);
    const std::string wav = Riff(Fmt(1, 2, 11025, 8) + Chunk("LIST", "INFO") + Chunk("data", stereo.data));
    h.WriteFile("src/stereo.wav", wav);
    h.WriteFile("src/m.txt", "sound SNDTone \"\" 1 u32=0 wav=tone.txt\n"
                             "sound SNDStereo \"\" 2 u32=3 wav=stereo.wav\n");
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("S")});
    ASSERT_EQ(built.status, 0) << built.err;
    KdfWriter w;
    SoundDescription d;
    std::string why;
    ParseSoundDescription("frequency 1000\nduration 1\n", &d, &why);
    w.Add(1, 2, "SNDTone", "", SoundRecord(MakeSound(d), 0));
    w.Add(2, 2, "SNDStereo", "", SoundRecord(stereo, 3));
    EXPECT_EQ(h.ReadFile("S.KDF"), w.DataBytes());

    ToolResult tone = RunTool({"sound", h.Path("S"), "sndtone"});
    ASSERT_EQ(tone.status, 0) << tone.err;
    EXPECT_EQ(tone.out, "sound \"SNDTone\" (id 1): value 0, 1 channel, 22050 Hz, 16 bits, 44100 data bytes, 1.000 s\n");
    ToolResult two = RunTool({"sound", h.Path("S"), "SNDStereo"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.out, "sound \"SNDStereo\" (id 2): value 3, 2 channels, 11025 Hz, 8 bits, 11024 data bytes, 0.500 s\n");
    ToolResult missing = RunTool({"sound", h.Path("S"), "SNDNone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mrxdata sound: " + h.Path("S") + ": no sound \"SNDNone\"\n");
}

TEST(SoundTool, AManifestRefusesASoundTheGameCannotReadAndANonPcmFile) {
    Harness h;
    h.WriteFile("src/ulaw.wav", Riff(Fmt(7, 1, 8000, 8) + Chunk("data", "abcd")));
    h.WriteFile("src/tiny.txt", "duration 0.00005\n");  // one frame: fewer than four bytes
    struct Case {
        const char* line;
        const char* error;
    };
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
