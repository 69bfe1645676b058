#include "objects/archive.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "objects/kinds.h"
#include "shell/log.h"

QKdfArchive g_kdf;

// ---------------------------------------------------------------------------------------------
// The kind-to-class table

namespace {

KdfCreateFn g_kindClasses[KIND_LAST_ARCHIVE + 1];
bool g_kindsRegistered = false;

void EnsureGameKinds() {
    if (g_kindsRegistered) return;
    g_kindsRegistered = true;
    RegisterGameKinds();
}

bool IsArchiveKind(DWORD kind) {
    return kind >= 1 && kind <= KIND_LAST_ARCHIVE && kind != 11;
}

// A chain of definitions that refer to further definitions runs one Load inside the other; a
// deeper chain than any real archive holds is refused before it can exhaust the stack.
constexpr int kMaxNesting = 256;

}  // namespace

bool RegisterKdfKind(DWORD kind, KdfCreateFn create) {
    EnsureGameKinds();
    if (!IsArchiveKind(kind)) return false;
    g_kindClasses[kind] = create;
    return true;
}

QResource* CreateKdfObject(DWORD kind) {
    EnsureGameKinds();
    if (!IsArchiveKind(kind) || !g_kindClasses[kind]) return nullptr;
    return g_kindClasses[kind]();
}

// ---------------------------------------------------------------------------------------------
// Opening and the index

QKdfArchive::~QKdfArchive() {
    Reset();
}

void QKdfArchive::Report(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(error_, sizeof error_, fmt, ap);
    va_end(ap);
    Log(error_);
}

namespace {

// True for a file that opens and holds no byte.
bool IsEmptyFile(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD length = GetFileSize(h, &high);
    CloseHandle(h);
    return length == 0 && high == 0;
}

}  // namespace

int QKdfArchive::Open(const char* base) {
    Reset();
    if (!base) base = "";
    // A name cut to fit would open another archive.
    if (std::strlen(base) >= sizeof base_) {
        Report("KDF: cannot open %.64s...: a base name has at most %zu characters", base, sizeof base_ - 1);
        return 0;
    }
    std::snprintf(base_, sizeof base_, "%s", base);
    char path[sizeof base_ + 8];
    std::snprintf(path, sizeof path, "%s.DIX", base_);
    if (index_.OpenMapped(path) != 0) {
        ReportOpenFailure(path);
        return 0;
    }
    std::snprintf(path, sizeof path, "%s.KDF", base_);
    if (data_.OpenMapped(path) != 0) {
        index_.Close();
        ReportOpenFailure(path);
        return 0;
    }
    return ReadIndex(base_);
}

void QKdfArchive::ReportOpenFailure(const char* path) {
    // A file of no bytes cannot be mapped, but it is there: what it lacks is its header.
    if (IsEmptyFile(path))
        Report("KDF: %s: the header is unreadable", path);
    else
        Report("KDF: cannot open %s", path);
}

int QKdfArchive::ReadIndex(const char* base) {
    char header[kResourceStringSize];
    index_.Seek(0, 0);
    data_.Seek(0, 0);
    if (index_.ReadString(header, sizeof header) != 0) {
        Report("KDF: %s.DIX: the header is unreadable", base);
        return 0;
    }
    if (data_.ReadString(header, sizeof header) != 0) {
        Report("KDF: %s.KDF: the header is unreadable", base);
        return 0;
    }
    DWORD n;
    if (index_.ReadU32(&n) != 0) {
        Report("KDF: %s.DIX: the index is truncated before its count", base);
        return 0;
    }
    if (n >= static_cast<DWORD>(kKdfMaxEntries)) {
        Report("Too many KDF indexes.");
        ErrorBox(error_);
        return 0;
    }
    for (DWORD i = 0; i < n; ++i) {
        KdfIndexEntry e;
        bool keep = false;
        if (!ReadIndexEntry(static_cast<int>(i), &e, &keep)) return 0;
        if (keep) entries_[count_++] = e;
    }
    // A later entry of the same id replaces an earlier one.
    for (int i = 0; i < count_; ++i) {
        KdfSlot& slot = slots_[entries_[i].id];
        slot.id = entries_[i].id;
        slot.spare = entries_[i].spare;
        slot.offset = entries_[i].offset;
        slot.indexed = 1;
    }
    return 1;
}

namespace {

// The id text read as a decimal number the way the index writes it (leading blanks and a sign
// allowed, reading stops at the first other character); false when it lies outside 0..2047.
bool ParseId(const char* text, LONG* id) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    LONG value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value >= kKdfMaxEntries) return false;
    }
    if (negative && value != 0) return false;
    *id = value;
    return true;
}

}  // namespace

int QKdfArchive::ReadIndexEntry(int n, KdfIndexEntry* e, bool* keep) {
    std::memset(e, 0, sizeof *e);
    bool truncated = false, tooLong = false;
    if (index_.ReadString(e->name, sizeof e->name) != 0) {
        // Either the index ends inside the text or the text is longer than an id can be; a
        // long one is passed over up to its terminator.
        truncated = index_.Remaining() == 0;
        tooLong = !truncated;
        char rest[64];
        while (!truncated && index_.ReadString(rest, sizeof rest) != 0)
            truncated = index_.Remaining() == 0;
    }
    if (truncated || index_.ReadU32(&e->spare) != 0 || index_.ReadU32(&e->offset) != 0) {
        Report("KDF: %s.DIX: the index is truncated in entry %d", base_, n);
        return 0;
    }
    if (tooLong) {
        Report("KDF: %s.DIX: entry %d skipped, its id \"%s...\" is too long", base_, n, e->name);
        return 1;
    }
    if (!ParseId(e->name, &e->id)) {
        Report("KDF: %s.DIX: entry %d skipped, its id \"%s\" lies outside 0..2047", base_, n, e->name);
        return 1;
    }
    *keep = true;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Requests

KdfRecord QKdfArchive::LoadRecord(LONG id, int mode, LONG expectKind) {
    KdfRecord rec{nullptr, &data_, 0, 0, this};
    if (id < 0 || id >= kKdfMaxEntries) return rec;
    KdfSlot& slot = slots_[id];
    // An id that the index does not give has no record (and no log line: the game asks for
    // some ids on demand and takes their absence as "none").
    if (!slot.indexed) return rec;
    DWORD saved = data_.position;
    DWORD kind;
    if (data_.Seek(static_cast<LONG>(slot.offset), 0) != 0 || data_.ReadU32(&kind) != 0) {
        Report("KDF: id %d: no record at offset %u", id, slot.offset);
        data_.Seek(static_cast<LONG>(saved), 0);
        return rec;
    }
    if (expectKind != kKdfAnyKind && kind != static_cast<DWORD>(expectKind)) {
        Report("KDF: id %d is of kind %u where kind %d is wanted", id, kind, expectKind);
        data_.Seek(static_cast<LONG>(saved), 0);
        return rec;
    }
    if (slot.object) {
        if (slot.failed) {
            // A record that failed to load stays failed until it is released.
            data_.Seek(static_cast<LONG>(saved), 0);
            rec.id = slot.id;
            return rec;
        }
        slot.object->useCount++;
        rec = {slot.object, &data_, 1, slot.object->id, this};
        if (mode == 1) data_.Seek(static_cast<LONG>(saved), 0);
        return rec;
    }
    return Create(slot, kind, mode, saved);
}

KdfRecord QKdfArchive::Create(KdfSlot& slot, DWORD kind, int mode, DWORD saved) {
    KdfRecord rec{nullptr, &data_, 0, 0, this};
    if (mode == 1 && depth_ >= kMaxNesting) {
        Report("KDF: id %d: requests nested too deeply", slot.id);
        data_.Seek(static_cast<LONG>(saved), 0);
        return rec;
    }
    QResource* obj = CreateKdfObject(kind);
    if (!obj) {
        Report("KDF: id %d: kind %u makes no object", slot.id, kind);
        // As for a record that is created: only a load goes back, other modes stay behind the
        // kind code.
        if (mode == 1) data_.Seek(static_cast<LONG>(saved), 0);
        return rec;
    }
    slot.object = obj;
    obj->kind = kind;
    obj->id = slot.id;
    obj->archive = this;
    rec = {obj, &data_, 0, slot.id, this};
    if (mode != 1) {
        rec.ok = 1;
        return rec;
    }

    ++depth_;
    const char* failure = nullptr;
    if (obj->Init() != 1)
        failure = "Init FAILED";
    else if (obj->Load(rec) != 1)
        failure = "KDFLoad FAILED";
    --depth_;
    if (failure) {
        Report("KDF: id %d: %s", slot.id, failure);
        ErrorBox(failure);
        // Kept in its slot, so that what a nested request already handed it to stays valid;
        // destroyed when the id is released or the archive reset.
        slot.failed = 1;
        rec.object = nullptr;
    } else {
        obj->useCount++;
        rec.ok = 1;
    }
    data_.Seek(static_cast<LONG>(saved), 0);
    return rec;
}

QResource* QKdfArchive::LoadObject(LONG id, int mode) {
    if (id == 0) return nullptr;
    KdfRecord rec = LoadRecord(id, mode);
    return rec.ok ? rec.object : nullptr;
}

void QKdfArchive::Destroy(KdfSlot& slot) {
    // The slot is cleared first: an object's Release may release other ids, or its own.
    QResource* obj = slot.object;
    slot.object = nullptr;
    slot.failed = 0;
    if (!obj) return;
    obj->Release();
    delete obj;
}

void QKdfArchive::Release(LONG id) {
    if (id < 0 || id >= kKdfMaxEntries) return;
    Destroy(slots_[id]);
}

void QKdfArchive::Reset() {
    for (KdfSlot& slot : slots_)
        Destroy(slot);
    Close();
    std::memset(entries_, 0, sizeof entries_);
    std::memset(slots_, 0, sizeof slots_);
    count_ = 0;
    depth_ = 0;
}

void QKdfArchive::Close() {
    index_.Close();
    data_.Close();
}

// ---------------------------------------------------------------------------------------------
// Queries by kind and name

int QKdfArchive::ReadEntryKind(int entry, DWORD* kind) {
    if (entry < 0 || entry >= count_) return 0;
    return data_.Seek(static_cast<LONG>(entries_[entry].offset), 0) == 0 && data_.ReadU32(kind) == 0;
}

LONG QKdfArchive::KindOfEntry(int entry) {
    DWORD kind;
    if (!ReadEntryKind(entry, &kind)) return -1;
    return static_cast<LONG>(kind);
}

LONG QKdfArchive::KindOfId(LONG id) {
    if (id < 0 || id >= kKdfMaxEntries || !slots_[id].indexed) return -1;
    const DWORD saved = data_.position;
    DWORD kind;
    const bool read = data_.Seek(static_cast<LONG>(slots_[id].offset), 0) == 0 && data_.ReadU32(&kind) == 0;
    data_.Seek(static_cast<LONG>(saved), 0);
    return read ? static_cast<LONG>(kind) : -1;
}

LONG QKdfArchive::FindId(const char* name, DWORD kind) {
    char buf[kResourceStringSize];
    for (int i = 0; i < count_; ++i) {
        DWORD k;
        // The walk stops at a record it cannot read: the records behind it are not searched.
        if (!ReadEntryKind(i, &k)) {
            Report("KDF: entry %d (id %d): no record at offset %u", i, entries_[i].id, entries_[i].offset);
            return 0;
        }
        if (k != kind) continue;
        if (data_.ReadString(buf, sizeof buf) != 0) {
            Report("KDF: entry %d (id %d): the record's name is unreadable", i, entries_[i].id);
            return 0;
        }
        if (name && stricmp(buf, name) == 0) return entries_[i].id;
    }
    return 0;
}

void LogSystemResourceFailure(const char* name, DWORD kind, LONG id) {
    const char* why = g_kdf.LastError();
    char line[512];
    if (id == 0)
        std::snprintf(line, sizeof line, "system resource \"%s\" (kind %u): %s", name ? name : "", kind,
                      *why ? why : "the archive holds no record of that name and kind");
    else
        std::snprintf(line, sizeof line, "system resource \"%s\" (kind %u, id %d) does not load: %s", name ? name : "",
                      kind, id, *why ? why : "its record failed to load before");
    Log(line);
}

int QKdfArchive::NameOfId(LONG id, char* name, int size) {
    if (!name || size <= 0) return 0;
    name[0] = '\0';
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].id != id) continue;
        DWORD k;
        if (!ReadEntryKind(i, &k) || data_.ReadString(name, static_cast<DWORD>(size)) != 0) {
            name[0] = '\0';
            return 0;
        }
        return 1;
    }
    return 0;
}

int QKdfArchive::ListOfType(DWORD kind, char** names, LONG* ids, LONG* count, LONG capacity) {
    *count = 0;
    char buf[kResourceStringSize];
    for (int i = 0; i < count_; ++i) {
        DWORD k;
        if (!ReadEntryKind(i, &k)) return 0;
        if (k != kind) continue;
        if (*count >= capacity || data_.ReadString(buf, sizeof buf) != 0) return 0;
        names[*count] = QResource::CopyString(buf);
        ids[*count] = entries_[i].id;
        ++*count;
    }
    return 1;
}

int QKdfArchive::FirstOfType(DWORD kind, char* name, int size, LONG* id) {
    if (name && size > 0) name[0] = '\0';
    for (int i = 0; i < count_; ++i) {
        DWORD k;
        if (!ReadEntryKind(i, &k)) return 0;
        if (k != kind) continue;
        if (name && size > 0 && data_.ReadString(name, static_cast<DWORD>(size)) != 0) {
            name[0] = '\0';
            return 0;
        }
        if (id) *id = entries_[i].id;
        return 1;
    }
    return 0;
}

LONG QKdfArchive::CountOfType(DWORD kind) {
    LONG n = 0;
    for (int i = 0; i < count_; ++i) {
        DWORD k;
        if (!ReadEntryKind(i, &k)) return -1;
        if (k == kind) ++n;
    }
    return n;
}

void ReturnUse(QResource* resource) {
    if (resource && resource->useCount > 0) resource->useCount--;
}
