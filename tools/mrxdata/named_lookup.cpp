/*
 * Finds archive entries for the commands, turning ids into readable text and names into loaded
 * objects, with failures written to a stream.
 */
#include "tools/mrxdata/named_lookup.h"

#include "objects/archive.h"

std::string NamedId(QKdfArchive& archive, DWORD id) {
    if (id == 0) return "none";
    char name[kResourceStringSize];
    if (!archive.NameOfId(static_cast<LONG>(id), name, sizeof name)) return std::to_string(id) + " (missing)";
    return std::to_string(id) + " \"" + name + "\"";
}

// Null means the reason is already in err. On success the archive is not reset here, so that is
// left to the caller. If the archive does not open, id is not written.
QResource* LoadNamedResource(QKdfArchive& archive, const std::string& base, const std::string& name, DWORD kind,
                             const std::string& command, const std::string& what, LONG* id, std::ostream& err) {
    const std::string head = "mrxdata " + command + ": ";
    if (!archive.Open(base.c_str())) {
        err << head << archive.LastError() << "\n";
        return nullptr;
    }
    *id = archive.FindId(name.c_str(), kind);
    const KdfRecord rec = *id ? archive.LoadRecord(*id, 1, static_cast<LONG>(kind)) : KdfRecord{};
    if (rec.ok != 1 || !rec.object) {
        // A nonzero id means the name was found but its record failed to load.
        err << head << base << ": "
            << (*id ? "the " + what + " \"" + name + "\" does not load" : "no " + what + " \"" + name + "\"") << "\n";
        archive.Reset();
        return nullptr;
    }
    return rec.object;
}
