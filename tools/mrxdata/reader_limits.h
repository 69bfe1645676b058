// The limits of the game's readers that the data builder checks at the line that gives a value,
// so that it never builds what the game would refuse: the lengths of the names and strings the
// readers take into fixed fields, and the counts the readers allow. The values come from the
// readers' own headers. Every source format (manifests, model and DA descriptions, and any new
// kind's fields) checks its values against these.
#pragma once

#include <cstddef>
#include <string>

struct ReaderLimit {
    const char* what;  // what is bounded: "a frame's name", "a model"
    size_t most;       // the largest length in characters, or the largest count
    const char* unit;  // "characters", "textures", ...
};

// "<what> has at most <most> <unit>".
std::string LimitText(const ReaderLimit& limit);
// False with the limit's text when `n` passes it.
bool WithinLimit(size_t n, const ReaderLimit& limit, std::string* why);
// A text for a zero-terminated field: at most `most` characters and no zero byte (which would
// end it early and shift everything after it). False with the reason.
bool FitsTextField(const std::string& text, const ReaderLimit& limit, std::string* why);

// The archive reader's: records' names and second strings, and the headers.
extern const ReaderLimit kNameLimit;
extern const ReaderLimit kSecondLimit;
extern const ReaderLimit kHeaderLimit;
// A string field of a record: at most what the largest string field of any record reader takes.
extern const ReaderLimit kStringFieldLimit;

// The object-file reader's.
extern const ReaderLimit kModelTextures;
extern const ReaderLimit kTexturePathLimit;
extern const ReaderLimit kModelFrames;
extern const ReaderLimit kFrameNameLimit;
extern const ReaderLimit kMeshNameLimit;
extern const ReaderLimit kBaseKeys;
extern const ReaderLimit kSetKeys;
extern const ReaderLimit kModelSets;
extern const ReaderLimit kSetNameLimit;
extern const ReaderLimit kModelSecondLimit;

// The pictures of textures, DA frames and bitmaps: at most this many pixels a side, the largest
// texture the 3D device takes.
constexpr int kMaxPictureSide = 2048;
extern const ReaderLimit kPictureSide;
