/*
 * Reads a file through a read-only memory mapping, or writes and reads one through its handle.
 * OpenMapped and Create both close the previous file first, so an object holds one at a time.
 * Whether view is set decides the path: with it, Seek and Read move position and cursor over the
 * mapping; without it, the system's file pointer is used. The typed readers all go through Read,
 * and results are 0 for success and -1 for failure.
 */
#include "objects/mapped_file.h"

#include <cstring>

QFile::~QFile() {
    Close();
}

int QFile::OpenMapped(const char* name) {
    Close();
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    DWORD high = 0;
    DWORD length = GetFileSize(h, &high);
    // Positions are 32-bit: a file of 4 GB or more cannot be read.
    if (length == INVALID_FILE_SIZE || high != 0) {
        CloseHandle(h);
        return -1;
    }
    // Windows refuses to map an empty file, so a file of length 0 fails here.
    HANDLE m = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m) {
        CloseHandle(h);
        return -1;
    }
    void* v = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    if (!v) {
        CloseHandle(m);
        CloseHandle(h);
        return -1;
    }
    // Members are set only once every step has succeeded; a failed open leaves the object closed.
    file = h;
    mapping = m;
    view = static_cast<const BYTE*>(v);
    size = length;
    SetPosition(0);
    return 0;
}

void QFile::Close() {
    if (mapping) {
        if (view) UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    if (file) CloseHandle(file);
    // With everything reset, a second Close does nothing.
    file = nullptr;
    mapping = nullptr;
    view = nullptr;
    cursor = nullptr;
    position = 0;
    size = 0;
}

void QFile::SetPosition(DWORD pos) {
    // There is no range check here: callers keep pos within 0 to size.
    position = pos;
    cursor = view ? view + pos : nullptr;
}

int QFile::Seek(LONG offset, int origin) {
    if (!view) {
        // The write side has no view: the handle keeps the position.
        DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
        DWORD pos = file ? SetFilePointer(file, offset, nullptr, method) : INVALID_SET_FILE_POINTER;
        if (pos == INVALID_SET_FILE_POINTER) return -1;
        position = pos;
        return 0;
    }
    int64_t base = origin == 1 ? position : origin == 2 ? size : 0;
    // Summed in 64 bits so that it cannot wrap. With size 100, offset -10 from the end gives 90;
    // offset 10 gives 110, which fails and leaves the position at 100.
    int64_t target = base + offset;
    if (target < 0 || target > size) {
        SetPosition(size);
        return -1;
    }
    SetPosition(static_cast<DWORD>(target));
    return 0;
}

int QFile::ReadHandle(void* buf, DWORD count) {
    DWORD done = 0;
    if (!file || !ReadFile(file, buf, count, &done, nullptr)) return -1;
    position += done;
    return done == count ? 0 : -1;
}

int QFile::Read(void* buf, DWORD count) {
    if (!view) return ReadHandle(buf, count);
    // A short read still copies what is left and moves to the end: 4 bytes asked with 2 left
    // copies 2 and returns -1.
    DWORD n = count <= Remaining() ? count : Remaining();
    if (n) std::memcpy(buf, cursor, n);
    SetPosition(position + n);
    return n == count ? 0 : -1;
}

int QFile::Peek(void* buf, DWORD count) {
    // The position is put back even when the read fails.
    DWORD start = position;
    int rc = Read(buf, count);
    if (view)
        SetPosition(start);
    else if (Seek(static_cast<LONG>(start), 0) != 0)
        rc = -1;
    return rc;
}

int QFile::ReadString(char* buf, DWORD bufSize) {
    if (!buf || bufSize == 0) return -1;
    for (DWORD i = 0; i < bufSize; ++i) {
        char c;
        if (Read(&c, 1) != 0) {
            buf[i] = '\0';
            return -1;
        }
        buf[i] = c;
        if (c == '\0') return 0;
    }
    // No terminator fitted: with bufSize 4 and "abcdef", four bytes are consumed and "abc" is
    // kept.
    buf[bufSize - 1] = '\0';
    return -1;
}

int QFile::ReadU8(BYTE* v) {
    return Read(v, 1);
}

int QFile::ReadU16(WORD* v) {
    BYTE b[2];
    // On failure the caller's value stays untouched.
    if (Read(b, 2) != 0) return -1;
    *v = static_cast<WORD>(b[0] | (b[1] << 8));
    return 0;
}

int QFile::ReadU32(DWORD* v) {
    BYTE b[4];
    if (Read(b, 4) != 0) return -1;
    *v = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
         (static_cast<DWORD>(b[3]) << 24);
    return 0;
}

int QFile::ReadI32(LONG* v) {
    DWORD u;
    if (ReadU32(&u) != 0) return -1;
    *v = static_cast<LONG>(u);
    return 0;
}

int QFile::ReadF32(float* v) {
    DWORD u;
    if (ReadU32(&u) != 0) return -1;
    // Copies the bits unchanged; a cast would convert the number.
    std::memcpy(v, &u, sizeof u);
    return 0;
}

int QFile::ReadCount(DWORD* count, DWORD itemSize, DWORD maxCount) {
    DWORD n;
    if (ReadU32(&n) != 0 || n > maxCount) return -1;
    // Rejects a count whose items cannot fit in the rest of the file. The product needs 64 bits:
    // 0x40000000 items of 4 bytes would wrap to 0 in 32.
    if (static_cast<uint64_t>(n) * itemSize > Remaining()) return -1;
    *count = n;
    return 0;
}

int QFile::Create(const char* name) {
    Close();
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    file = h;
    position = 0;
    return 0;
}

int QFile::Write(const void* buf, DWORD count) {
    // A mapped file is read-only, so writing needs Create.
    if (!file || view) return -1;
    DWORD done = 0;
    BOOL ok = WriteFile(file, buf, count, &done, nullptr);
    position += done;
    return ok && done == count ? 0 : -1;
}

int QFile::WriteString(const char* text) {
    if (!text) return -1;
    // One byte at a time, the terminator included.
    for (const char* p = text;; ++p) {
        // A failure can leave part of the text in the file.
        if (Write(p, 1) != 0) return -1;
        if (*p == '\0') return 0;
    }
}
