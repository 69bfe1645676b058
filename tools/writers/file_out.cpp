/*
 * Writes files under a temporary name first and moves them into place by rename.
 * WriteFileReplacing takes a TempName, fills it, lets the optional check read it and passes it to
 * ReplaceFiles, which can also move several files as one group.
 */
#include "tools/writers/file_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns false so that callers can return its result directly; errno must still hold the failed
// call's value.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is done. An interrupted
    // call is repeated; a return of 0 counts as failure, or the loop might never end.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the bytes into a file that is ours (new, or the held temporary name); on a failure the
// file is removed.
bool WriteInto(const std::string& path, int flags, const std::string& bytes, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0) return Fail(error, "cannot create " + path);
    // mkstemp creates its file with mode 0600 and open's mode is cut by the umask, so the final
    // mode is set explicitly.
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    // close and unlink may change errno, so the first failure's value is kept for the message.
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok) return true;
    ::unlink(path.c_str());
    errno = saved;
    return Fail(error, "cannot write " + path);
}

}  // namespace

TempName::~TempName() {
    // After a successful replacement the name has already been renamed away and there is nothing
    // left to remove.
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool TempName::Take(const std::string& near, std::string* error) {
    std::string name = near + ".XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) return Fail(error, "cannot create a temporary file beside " + near);
    ::close(fd);
    path_ = name;
    return true;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string* error) {
    // O_EXCL makes an existing file fail at open, before the unlink in WriteInto could reach it.
    return WriteInto(path, O_CREAT | O_EXCL, bytes, error);
}

bool ReplaceFiles(const std::vector<FileMove>& moves, std::string* error) {
    // The old files under a second name (empty where there was none), until all are replaced.
    std::vector<std::string> kept(moves.size());
    auto dropKept = [&kept](size_t from) {
        for (size_t i = from; i < kept.size(); ++i)
            if (!kept[i].empty()) ::unlink(kept[i].c_str());
    };
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string second = moves[i].from + ".old";
        // A hard link keeps the old contents reachable while the target name stays in place.
        // ENOENT is taken to mean that there was no old file.
        if (::link(moves[i].to.c_str(), second.c_str()) == 0) {
            kept[i] = second;
        } else if (errno != ENOENT) {
            Fail(error, "cannot replace " + moves[i].to);
            dropKept(0);
            return false;
        }
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        if (::rename(moves[i].from.c_str(), moves[i].to.c_str()) == 0) continue;
        Fail(error, "cannot replace " + moves[i].to);
        // Put back what was replaced; an old file that cannot go back stays under its second name.
        for (size_t j = i; j-- > 0;) {
            // With no old file to restore, undoing the move means removing the new one.
            if (kept[j].empty())
                ::unlink(moves[j].to.c_str());
            else
                ::rename(kept[j].c_str(), moves[j].to.c_str());
        }
        // Only the links from i on are dropped, as their targets were not replaced; an earlier one
        // still present may be the sole copy of its old file.
        dropKept(i);
        return false;
    }
    dropKept(0);
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error,
                        const TempFileCheck& check) {
    TempName temp;
    if (!temp.Take(path, error) || !WriteInto(temp.Path(), O_TRUNC, bytes, error)) return false;
    std::string why;
    if (check && !check(temp.Path(), &why)) {
        if (error) *error = why;
        return false;
    }
    return ReplaceFiles({{temp.Path(), path}}, error);
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(error, "cannot open " + path);
    // A failed open leaves the caller's bytes as they were; a read error leaves the portion read
    // so far.
    bytes->clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return Fail(error, "cannot read " + path);
    return true;
}

std::string MakeTempFolder(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}
