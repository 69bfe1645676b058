/*
 * Turns the text of a camera path description into a CampathDescription. ForEachStatement hands
 * each statement's words and line to a lambda, which finds the first word in a table of seven and
 * fills a local description. Statements may come in any order, and for a repeated one the lambda
 * overwrites the earlier values. The result reaches the caller when each of the seven has been
 * seen; limits that depend on the path or the terrain are left to the code that computes the
 * orbit.
 */
#include "tools/mrxdata/campath_desc.h"

#include "tools/mrxdata/text_words.h"

namespace {

// The statement's own word is w[0], so n numbers need n + 1 words: "centre 100 120" has three.
bool Floats(const std::vector<std::string>& w, size_t n, float* out, std::string* why) {
    if (w.size() != n + 1) {
        *why = "\"" + w[0] + "\" takes " + std::to_string(n) + (n == 1 ? " number" : " numbers");
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (!ParseFloat(w[i + 1], &out[i])) {
            *why = "\"" + w[i + 1] + "\" is not a number";
            return false;
        }
    return true;
}

}  // namespace

bool ParseCampathDescription(const std::string& text, CampathDescription* out, std::string* error) {
    CampathDescription d;
    bool seen[7] = {};
    const char* const kStatements[7] = {"terrain", "centre", "radius", "records", "height", "look", "clearance"};
    auto statement = [&](const std::vector<std::string>& w, int line, std::string* why) {
        // The index found here also picks the flag in seen and the case below, so the table and
        // the cases must keep the same order.
        int k = 0;
        while (k < 7 && w[0] != kStatements[k])
            ++k;
        if (k == 7) {
            *why = "unknown statement \"" + w[0] + "\"";
            return false;
        }
        seen[k] = true;
        switch (k) {
            case 0:
                if (w.size() != 2) {
                    *why = "\"terrain\" takes the terrain's name";
                    return false;
                }
                d.terrain = w[1];
                d.terrainLine = line;
                return true;
            case 1:
                d.centreLine = line;
                return Floats(w, 2, d.centre, why);
            case 2:
                return Floats(w, 1, &d.radius, why);
            case 3: {
                int64_t n;
                d.recordsLine = line;
                // The lower bound of 1 matters because the orbit divides by this count.
                if (w.size() == 2 && ParseInteger(w[1], 1, 1000000, &n)) {
                    d.records = static_cast<int>(n);
                    return true;
                }
                *why = "\"records\" takes a number of records";
                return false;
            }
            case 4:
                d.heightLine = line;
                return Floats(w, 1, &d.height, why);
            case 5:
                return Floats(w, 3, d.look, why);
            default:
                return Floats(w, 1, &d.clearance, why);
        }
    };
    if (!ForEachStatement(text, statement, error)) return false;
    // Names the first absent statement in table order, without a line since there is none to point
    // at.
    for (int k = 0; k < 7; ++k)
        if (!seen[k]) {
            *error = std::string("no \"") + kStatements[k] + "\" statement";
            return false;
        }
    *out = d;
    return true;
}
