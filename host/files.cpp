/*
 * Gives the program C-style streams and Win32-style file handles and mappings on top of POSIX
 * calls. Paths given to either go through one resolver, which accepts backslashes and wrong letter
 * case. Streams opened with "w" write to a temporary beside the target, and fclose renames it into
 * place only if no write failed, so readers of the target see the old contents or the complete new
 * ones. CreateFileA handles work directly on the target file. A mapping handle holds its own
 * descriptor, and mapped views are recorded in a shared table that UnmapViewOfFile needs to find
 * their length.
 */
#include "host/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/crt.h"

namespace host {

// ---------------------------------------------------------------------------------------------
// Path resolver

namespace {

// Uses lstat, so a link counts as existing even when what it points to is gone.
bool Exists(const std::string& p, struct stat* out = nullptr) {
    struct stat st;
    return ::lstat(p.c_str(), out ? out : &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case, or `name` itself.
std::string MatchInDir(const std::string& dir, const std::string& name) {
    // An empty `dir` is the start of a relative path, hence the current directory.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    while (dirent* e = ::readdir(d)) {
        if (stricmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// The path as ResolvePath gives it; `found` tells whether the path named an entry as given, and
// `st` then holds that entry's lstat, so that an opening stream need not look at it again.
std::string Resolve(const char* path, struct stat* st, bool* found) {
    // A null path is treated as an empty one, which comes back empty and not found.
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    *found = !p.empty() && Exists(p, st);
    // An exact hit avoids reading any directory; the walk below runs only when the spelling does
    // not match.
    if (p.empty() || *found) return p;

    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out = "/";
        pos = 1;
    }
    // Once a component has no match, the rest keep the spelling given, so a file about to be
    // created gets the name the caller asked for. With only "Data" on disk, "data\New\A.txt"
    // becomes "Data/New/A.txt".
    bool missing = false;
    // For the last component `next` is the path's length, so `pos` ends one past it and stops the
    // loop. Doubled or trailing slashes give empty parts, which are dropped.
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string part = p.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        std::string name = (missing || part == "." || part == "..") ? part : MatchInDir(out, part);
        if (!out.empty() && out.back() != '/') out += '/';
        out += name;
        if (!missing && !Exists(out)) missing = true;
    }
    return out;
}

}  // namespace

std::string ResolvePath(const char* path) {
    struct stat st;
    bool found;
    return Resolve(path, &st, &found);
}

// ---------------------------------------------------------------------------------------------
// C streams

struct FILE {
    ::FILE* f = nullptr;
    // Text streams turn "\n" into "\r\n" when writing and back when reading; the C stream below is
    // opened in binary either way.
    bool text = false;
    // Sticky: once set, fclose reports failure and drops the temporary instead of replacing the
    // target.
    bool failed = false;
    std::string target;  // for write streams: the file that the temporary replaces on close
    // Empty for read and append streams; fclose and fdiscard use that to tell whether there is
    // anything to rename or remove.
    std::string temp;
    // The stream's own buffer: the C library would otherwise ask the file's block size and
    // allocate one at the first access, and the log opens a stream for every line.
    char buffer[BUFSIZ];
};

namespace {

// The mask can only be read by setting another, so the old one is put back at once.
mode_t CurrentUmask() {
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

// Opens a temporary file beside `target` for a write stream.
::FILE* OpenTemporary(const std::string& target, const char* mode, std::string& tempOut) {
    // The same directory means the same file system, which rename needs to replace the target in
    // one step.
    std::string tmpl = target + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // mkstemp writes the chosen name into the array and creates the file for its owner only; the
    // fchmod then gives it the permissions a normally created file would have.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0666 & ~CurrentUmask());
    ::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    tempOut = name.data();
    return f;
}

// Writes the runs between newlines whole and "\r\n" for each newline. The result counts source
// characters, not bytes written: "a\nb\n" puts 6 bytes in the file and returns 4. Returns -1 on a
// short write.
int WriteText(FILE* f, const char* s, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] != '\n') continue;
        if (i > start && std::fwrite(s + start, 1, i - start, f->f) != i - start) return -1;
        if (std::fwrite("\r\n", 1, 2, f->f) != 2) return -1;
        start = i + 1;
    }
    if (n > start && std::fwrite(s + start, 1, n - start, f->f) != n - start) return -1;
    return static_cast<int>(n);
}

int Write(FILE* f, const char* s, size_t n) {
    if (!f->text) return std::fwrite(s, 1, n, f->f) == n ? static_cast<int>(n) : -1;
    return WriteText(f, s, n);
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    struct stat st;
    bool found;
    std::string resolved = Resolve(path, &st, &found);
    std::string m;
    bool text = true;
    // Keeps only the letters that matter and notes the absence of 'b' as text mode: "r+t" gives a
    // text stream opened as "r+b", "wb" a binary one opened as "wb".
    for (const char* p = mode; *p; ++p) {
        if (*p == 'b') text = false;
        if (*p == 'r' || *p == 'w' || *p == 'a' || *p == '+') m += *p;
    }
    m += 'b';
    if (m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) return nullptr;

    // The resolver's look at the entry serves unless it was a link, which is followed here.
    if (!found || S_ISLNK(st.st_mode)) found = ::stat(resolved.c_str(), &st) == 0;
    // The C library can open a directory for reading and fail only at the first read, so it is
    // refused here.
    if (found && S_ISDIR(st.st_mode)) return nullptr;

    auto* f = new FILE;
    f->text = text;
    if (m[0] == 'w' && Fault("fopen:write")) {
        delete f;
        return nullptr;
    }
    // Only "w" goes through a temporary; "a" and "r+" need the existing contents and change the
    // file in place.
    if (m[0] == 'w') {
        f->target = resolved;
        f->f = OpenTemporary(resolved, m.c_str(), f->temp);
    } else {
        f->f = std::fopen(resolved.c_str(), m.c_str());
    }
    if (!f->f) {
        delete f;
        return nullptr;
    }
    // Must come before any reading or writing on the stream. The buffer lives inside the FILE, so
    // the C stream has to be closed before the FILE is deleted.
    std::setvbuf(f->f, f->buffer, _IOFBF, sizeof f->buffer);
    return f;
}

int fclose(FILE* f) {
    if (!f) return EOF;
    // The error flag has to be read before the close, which destroys the C stream. The close comes
    // before the rename because it flushes the last bytes and may itself fail; in that case the
    // old target stays untouched.
    bool failed = f->failed || std::ferror(f->f);
    int rc = std::fclose(f->f) == 0 ? 0 : EOF;
    if (!f->temp.empty()) {
        if (failed || rc != 0 || Fault("fclose:rename") || ::rename(f->temp.c_str(), f->target.c_str()) != 0) {
            ::unlink(f->temp.c_str());
            rc = EOF;
        }
    }
    delete f;
    return rc;
}

// Closes a write stream without touching its target. A stream with no temporary is simply closed,
// so anything it wrote remains.
int fdiscard(FILE* f) {
    if (!f) return EOF;
    if (f->temp.empty()) return fclose(f);
    std::fclose(f->f);
    ::unlink(f->temp.c_str());
    delete f;
    return 0;
}

int fgetc(FILE* f) {
    if (!f) return EOF;
    int c = std::fgetc(f->f);
    // Only a '\r' directly followed by '\n' is folded; otherwise the character read ahead is
    // pushed back and the '\r' is returned as it is.
    if (f->text && c == '\r') {
        int n = std::fgetc(f->f);
        if (n == '\n') return '\n';
        if (n != EOF) std::ungetc(n, f->f);
    }
    return c;
}

char* fgets(char* buf, int size, FILE* f) {
    if (!f || !buf || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = fgetc(f);
        if (c == EOF) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // Null means nothing was read, which is also the result for a `size` of 1. A last line without
    // a newline is still returned.
    if (n == 0) return nullptr;
    buf[n] = '\0';
    return buf;
}

int fputc(int c, FILE* f) {
    if (!f) return EOF;
    char ch = static_cast<char>(c);
    if (Write(f, &ch, 1) < 0) {
        f->failed = true;
        return EOF;
    }
    return static_cast<unsigned char>(ch);
}

int fputs(const char* s, FILE* f) {
    if (!f || !s) return EOF;
    if (Write(f, s, std::strlen(s)) < 0) {
        f->failed = true;
        return EOF;
    }
    return 0;
}

int vfprintf(FILE* f, const char* fmt, va_list ap) {
    if (!f) return -1;
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and `ap` stays fresh for
    // the real formatting.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return -1;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    if (Write(f, buf.data(), static_cast<size_t>(n)) < 0) {
        f->failed = true;
        return -1;
    }
    return n;
}

int fprintf(FILE* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(f, fmt, ap);
    va_end(ap);
    return n;
}

size_t fread(void* buf, size_t size, size_t count, FILE* f) {
    if (!f || !buf || size == 0) return 0;
    if (!f->text) return std::fread(buf, size, count, f->f);
    auto* out = static_cast<char*>(buf);
    // In text mode the total counts characters after newline folding. Only whole items are
    // reported: with size 4 and 10 characters left, the result is 2, though all 10 are consumed.
    size_t total = size * count, n = 0;
    while (n < total) {
        int c = fgetc(f);
        if (c == EOF) break;
        out[n++] = static_cast<char>(c);
    }
    return n / size;
}

size_t fwrite(const void* buf, size_t size, size_t count, FILE* f) {
    if (!f || !buf || size == 0) return 0;
    if (Fault("fwrite")) {
        f->failed = true;
        return 0;
    }
    // All or nothing: a short write reports 0 items, not the part that got through, and marks the
    // stream failed.
    if (Write(f, static_cast<const char*>(buf), size * count) < 0) {
        f->failed = true;
        return 0;
    }
    return count;
}

// Offsets here and in ftell are raw file bytes, so in a text file each "\r\n" counts as two.
int fseek(FILE* f, long offset, int origin) {
    return f ? std::fseek(f->f, offset, origin) : -1;
}
long ftell(FILE* f) {
    return f ? std::ftell(f->f) : -1;
}
int feof(FILE* f) {
    return f ? std::feof(f->f) : 1;
}
int ferror(FILE* f) {
    return f ? (f->failed || std::ferror(f->f)) : 1;
}
int fflush(FILE* f) {
    return f ? std::fflush(f->f) : EOF;
}

bool AtomicWriteFile(const char* path, const void* data, size_t size) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    // The simulated failure writes half the data and marks the stream failed, so fclose must
    // discard the temporary and leave the old file in place.
    if (Fault("AtomicWriteFile")) {
        fwrite(data, 1, size / 2, f);
        f->failed = true;
    } else if (size && fwrite(data, 1, size, f) != size) {
        f->failed = true;
    }
    return fclose(f) == 0;
}

// ---------------------------------------------------------------------------------------------
// Win32-style files and mappings

struct HANDLE__ {
    enum Kind { File, Mapping } kind = File;
    int fd = -1;
    size_t size = 0;  // mappings: the size of the mapped file
};

namespace {

// Maps the start address of each view to its length, since munmap needs the length and
// UnmapViewOfFile is given only the address.
std::map<const void*, size_t>& Views() {
    // Never destroyed: files held by global objects are unmapped while the program exits.
    static auto* views = new std::map<const void*, size_t>;
    return *views;
}

bool IsValid(HANDLE h) {
    return h && h != INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if (!path || Fault("CreateFileA")) return INVALID_HANDLE_VALUE;
    std::string resolved = ResolvePath(path);
    int flags = 0;
    bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
    // With neither access bit set the file is opened for reading.
    flags |= (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case OPEN_EXISTING:
            break;
        default:
            return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(resolved.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    // open accepts a directory for reading, so the type is checked on the descriptor.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    auto* h = new HANDLE__;
    h->fd = fd;
    return h;
}

BOOL ReadFile(HANDLE h, void* buf, DWORD size, DWORD* read, void*) {
    if (read) *read = 0;
    if (!IsValid(h) || h->kind != HANDLE__::File) return FALSE;
    DWORD done = 0;
    auto* out = static_cast<char*>(buf);
    // read may return less than asked, so it repeats until the request is filled or the file ends.
    // Reaching the end is success with a smaller count; on an error the reported count stays 0.
    while (done < size) {
        ssize_t n = ::read(h->fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FALSE;
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE h, const void* buf, DWORD size, DWORD* written, void*) {
    if (written) *written = 0;
    if (!IsValid(h) || h->kind != HANDLE__::File) return FALSE;
    DWORD done = 0;
    auto* in = static_cast<const char*>(buf);
    while (done < size) {
        ssize_t n = ::write(h->fd, in + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FALSE;
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method) {
    if (!IsValid(h) || h->kind != HANDLE__::File) return INVALID_SET_FILE_POINTER;
    int64_t d = distance;
    // With a high half, the low half is taken as unsigned so that its top bit does not spill into
    // the upper 32 bits: high 0 and low -1 mean 4294967295. Without one, `distance` is signed and
    // can move backwards.
    if (distanceHigh) d = (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance);
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(h->fd, static_cast<off_t>(d), whence);
    if (pos < 0) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = static_cast<LONG>(pos >> 32);
    return static_cast<DWORD>(pos & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE h, DWORD* sizeHigh) {
    if (!IsValid(h)) return INVALID_FILE_SIZE;
    struct stat st;
    if (h->kind != HANDLE__::File || ::fstat(h->fd, &st) != 0) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    return static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
}

BOOL CloseHandle(HANDLE h) {
    if (!IsValid(h)) return FALSE;
    // Serves both kinds of handle. Views already mapped stay valid, because a mapping does not
    // depend on its descriptor remaining open.
    if (h->fd >= 0) ::close(h->fd);
    delete h;
    return TRUE;
}

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD, DWORD, DWORD, const char*) {
    if (!IsValid(file) || file->kind != HANDLE__::File || Fault("CreateFileMappingA")) return nullptr;
    struct stat st;
    // An empty file is refused, as mmap cannot map zero bytes.
    if (::fstat(file->fd, &st) != 0 || st.st_size == 0) return nullptr;
    // The duplicate lets the caller close the file handle while the mapping handle is still in
    // use.
    int fd = ::dup(file->fd);
    if (fd < 0) return nullptr;
    auto* h = new HANDLE__;
    h->kind = HANDLE__::Mapping;
    h->fd = fd;
    h->size = static_cast<size_t>(st.st_size);
    return h;
}

void* MapViewOfFile(HANDLE mapping, DWORD, DWORD, DWORD offsetLow, size_t size) {
    if (!IsValid(mapping) || mapping->kind != HANDLE__::Mapping || Fault("MapViewOfFile")) return nullptr;
    if (offsetLow >= mapping->size) return nullptr;
    // Size 0 means up to the end of the file as measured when the mapping was made: for 10000
    // bytes and offset 4096 that is 5904.
    size_t len = size ? size : mapping->size - offsetLow;
    if (offsetLow + len > mapping->size) return nullptr;
    // The view is read-only, and mmap fails unless the offset is a multiple of the page size.
    void* p = ::mmap(nullptr, len, PROT_READ, MAP_PRIVATE, mapping->fd, offsetLow);
    if (p == MAP_FAILED) return nullptr;
    Views()[p] = len;
    return p;
}

BOOL UnmapViewOfFile(const void* view) {
    auto& views = Views();
    // Only the exact address MapViewOfFile returned is accepted; an address inside a view, or one
    // already unmapped, gives FALSE.
    auto it = views.find(view);
    if (it == views.end()) return FALSE;
    ::munmap(const_cast<void*>(view), it->second);
    views.erase(it);
    return TRUE;
}

}  // namespace host
