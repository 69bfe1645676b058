// The parse of the level's program script: its lines, the reinforcement blocks and the objective
// lines, with the faults of each line.
#include <algorithm>
#include <cstring>

#include "levels/level_save.h"
#include "levels/objectives.h"
#include "levels/script_words.h"
#include "objects/archive.h"
#include "shell/log.h"
#include "shell/overlay.h"
#include "units/player.h"

namespace {

// Turns the level's script text into the records of g_objectives and the blocks of g_rforce.
// OBJECTIVES_Init clears the old results and runs a parser, which pulls one line at a time and
// hands it on by its first word and by whether a block is open. g_nRForce indexes the block being
// filled and moves on only when that block closes. A faulty line is reported and skipped while the
// parse goes on. Names are looked up in the object pools, so the level's objects must exist before
// the parse.
constexpr int kMaxScriptLines = 60;
constexpr int kScriptLineSize = 256;  // 255 characters and the terminator

// One line of the script: its text (cut to 255 characters), its real length, and whether the
// script's length ended it before a line end or a terminator.
struct ScriptLine {
    int number = 0;
    int length = 0;
    // Also set for a last line that exactly fills the length: "AB\nCD" with length 5 gives CD as
    // cut, while length 6 takes in the terminator and gives it whole.
    bool cut = false;
    char text[kScriptLineSize] = {};

    bool Blank() const {
        // An empty line counts as blank, a line holding a tab does not.
        return std::all_of(text, text + std::min(length, kScriptLineSize - 1), [](char c) { return c == ' '; });
    }
};

// The lines of a script of at most `length` characters up to its terminator. A CR ends a line
// (an LF right after it belongs to it), and so does an LF alone; nothing past the length or the
// terminator is looked at.
class ScriptLines {
public:
    // A null text or a negative length becomes length 0, so Next returns before it reads the
    // pointer.
    ScriptLines(const char* text, int length) : text_(text), length_(text ? std::max(length, 0) : 0) {}

    // The next line; false at the end of the text.
    bool Next(ScriptLine* l) {
        if (pos_ >= length_ || text_[pos_] == '\0') return false;
        l->number = ++number_;
        l->length = 0;
        l->cut = false;
        for (;;) {
            // Tested before the read, so the script needs no terminator within its length.
            if (pos_ >= length_) {
                l->cut = true;
                break;
            }
            const char c = text_[pos_];
            // The terminator is not consumed, so the next call stops on it.
            if (c == '\0') break;
            ++pos_;
            if (c == '\r') {
                // "A\r\nB" is two lines, but "A\n\rB" is three, the middle one empty.
                if (pos_ < length_ && text_[pos_] == '\n') ++pos_;
                break;
            }
            if (c == '\n') break;
            // Characters past the buffer are counted but not stored: a line of 300 keeps 255 and
            // reports 300, which is how Line detects it.
            if (l->length < kScriptLineSize - 1) l->text[l->length] = c;
            ++l->length;
        }
        l->text[std::min(l->length, kScriptLineSize - 1)] = '\0';
        return true;
    }

private:
    const char* text_;
    int length_;
    int pos_ = 0;
    int number_ = 0;
};

bool Is(const char* word, const char* keyword) {
    return host::stricmp(word, keyword) == 0;
}

// An objective keyword, its kind and the number of words of its line.
struct Keyword {
    const char* word;
    DWORD kind;
    int words;
};
// The word count covers the whole line. All lines start with the PO word and the keyword and end
// with the WIN word and the bonus; between them 5 words add a name, 6 a name and a time limit, 7 a
// name, an operator and a count.
constexpr Keyword kKeywords[] = {
    {"CALLUNITS", OBJ_CALLUNITS, 4},          {"CALLBUILDINGS", OBJ_CALLBUILDINGS, 4},
    {"CUCOUNT", OBJ_CUCOUNT, 7},              {"CBCOUNT", OBJ_CBCOUNT, 7},
    {"CUCOUNTBYNAME", OBJ_CUCOUNTBYNAME, 7},  {"CBCOUNTBYNAME", OBJ_CBCOUNTBYNAME, 7},
    {"HALLUNITS", OBJ_HALLUNITS, 4},          {"HALLBUILDINGS", OBJ_HALLBUILDINGS, 4},
    {"HUCOUNT", OBJ_HUCOUNT, 7},              {"HBCOUNT", OBJ_HBCOUNT, 7},
    {"HUCOUNTBYNAME", OBJ_HUCOUNTBYNAME, 7},  {"HBCOUNTBYNAME", OBJ_HBCOUNTBYNAME, 7},
    {"RESCUE", OBJ_RESCUE, 5},                {"CAPTURE", OBJ_CAPTURE, 5},
    {"RESCUETIMED", OBJ_RESCUETIMED, 6},      {"CAPTURETIMED", OBJ_CAPTURETIMED, 6}};

// The position here is the value stored in the record's op and switched on by OBJECTIVES_Compare,
// so both must keep the same order.
constexpr const char* kOperators[kCompareOps] = {"=", "<", ">", "<=", ">=", "<>"};

const Keyword* FindKeyword(const char* word) {
    for (const Keyword& k : kKeywords)
        if (Is(word, k.word)) return &k;
    return nullptr;
}

// CALLUNITS and HALLUNITS are left out: their four-word lines name no object and never get here.
bool UnitKind(DWORD kind) {
    return kind == OBJ_CUCOUNT || kind == OBJ_CUCOUNTBYNAME || kind == OBJ_HUCOUNT || kind == OBJ_HUCOUNTBYNAME ||
           kind == OBJ_RESCUE || kind == OBJ_RESCUETIMED;
}

bool ByNameKind(DWORD kind) {
    return kind == OBJ_CUCOUNTBYNAME || kind == OBJ_CBCOUNTBYNAME || kind == OBJ_HUCOUNTBYNAME ||
           kind == OBJ_HBCOUNTBYNAME;
}

// Holds the state of a single parse. Run does not reset it, so each parse needs a fresh parser.
class ScriptParser {
public:
    void Run(const char* text, int length);

private:
    void Line(const ScriptLine& l);
    void OpenBlock(const QScriptWords& w, int line);
    // Reads an objective line; a skipped line's error names `instead` when it is given.
    void Objective(const QScriptWords& w, int line, const char* instead);
    // The named object of the line into the record; false (with the line's error) when the line
    // is to be skipped.
    bool NamedObject(QObjective* o, const Keyword& k, const char* name, int line);
    void Accept(const QObjective& o);

    // While set, g_rforce[g_nRForce] is being filled and is not yet counted.
    bool blockOpen_ = false;
    int blockLine_ = 0;
    bool full_ = false;  // 16 objectives: the rest is not read
};

void ScriptParser::Run(const char* text, int length) {
    ScriptLines lines(text, length);
    ScriptLine l;
    while (lines.Next(&l)) {
        // Checked before the line is handled, so once 16 objectives are in, later reinforcement
        // blocks are not read either. Blank lines are passed over, and the first other line gives
        // one fault and ends the parse.
        if (l.number > kMaxScriptLines || full_) {
            if (l.Blank()) continue;
            AddScriptFault(l.number, SCRIPT_ERROR, full_ ? "more than 16 objectives (the rest is not read)"
                                                         : "more than 60 lines (the rest is not read)");
            return;
        }
        Line(l);
    }
    // Reached only when every line was looked at: a block still open at the end is lost.
    if (blockOpen_)
        AddScriptFault(blockLine_, SCRIPT_ERROR, "the block opened here is never closed (not counted)");
}

void ScriptParser::Line(const ScriptLine& l) {
    Log(l.text);
    // A cut line could still look valid, for example with a bonus of 100 shortened to 10, so none
    // of it is used.
    if (l.cut) {
        if (!l.Blank())
            AddScriptFault(l.number, SCRIPT_ERROR, "the line is cut by the script's length (not read)");
        return;
    }
    if (l.length >= kScriptLineSize) {
        AddScriptFault(l.number, SCRIPT_ERROR, "the line has %d characters; at most %d (skipped)", l.length,
                       kScriptLineSize - 1);
        return;
    }
    QScriptWords w;
    SplitScriptWords(l.text, &w);
    if (w.total == 0) return;
    if (w.longWord >= 0) {
        AddScriptFault(l.number, SCRIPT_ERROR, "word %d has %d characters; at most %d (skipped)", w.longWord + 1,
                       w.longLength, kScriptWordSize - 1);
        return;
    }
    if (w.total > kScriptMaxWords)
        AddScriptFault(l.number, SCRIPT_WARNING, "the line has %d words; those past the tenth are dropped", w.total);
    const char* first = w.word[0];
    // The end word is tested first so that a full block can still be closed. An opener inside an
    // open block starts no new one: it is read as an entry, or as an objective once the block is
    // full.
    if (blockOpen_) {
        QRForceBlock& b = g_rforce[g_nRForce];
        if (Is(first, "RFORCE_END")) {
            blockOpen_ = false;
            ++g_nRForce;
            Log("RFORCE_END");
        } else if (b.nEntries < kMaxRForceEntries) {
            RFORCE_ParseEntry(&b, l.text, l.number);
        } else {
            Objective(w, l.number, nullptr);
        }
        return;
    }
    const bool opener = Is(first, "RFORCE") || Is(first, "RFORCE_ONCE");
    // This bound keeps g_rforce[g_nRForce] inside the array for as long as a block is open.
    if (opener && g_nRForce < kMaxRForceBlocks) {
        OpenBlock(w, l.number);
        return;
    }
    // Changes only the wording of the fault; Objective still decides whether the line is read. A
    // refused sixth block leaves no block open, so its entries are read as objective lines too.
    const char* instead = nullptr;
    if (opener)
        instead = "more than 5 reinforcement blocks (skipped)";
    else if (Is(first, "RFORCE_END"))
        instead = "\"RFORCE_END\" outside a block (skipped)";
    Objective(w, l.number, instead);
}

void ScriptParser::OpenBlock(const QScriptWords& w, int line) {
    if (w.count != 7) {
        AddScriptFault(line, SCRIPT_ERROR, "\"%s\" takes 7 words (skipped)", w.word[0]);
        return;
    }
    QRForceBlock& b = g_rforce[g_nRForce];
    // OBJECTIVES_Init resets only the block count, so the slot may hold a block of an earlier
    // parse; the entry count must start at 0.
    std::memset(&b, 0, sizeof b);
    b.repeat = Is(w.word[0], "RFORCE") ? 1 : 0;
    b.interval = ScriptFloatField(w.word[1], "interval", line);
    b.pos.x = ScriptFloatField(w.word[2], "x", line);
    b.pos.y = ScriptFloatField(w.word[3], "y", line);
    b.pos.z = ScriptFloatField(w.word[4], "z", line);
    b.player = ScriptIntField(w.word[5], "player", line);
    b.colour = ScriptIntField(w.word[6], "colour", line);
    // The block is opened all the same, so that its entries and end word are consumed and not
    // taken for objectives.
    if (b.player < 0 || b.player >= kPlayerCount)
        AddScriptFault(line, SCRIPT_ERROR, "no player %d (the block spawns nothing)", b.player);
    if (b.colour < 0 || b.colour > 5)
        AddScriptFault(line, SCRIPT_WARNING, "colour %d lies outside 0 to 5 (the drawing clamps it)", b.colour);
    if (b.repeat && b.interval <= 0.0f)
        AddScriptFault(line, SCRIPT_WARNING, "a repeating block of interval %g fires in every frame",
                       static_cast<double>(b.interval));
    blockOpen_ = true;
    blockLine_ = line;
}

// Checks the shape of the line first, then builds the record locally. The globals change only
// after the last check that can skip the line.
void ScriptParser::Objective(const QScriptWords& w, int line, const char* instead) {
    const int n = w.count;
    const Keyword* k = n >= 2 ? FindKeyword(w.word[1]) : nullptr;
    char why[kScriptFaultReasonSize];
    if (n < 4 || n > 7)
        std::snprintf(why, sizeof why, "no objective line has %d word%s (skipped)", n, n == 1 ? "" : "s");
    else if (!k)
        std::snprintf(why, sizeof why, "\"%s\" is no objective keyword (skipped)", w.word[1]);
    else if (k->words != n)
        std::snprintf(why, sizeof why, "\"%s\" takes %d words (skipped)", w.word[1], k->words);
    else
        why[0] = '\0';
    if (why[0]) {
        // The reason may quote a word of the script, so it is passed as an argument: a percent
        // sign in it must not act as a format.
        AddScriptFault(line, SCRIPT_ERROR, "%s", instead ? instead : why);
        return;
    }
    QObjective o = {};
    o.kind = k->kind;
    // Any first word other than PO makes the objective secondary, without a fault; likewise any
    // word other than WIN leaves win at 0.
    o.primary = Is(w.word[0], "PO") ? 1 : 0;
    o.win = Is(w.word[n - 2], "WIN") ? 1 : 0;
    // Set here because NamedObject returns before storing the kind for objectives that count a
    // type.
    if (n == 7) o.objKind = static_cast<WORD>(UnitKind(k->kind) ? KIND_UNIT : KIND_BUILDING);
    if (n != 4) {
        char name[kScriptWordSize];
        // Fits because Line has already turned away lines with a longer word. The copy lets
        // "Heavy_Tank" become "Heavy Tank" for the lookup.
        std::strcpy(name, w.word[2]);
        UnderscoresToBlanks(name);
        if (!NamedObject(&o, *k, name, line)) return;
    }
    if (n == 7) {
        o.op = 0;
        // Compares the whole word: "<=" passes over "<" and stops at 3.
        while (o.op < kCompareOps && std::strcmp(w.word[3], kOperators[o.op]) != 0)
            ++o.op;
        if (o.op == kCompareOps) {
            // Left at 6, the operator would make OBJECTIVES_Compare answer 0 for every value.
            o.op = 0;
            AddScriptFault(line, SCRIPT_WARNING, "\"%s\" is no comparison (accepted as \"=\")", w.word[3]);
        }
        o.count = ScriptIntField(w.word[4], "count", line);
    }
    if (n == 6) o.timeLimit = ScriptFloatField(w.word[3], "time limit", line);
    o.bonus = ScriptIntField(w.word[n - 1], "bonus", line);
    if (n == 6) g_bShowClock = 1;
    Accept(o);
}

// Resolves the name in one of two ways: as a type, giving defId only, or as a single object,
// giving its pool index, kind and name.
bool ScriptParser::NamedObject(QObjective* o, const Keyword& k, const char* name, int line) {
    const DWORD objKind = UnitKind(k.kind) ? KIND_UNIT : KIND_BUILDING;
    const char* what = objKind == KIND_UNIT ? "unit" : "building";
    if (k.words == 7 && !ByNameKind(k.kind)) {
        o->defId = static_cast<DWORD>(g_kdf.FindId(name, objKind));
        if (!o->defId) AddScriptFault(line, SCRIPT_WARNING, "no %s type \"%s\" (accepted with id 0)", what, name);
        return true;
    }
    const size_t length = std::strlen(name);
    // 31 characters fit with the terminator, 32 do not. A shortened name would not match its
    // object in the later checks.
    if (length >= kObjectiveNameSize) {
        AddScriptFault(line, SCRIPT_ERROR, "the name \"%s\" has %zu characters; at most %d (skipped)", name, length,
                       kObjectiveNameSize - 1);
        return false;
    }
    const int index = FindObjectIdByName(name, objKind);
    // A unit counted by its name may come later; every other named object must stand already.
    const bool mayCome = k.kind == OBJ_CUCOUNTBYNAME || k.kind == OBJ_HUCOUNTBYNAME;
    // EvaluateByName searches again only for units, so a building missing now would never be
    // found.
    if (index < 0 && !mayCome) {
        AddScriptFault(line, SCRIPT_ERROR, "no %s named \"%s\" (skipped)", what, name);
        return false;
    }
    // The not-found index makes EvaluateByName search the world by name at each of its turns until
    // the unit appears.
    o->objIndex = index < 0 ? kObjectNotFound : static_cast<WORD>(index);
    o->objKind = static_cast<WORD>(objKind);
    std::memcpy(o->name, name, length + 1);
    return true;
}

void ScriptParser::Accept(const QObjective& o) {
    // No bound is tested here: a line adds at most one objective, and Run reads no further line
    // once full_ is set.
    g_objectives[g_nObjectives++] = o;
    if (g_nObjectives == kMaxObjectives) full_ = true;
}

// The text up to its terminator or its length, for the log.
void LogScript(const char* text, int length) {
    static char copy[kScriptSize + 1];
    // A script longer than kScriptSize is cut in the log only; the parse still gets the full
    // length. A null text or a negative length logs an empty string.
    const int n = text ? static_cast<int>(strnlen(text, static_cast<size_t>(std::clamp(length, 0, kScriptSize)))) : 0;
    if (n > 0) std::memcpy(copy, text, static_cast<size_t>(n));
    copy[n] = '\0';
    Log(copy);
}

}  // namespace

int OBJECTIVES_Init(const char* text, int length) {
    Trace("OBJECTIVES_Init(%d)", length);
    Log("OBJECTIVES_Init");
    LogScript(text, length);
    // All 16 records are cleared, not just those in use, because saving writes the whole array.
    std::memset(g_objectives, 0, sizeof g_objectives);
    g_nObjectives = 0;
    g_objectiveTimer = 0.0f;
    g_objectiveNext = 0;
    g_nRForce = 0;
    ClearScriptFaults();
    ScriptParser().Run(text, length);
    // The fault for an unclosed block is added last though it carries the number of an earlier
    // line, so the list is not yet in line order.
    SortScriptFaults();
    return 1;
}

// Refers to the shared list, which the next OBJECTIVES_Init clears; copy it to keep the faults
// longer.
const QScriptFaultList& OBJECTIVES_Faults() {
    return g_scriptFaults;
}
