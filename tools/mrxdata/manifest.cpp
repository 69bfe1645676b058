/*
 * Reads an archive manifest into a list of resources whose fields are already encoded as bytes.
 * ParseManifest passes each statement to ParseResource, which checks the kind, name and id and has
 * AppendField encode the field words one after another. Fields that depend on other resources are
 * only noted with their offset, because the resource they name may come on a later line. They are
 * filled in once the whole text has been read.
 */
#include "tools/mrxdata/manifest.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <strings.h>

#include "tools/mrxdata/check_types.h"
#include "tools/mrxdata/da_desc.h"
#include "tools/mrxdata/manifest_fields.h"
#include "tools/mrxdata/manifest_flags.h"
#include "tools/mrxdata/manifest_reserved.h"
#include "tools/mrxdata/model_desc.h"
#include "tools/mrxdata/reader_limits.h"
#include "tools/mrxdata/sound_source.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"

namespace {

// The index is the kind code. Codes 3 and 11 have empty names and are not accepted as kinds; entry
// 0 is null, so a code must be known to be nonzero before its name is looked at.
const char* const kKindNames[] = {nullptr,      "bitmap",  "sound", "",         "cursor", "da",   "explosion",
                                  "projectile", "weapon",  "spell", "ti",       "",       "unit", "building",
                                  "static",     "terrain", "level", "gameinfo", "button"};
constexpr uint32_t kLastKind = 18;

// One field word: TYPE=VALUES. A part built from a description adds the check of its reader.
bool AppendField(const std::string& word, const std::string& folder, ByteWriter* out, ManifestResource* r,
                 std::string* error) {
    std::vector<PartCheck>* parts = &r->parts;
    size_t eq = word.find('=');
    if (eq == std::string::npos) {
        *error = "\"" + word + "\" is not a field (TYPE=VALUE)";
        return false;
    }
    std::string type = word.substr(0, eq), value = word.substr(eq + 1);
    if (type == "str") {
        if (!FitsTextField(value, kStringFieldLimit, error)) return false;
        out->Str(value);
        return true;
    }
    if (type == "bmp") return AppendBitmapField(value, folder, out, error);
    if (IsFlagWord(type)) {
        uint32_t flags;
        if (!ParseFlagWord(type, value, &flags, error)) return false;
        out->U32(flags);
        return true;
    }
    if (type == "id") {
        AppendNameRef(value, out, r);
        return true;
    }
    if (type == "da") {
        DASource da;
        if (!ReadDADescription(InFolder(folder, value), &da, error)) return false;
        // The offset is taken before the bytes are appended, so that the check starts where the
        // part does.
        parts->push_back({out->Size(), ReadDAPart});
        out->Raw(DARecord(da));
        return true;
    }
    if (type == "wav") {
        WavSound sound;
        if (!ReadSoundSource(InFolder(folder, value), &sound, error)) return false;
        parts->push_back({out->Size(), ReadSoundPart});
        out->Raw(WriteWav(sound));
        return true;
    }
    if (type == "model") {
        ModelDescription d;
        if (!ReadModelDescription(InFolder(folder, value), &d, error)) return false;
        const std::string objectFile = WriteOx(d.model);
        WriteModelTypePart(*out, d.type, objectFile);
        // The object file is the last thing written, so its start is the current size less its
        // length. The two checks after it take offset 0, the start of the fields.
        parts->push_back({out->Size() - objectFile.size(), ReadModelPart});
        parts->push_back({0, ReadWholeRecord});
        parts->push_back({0, CheckTypeRulesPart});
        return true;
    }
    if (type == "file") {
        std::string bytes;
        if (!ReadWholeFile(InFolder(folder, value), &bytes, error)) return false;
        out->Raw(bytes);
        return true;
    }
    for (const std::string& item : SplitList(value)) {
        int64_t n;
        bool ok = true;
        // A known type with a bad value sets ok to false and falls through the other branches. The
        // last branch leaves the known types out, so "u8=300" is reported below as not being a u8
        // value and not as an unknown type.
        if (type == "u8" && (ok = ParseInteger(item, 0, 0xFF, &n)))
            out->U8(static_cast<uint8_t>(n));
        else if (type == "u16" && (ok = ParseInteger(item, 0, 0xFFFF, &n)))
            out->U16(static_cast<uint16_t>(n));
        else if (type == "u32" && (ok = ParseInteger(item, 0, 0xFFFFFFFFll, &n)))
            out->U32(static_cast<uint32_t>(n));
        else if (type == "i32" && (ok = ParseInteger(item, INT32_MIN, INT32_MAX, &n)))
            out->I32(static_cast<int32_t>(n));
        else if (type == "f32") {
            float f;
            ok = ParseFloat(item, &f);
            if (ok) out->F32(f);
        } else if (type != "u8" && type != "u16" && type != "u32" && type != "i32") {
            *error = "unknown field type \"" + type + "\"";
            return false;
        }
        if (!ok) {
            *error = "\"" + item + "\" is not a " + type + " value";
            return false;
        }
    }
    return true;
}

bool ParseResource(const std::vector<std::string>& w, const std::string& folder, ManifestResource* r,
                   std::string* error) {
    if (w.size() < 4) {
        *error = "a resource needs KIND NAME SECOND ID";
        return false;
    }
    if (!ParseKind(w[0], &r->kind)) {
        *error = "\"" + w[0] + "\" is not a kind";
        return false;
    }
    int64_t id;
    if (!ParseInteger(w[3], 1, 2047, &id)) {
        *error = "the id \"" + w[3] + "\" is not a number from 1 to 2047";
        return false;
    }
    if (!FitsTextField(w[1], kNameLimit, error) || !FitsTextField(w[2], kSecondLimit, error)) return false;
    r->name = w[1];
    r->second = w[2];
    r->id = static_cast<int32_t>(id);
    ByteWriter fields;
    for (size_t i = 4; i < w.size(); ++i) {
        // A terrain's names may name resources of later lines: it is built once all are known.
        if (w[i].rfind("terrain=", 0) == 0) {
            // Keeps the offset at which the terrain's bytes belong; the fields after it are
            // encoded as if it took no space.
            r->terrains.emplace_back(fields.Size(), InFolder(folder, w[i].substr(8)));
            continue;
        }
        if (!AppendField(w[i], folder, &fields, r, error)) return false;
    }
    r->fields = fields.Bytes();
    return true;
}

}  // namespace

// Accepts a number or a name in any case. The output is written even on failure: "3" stores 3 and
// still returns false, because that code has no name.
bool ParseKind(const std::string& word, uint32_t* kind) {
    int64_t n;
    if (ParseInteger(word, 1, kLastKind, &n)) {
        *kind = static_cast<uint32_t>(n);
    } else {
        *kind = 0;
        for (uint32_t k = 1; k <= kLastKind; ++k)
            if (kKindNames[k][0] && strcasecmp(word.c_str(), kKindNames[k]) == 0) *kind = k;
    }
    return *kind != 0 && kKindNames[*kind][0] != '\0';
}

const char* KindName(uint32_t kind) {
    return kind >= 1 && kind <= kLastKind && kKindNames[kind][0] ? kKindNames[kind] : "?";
}

bool ParseManifest(const std::string& text, const std::string& folder, Manifest* out, std::string* error) {
    *out = Manifest{kKdfIndexHeader, kKdfDataHeader, {}};
    std::set<int32_t> ids;
    auto statement = [&](const std::vector<std::string>& words, int line, std::string* why) {
        if (words[0] == "index-header" || words[0] == "data-header") {
            bool ok = words.size() == 2;
            if (!ok) *why = words[0] + " takes one text";
            ok = ok && FitsTextField(words[1], kHeaderLimit, why);
            (words[0] == "index-header" ? out->indexHeader : out->dataHeader) = ok ? words[1] : "";
            return ok;
        }
        ManifestResource r;
        if (!ParseResource(words, folder, &r, why)) return false;
        if (!CheckReservedId(r.kind, r.name, r.id, why)) return false;
        // Ids are unique over the whole manifest, not per kind; insert reports false for one that
        // is already in the set.
        if (!ids.insert(r.id).second) {
            *why = "the id " + std::to_string(r.id) + " is used twice";
            return false;
        }
        r.line = line;
        out->resources.push_back(std::move(r));
        return true;
    };
    // The order counts. Names resolve only when every resource is known, and the ids have to be
    // filled in before the terrains, since the noted offsets include no terrain bytes and would be
    // wrong once those lengthen the fields.
    return ForEachStatement(text, statement, error) && ResolveNameRefs(out, error) &&
           BuildManifestTerrains(out, error);
}
