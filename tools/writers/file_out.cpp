#include "tools/writers/file_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error) {
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> temp(tmpl.begin(), tmpl.end());
    temp.push_back('\0');
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return Fail(error, "cannot create a temporary file beside " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(error, "cannot write " + path);
            ::close(fd);
            ::unlink(temp.data());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 || ::rename(temp.data(), path.c_str()) != 0) {
        Fail(error, "cannot write " + path);
        ::unlink(temp.data());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(error, "cannot open " + path);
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
