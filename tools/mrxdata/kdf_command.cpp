#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/reader_checks.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"

bool BuildArchive(const std::string& manifest, const std::string& outBase, std::string* error, size_t* resources) {
    std::string text;
    if (!ReadWholeFile(manifest, &text, error)) return false;
    size_t slash = manifest.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : manifest.substr(0, slash);
    Manifest m;
    if (!ParseManifest(text, folder, &m, error)) {
        *error = manifest + ": " + *error;
        return false;
    }
    KdfWriter writer(m.indexHeader, m.dataHeader);
    std::vector<BuiltRecord> built;
    for (const ManifestResource& r : m.resources) {
        ByteWriter fields;
        fields.Raw(r.fields);
        writer.Add(r.id, r.kind, r.name, r.second, fields);
        built.push_back({r.id, r.kind, r.name, r.second, r.parts, r.line});
    }
    // The game reads the pair back before it replaces the old one.
    auto readBack = [&](const std::string& tempBase, std::string* why) {
        if (ReadArchiveBack(tempBase, built, why)) return true;
        *why = manifest + ": " + *why;
        return false;
    };
    if (!writer.Write(outBase, error, readBack)) return false;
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
