#include "tools/mrxdata/text_words.h"

#include "tools/writers/file_out.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// Appends to *words without clearing it, and the words found before an unclosed quote stay there.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
            // A quote only switches the mode and never ends the word: a"b c"d gives ab cd, and ""
            // alone gives an empty word.
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (quoted && c == '\\' && i + 1 < line.size()) c = line[++i];
            word += c;
        }
        if (quoted) {
            *error = "a quote is not closed";
            return false;
        }
        words->push_back(word);
    }
    return true;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // When no comma is left, the oversized count is clipped to the end of the text. "a,,b"
        // gives three items with an empty one in the middle.
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* v) {
    if (text.empty()) return false;
    // strtoll reports overflow through errno but never clears it, so an old error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text.c_str(), &end, 0);
    if (errno || *end != '\0' || n < lo || n > hi) return false;
    *v = n;
    return true;
}

bool ParseFloat(const std::string& text, float* v) {
    if (text.empty()) return false;
    char* end = nullptr;
    // A value too large, such as 1e50, comes back infinite, so the isfinite test catches it along
    // with "inf" and "nan".
    float f = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(f)) return false;
    *v = f;
    return true;
}

bool StatementNumbers(const std::vector<std::string>& w, size_t n, float* v, std::string* why) {
    if (w.size() != n + 1) {
        *why = "\"" + w[0] + "\" takes " + std::to_string(n) + (n == 1 ? " number" : " numbers");
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        // The numbers before the bad one are already in v when this fails.
        if (!ParseFloat(w[i + 1], &v[i])) {
            *why = "\"" + w[i + 1] + "\" is not a number";
            return false;
        }
    }
    return true;
}

bool StatementInteger(const std::vector<std::string>& w, int64_t lo, int64_t hi, int64_t* v, std::string* why) {
    if (w.size() == 2 && ParseInteger(w[1], lo, hi, v)) return true;
    *why = "\"" + w[0] + "\" takes one whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

std::string InFolder(const std::string& folder, const std::string& path) {
    return path.empty() || path[0] == '/' || folder.empty() ? path : folder + "/" + path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool ForEachStatement(const std::string& text, const StatementFn& statement, std::string* error) {
    size_t start = 0;
    for (int line = 1; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> words;
        std::string why;
        bool ok = SplitWords(text.substr(start, end - start), &words, &why);
        // Moved on before the tests, so that a skipped line is not read again.
        start = end + 1;
        if (ok && (words.empty() || words[0][0] == '#' || words[0][0] == ';')) continue;
        if (!ok || !statement(words, line, &why)) {
            *error = "line " + std::to_string(line) + ": " + why;
            return false;
        }
    }
    return true;
}

bool ReadSourceFile(const std::string& path, const SourceParseFn& parse, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, &text, error)) return false;
    if (parse(text, FolderOf(path), error)) return true;
    *error = path + ": " + *error;
    return false;
}
