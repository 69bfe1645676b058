// A reinforcement entry line of the program script: words of the form key=value.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "levels/rforce.h"
#include "levels/script_faults.h"
#include "levels/script_words.h"
#include "objects/archive.h"

namespace {

// The values double as indices into kKeys, so both lists must keep the same order, and the four
// dock keys must stay consecutive for the subtraction in SetField.
enum EntryKey { KEY_TYPE, KEY_NAME, KEY_COUNT, KEY_D0, KEY_D1, KEY_D2, KEY_D3, KEY_HP, KEY_ARM, KEY_VISION, KEY_SPEED };

// The keys in the order the words are tested against them.
constexpr const char* kKeys[] = {"type=", "name=", "count=", "d0=",  "d1=",    "d2=",
                                 "d3=",   "hp=",   "arm=",   "vision=", "speed="};

// The first key of the table that occurs in the word decides, so table order settles a word that
// holds two of them; -1 when none occurs.
int KeyOf(const char* word) {
    for (int k = 0; k < static_cast<int>(std::size(kKeys)); ++k)
        if (std::strstr(word, kKeys[k])) return k;
    return -1;
}

// The copy has no bound of its own: RFORCE_ParseEntry has already turned away values of 32 or more
// characters, so the terminator still fits.
void SetName(char (&field)[kRForceNameSize], const char* value) {
    std::strcpy(field, value);
    UnderscoresToBlanks(field);
}

void SetField(QRForceEntry& e, int key, const char* value, int line) {
    switch (key) {
        case KEY_TYPE: SetName(e.typeName, value); break;
        case KEY_NAME: SetName(e.unitName, value); break;
        case KEY_COUNT: e.count = ScriptIntField(value, "count", line); break;
        // The key's distance from KEY_D0 is the slot: "d2=" is key 5, less 3 gives projNames[2].
        case KEY_D0: case KEY_D1: case KEY_D2: case KEY_D3: SetName(e.projNames[key - KEY_D0], value); break;
        case KEY_HP: e.hitPoints = ScriptIntField(value, "hit points", line); break;
        case KEY_ARM: e.armour = ScriptIntField(value, "armour", line); break;
        case KEY_VISION: e.vision = ScriptFloatField(value, "vision", line); break;
        case KEY_SPEED: e.speed = ScriptFloatField(value, "speed", line); break;
        default: break;
    }
}

// The faults of names that find nothing in the archive.
void CheckNames(const QRForceEntry& e, int line) {
    // Only a fault is added; the entry stays in the block, and RFORCE_Spawn passes over it when
    // its type is not found.
    if (!e.typeName[0])
        AddScriptFault(line, SCRIPT_ERROR, "the entry names no unit type (it spawns nothing)");
    else if (!g_kdf.FindId(e.typeName, KIND_UNIT))
        AddScriptFault(line, SCRIPT_ERROR, "no unit type \"%s\" (the entry spawns nothing)", e.typeName);
    // An empty slot is normal, as a cleared entry starts with four. An unknown projectile is only
    // a warning because the unit still arrives, with that slot left alone.
    for (const auto& proj : e.projNames)
        if (proj[0] && !g_kdf.FindId(proj, KIND_PROJECTILE))
            AddScriptFault(line, SCRIPT_WARNING, "no projectile type \"%s\"", proj);
}

}  // namespace

void RFORCE_ClearEntry(QRForceEntry* e) {
    // Zeroing makes all the names empty strings. The -1 and 100 set below are the exact values the
    // spawning compares with to leave the unit's own numbers unchanged.
    std::memset(e, 0, sizeof *e);
    e->count = 1;
    e->hitPoints = -1;
    e->armour = -1;
    e->vision = 100.0f;
    e->speed = 100.0f;
}

int RFORCE_ParseEntry(QRForceBlock* b, const char* line, int lineNumber) {
    if (!b || !line || b->nEntries >= kMaxRForceEntries) return 0;
    // The entry is counted before its words are read, so a line full of faults still takes up one
    // of the five places.
    QRForceEntry& e = b->entries[b->nEntries++];
    RFORCE_ClearEntry(&e);
    QScriptWords w;
    SplitScriptWords(line, &w);
    for (int i = 0; i < w.count; ++i) {
        const char* word = w.word[i];
        const int key = KeyOf(word);
        // Each key contains '=', so strchr finds one whenever KeyOf matched. An unknown key gives
        // null and shares the warning below with an empty value.
        const char* value = key < 0 ? nullptr : std::strchr(word, '=') + 1;
        if (!value || !*value) {
            AddScriptFault(lineNumber, SCRIPT_WARNING, "\"%s\" sets nothing", word);
            continue;
        }
        const size_t length = std::strlen(value);
        // The limit is 31 characters, as the terminator needs the last of the 32; it holds for
        // number words too. A refused value leaves the default in place.
        if (length >= kRForceNameSize) {
            AddScriptFault(lineNumber, SCRIPT_WARNING, "the value of \"%s\" has %zu characters; at most %d (ignored)",
                           word, length, kRForceNameSize - 1);
            continue;
        }
        SetField(e, key, value, lineNumber);
    }
    // Checked after the last word, since the keys may come in any order.
    CheckNames(e, lineNumber);
    return 1;
}
