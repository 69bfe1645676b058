#include "tools/mrxdata/commands.h"
#include <cstdio>

#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/portraits.h"
#include "tools/mrxdata/reader_checks.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"

namespace {

// The archive of a parsed manifest at `outBase`, each record read back by the game's readers
// (and its parts by theirs) before it replaces the old pair.
bool WriteArchive(const std::string& manifest, const Manifest& m, const std::string& outBase, std::string* error) {
    KdfWriter writer(m.indexHeader, m.dataHeader);
    std::vector<BuiltRecord> built;
    for (const ManifestResource& r : m.resources) {
        ByteWriter fields;
        fields.Raw(r.fields);
        writer.Add(r.id, r.kind, r.name, r.second, fields);
        built.push_back({r.id, r.kind, r.name, r.second, r.parts, r.line});
    }
    auto readBack = [&](const std::string& tempBase, std::string* why) {
        if (ReadArchiveBack(tempBase, built, why)) return true;
        *why = manifest + ": " + *why;
        return false;
    };
    return writer.Write(outBase, error, readBack);
}

bool Parse(const std::string& manifest, const std::string& text, Manifest* m, std::string* error) {
    size_t slash = manifest.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : manifest.substr(0, slash);
    if (ParseManifest(text, folder, m, error)) return true;
    *error = manifest + ": " + *error;
    return false;
}

}  // namespace

bool BuildArchive(const std::string& manifest, const std::string& outBase, std::string* error, size_t* resources) {
    std::string text;
    if (!ReadWholeFile(manifest, &text, error)) return false;
    Manifest m;
    PortraitSet portraits;
    if (!Parse(manifest, text, &m, error)) return false;
    if (!portraits.Asked().empty()) {
        // The portraits are drawn from the types of a first archive with plain backdrops in their
        // place, which then goes; the second parse takes the drawn pictures.
        TempName first;
        const bool drawn = first.Take(outBase, error) && WriteArchive(manifest, m, first.Path(), error) &&
                           portraits.Draw(first.Path(), error);
        std::remove((first.Path() + ".DIX").c_str());
        std::remove((first.Path() + ".KDF").c_str());
        if (!drawn) return false;
        if (!Parse(manifest, text, &m, error)) return false;
    }
    if (!WriteArchive(manifest, m, outBase, error)) return false;
    if (resources) *resources = m.resources.size();
    return true;
}

int RunKdfCommand(const std::string& manifest, const std::string& outBase, std::ostream& out,
                  std::ostream& err) {
    std::string error;
    size_t resources = 0;
    if (!BuildArchive(manifest, outBase, &error, &resources)) {
        err << "mrxdata kdf: " << error << "\n";
        return 1;
    }
    out << "wrote " << outBase << ".DIX and " << outBase << ".KDF: " << resources << " resources\n";
    return 0;
}
