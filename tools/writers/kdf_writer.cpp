/*
 * Gathers an archive's data in memory beside a list of index entries, and writes the two out as a
 * pair of files. Records are appended to the data, and their offsets count from its start, header
 * included. The index bytes are built from the entries on request, in the order they were added,
 * and nothing reaches the disk before Write.
 */
#include "tools/writers/kdf_writer.h"

#include <cstdio>

#include "tools/writers/file_out.h"

KdfWriter::KdfWriter(std::string indexHeader, std::string dataHeader) : indexHeader_(std::move(indexHeader)) {
    data_.Str(dataHeader);
}

uint32_t KdfWriter::Add(int32_t id, uint32_t kind, const std::string& name, const std::string& second,
                        const ByteWriter& fields, uint32_t spare) {
    ByteWriter record;
    record.U32(kind).Str(name).Str(second).Raw(fields);
    uint32_t offset = AddData(record.Bytes());
    AddEntry(std::to_string(id), offset, spare);
    return offset;
}

uint32_t KdfWriter::AddData(const std::string& bytes) {
    // The size before appending is the offset: with the default header the first record lands at
    // 12, after eleven characters and a terminator. The cast would wrap beyond 32 bits, which is
    // why Write refuses data that large.
    uint32_t offset = static_cast<uint32_t>(data_.Size());
    data_.Raw(bytes);
    return offset;
}

void KdfWriter::AddEntry(const std::string& idText, uint32_t offset, uint32_t spare) {
    entries_.push_back({idText, spare, offset});
}

std::string KdfWriter::IndexBytes() const {
    ByteWriter index;
    index.Str(indexHeader_).U32(static_cast<uint32_t>(entries_.size()));
    for (const Entry& e : entries_)
        index.Str(e.idText).U32(e.spare).U32(e.offset);
    return index.Bytes();
}

bool KdfWriter::Write(const std::string& base, std::string* error, const Check& check) const {
    if (data_.Size() > UINT32_MAX) {
        if (error) *error = base + ".KDF would pass 4 GiB, beyond the offsets of its index";
        return false;
    }
    TempName temp;
    if (!temp.Take(base, error)) return false;
    // The pair under the temporary base, removed at the end unless it was renamed into place.
    struct Pair {
        std::string index, data;
        ~Pair() {
            std::remove(index.c_str());
            std::remove(data.c_str());
        }
    } pair{temp.Path() + ".DIX", temp.Path() + ".KDF"};
    // Gives the check a valid place for its reason even when the caller passed no error string.
    std::string why;
    if (!WriteNewFile(pair.index, IndexBytes(), error) || !WriteNewFile(pair.data, DataBytes(), error))
        return false;
    if (check && !check(temp.Path(), &why)) {
        if (error) *error = why;
        return false;
    }
    return ReplaceFiles({{pair.data, base + ".KDF"}, {pair.index, base + ".DIX"}}, error);
}
