// The terrain fields of a manifest: descriptions whose names resolve against the manifest.
#include <cctype>

#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/terrain_desc.h"
#include "tools/mrxdata/text_words.h"

std::string ResourceKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

namespace {

void AddName(ResourceNames* names, const std::string& name, int32_t id, uint32_t kind) {
    names->emplace(ResourceKey(name), ResourceName{id, kind});  // the first of a name wins, as in the game
}

}  // namespace

bool ParseManifestNames(const std::string& text, ResourceNames* out, std::string* error) {
    out->clear();
    auto statement = [out](const std::vector<std::string>& w, int, std::string* why) {
        if (w[0] == "index-header" || w[0] == "data-header") return true;
        uint32_t kind;
        int64_t id;
        if (w.size() < 4 || !ParseKind(w[0], &kind) || !ParseInteger(w[3], 1, 2047, &id)) {
            *why = "a resource needs KIND NAME SECOND ID";
            return false;
        }
        AddName(out, w[1], static_cast<int32_t>(id), kind);
        return true;
    };
    return ForEachStatement(text, statement, error);
}

bool BuildManifestTerrains(Manifest* m, std::string* error) {
    ResourceNames names;
    for (const ManifestResource& r : m->resources)
        AddName(&names, r.name, r.id, r.kind);
    for (ManifestResource& r : m->resources) {
        // From the last, so that the earlier offsets stay where they are.
        for (auto it = r.terrains.rbegin(); it != r.terrains.rend(); ++it) {
            TerrainSource t;
            std::string why;
            if (!ReadTerrainDescription(it->second, names, &t, &why)) {
                *error = "line " + std::to_string(r.line) + ": " + why;
                return false;
            }
            const std::string bytes = TerrainRecord(t).Bytes();
            r.fields.insert(it->first, bytes);
            // The parts built after it move along; the terrain is read back as the whole record.
            for (PartCheck& part : r.parts)
                if (part.read != ReadWholeRecord && part.offset >= it->first) part.offset += bytes.size();
        }
        if (!r.terrains.empty()) r.parts.push_back({0, ReadWholeRecord});
        r.terrains.clear();
    }
    return true;
}
