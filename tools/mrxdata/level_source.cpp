/*
 * Turns the text of a level source into a filled LevelSource plus a LevelSourceRefs.
 * ParseLevelSource cuts the text into lines and hands each to one SourceParser, which keeps two
 * things between lines: the text block that is open and the side that rule lines belong to. Plain
 * values go straight into the level, while terrain, object and rule names go into the refs with
 * their line numbers, since only the caller can look them up. A "side" line therefore has to come
 * before its rules, and the first fault ends the parse with a reason.
 */
#include "tools/mrxdata/level_source.h"

#include <algorithm>

#include "objects/object.h"
#include "objects/resource.h"
#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/text_words.h"

namespace {

// Ties a keyword to a LevelSource member through a member pointer, so one piece of code serves all
// the texts. The size counts the terminator: a size of 256 admits 255 characters.
struct TextField {
    const char* keyword;
    std::string LevelSource::*field;
    size_t size;
};
const TextField kTexts[] = {{"part-title", &LevelSource::partTitle, 256},   {"title", &LevelSource::levelTitle, 256},
                            {"story", &LevelSource::story, 2048},           {"voice", &LevelSource::voiceFile, 64},
                            {"primary", &LevelSource::primObjectives, 1024}, {"secondary", &LevelSource::secObjectives, 1024},
                            {"script", &LevelSource::script, 2048},         {"next", &LevelSource::nextLevel, 64}};

// Writes the reason only on failure. Callers depend on this: after a failed condition, an empty
// reason means the word count or a keyword was wrong, and they then supply the usage text instead.
bool Int(const std::string& text, int64_t lo, int64_t hi, int64_t* v, std::string* why) {
    if (ParseInteger(text, lo, hi, v)) return true;
    *why = "\"" + text + "\" is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

bool Float(const std::string& text, float* v, std::string* why) {
    if (ParseFloat(text, v)) return true;
    *why = "\"" + text + "\" is not a number";
    return false;
}

// Reads the words from index FROM onward. FROM has to be at least 1, because the message names the
// word before the numbers, such as "at" or "fog". When a later number is bad, the earlier ones
// have already been written to the output.
bool Floats(const std::vector<std::string>& w, size_t from, size_t n, float* out, std::string* why) {
    if (w.size() < from + n) {
        *why = "\"" + w[from - 1] + "\" takes " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (!Float(w[from + i], &out[i], why)) return false;
    return true;
}

// The field holds its text and a terminator.
bool SetText(const TextField& t, const std::string& text, LevelSource* l, std::string* why) {
    if (text.size() >= t.size) {
        *why = std::string(t.keyword) + " of " + std::to_string(text.size()) + " characters; the field holds " +
               std::to_string(t.size - 1);
        return false;
    }
    // A repeated statement replaces the earlier text, so the last one in the source counts.
    l->*t.field = text;
    return true;
}

// Holds references to the caller's level and refs and fills them as the lines arrive, so both must
// outlive the parser, and a failed parse can leave them partly filled.
class SourceParser {
public:
    SourceParser(LevelSource* l, LevelSourceRefs* r) : l_(*l), r_(*r) {}
    bool Line(const std::string& line, int number, std::string* why);
    bool InBlock() const { return block_ != nullptr; }
    // Valid only while InBlock() is true, as it reads through block_.
    const char* BlockKeyword() const { return block_->keyword; }

private:
    bool Statement(const std::vector<std::string>& w, int line, std::string* why);
    bool Player(const std::vector<std::string>& w, std::string* why);
    bool Side(const std::vector<std::string>& w, std::string* why);
    bool Camera(const std::vector<std::string>& w, int line, std::string* why);
    bool Object(const std::vector<std::string>& w, int line, std::string* why);
    bool SideRule(const std::vector<std::string>& w, int line, std::string* why);

    LevelSource& l_;
    LevelSourceRefs& r_;
    // Points into kTexts while a block is open and is null otherwise; this is what decides how
    // Line reads the next line.
    const TextField* block_ = nullptr;
    // The line that opened the block. A text that is too long is noticed only at "end", and the
    // message should point to the start of the text.
    int blockLine_ = 0;
    std::string blockText_;
    int side_ = 0;  // the side of the last "side" line
};

bool SourceParser::Line(const std::string& raw, int number, std::string* why) {
    std::string line = raw;
    // Lines are cut at the line feed, so a source with CR LF ends still carries the CR here. Left
    // in place, it would be doubled when the block code adds its own CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (block_) {
        std::vector<std::string> words;
        std::string ignored;
        // Only a line whose single word is "end" closes the block. A line that cannot be split,
        // for instance over its quotes, is ordinary text here, so the splitter's complaint is
        // dropped. Lines starting with # or ; are also kept as text inside a block.
        if (SplitWords(line, &words, &ignored) && words.size() == 1 && words[0] == "end") {
            const TextField* t = block_;
            block_ = nullptr;
            // On failure the reason gets the opening line's number in front; ParseLevelSource sees
            // that prefix and does not add the number of the "end" line.
            if (SetText(*t, blockText_, &l_, why)) return true;
            *why = "line " + std::to_string(blockLine_) + ": " + *why;
            return false;
        }
        // The last line gets its line end too, and these characters count against the field: a
        // block of the lines "a" and "b" is stored as 6 characters.
        blockText_ += line + "\r\n";
        return true;
    }
    std::vector<std::string> words;
    if (!SplitWords(line, &words, why)) return false;
    if (words.empty() || words[0][0] == '#' || words[0][0] == ';') return true;
    return Statement(words, number, why);
}

bool SourceParser::Statement(const std::vector<std::string>& w, int line, std::string* why) {
    const std::string& k = w[0];
    for (const TextField& t : kTexts) {
        if (k != t.keyword) continue;
        // A keyword alone opens a block, except "next", which holds a single name and so falls
        // through to the word count check below.
        if (w.size() == 1 && k != "next") {
            block_ = &t;
            blockLine_ = line;
            blockText_.clear();
            // The block's text starts on the line after the keyword, whereas a script given on the
            // keyword's own line starts there. The refs keep this number so that a script line can
            // be traced back to its source line.
            if (t.field == &LevelSource::script) r_.scriptLine = line + 1;
            return true;
        }
        if (w.size() != 2) {
            *why = "\"" + k + "\" takes one text";
            return false;
        }
        if (t.field == &LevelSource::script) r_.scriptLine = line;
        return SetText(t, w[1], &l_, why);
    }
    int64_t n[2];
    if (k == "flags") {
        // The count is tested first, so a wrong count leaves the reason empty and brings up the
        // usage text, while a bad number keeps the message from Int.
        if (w.size() != 3 || !Int(w[1], 0, 0xFFFFFFFFll, &n[0], why) || !Int(w[2], 0, 0xFFFFFFFFll, &n[1], why)) {
            if (why->empty()) *why = "\"flags\" takes SCENARIO START";
            return false;
        }
        l_.flags1 = static_cast<uint32_t>(n[0]);
        l_.flags2 = static_cast<uint32_t>(n[1]);
        return true;
    }
    if (k == "mark" || k == "cdtrack") {
        const size_t count = k == "mark" ? 2 : 1;
        if (w.size() != count + 1) {
            *why = "\"" + k + "\" takes " + std::to_string(count) + (count == 1 ? " number" : " numbers");
            return false;
        }
        for (size_t i = 0; i < count; ++i)
            if (!Int(w[i + 1], 0, 0xFFFFFFFFll, &n[i], why)) return false;
        if (k == "mark") {
            l_.markX = static_cast<uint32_t>(n[0]);
            l_.markY = static_cast<uint32_t>(n[1]);
        } else {
            l_.cdTrack = static_cast<uint32_t>(n[0]);
        }
        return true;
    }
    if (k == "atmosphere") {
        float sky[3];
        if (w.size() != 7 || w[1] != "storm" || w[3] != "sky" || !Int(w[2], 0, 0xFFFFFFFFll, &n[0], why) ||
            !Floats(w, 4, 3, sky, why)) {
            if (why->empty()) *why = "\"atmosphere\" takes storm N sky RED GREEN BLUE";
            return false;
        }
        l_.SetAtmosphere(static_cast<uint32_t>(n[0]), sky[0], sky[1], sky[2]);
        return true;
    }
    if (k == "terrain") {
        if (w.size() != 2) {
            *why = "\"terrain\" takes the terrain's name";
            return false;
        }
        r_.terrain = w[1];
        r_.terrainLine = line;
        return true;
    }
    if (k == "fog") {
        float v[5];
        // The long form has 9 words: the keyword, five numbers, "colours" and two colours. The
        // short form stops after the numbers, at 6.
        const bool colours = w.size() == 9 && w[6] == "colours";
        if (!(w.size() == 6 || colours) || !Floats(w, 1, 5, v, why)) {
            if (why->empty()) *why = "\"fog\" takes DENSITY START END START2 END2 [colours RRGGBB RRGGBB]";
            return false;
        }
        l_.fogDensity = v[0];
        l_.fogStart = v[1];
        l_.fogEnd = v[2];
        l_.fogStart2 = v[3];
        l_.fogEnd2 = v[4];
        // Tells the caller that these values come from the source, so that the terrain's own fog
        // need not stand in for them. The colours have a separate mark because they may be left
        // out.
        r_.fogGiven = true;
        if (colours) {
            Rgb a, b;
            if (!ParseColour(w[7], &a, why) || !ParseColour(w[8], &b, why)) return false;
            // Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7, so FFCC00
            // becomes 0x00FFCC00.
            l_.fogColour = (uint32_t{a.r} << 16) | (uint32_t{a.g} << 8) | a.b;
            l_.fogColour2 = (uint32_t{b.r} << 16) | (uint32_t{b.g} << 8) | b.b;
            r_.coloursGiven = true;
        }
        return true;
    }
    if (k == "player") return Player(w, why);
    if (k == "side") return Side(w, why);
    if (k == "camera") return Camera(w, line, why);
    if (k == "camera-height") {
        if (w.size() != 2) {
            *why = "\"camera-height\" takes a number";
            return false;
        }
        return Float(w[1], &l_.camHeight, why);
    }
    if (k == "unit" || k == "building" || k == "static") return Object(w, line, why);
    if (k == "ALLOW" || k == "GIVE" || k == "RESEARCH") return SideRule(w, line, why);
    *why = "unknown statement \"" + k + "\"";
    return false;
}

// The optional parts of a player or side line: "resources" and five numbers, then words of one
// number each.
bool Resources(const std::vector<std::string>& w, size_t i, int32_t* out, std::string* why) {
    // Here i is the index of the word "resources" itself. With i = 2 the numbers are words 3 to 7,
    // so at least 8 words are needed; the callers then step on by 6.
    if (i + 5 >= w.size()) {
        *why = "\"resources\" takes five numbers";
        return false;
    }
    for (size_t r = 0; r < 5; ++r) {
        int64_t v;
        if (!Int(w[i + 1 + r], -2147483648ll, 2147483647ll, &v, why)) return false;
        out[r] = static_cast<int32_t>(v);
    }
    return true;
}

// Changes only the values that the line names; the rest of the player's record keeps what it held.
// The options may come in any order, and a repeated one overrides the earlier.
bool SourceParser::Player(const std::vector<std::string>& w, std::string* why) {
    int64_t p, v;
    if (w.size() < 2 || !Int(w[1], 0, 4, &p, why)) {
        if (why->empty()) *why = "\"player\" takes the player's number 0 to 4";
        return false;
    }
    LevelPlayer& pl = l_.players[static_cast<size_t>(p)];
    // The loop has no step of its own: each branch moves i past its keyword and numbers. A "type"
    // or "slaves" at the end of the line has no number after it and ends in the error branch.
    for (size_t i = 2; i < w.size();) {
        const std::string& o = w[i];
        if (o == "resources") {
            if (!Resources(w, i, pl.resAmount, why)) return false;
            i += 6;
        } else if (o == "base") {
            if (!Floats(w, i + 1, 3, pl.basePos, why)) return false;
            i += 4;
        } else if ((o == "type" || o == "slaves") && i + 1 < w.size()) {
            if (!Int(w[i + 1], o == "type" ? 0 : -2147483648ll, 2147483647ll, &v, why)) return false;
            if (o == "type")
                pl.type = static_cast<uint32_t>(v);
            else
                pl.nSlavesTotal = static_cast<int32_t>(v);
            i += 2;
        } else {
            *why = "\"" + o + "\" is not type, resources, slaves or base with its numbers";
            return false;
        }
    }
    return true;
}

bool SourceParser::Side(const std::vector<std::string>& w, std::string* why) {
    if (w.size() < 2 || (w[1] != "human" && w[1] != "computer")) {
        *why = "\"side\" takes human or computer";
        return false;
    }
    // Stays in force for all ALLOW, GIVE and RESEARCH lines until the next "side" line; 0 means
    // that none has come yet.
    side_ = w[1] == "human" ? 1 : 2;
    LevelSideRecord& s = w[1] == "human" ? l_.humanSide : l_.computerSide;
    for (size_t i = 2; i < w.size();) {
        const std::string& o = w[i];
        int64_t v;
        if (o == "resources") {
            if (!Resources(w, i, s.startRes, why)) return false;
            i += 6;
        } else if ((o == "projprod" || o == "slaves" || o == "money") && i + 1 < w.size()) {
            // The limits depend on the word: projprod is stored unsigned and takes 0 to
            // 0xFFFFFFFF, while slaves and money are stored signed and take the whole int32 range.
            // The casts below therefore lose nothing.
            if (!Int(w[i + 1], o == "projprod" ? 0 : -2147483648ll, o == "projprod" ? 0xFFFFFFFFll : 2147483647ll, &v,
                     why))
                return false;
            if (o == "projprod") s.projProd = static_cast<uint32_t>(v);
            if (o == "slaves") s.slaves = static_cast<int32_t>(v);
            if (o == "money") s.researchMoney = static_cast<int32_t>(v);
            i += 2;
        } else {
            *why = "\"" + o + "\" is not projprod, resources, slaves or money with its numbers";
            return false;
        }
    }
    return true;
}

bool SourceParser::Camera(const std::vector<std::string>& w, int line, std::string* why) {
    // Noted before the form is known, so both forms leave a line number for later messages.
    r_.cameraLine = line;
    if (w.size() == 3 && w[1] == "path") {
        int64_t n;
        if (!Int(w[2], 0, 239, &n, why)) return false;
        r_.cameraRecord = static_cast<int>(n);
        return true;
    }
    float v[12];
    if (w.size() != 13 || !Floats(w, 1, 12, v, why)) {
        if (why->empty()) *why = "\"camera\" takes X Y Z FX FY FZ UX UY UZ RX RY RZ, or path N";
        return false;
    }
    LevelPlayer& p = l_.players[0];
    // The twelve numbers are four triples in the order of the line, so the fourth to sixth (v[3]
    // to v[5]) fill camF. They go to player 0's record whichever players the source describes.
    for (int i = 0; i < 3; ++i) {
        p.camT[i] = v[i];
        p.camF[i] = v[3 + i];
        p.camU[i] = v[6 + i];
        p.camR[i] = v[9 + i];
    }
    r_.cameraGiven = true;
    return true;
}

// Names as scripts write them: underscores for blanks.
std::string Blanks(std::string name) {
    // Every underscore is replaced, even in a quoted word, so a definition whose name really
    // contains an underscore cannot be named in a source.
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// "KEY=VALUE": the value when the word has that key.
bool Option(const std::string& word, const std::string& key, std::string* value) {
    // The "=" must follow the key directly, so "names=x" does not match the key "name". A bare
    // "name=" does match and yields an empty value, which the caller has to judge.
    if (word.size() <= key.size() || word.compare(0, key.size(), key) != 0 || word[key.size()] != '=') return false;
    *value = word.substr(key.size() + 1);
    return true;
}

bool SourceParser::Object(const std::vector<std::string>& w, int line, std::string* why) {
    const std::string& k = w[0];
    LevelObjectLine o;
    o.line = line;
    o.kind = k == "unit" ? KIND_UNIT : k == "building" ? KIND_BUILDING : KIND_STATIC;
    // A second word that is "at" or contains "=" is taken as an option, meaning the type name was
    // left out. Without this test, "unit player=1 at 0 0 0" would ask for a type called
    // "player=1".
    if (w.size() < 2 || w[1].find('=') != std::string::npos || w[1] == "at") {
        *why = "\"" + k + "\" takes the name of a " + k + " type";
        return false;
    }
    o.type = Blanks(w[1]);
    bool placed = false, owned = false;
    for (size_t i = 2; i < w.size(); ++i) {
        std::string v;
        int64_t n;
        if (w[i] == "at") {
            if (!Floats(w, i + 1, 3, o.at, why)) return false;
            placed = true;
            // Skips the three numbers; the loop's own step then passes the word "at".
            i += 3;
        } else if (Option(w[i], "player", &v)) {
            if (!Int(v, 0, 4, &n, why)) {
                *why = "player " + v + " is outside 0 to 4";
                return false;
            }
            o.player = static_cast<int>(n);
            owned = true;
        } else if (Option(w[i], "heading", &v)) {
            if (!Float(v, &o.heading, why)) return false;
        } else if (k != "static" && Option(w[i], "name", &v)) {
            o.name = Blanks(v);
            // Refuses both an empty "name=" and a name that leaves no room for the terminator.
            if (o.name.empty() || o.name.size() >= static_cast<size_t>(kObjectNameSize)) {
                *why = "the name \"" + v + "\" has " + std::to_string(v.size()) + " characters; an object's name holds 1 to " +
                       std::to_string(kObjectNameSize - 1);
                return false;
            }
        } else if (k == "unit" && Option(w[i], "colour", &v)) {
            if (!Int(v, 0, 5, &n, why)) return false;
            o.colour = static_cast<int>(n);
        } else if (k == "unit" && w[i].size() > 5 && w[i].compare(0, 3, "arm") == 0 && w[i][3] >= '0' &&
                   w[i][3] < '0' + kLevelArmDocks && w[i][4] == '=') {
            // The word has to be longer than 5 characters, so "arm0=" without a projectile is
            // refused. "arm2=Fire_Bolt" stores "Fire Bolt" in arms[2].
            o.arms[w[i][3] - '0'] = Blanks(w[i].substr(5));
        } else {
            *why = "\"" + w[i] + "\" is not an option of a " + k + " line";
            return false;
        }
    }
    if (!placed) {
        *why = "a " + k + " line takes its place: at X Y Z";
        return false;
    }
    // A static may omit its owner and keeps the default player 4 of LevelObjectLine; units and
    // buildings have to name theirs.
    if (!owned && k != "static") {
        *why = "a " + k + " line takes its owner: player=P";
        return false;
    }
    // Reached only when the whole line has been accepted, so the list holds no half-read object.
    r_.objects.push_back(o);
    return true;
}

bool SourceParser::SideRule(const std::vector<std::string>& w, int line, std::string* why) {
    if (side_ == 0) {
        *why = "\"" + w[0] + "\" comes before any \"side\" line";
        return false;
    }
    struct KindWord {
        const char* word;
        DWORD kind;
    };
    // The order matters: each verb accepts an unbroken run of this table, chosen by the indexes
    // below.
    static const KindWord kKinds[] = {{"UNIT", KIND_UNIT},        {"BUILDING", KIND_BUILDING}, {"PROJ", KIND_PROJECTILE},
                                      {"SPELL", KIND_SPELL},      {"TI", KIND_TI}};
    // What each verb takes: ALLOW every kind, GIVE projectiles, spells and TIs, RESEARCH
    // projectiles and spells.
    const size_t first = w[0] == "ALLOW" ? 0 : 2;
    // One past the last index allowed: ALLOW takes 0 to 4, GIVE 2 to 4 and RESEARCH 2 and 3.
    const size_t last = w[0] == "RESEARCH" ? 4 : 5;
    SideRuleLine r;
    r.line = line;
    r.side = side_;
    r.verb = w[0];
    // The word count is part of the loop condition, so a line of the wrong length also leaves the
    // kind at 0 and gets the same message as an unknown kind word.
    for (size_t i = first; w.size() == 3 && i < last; ++i)
        if (w[1] == kKinds[i].word) r.kind = kKinds[i].kind;
    if (r.kind == 0) {
        std::string kinds;
        // Lists just the kinds this verb takes: for GIVE it reads "PROJ, SPELL or TI", for
        // RESEARCH "PROJ or SPELL".
        for (size_t i = first; i < last; ++i)
            kinds += std::string(kinds.empty() ? "" : i + 1 == last ? " or " : ", ") + kKinds[i].word;
        *why = "\"" + w[0] + "\" takes " + kinds + " and a name";
        return false;
    }
    r.name = Blanks(w[2]);
    r_.sideRules.push_back(r);
    return true;
}

}  // namespace

// Works on the level and refs as the caller passes them and does not clear them first, so whatever
// the source leaves out keeps its earlier value.
bool ParseLevelSource(const std::string& text, LevelSource* level, LevelSourceRefs* refs, std::string* error) {
    SourceParser p(level, refs);
    size_t start = 0;
    int number = 1;
    for (; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        // A last line without a line feed is still read. The start then moves past the end of the
        // text, which stops the loop.
        if (end == std::string::npos) end = text.size();
        // Has to be new for each line, because the statement code treats an empty reason as "no
        // message yet".
        std::string why;
        if (!p.Line(text.substr(start, end - start), number, &why)) {
            *error = why.rfind("line ", 0) == 0 ? why : "line " + std::to_string(number) + ": " + why;
            return false;
        }
        start = end + 1;
    }
    if (p.InBlock()) {
        *error = std::string("the \"") + p.BlockKeyword() + "\" block has no \"end\" line";
        return false;
    }
    // The terrain may be named on any line, so its absence can be known only after the last one.
    if (refs->terrain.empty()) {
        *error = "no \"terrain\" statement";
        return false;
    }
    return true;
}
