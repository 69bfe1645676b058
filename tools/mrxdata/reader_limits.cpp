/*
 * Ties the builder's limits to the constants in the game readers' own headers, so a buffer or
 * count changed there moves these checks with it. FitsTextField looks for a zero byte first and
 * then hands the length to WithinLimit, whose refusal is worded by LimitText.
 */
#include "tools/mrxdata/reader_limits.h"

#include "objects/ox_reader.h"
#include "objects/resource.h"

// The sizes count the terminating zero, so a text may have one character less than its buffer;
// counts such as kOxMaxTextures are taken whole.
const ReaderLimit kNameLimit = {"a resource's name", kResourceStringSize - 1, "characters"};
const ReaderLimit kSecondLimit = {"a resource's second string", kResourceStringSize - 1, "characters"};
const ReaderLimit kHeaderLimit = {"an archive's header", kResourceStringSize - 1, "characters"};
const ReaderLimit kStringFieldLimit = {"a string field", kResourceStringSize - 1, "characters"};

const ReaderLimit kModelTextures = {"a model", kOxMaxTextures, "textures"};
const ReaderLimit kTexturePathLimit = {"a texture's name (its path in the object file)", kOxPathSize - 1,
                                       "characters"};
const ReaderLimit kModelFrames = {"a model", kOxMaxFrames, "frames"};
const ReaderLimit kFrameNameLimit = {"a frame's name", kOxFrameNameSize - 1, "characters"};
const ReaderLimit kMeshNameLimit = {"a mesh's name", kOxMeshNameSize - 1, "characters"};
const ReaderLimit kBaseKeys = {"a frame", kOxMaxBaseKeys, "base keys"};
const ReaderLimit kSetKeys = {"a frame", kOxMaxSetKeys, "keys in a set"};
const ReaderLimit kModelSets = {"a model", kOxMaxSets, "animation sets"};
const ReaderLimit kSetNameLimit = {"a set's name", kOxSetNameSize - 1, "characters"};
const ReaderLimit kModelSecondLimit = {"the object file's second string", kResourceStringSize - 1,
                                       "characters"};

const ReaderLimit kPictureSide = {"a picture", kMaxPictureSide, "pixels a side"};

std::string LimitText(const ReaderLimit& limit) {
    return std::string(limit.what) + " has at most " + std::to_string(limit.most) + " " + limit.unit;
}

// The limit itself passes: a picture of 2048 pixels a side is accepted and one of 2049 refused.
// `why` is written only on refusal.
bool WithinLimit(size_t n, const ReaderLimit& limit, std::string* why) {
    if (n <= limit.most) return true;
    *why = LimitText(limit);
    return false;
}

bool FitsTextField(const std::string& text, const ReaderLimit& limit, std::string* why) {
    if (text.find('\0') != std::string::npos) {
        *why = std::string(limit.what) + " holds a zero byte";
        return false;
    }
    return WithinLimit(text.size(), limit, why);
}
