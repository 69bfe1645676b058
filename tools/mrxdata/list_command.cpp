/*
 * Prints one line for each entry of an archive, with kind, id, name and size separated by tabs.
 * The index gives offsets but the size is worked out here, so all offsets are gathered before the
 * first line is printed. An unreadable record ends the listing with exit code 1, after the lines
 * already printed.
 */
#include <algorithm>
#include <memory>
#include <set>

#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/manifest.h"

namespace {

std::string Quoted(const std::string& name) {
    if (!name.empty() && name.find_first_of(" \t\"") == std::string::npos) return name;
    std::string q = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

}  // namespace

int RunListCommand(const std::string& base, std::ostream& out, std::ostream& err) {
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        err << "mrxdata list: " << archive->LastError() << "\n";
        return 1;
    }
    QFile& data = archive->DataFile();
    std::set<DWORD> offsets;
    for (int i = 0; i < archive->EntryCount(); ++i)
        offsets.insert(archive->Entry(i).offset);

    for (int i = 0; i < archive->EntryCount(); ++i) {
        const KdfIndexEntry& e = archive->Entry(i);
        LONG kind = archive->KindOfEntry(i);
        char name[kResourceStringSize];
        if (kind < 0 || data.ReadString(name, sizeof name) != 0) {
            err << "mrxdata list: " << base << ": the record of id " << e.id << " at offset " << e.offset
                << " is unreadable\n";
            return 1;
        }
        // A record ends at the next higher offset, or at the end of the data file. With offsets
        // 100 and 250 and 400 bytes of data, both records are 150 bytes long.
        auto next = offsets.upper_bound(e.offset);
        DWORD end = next == offsets.end() ? data.size : *next;
        out << kind << " (" << KindName(static_cast<uint32_t>(kind)) << ")\t" << e.id << "\t" << Quoted(name)
            << "\t" << (end - e.offset) << "\n";
    }
    archive->Reset();
    return 0;
}
