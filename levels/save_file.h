// QSaveFile: a save file of named fields grouped in sections, with an index of the sections at
// its end, so that a reader finds each field by its section and name and passes over what it
// does not know. Every world-object class writes and reads its fields through it.
//
// File (little-endian): 32 bytes magic "QSV.001.010"\0 (the rest unused); u32 offset of the
// section index; u32 number of sections; the field records in the order written; the index.
// Field record: u32 record size (16 + name length + data size); u32 data size; u32 section;
// u32 name length with its terminator; the name\0; the data. Index entry, 20 bytes: u32 unused;
// u32 offset of the section's first field; u32 parent section (nested sections, else 0);
// u32 section number; u16 number of fields; 2 bytes unused.
//
// Every operation returns 0 or one of the codes below; ErrorText names them.
#pragma once

#include "host/api.h"

constexpr int kSaveOk = 0;
constexpr int kSaveNoAppPath = 1;
constexpr int kSaveCannotCreate = 2;
constexpr int kSaveCannotOpen = 3;
constexpr int kSaveCannotWrite = 4;
constexpr int kSaveCannotRead = 5;
constexpr int kSaveCannotTell = 6;
constexpr int kSaveCannotSeek = 7;
constexpr int kSaveOutOfMemory = 8;

constexpr DWORD kSaveMaxSections = 32000;
constexpr int kSaveHeaderSize = 40;
constexpr int kSaveSectionSize = 20;
constexpr int kSaveFieldHeadSize = 16;
inline constexpr const char kSaveMagic[] = "QSV.001.010";

struct QSaveSection {
    DWORD unused;
    DWORD offset;  // where the section's first field record begins
    DWORD parent;
    DWORD number;
    WORD fields;
    WORD unused2;
};

// One named field of a record as its bytes, for the tables of fields that objects write and read.
struct QSaveField {
    const char* name;
    BYTE* data;
    DWORD size;
};

class QSaveFile {
public:
    QSaveFile() = default;
    // Closes the file when it is still open.
    virtual ~QSaveFile();
    QSaveFile(const QSaveFile&) = delete;
    QSaveFile& operator=(const QSaveFile&) = delete;

    // Opens the save file of that name in the install folder's "qsv" folder: mode 1 creates it
    // for writing, mode 0 opens it for reading and reads its index.
    int Open(const char* name, int mode);
    // Begins the next section at the current position; a nested one records the current
    // section as its parent. The index holds 32000 sections; one more gives kSaveOutOfMemory.
    int BeginSection(int nested);
    // Writes a field into the last begun section; the data only when both data and size are given.
    int WriteField(const char* name, const void* data, DWORD size);
    // Moves to the next section in the order written and gives its number.
    int NextSection(DWORD* number);
    // Reads the named field of the section (names compare without regard to case) into `data`,
    // which holds `size` bytes; a field of more data than that cannot be read. A field that does
    // not exist is no error: 0, the data and the file position left as they were. Found at once
    // when fields are read in the order written, else by a walk over the section.
    int ReadField(DWORD section, const char* name, void* data, DWORD size);
    // The fields of a table in order, into the last begun section or from the section; the
    // first error stops the table and is returned.
    int WriteFields(const QSaveField* fields, size_t count);
    int ReadFields(DWORD section, const QSaveField* fields, size_t count);
    // When writing: writes the index and puts its offset and the count into the header. Closes
    // the file in every case; the first failure's code.
    int Close();

    static const char* ErrorText(int code);

    host::FILE* file = nullptr;
    QSaveSection* index = nullptr;  // kSaveMaxSections entries while open
    DWORD count = 0;                // sections begun (writing) or stored (reading)
    DWORD readCursor = 0;           // the next section for NextSection
    BYTE header[kSaveHeaderSize] = {};
    DWORD current = 0;  // the last section begun
    DWORD mode = 0;     // 1 writing, 0 reading

private:
    struct FieldHead {
        DWORD recordSize;
        DWORD dataSize;
        DWORD section;
        DWORD nameLength;
    };
    // 0 with the head and the name read; kSaveCannotRead; or -1 when the name is too long to
    // compare (it is then not read).
    int ReadHead(FieldHead* head, char* name);
    int ReadData(const FieldHead& head, void* data, DWORD size);
    int OpenForWriting(const char* path);
    int OpenForReading(const char* path);
    void Discard();
};
