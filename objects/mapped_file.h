// QFile: the reader of the game's read-only data files. The whole file is mapped into memory and
// a read position is kept; after every move the cursor points into the mapped view at the same
// offset, so bulk readers (textures, bitmaps) can take their bytes straight from memory and then
// move past them.
//
// Every operation returns 0 for success and -1 for failure. A read that cannot deliver all the
// bytes asked for fails, so a truncated file never yields "successful" garbage fields; a seek
// outside the file leaves the position at the end, so that the next read fails too.
#pragma once

#include "host/api.h"

class QFile {
public:
    QFile() = default;
    ~QFile();
    QFile(const QFile&) = delete;
    QFile& operator=(const QFile&) = delete;

    // Opens the file read-only and maps all of it; an empty file cannot be mapped and fails.
    // A failure leaves nothing open.
    int OpenMapped(const char* name);
    // Unmaps the view and closes the handles; nothing when already closed.
    void Close();

    // Moves the position (origin 0 from the start, 1 from the position, 2 from the end). A
    // target outside 0..size puts the position at the end of the file and returns -1.
    int Seek(LONG offset, int origin);
    // Reads `count` bytes. Fewer bytes left: delivers those, leaves the position at the end of
    // the file and returns -1.
    int Read(void* buf, DWORD count);
    // Reads like Read, then puts the position back where it was, whether the read succeeded or not.
    int Peek(void* buf, DWORD count);
    // Reads a zero-terminated string into `buf` of `bufSize` bytes. -1 when the file ends before
    // the terminator or when the string with its terminator needs more than `bufSize` bytes; the
    // buffer then holds what was read, cut and terminated, and the position is behind the bytes
    // consumed.
    int ReadString(char* buf, DWORD bufSize);

    // Little-endian fields.
    int ReadU8(BYTE* v);
    int ReadU16(WORD* v);
    int ReadU32(DWORD* v);
    int ReadI32(LONG* v);
    int ReadF32(float* v);
    // Reads a u32 count of items of `itemSize` bytes that follow. Fails when the count exceeds
    // `maxCount` (the table it fills) or its items would reach past the end of the file.
    int ReadCount(DWORD* count, DWORD itemSize, DWORD maxCount);

    // The bytes from the position to the end of the file (0 when nothing is mapped).
    DWORD Remaining() const { return view && position < size ? size - position : 0; }
    bool IsOpen() const { return file != nullptr; }

    // The write side, which the game does not use (archives are never written): a new file,
    // opened for reading and writing without a mapping.
    int Create(const char* name);
    int Write(const void* buf, DWORD count);
    // Writes the string with its terminator.
    int WriteString(const char* text);

    HANDLE file = nullptr;
    HANDLE mapping = nullptr;
    const BYTE* view = nullptr;
    const BYTE* cursor = nullptr;  // view + position
    DWORD position = 0;
    DWORD size = 0;  // the size of the mapped file

private:
    void SetPosition(DWORD pos);
    int ReadHandle(void* buf, DWORD count);
};
