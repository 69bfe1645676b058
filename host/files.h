// Files: the path resolver, the C streams in text and binary mode, and the Win32-style file and
// mapping calls, all over POSIX.
//
// Paths from data and settings may use '\' and any letter case: the resolver finds the file that
// matches without regard to case. Text streams hold LF in memory and CR LF on disk. A stream
// opened for writing ("w" modes) writes a temporary file that replaces the target only when the
// stream is closed without an error, so a failed write never destroys the old file.
#pragma once

#include <cstdarg>
#include <string>

#include "host/core.h"

namespace host {

// Turns '\' into '/' and finds each existing component without regard to case; components that
// do not exist are kept as written.
std::string ResolvePath(const char* path);

// Replaces `path` with `data` through a temporary file and a rename. False on any failure, in
// which case the old file is untouched and no temporary file is left. Fault point
// "AtomicWriteFile": the write stops halfway through the data and fails.
bool AtomicWriteFile(const char* path, const void* data, size_t size);

// ---------------------------------------------------------------------------------------------
// C streams

struct FILE;

// Fault points: "fopen:write" (asked by the "w" modes only: no stream is made), "fwrite" (asked
// at every fwrite: the call writes nothing and fails), "fclose:rename" (asked by a write stream
// with a temporary: the rename fails, the temporary is removed, EOF).
FILE* fopen(const char* path, const char* mode);
// Closes the stream; a write stream replaces its target now (EOF when that failed).
int fclose(FILE* f);
// Closes a write stream without replacing its target: the temporary is removed. On any other
// stream it is fclose.
int fdiscard(FILE* f);
char* fgets(char* buf, int size, FILE* f);
int fgetc(FILE* f);
int fputc(int c, FILE* f);
int fputs(const char* s, FILE* f);
int fprintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* f, const char* fmt, va_list ap);
size_t fread(void* buf, size_t size, size_t count, FILE* f);
size_t fwrite(const void* buf, size_t size, size_t count, FILE* f);
int fseek(FILE* f, long offset, int origin);
long ftell(FILE* f);
int feof(FILE* f);
int ferror(FILE* f);
int fflush(FILE* f);

// ---------------------------------------------------------------------------------------------
// Win32-style files and mappings

struct HANDLE__;
using HANDLE = HANDLE__*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;

// Fault points "CreateFileA", "CreateFileMappingA", "MapViewOfFile".
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templ);
BOOL ReadFile(HANDLE h, void* buf, DWORD size, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE h, const void* buf, DWORD size, DWORD* written, void* overlapped);
DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE h, DWORD* sizeHigh);
BOOL CloseHandle(HANDLE h);
// A mapping of the whole file (size 0); mapping an empty file fails, as on the original platform.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name);
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t size);
BOOL UnmapViewOfFile(const void* view);

}  // namespace host
