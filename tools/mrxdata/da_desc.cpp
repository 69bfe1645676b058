/*
 * Turns the text of a DA description into a DASource, one statement at a time. ReadDADescription
 * has the file read and hands its text and folder to ParseDADescription, which sends each
 * statement's words to Statement by way of ForEachStatement. Order matters only for frames: they
 * are kept as they come, and "extras" changes the latest one.
 */
#include "tools/mrxdata/da_desc.h"

#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/text_words.h"

namespace {

// w[0] is the word "frame", w[1] and w[2] are the numbers, and the picture starts at w[3]. The
// frame is appended only once all of it has parsed, so a refused statement adds none.
bool Frame(const std::vector<std::string>& w, const std::string& folder, DASource* da, std::string* why) {
    DAFrameSource f;
    float n[2];
    // StatementNumbers gets a copy without the picture words. The min keeps the range inside a
    // statement of fewer than three words, as this runs before the size check.
    std::vector<std::string> head(w.begin(), w.begin() + std::min<size_t>(w.size(), 3));
    if (w.size() < 4) {
        *why = "\"frame\" needs DURATION SIZE and a picture";
        return false;
    }
    if (!StatementNumbers(head, 2, n, why) || !ParsePictureWords(w, 3, folder, &f.picture, why)) return false;
    if (f.picture.width == 0) {
        *why = "a frame needs pixels";
        return false;
    }
    f.duration = n[0];
    f.size = n[1];
    da->frames.push_back(f);
    return true;
}

bool Statement(const std::vector<std::string>& w, const std::string& folder, DASource* da, std::string* why) {
    const std::string& s = w[0];
    int64_t v;
    float n[3];
    if (s == "flags") {
        // The 64-bit v holds the whole unsigned range, so 0xFFFFFFFF passes here, while "alpha"
        // below takes the signed range and accepts -1.
        if (!StatementInteger(w, 0, 0xFFFFFFFFll, &v, why)) return false;
        da->flags = static_cast<uint32_t>(v);
    } else if (s == "alpha") {
        if (!StatementInteger(w, INT32_MIN, INT32_MAX, &v, why)) return false;
        da->texFormat = static_cast<int32_t>(v);
    } else if (s == "rates") {
        if (!StatementNumbers(w, 3, n, why)) return false;
        da->rate0 = n[0];
        da->yawRate = n[1];
        da->rollRate = n[2];
    } else if (s == "frame") {
        return Frame(w, folder, da, why);
    } else if (s == "extras") {
        // back() on an empty vector is undefined, so a frame has to exist first.
        if (da->frames.empty()) {
            *why = "\"extras\" before the first frame";
            return false;
        }
        if (!StatementNumbers(w, 2, n, why)) return false;
        da->frames.back().extra0 = n[0];
        da->frames.back().extra1 = n[1];
    } else {
        *why = "unknown statement \"" + s + "\"";
        return false;
    }
    return true;
}

}  // namespace

// The output is cleared first, so a reused DASource keeps no old frames; after a failure it still
// holds the statements accepted before the bad one.
bool ParseDADescription(const std::string& text, const std::string& folder, DASource* out,
                        std::string* error) {
    *out = DASource{};
    return ForEachStatement(
        text,
        [&](const std::vector<std::string>& w, int, std::string* why) {
            return Statement(w, folder, out, why);
        },
        error);
}

bool ReadDADescription(const std::string& path, DASource* out, std::string* error) {
    auto parse = [out](const std::string& text, const std::string& folder, std::string* e) {
        return ParseDADescription(text, folder, out, e);
    };
    return ReadSourceFile(path, parse, error);
}
