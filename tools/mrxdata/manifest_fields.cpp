/*
 * Writes two kinds of manifest field into a record's bytes: a picture turned into a bitmap file,
 * and a reference to another resource. A reference takes two passes: AppendNameRef leaves four
 * zero bytes and notes their offset, and ResolveNameRefs overwrites them when the ids of all
 * resources are known.
 */
#include "tools/mrxdata/manifest_fields.h"

#include <vector>

#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/interface_writer.h"

bool AppendBitmapField(const std::string& value, const std::string& folder, ByteWriter* out, std::string* why) {
    std::vector<std::string> words;
    if (!SplitWords(value, &words, why)) return false;
    if (words.empty()) {
        *why = "\"bmp\" needs a picture";
        return false;
    }
    Picture p;
    if (!ParsePictureWords(words, 0, folder, &p, why)) return false;
    if (p.width == 0 || p.height == 0) {
        *why = "a bitmap needs pixels";
        return false;
    }
    out->Raw(BitmapFile(p));
    return true;
}

void AppendNameRef(const std::string& name, ByteWriter* out, ManifestResource* r) {
    r->nameRefs.push_back({out->Size(), name});
    out->U32(0);
}

bool ResolveNameRefs(Manifest* m, std::string* error) {
    for (ManifestResource& r : m->resources)
        for (const ManifestNameRef& ref : r.nameRefs) {
            const ManifestResource* found = nullptr;
            // Counting goes on after the first match so that a doubled name can be told from a
            // missing one. Letter case counts.
            int matches = 0;
            for (const ManifestResource& other : m->resources)
                if (other.name == ref.name) {
                    found = &other;
                    ++matches;
                }
            if (matches != 1) {
                *error = "line " + std::to_string(r.line) + ": " + (matches ? "more than one resource" : "no resource") +
                         " is named \"" + ref.name + "\"";
                return false;
            }
            const uint32_t id = static_cast<uint32_t>(found->id);
            // Lowest byte first: id 1078 (0x436) becomes 36 04 00 00.
            for (int i = 0; i < 4; ++i)
                r.fields[ref.offset + static_cast<size_t>(i)] = static_cast<char>(id >> (8 * i));
        }
    return true;
}
