// The sources of a sound record's WAV image ("wav=PATH" in a manifest): a PCM WAV file, or a
// sound description (tools/mrxdata/sound_desc.h). Either way the image is written in the
// canonical 44-byte layout that the game's sound reader takes.
#pragma once

#include <string>

#include "tools/writers/wav_writer.h"

// A RIFF WAVE file of 8- or 16-bit PCM, mono or stereo, at 100 to 100000 Hz. Its chunks are
// searched in any order and unknown ones skipped; the samples are kept as whole frames. False
// with the reason for any other file.
bool ParseWavFile(const std::string& bytes, WavSound* out, std::string* why);
// A file that begins "RIFF" is read as a WAV file, any other as a sound description. False with
// the file and the reason.
bool ReadSoundSource(const std::string& path, WavSound* out, std::string* error);
