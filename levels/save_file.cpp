/*
 * Writes and reads save files made of named fields in sections. When writing, the header goes out
 * first with an empty index place, the field records follow, and the index gathers in memory until
 * Close appends it and points the header at it. When reading, Open loads the whole index,
 * NextSection moves to a section's first field, and ReadField searches from there. Both directions
 * share one file handle, one index array and its counters, so an object does one or the other at a
 * time, and a writer must begin a section before its first field.
 */
#include "levels/save_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "objects/le_fields.h"
#include "platform/data_folders.h"

namespace {

// Indexed by the result codes, kSaveOk (0) to kSaveOutOfMemory (8): a new code needs its text at
// the same place.
const char* const kErrorTexts[] = {
    "OK.",
    "Unable to find REG_KEY (appPath).",
    "Unable to create save file.",
    "Unable to open save file.",
    "Unable to write to save file.",
    "Unable to read from save file.",
    "Unable to get save file position.",
    "Unable to seek in save file.",
    "Out of memory.",
};

// Names compare on at most this many characters; a longer stored name ends a search.
constexpr DWORD kMaxNameChars = 63;

// Size 0 succeeds without touching the file, which lets WriteField pass null data for a field that
// has only a name.
bool WriteAll(host::FILE* f, const void* data, size_t size) {
    return size == 0 || host::fwrite(data, 1, size, f) == size;
}

bool ReadAll(host::FILE* f, void* data, size_t size) {
    return size == 0 || host::fread(data, 1, size, f) == size;
}

}  // namespace

const char* QSaveFile::ErrorText(int code) {
    if (code < 0 || code >= static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0])) return "";
    return kErrorTexts[code];
}

// The result of Close is lost here, so a writer that must know whether the file was completed has
// to call Close itself.
QSaveFile::~QSaveFile() {
    if (file) Close();
    delete[] index;
}

// Drops the file without writing an index. The failed openings use it, and so does Close as its
// last step; mode and header keep their values.
void QSaveFile::Discard() {
    if (file) host::fclose(file);
    file = nullptr;
    delete[] index;
    index = nullptr;
    count = readCursor = current = 0;
}

// A file still open is closed first and its result dropped. Any mode other than 1 reads.
int QSaveFile::Open(const char* name, int openMode) {
    if (file) Close();
    char path[kPathSize];
    if (!GetQsvPath(path, name)) return kSaveNoAppPath;
    return openMode == 1 ? OpenForWriting(path) : OpenForReading(path);
}

int QSaveFile::OpenForWriting(const char* path) {
    // The index comes first, so that no file is made when it cannot be had.
    index = new (std::nothrow) QSaveSection[kSaveMaxSections];
    if (!index) return kSaveOutOfMemory;
    file = host::fopen(path, "wb");
    if (!file) {
        Discard();
        return kSaveCannotCreate;
    }
    // Offset and count go out as 0 and stay so until Close fills them in, so a file whose writing
    // broke off before that opens as one with no sections.
    std::memset(header, 0, sizeof header);
    std::memcpy(header, kSaveMagic, sizeof kSaveMagic);
    if (!WriteAll(file, header, sizeof header)) {
        Discard();
        return kSaveCannotWrite;
    }
    mode = 1;
    count = current = readCursor = 0;
    return kSaveOk;
}

int QSaveFile::OpenForReading(const char* path) {
    file = host::fopen(path, "rb");
    if (!file) return kSaveCannotOpen;
    mode = 0;
    if (!ReadAll(file, header, sizeof header)) {
        Discard();
        return kSaveCannotRead;
    }
    DWORD indexOffset = GetU32(header + 32);
    DWORD stored = GetU32(header + 36);
    // The array below has a fixed size, so a larger stored count would run past its end.
    if (stored > kSaveMaxSections) {
        Discard();
        return kSaveCannotRead;
    }
    index = new (std::nothrow) QSaveSection[kSaveMaxSections];
    if (!index) {
        Discard();
        return kSaveOutOfMemory;
    }
    if (host::fseek(file, static_cast<long>(indexOffset), SEEK_SET) != 0) {
        Discard();
        return kSaveCannotSeek;
    }
    for (DWORD i = 0; i < stored; ++i) {
        BYTE e[kSaveSectionSize];
        if (!ReadAll(file, e, sizeof e)) {
            Discard();
            return kSaveCannotRead;
        }
        // Decoded number by number from the 20 bytes, so the file does not depend on the struct's
        // layout in memory.
        index[i] = {GetU32(e), GetU32(e + 4), GetU32(e + 8), GetU32(e + 12), GetU16(e + 16), GetU16(e + 18)};
    }
    count = stored;
    // The position is now behind the index, not at a field: NextSection has to come before the
    // first ReadField.
    readCursor = current = 0;
    return kSaveOk;
}

// Writes nothing to the file; it only notes where the next field will land.
int QSaveFile::BeginSection(int nested) {
    if (!file || mode != 1) return kSaveCannotWrite;
    if (count >= kSaveMaxSections) return kSaveOutOfMemory;
    long pos = host::ftell(file);
    if (pos < 0) return kSaveCannotTell;
    // `current` still names the previous section here. A nested section begun after section 3
    // becomes number 4 with parent 3, and another nested one right after it gets parent 4, as
    // nothing steps back out.
    index[count] = {0, static_cast<DWORD>(pos), nested == 1 ? current : 0, count, 0, 0};
    current = count;
    ++count;
    return kSaveOk;
}

int QSaveFile::WriteField(const char* name, const void* data, DWORD size) {
    // A field belongs to a section: one must have been begun.
    if (!file || mode != 1 || count == 0 || !name) return kSaveCannotWrite;
    DWORD nameLength = static_cast<DWORD>(std::strlen(name)) + 1;
    DWORD dataSize = data && size ? size : 0;
    BYTE head[kSaveFieldHeadSize];
    // A field "hp" with 4 bytes of data gives 16 + 3 + 4 = 23, the name counting its terminator.
    PutU32(head, kSaveFieldHeadSize + nameLength + dataSize);
    PutU32(head + 4, dataSize);
    PutU32(head + 8, current);
    PutU32(head + 12, nameLength);
    if (!WriteAll(file, head, sizeof head) || !WriteAll(file, name, nameLength) ||
        !WriteAll(file, data, dataSize))
        return kSaveCannotWrite;
    // Counted only once all three parts are written, because ReadField walks exactly this many
    // records.
    index[current].fields++;
    return kSaveOk;
}

// Running out of sections also answers kSaveCannotSeek, so a reading loop ends on that code. The
// cursor moves on only after a successful seek.
int QSaveFile::NextSection(DWORD* number) {
    if (!file || readCursor >= count) return kSaveCannotSeek;
    if (host::fseek(file, static_cast<long>(index[readCursor].offset), SEEK_SET) != 0) return kSaveCannotSeek;
    if (number) *number = index[readCursor].number;
    ++readCursor;
    return kSaveOk;
}

int QSaveFile::ReadHead(FieldHead* head, char* name) {
    BYTE b[kSaveFieldHeadSize];
    if (!ReadAll(file, b, sizeof b)) return kSaveCannotRead;
    *head = {GetU32(b), GetU32(b + 4), GetU32(b + 8), GetU32(b + 12)};
    // At -1 the position is left just behind the 16 bytes of the head, so the caller must seek
    // before it reads on.
    if (head->nameLength == 0 || head->nameLength > kMaxNameChars + 1) return -1;
    if (!ReadAll(file, name, head->nameLength)) return kSaveCannotRead;
    // The terminator is forced, so a damaged name cannot run past the buffer when it is compared.
    name[head->nameLength - 1] = '\0';
    return kSaveOk;
}

// Null data passes over the field's bytes. A field smaller than the buffer fills only its own
// bytes and leaves the rest as it was.
int QSaveFile::ReadData(const FieldHead& head, void* data, DWORD size) {
    if (!data)
        return host::fseek(file, static_cast<long>(head.dataSize), SEEK_CUR) == 0 ? kSaveOk : kSaveCannotSeek;
    if (head.dataSize > size) return kSaveCannotRead;
    return ReadAll(file, data, head.dataSize) ? kSaveOk : kSaveCannotRead;
}

int QSaveFile::WriteFields(const QSaveField* fields, size_t count) {
    int rc = kSaveOk;
    for (size_t i = 0; i < count && rc == kSaveOk; ++i)
        rc = WriteField(fields[i].name, fields[i].data, fields[i].size);
    return rc;
}

// A missing field gives kSaveOk and the loop goes on, so the buffers should hold their defaults
// beforehand.
int QSaveFile::ReadFields(DWORD section, const QSaveField* fields, size_t count) {
    int rc = kSaveOk;
    for (size_t i = 0; i < count && rc == kSaveOk; ++i)
        rc = ReadField(section, fields[i].name, fields[i].data, fields[i].size);
    return rc;
}

int QSaveFile::ReadField(DWORD section, const char* name, void* data, DWORD size) {
    if (!file || mode != 0 || !name) return kSaveCannotRead;
    long start = host::ftell(file);
    if (start < 0) return kSaveCannotTell;

    // The field that stands at the position: the next one when fields are read in order.
    FieldHead head;
    char stored[kMaxNameChars + 1];
    int rc = ReadHead(&head, stored);
    if (rc == kSaveCannotRead) return rc;
    // The section is compared too, because the record after a section's last field belongs to the
    // next section and may bear the same name.
    if (rc == kSaveOk && head.section == section && strnicmp(stored, name, kMaxNameChars) == 0)
        return ReadData(head, data, size);

    // Otherwise a walk over the fields of the section.
    if (section < count) {
        // The walk starts at the section's first field, not at the position, so fields already
        // passed are found as well.
        if (host::fseek(file, static_cast<long>(index[section].offset), SEEK_SET) != 0)
            return kSaveCannotSeek;
        for (DWORD i = 0; i < index[section].fields; ++i) {
            rc = ReadHead(&head, stored);
            if (rc == kSaveCannotRead) return rc;
            // A name that cannot be compared counts as not found, and the position is restored
            // below.
            if (rc != kSaveOk) break;
            if (head.section == section && strnicmp(stored, name, kMaxNameChars) == 0)
                return ReadData(head, data, size);
            // Head and name are already read, so skipping the data alone leads to the next record.
            if (host::fseek(file, static_cast<long>(head.dataSize), SEEK_CUR) != 0) return kSaveCannotSeek;
        }
    }
    // Back to where the call began, so that the next field read in order is still met at once.
    return host::fseek(file, start, SEEK_SET) == 0 ? kSaveOk : kSaveCannotSeek;
}

int QSaveFile::Close() {
    if (!file) {
        Discard();
        return kSaveOk;
    }
    int rc = kSaveOk;
    if (mode == 1 && count > 0) {
        // Writing only appends, so this is the end of the records: the index goes here, and the
        // same number goes into the header.
        long pos = host::ftell(file);
        if (pos < 0) rc = kSaveCannotTell;
        for (DWORD i = 0; rc == kSaveOk && i < count; ++i) {
            BYTE e[kSaveSectionSize];
            const QSaveSection& s = index[i];
            PutU32(e, s.unused);
            PutU32(e + 4, s.offset);
            PutU32(e + 8, s.parent);
            PutU32(e + 12, s.number);
            PutU16(e + 16, s.fields);
            PutU16(e + 18, s.unused2);
            if (!WriteAll(file, e, sizeof e)) rc = kSaveCannotWrite;
        }
        // The header is filled in only after the whole index is written, so it never points at an
        // incomplete one.
        if (rc == kSaveOk && host::fseek(file, 32, SEEK_SET) != 0) rc = kSaveCannotSeek;
        if (rc == kSaveOk) {
            BYTE tail[8];
            PutU32(tail, static_cast<DWORD>(pos));
            PutU32(tail + 4, count);
            if (!WriteAll(file, tail, sizeof tail)) rc = kSaveCannotWrite;
        }
        if (rc == kSaveOk) {
            PutU32(header + 32, static_cast<DWORD>(pos));
            PutU32(header + 36, count);
        }
    }
    // A written file replaces the old one only now; when that fails the old one stays.
    bool closed = host::fclose(file) == 0;
    // Cleared so that Discard does not close the file a second time.
    file = nullptr;
    // Buffered data may fail to reach the disk only at the close, so that counts as a write error,
    // unless an earlier failure is already being returned.
    if (mode == 1 && !closed && rc == kSaveOk) rc = kSaveCannotWrite;
    Discard();
    return rc;
}
