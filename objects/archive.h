// The game archive: a data file ".KDF" of records and an index file ".DIX" that gives each
// record's resource id and offset. The archive finds records by kind and name, creates the
// object of a record's kind on its first request, lets it load itself, shares it on later
// requests and releases everything at the end of a game.
//
// Index file: header string\0; u32 count (< 2048); count entries of {decimal id string\0 (at
// most 19 characters), u32 spare, u32 record offset}. Data file: header string\0, then the
// records. Record: u32 kind code; name\0; second string\0; the kind's own fields. All numbers
// are little-endian.
#pragma once

#include "host/api.h"
#include "objects/mapped_file.h"
#include "objects/resource.h"

constexpr int kKdfMaxEntries = 2048;  // ids run from 0 to 2047; an index holds at most 2047
constexpr int kKdfIdTextSize = 20;    // the decimal id, at most 19 characters and its terminator
constexpr LONG kKdfAnyKind = -1;

// The result of a request, handed to the Load of the object.
struct KdfRecord {
    QResource* object;
    QFile* file;  // the archive's data file, positioned in the record while a Load runs
    int ok;       // 1 when the object is ready
    LONG id;
    QKdfArchive* archive;
};

struct KdfIndexEntry {
    char name[kKdfIdTextSize];  // the decimal id as written in the index
    DWORD spare;
    DWORD offset;
    LONG id;  // the name read as a number
};

struct KdfSlot {
    LONG id;
    DWORD spare;
    DWORD offset;
    QResource* object;  // owned; null while not loaded
    BYTE indexed;       // an index entry gave this slot its offset
    BYTE failed;        // the object's Init or Load failed: it is kept, but never handed out
};

// Makes a new, unloaded object of a kind; null when none can be made.
using KdfCreateFn = QResource* (*)();

// Sets the class that records of a kind create (kinds 1 to 18 except 11; the game gives kind 3
// no class, but a tool may); null makes the kind create nothing again. False for a code that
// names no archive kind.
bool RegisterKdfKind(DWORD kind, KdfCreateFn create);
// A new object of the kind's class, or null for a kind without one.
QResource* CreateKdfObject(DWORD kind);

class QKdfArchive {
public:
    QKdfArchive() = default;
    ~QKdfArchive();
    QKdfArchive(const QKdfArchive&) = delete;
    QKdfArchive& operator=(const QKdfArchive&) = delete;

    // Opens "<base>.DIX" and "<base>.KDF" and reads the index; 1, or 0 on failure. An archive
    // that is still open is reset first.
    int Open(const char* base);
    // The id of the first record in index order of that kind whose name matches without regard
    // to case; 0 when none. Moves the data file.
    LONG FindId(const char* name, DWORD kind);
    // Requests the object of an id. Mode 1 creates it on the first request, runs its Init and
    // Load and puts the data file back where it stood, so a Load may request the records it
    // refers to between its own fields. Other modes only create it and leave the data file
    // behind the kind code. With `expectKind` set, a record of another kind gives an empty
    // record (the reference is treated as naming nothing).
    KdfRecord LoadRecord(LONG id, int mode, LONG expectKind = kKdfAnyKind);
    // The object of the id when its request succeeded, else null; null for id 0.
    QResource* LoadObject(LONG id, int mode);
    // Releases and destroys the object of the id, whatever its use count.
    void Release(LONG id);
    // Releases and destroys every object, closes both files and clears the tables.
    void Reset();
    // Closes both files.
    void Close();
    // The name of the first index entry of that id (empty when none); 1 when found. Moves the
    // data file.
    int NameOfId(LONG id, char* name, int size);
    // Lists every record of the kind in index order: a copy of each name (new[], the caller
    // delete[]s it) and its id; the arrays hold `capacity` entries. 1, or 0 when a read fails
    // (what was listed stays listed). Moves the data file.
    int ListOfType(DWORD kind, char** names, LONG* ids, LONG* count, LONG capacity = kKdfMaxEntries);
    // The first record of the kind: its name and id; 1 when there is one. Moves the data file.
    int FirstOfType(DWORD kind, char* name, int size, LONG* id);
    // The number of records of the kind, or -1 when a read fails. Moves the data file.
    LONG CountOfType(DWORD kind);
    // The kind code of an entry's record, or -1 when it cannot be read. Moves the data file.
    LONG KindOfEntry(int entry);
    // The kind code of the record of an id, or -1 when the index gives no such id or the code
    // cannot be read; nothing is loaded. Puts the data file back.
    LONG KindOfId(LONG id);

    // Read-only views for tools.
    int EntryCount() const { return count_; }
    const KdfIndexEntry& Entry(int i) const { return entries_[i]; }
    const KdfSlot& Slot(LONG id) const { return slots_[id]; }  // id 0..2047
    QFile& DataFile() { return data_; }
    QFile& IndexFile() { return index_; }
    // The text of the last failure that Open, a lookup or a request logged or showed ("" when
    // none since ClearLastError).
    const char* LastError() const { return error_; }
    void ClearLastError() { error_[0] = '\0'; }

private:
    int ReadIndex(const char* base);
    int ReadIndexEntry(int n, KdfIndexEntry* e, bool* keep);
    int ReadEntryKind(int entry, DWORD* kind);
    KdfRecord Create(KdfSlot& slot, DWORD kind, int mode, DWORD saved);
    void Destroy(KdfSlot& slot);
    // Reports a data or index file that does not open: missing or unreadable, or empty.
    void ReportOpenFailure(const char* path);
    // Keeps the text as the last error and writes it to the log.
    void Report(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    QFile index_;
    QFile data_;
    KdfIndexEntry entries_[kKdfMaxEntries] = {};
    int count_ = 0;
    KdfSlot slots_[kKdfMaxEntries] = {};
    int depth_ = 0;  // requests running inside other requests' Loads
    char base_[260] = {};
    char error_[320] = {};
};

extern QKdfArchive g_kdf;

// Logs why a system resource could not be had: its name and kind, its id when the index gave
// one, and the archive's own reason (the last failure it reported since `mark`).
void LogSystemResourceFailure(const char* name, DWORD kind, LONG id);

// The resource of that name loaded from g_kdf as the class T (kind T::kKind), or null when the
// archive has no such record or it does not load; for the resources a game may lack.
template <typename T>
T* LoadOptionalResource(const char* name, LONG* foundId = nullptr) {
    const LONG id = g_kdf.FindId(name, T::kKind);
    if (foundId) *foundId = id;
    if (!id) return nullptr;
    const KdfRecord rec = g_kdf.LoadRecord(id, 1, static_cast<LONG>(T::kKind));
    return rec.ok ? dynamic_cast<T*>(rec.object) : nullptr;
}

// Gives back the use that a request counted, for a holder that lets go of a shared resource while
// the archive stays open; the object stays loaded for its other holders. Null gives back nothing.
void ReturnUse(QResource* resource);

// As LoadOptionalResource, for a resource the game needs: a null is logged with its reason.
template <typename T>
T* LoadSystemResource(const char* name) {
    g_kdf.ClearLastError();
    LONG id = 0;
    T* object = LoadOptionalResource<T>(name, &id);
    if (!object) LogSystemResourceFailure(name, T::kKind, id);
    return object;
}
