/*
 * Turns the bytes of a sound source into samples: a RIFF file is walked chunk by chunk, anything
 * else is parsed as a description and synthesised. The walk checks a chunk's length against the
 * bytes left before reading its body, and the format numbers must pass before the samples are cut
 * to whole frames. Reasons for failure travel up as bare clauses, and the outermost function puts
 * the path in front of them.
 */
#include "tools/mrxdata/sound_source.h"

#include <cstdint>

#include "tools/mrxdata/sound_desc.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/file_out.h"

namespace {

uint32_t U32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    // The highest byte goes in first, so the bytes 44 AC 00 00 give 0xAC44, a rate of 44100. The
    // cast to uint8_t keeps a char above 0x7F from spreading its sign.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint16_t U16At(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// The "fmt " chunk's numbers; false with the reason when the game cannot play them.
bool ReadFormat(const std::string& b, size_t at, uint32_t size, WavSound* out, std::string* why) {
    // The caller has already checked that size bytes lie in the file, so this test alone makes the
    // reads up to offset 15 valid.
    if (size < 16) {
        *why = "its \"fmt \" chunk is shorter than 16 bytes";
        return false;
    }
    const uint16_t tag = U16At(b, at);
    out->channels = U16At(b, at + 2);
    out->rate = U32At(b, at + 4);
    out->bits = U16At(b, at + 14);
    if (tag != 1)
        *why = "its format tag " + std::to_string(tag) + " is not PCM (1)";
    else if (out->channels != 1 && out->channels != 2)
        *why = "it has " + std::to_string(out->channels) + " channels, not 1 or 2";
    else if (out->bits != 8 && out->bits != 16)
        *why = "it has " + std::to_string(out->bits) + " bits a sample, not 8 or 16";
    else if (out->rate < 100 || out->rate > 100000)
        *why = "its rate " + std::to_string(out->rate) + " lies outside 100 to 100000";
    else
        return true;
    return false;
}

}  // namespace

bool ParseWavFile(const std::string& b, WavSound* out, std::string* why) {
    *out = WavSound{};
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        *why = "it is not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false, haveData = false;
    std::string data;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32At(b, at + 4);
        at += 8;
        // The loop condition keeps at within the file, so the subtraction cannot wrap, whereas at
        // + size could where size_t has 32 bits.
        if (size > b.size() - at) {
            *why = "its \"" + id + "\" chunk runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (!ReadFormat(b, at, size, out, why)) return false;
            haveFormat = true;
        } else if (id == "data" && !haveData) {
            // The first data chunk counts and later ones are skipped, while a later "fmt " chunk
            // replaces the numbers of an earlier one.
            data = b.substr(at, size);
            haveData = true;
        }
        // Chunks keep an even length.
        at += size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        *why = std::string("it has no \"") + (haveFormat ? "data" : "fmt ") + "\" chunk";
        return false;
    }
    // ReadFormat has limited both factors, so a frame is 1, 2 or 4 bytes and never 0. With 16-bit
    // stereo, 4099 bytes of data are cut to 4096.
    const size_t frame = static_cast<size_t>(out->channels) * out->bits / 8;
    out->data = data.substr(0, data.size() / frame * frame);
    return true;
}

bool ReadSoundSource(const std::string& path, WavSound* out, std::string* error) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes, error)) return false;
    std::string why;
    // An empty or very short file fails this comparison and goes to the description parser.
    if (bytes.compare(0, 4, "RIFF") == 0) {
        if (ParseWavFile(bytes, out, &why)) return true;
        *error = path + ": not a PCM WAV file of 8 or 16 bits, mono or stereo: " + why;
        return false;
    }
    SoundDescription d;
    if (!ParseSoundDescription(bytes, &d, &why)) {
        *error = path + ": " + why;
        return false;
    }
    *out = MakeSound(d);
    return true;
}
