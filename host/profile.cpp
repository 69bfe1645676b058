/*
 * Reads and writes single values in an INI file without a cache: a lookup parses the file anew,
 * and a write parses it, changes or adds one entry and writes the whole text back. Load turns the
 * file into lines tagged with section, key and raw value, and Find picks one of them. Quotes
 * around the raw value tell texts from integers, so the write functions settle which read function
 * will accept it. SetLocation or SetPath must come first, since with an empty path lookups find no
 * lines and writes fail.
 */
#include "host/profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "host/crt.h"
#include "host/files.h"

namespace host::profile {

namespace {

std::string g_path;

struct Line {
    std::string text;     // the line as it stands in the file (comments, blank lines)
    std::string section;  // the section the line belongs to
    std::string key;      // empty for lines that hold no value
    std::string value;    // raw value text (quoted for texts)
};

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The file's lines, split at every line feed whatever other bytes a line holds. A NUL byte is
// no text and is dropped: it neither ends a line early nor glues two lines together.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return lines;
    std::string line;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (buf[i] != '\0') {
                line += buf[i];
            }
        }
    }
    fclose(f);
    if (!line.empty()) lines.push_back(line);  // the last line without a line break
    return lines;
}

std::vector<Line> Load() {
    std::vector<Line> lines;
    if (g_path.empty()) return lines;
    std::string section;
    for (const std::string& text : ReadLines(g_path)) {
        Line line;
        line.text = Trim(text);
        if (!line.text.empty() && line.text[0] == '[') {
            size_t end = line.text.find(']');
            // For "[General]" the bracket closes at index 8, so 7 characters are taken; without a
            // closing bracket the rest of the line is the name.
            section = Trim(line.text.substr(1, end == std::string::npos ? std::string::npos : end - 1));
        } else if (!line.text.empty() && line.text[0] != ';' && line.text[0] != '#') {
            size_t eq = line.text.find('=');
            if (eq != std::string::npos) {
                line.key = Trim(line.text.substr(0, eq));
                line.value = Trim(line.text.substr(eq + 1));
            }
        }
        // A heading is tagged with the section it opens, so Store finds a section even when it
        // holds no values.
        line.section = section;
        lines.push_back(line);
    }
    return lines;
}

// The first match wins, so of duplicate entries the later ones are neither read nor replaced.
const Line* Find(const std::vector<Line>& lines, const char* section, const char* entry) {
    for (const Line& l : lines)
        if (!l.key.empty() && stricmp(l.section.c_str(), section) == 0 && stricmp(l.key.c_str(), entry) == 0)
            return &l;
    return nullptr;
}

bool IsQuoted(const std::string& v) {
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

// Accepts a text that is wholly a decimal number from INT32_MIN to UINT32_MAX, so signed and
// unsigned spellings both fit a UINT: "-1" gives 0xFFFFFFFF, while "12a" fails at the leftover
// letter.
bool ParseInt(const std::string& v, UINT& out) {
    if (v.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    if (errno || *end || n < INT32_MIN || n > UINT32_MAX) return false;
    out = static_cast<UINT>(n);
    return true;
}

// Line breaks must be escaped, as a raw one would split the value over two lines of the file;
// backslashes are doubled so that Unquote can tell them from escapes.
std::string Quote(const char* s) {
    std::string q = "\"";
    for (const char* p = s; *p; ++p) {
        switch (*p) {
            case '\\':
                q += "\\\\";
                break;
            case '"':
                q += "\\\"";
                break;
            case '\n':
                q += "\\n";
                break;
            case '\r':
                q += "\\r";
                break;
            default:
                q += *p;
        }
    }
    return q + "\"";
}

std::string Unquote(const std::string& v) {
    std::string s;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        char c = v[i];
        // A backslash right before the closing quote has nothing to escape and is kept: "C:\"
        // gives C:\. Otherwise n and r become line breaks and another character stands for itself.
        if (c == '\\' && i + 2 < v.size()) {
            char n = v[++i];
            s += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            s += c;
        }
    }
    return s;
}

// Makes the directories above the file, outermost first. Results are ignored because mkdir also
// fails for a directory that exists.
void MakeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0777);
}

bool Store(const char* section, const char* entry, const std::string& value) {
    if (g_path.empty()) return false;
    std::vector<Line> lines = Load();
    Line* hit = const_cast<Line*>(Find(lines, section, entry));
    std::string text = std::string(entry) + "=" + value;
    if (hit) {
        // The key keeps the spelling it has in the file, which may differ in case from the entry.
        hit->text = std::string(hit->key) + "=" + value;
    } else {
        // Append after the last line of the section, or open the section at the end.
        size_t at = lines.size();
        bool found = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (stricmp(lines[i].section.c_str(), section) == 0) {
                found = true;
                // Blank lines do not move the spot: in "[A]", "x=1", "", "[B]" a new entry for A
                // goes in at index 2, before the blank line.
                if (!lines[i].text.empty()) at = i + 1;
            }
        }
        Line l;
        l.text = text;
        l.section = section;
        if (!found) {
            Line head;
            head.text = std::string("[") + section + "]";
            head.section = section;
            lines.push_back(head);
            lines.push_back(l);
        } else {
            lines.insert(lines.begin() + static_cast<long>(at), l);
        }
    }
    // Lines that hold no value go back too, trimmed, and every line ends in CR LF.
    std::string out;
    for (const Line& l : lines)
        out += l.text + "\r\n";
    MakeParents(g_path);
    return AtomicWriteFile(g_path.c_str(), out.data(), out.size());
}

}  // namespace

void SetLocation(const char* company, const char* application) {
    // An empty variable counts as unset, here and below.
    if (const char* env = std::getenv("MURROX_PROFILE"); env && *env) {
        g_path = env;
        return;
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base = (xdg && *xdg)     ? std::string(xdg)
                       : (home && *home) ? std::string(home) + "/.config"
                                         : std::string(".");
    base.append("/").append(company ? company : "").append("/");
    base.append(application ? application : "").append(".ini");
    g_path = base;
}

void SetPath(const std::string& path) {
    g_path = path;
}
const std::string& Path() {
    return g_path;
}

UINT GetInt(const char* section, const char* entry, int defaultValue) {
    std::vector<Line> lines = Load();
    const Line* l = Find(lines, section, entry);
    UINT v;
    if (l && !IsQuoted(l->value) && ParseInt(l->value, v)) return v;
    return static_cast<UINT>(defaultValue);
}

std::string GetString(const char* section, const char* entry, const char* defaultValue) {
    // The installer's value for one run: the install folder, the file left as it is.
    if (const char* install = std::getenv("MURROX_INSTALL");
        install && *install && section && entry && stricmp(section, "General") == 0 && stricmp(entry, "appPath") == 0)
        return install;
    std::vector<Line> lines = Load();
    const Line* l = Find(lines, section, entry);
    std::string def = defaultValue ? defaultValue : "";
    if (!l) return def;
    if (IsQuoted(l->value)) return Unquote(l->value);
    UINT v;
    if (ParseInt(l->value, v)) return def;  // an integer value is no text
    return l->value;                        // a hand-written text without quotes
}

bool WriteInt(const char* section, const char* entry, int value) {
    return Store(section, entry, std::to_string(value));
}

bool WriteString(const char* section, const char* entry, const char* value) {
    // A null is stored as "", which reads back as an empty text and not as the default.
    return Store(section, entry, Quote(value ? value : ""));
}

}  // namespace host::profile
