// KdfWriter: builds a game archive, the data file ".KDF" of records and its index ".DIX".
//
// Index: header\0; u32 count; count entries {decimal id\0, u32 spare, u32 record offset}.
// Data: header\0; the records. Record: u32 kind; name\0; second string\0; the kind's fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"

inline constexpr const char* kKdfIndexHeader = "MURROX INDEX";
inline constexpr const char* kKdfDataHeader = "MURROX DATA";

class KdfWriter {
public:
    explicit KdfWriter(std::string indexHeader = kKdfIndexHeader, std::string dataHeader = kKdfDataHeader);

    // Appends a record and an index entry for it; the record's offset in the data file.
    uint32_t Add(int32_t id, uint32_t kind, const std::string& name, const std::string& second,
                 const ByteWriter& fields = {}, uint32_t spare = 0);
    // Appends bytes to the data file without an index entry; their offset.
    uint32_t AddData(const std::string& bytes);
    // Adds an index entry exactly as given: any id text, any offset.
    void AddEntry(const std::string& idText, uint32_t offset, uint32_t spare = 0);

    std::string IndexBytes() const;
    std::string DataBytes() const { return data_.Bytes(); }
    size_t EntryCount() const { return entries_.size(); }

    // Reads the pair under its temporary base ("<temp>.DIX", "<temp>.KDF") before it replaces the
    // old pair; false, with the reason, refuses the write.
    using Check = std::function<bool(const std::string& tempBase, std::string* why)>;
    // Writes "<base>.DIX" and "<base>.KDF" under a temporary base beside `base`, lets the check
    // read them, then puts both in place together: when anything fails, the old pair stays whole
    // and no temporary file is left.
    bool Write(const std::string& base, std::string* error = nullptr, const Check& check = {}) const;

private:
    struct Entry {
        std::string idText;
        uint32_t spare;
        uint32_t offset;
    };
    std::string indexHeader_;
    ByteWriter data_;
    std::vector<Entry> entries_;
};
