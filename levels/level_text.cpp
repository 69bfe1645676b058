// The level resource's text reader of side rules.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "levels/level.h"
#include "levels/script_words.h"
#include "objects/archive.h"
#include "objects/model_type.h"
#include "shell/log.h"
#include "units/player.h"

namespace {

// Lines of at most 511 characters and their line end; a longer one is ignored whole.
constexpr int kTextLineSize = 513;
constexpr int kTextLineMax = 511;
constexpr int kBasePlayers = 4;  // "BASE_0" to "BASE_3"

using Search = int (*)(Q3DObject* const*, LONG, const Q3DObject*);

// A kind word of "ALLOW" and "GIVE", its definition kind and the search of its lists.
struct KindWord {
    const char* word;
    DWORD kind;
    // Tells whether a list already holds a definition; AddToList asks it before appending.
    Search holds;
    bool given;  // "GIVE" takes it too
};
constexpr KindWord kKindWords[] = {{"PROJ", KIND_PROJECTILE, QLevel::HasProjectileId, true},
                                   {"SPELL", KIND_SPELL, QLevel::HasSpellId, true},
                                   {"TI", KIND_TI, QLevel::HasTIId, true},
                                   {"UNIT", KIND_UNIT, QLevel::HasUnitId, false},
                                   {"BUILDING", KIND_BUILDING, QLevel::HasBuildingId, false}};

bool Is(const char* word, const char* keyword) {
    return host::stricmp(word, keyword) == 0;
}

LONG IntOf(const char* word) {
    LONG v;
    ReadScriptInt(word, &v);
    return v;
}

float FloatOf(const char* word) {
    float v;
    ReadScriptFloat(word, &v);
    return v;
}

class TextReader {
public:
    explicit TextReader(QLevel& level) : level_(level) {}
    // One line without its line end; false when it is ignored.
    bool Line(const QScriptWords& w);

private:
    bool Base(const QScriptWords& w);
    bool Select(const QScriptWords& w);
    bool Give(const QScriptWords& w);
    // The definition of the name into the allowed or the give list of its kind.
    bool AddToList(const char* kindWord, const char* name, bool give);

    QLevel& level_;
    // The side that ALLOW and GIVE lines apply to. It is null until a PLAYER_OBJECTS line names a
    // side, and such lines are ignored while it is.
    QSideRules* rules_ = nullptr;
};

// Needs at least one word, which ParseText checks beforehand. BASE_ lines are handled before the
// side check because they belong to no side, and one overlong word refuses the whole line.
bool TextReader::Line(const QScriptWords& w) {
    if (w.longWord >= 0) return false;
    const char* first = w.word[0];
    if (host::strnicmp(first, "BASE_", 5) == 0) return Base(w);
    if (Is(first, "PLAYER_OBJECTS")) return Select(w);
    if (!rules_) return false;
    if (Is(first, "ALLOW")) return w.total == 3 && AddToList(w.word[1], w.word[2], false);
    if (Is(first, "GIVE")) return Give(w);
    return false;
}

// "BASE_2 10 0 20" has four words and sets the base of g_players[2]. "BASE_12" is refused because
// a second character follows the digit, and "BASE_4" because the digit is out of range.
bool TextReader::Base(const QScriptWords& w) {
    const char* digit = w.word[0] + 5;
    if (w.total != 4 || digit[0] < '0' || digit[0] >= '0' + kBasePlayers || digit[1] != '\0') return false;
    g_players[digit[0] - '0'].vBasePos = {FloatOf(w.word[1]), FloatOf(w.word[2]), FloatOf(w.word[3])};
    return true;
}

bool TextReader::Select(const QScriptWords& w) {
    // The old side is dropped first, so a misspelt side name leaves none selected. The lines after
    // it are then ignored instead of going to the previous side.
    rules_ = nullptr;
    if (w.total == 2 && Is(w.word[1], "HUMAN")) rules_ = &level_.humanRules;
    if (w.total == 2 && Is(w.word[1], "COMPUTER")) rules_ = &level_.computerRules;
    return rules_ != nullptr;
}

// PROJ_PROD and SLAVES replace the old value and raise a negative one to 0, so -5 is stored as 0.
// RES needs seven words, the amounts starting at the third, and stores them unclamped. A wrong
// word count falls through to the last line: "GIVE RES 5" is tried as a kind word there and
// refused.
bool TextReader::Give(const QScriptWords& w) {
    const char* what = w.total >= 2 ? w.word[1] : "";
    if (Is(what, "PROJ_PROD") && w.total == 3) {
        rules_->projProd = std::max<LONG>(IntOf(w.word[2]), 0);
        return true;
    }
    if (Is(what, "SLAVES") && w.total == 3) {
        rules_->slaves = std::max<LONG>(IntOf(w.word[2]), 0);
        return true;
    }
    if (Is(what, "RES") && w.total == 7) {
        for (int i = 0; i < kResourceCount; ++i)
            rules_->startRes[i] = IntOf(w.word[2 + i]);
        return true;
    }
    return w.total == 3 && AddToList(what, w.word[2], true);
}

bool TextReader::AddToList(const char* kindWord, const char* word, bool give) {
    const KindWord* k = std::find_if(std::begin(kKindWords), std::end(kKindWords),
                                     [kindWord](const KindWord& c) { return Is(kindWord, c.word); });
    if (k == std::end(kKindWords) || (give && !k->given)) return false;
    // The lookup needs blanks where the text has underscores, so "Ice_Bolt" is looked up as "Ice
    // Bolt". The change is made on a copy because the word is const.
    char name[kScriptWordSize];
    std::strcpy(name, word);
    UnderscoresToBlanks(name);
    const LONG id = g_kdf.FindId(name, k->kind);
    // An id of 0 means the name was not found for this kind, and no record is loaded then.
    const KdfRecord rec = id ? g_kdf.LoadRecord(id, 1, static_cast<LONG>(k->kind)) : KdfRecord{};
    auto* def = rec.ok == 1 ? dynamic_cast<Q3DObject*>(rec.object) : nullptr;
    if (!def) return false;
    QDefList* list = give ? rules_->GivenList(k->kind) : rules_->AllowedList(k->kind);
    // A full list or a definition already in it adds nothing, yet the line still counts as
    // understood and is not logged as ignored.
    if (list && !list->Full() && !k->holds(list->defs, list->count, def)) list->Append(def);
    return true;
}

void LogIgnored(int number) {
    char line[64];
    std::snprintf(line, sizeof line, "QLevel::ParseText: line %d ignored", number);
    Log(line);
}

}  // namespace

// Answers 0 only when the name is null or the file does not open; ignored lines do not change the
// 1. The rules are not cleared here, so the entries add to what the level already holds.
int QLevel::ParseText(const char* fileName) {
    host::FILE* f = fileName ? host::fopen(fileName, "rt") : nullptr;
    if (!f) return 0;
    TextReader reader(*this);
    char buf[kTextLineSize];
    int number = 0;
    bool inLongLine = false;  // the rest of a line over 511 characters
    while (host::fgets(buf, sizeof buf, f)) {
        size_t n = std::strlen(buf);
        const bool ended = n > 0 && buf[n - 1] == '\n';
        // Only the line end is dropped: a last line without one keeps its last character.
        if (ended) buf[--n] = '\0';
        if (ended && n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
        if (inLongLine) {
            inLongLine = !ended;
            continue;
        }
        // Reached once per line, since later pieces of a long one were skipped above. Blank lines
        // count too, so the logged number is the line's place in the file.
        ++number;
        // The buffer takes 512 characters and a terminator, so 511 and the newline just fit. With
        // one more character n is 512 and no line end was seen, and the following pieces are
        // skipped until one ends the line.
        if (n > static_cast<size_t>(kTextLineMax)) {
            inLongLine = !ended;
            LogIgnored(number);
            continue;
        }
        QScriptWords w;
        SplitScriptWords(buf, &w);
        if (w.total > 0 && !reader.Line(w)) LogIgnored(number);
    }
    host::fclose(f);
    return 1;
}
