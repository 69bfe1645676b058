/*
 * Turns a flag word written as names, such as INSTANT|BEAM, into the number made of their bits.
 * One table, kWords, pairs each word with its bit names, and both public functions look the word
 * up in it through FindWord, so a new name is one more entry there. ParseFlagWord cuts the value
 * at the bars and ORs the parts together, trying each part as a number first and as a name second.
 * Nothing is kept between calls.
 */
#include "tools/mrxdata/manifest_flags.h"

#include <strings.h>

#include "objects/menu_def.h"
#include "tools/mrxdata/text_words.h"
#include "units/building.h"
#include "units/player_game_obj.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"

namespace {

struct FlagName {
    const char* name;
    uint32_t bit;
};

// The list only refers to its names. They last as long as kWords because that table is initialised
// in place at namespace scope; a FlagWord assigned from a braced list inside a function would be
// left pointing at dead names.
struct FlagWord {
    const char* word;
    std::initializer_list<FlagName> names;
};

// The result is a single bit, so names can be ORed together; the table passes 0 to 4.
constexpr uint32_t Yields(int resource) {
    return 1u << (MENU_YIELD_SHIFT + resource);
}

constexpr uint32_t Player(int player) {
    return 1u << (MENU_PLAYER_SHIFT + player);
}

// Two names may share a bit, as BOUNCE and LOBBED do, and one name may set several, as ALL_PLAYERS
// does with five.
const FlagWord kWords[] = {
    {"menuFlags",
     {{"UNLIMITED", MENU_UNLIMITED}, {"RESOURCE_SOURCE", MENU_RESOURCE_SOURCE}, {"ATTACKABLE", MENU_ATTACKABLE},
      {"SPELL_TARGET", MENU_SPELL_TARGET}, {"YIELDS_FOOD", Yields(0)}, {"YIELDS_BIO", Yields(1)}, {"YIELDS_METAL", Yields(2)}, {"YIELDS_MAJIK", Yields(3)},
      {"YIELDS_LUMBER", Yields(4)}, {"NOT_TARGET", MENU_NOT_TARGET}, {"BOUGHT_BY_COMPUTER", MENU_BOUGHT_BY_COMPUTER},
      {"PLAYER_0", Player(0)}, {"PLAYER_1", Player(1)}, {"PLAYER_2", Player(2)}, {"PLAYER_3", Player(3)},
      {"PLAYER_4", Player(4)}, {"ALL_PLAYERS", Player(0) | Player(1) | Player(2) | Player(3) | Player(4)}}},
    {"poFlags",
     {{"ATTACK_AIRBORNE", PO_ATTACK_AIRBORNE}, {"ATTACK_IN_LIQUID", PO_ATTACK_IN_LIQUID},
      {"FIRES_FROM_UPDATE", PO_FIRE_DIRECT}, {"STAND_WAITING", PO_STAND_WAITING}}},
    {"uFlags",
     {{"MAY_ENTER", UF_MAY_ENTER}, {"CASTER", UF_CASTER}, {"KEEP_SLOPE", UF_KEEP_SLOPE},
      {"CROSS_SPECIAL", UF_CROSS_SPECIAL}, {"SUBMERGED", UF_SUBMERGED}, {"PARTICLES", UF_PARTICLES},
      {"NO_AI_ATTACK", UF_NOAIATTACK}, {"AI_RETURN_TO_START", UF_AIRETURNTOSTART}}},
    {"u2Flags",
     {{"RECON", U2_RECON}, {"MAGE", U2_MAGE}, {"ELITE", U2_ELITE}, {"ENGINEER", U2_ENGINEER},
      {"WARRIOR", U2_WARRIOR}, {"UNDEVELOPED", U2_UNDEVELOPED}, {"GLADIATOR", U2_GLADIATOR},
      {"BERSERKER", U2_BERSERKER}, {"CONJURER", U2_CONJURER}, {"RABID", U2_RABID},
      {"ATTACK_MOVE", U2_ATTACK_MOVE}, {"SEEK_BUILDINGS", U2_SEEK_BUILDINGS}, {"SEEK_UNITS", U2_SEEK_UNITS}}},
    {"bFlags",
     {{"SLAVE_MARKET", BF_SLAVE_MARKET}, {"NO_CAPTION", BF_NO_CAPTION}, {"ALTAR", BF_ALTAR},
      {"TELEPORTER", BF_TELEPORTER}, {"PICKABLE", BF_PICKABLE}, {"FORCE_FIELD", BF_FORCE_FIELD},
      {"COMMAND_CENTRE", BF_COMMAND_CENTRE}, {"SIX_PACK", BF_SIX_PACK}}},
    {"prjFlags",
     {{"INSTANT", PRJ_INSTANT}, {"HOMING", PRJ_HOMING}, {"HIDDEN_UNTIL_LAUNCH", PRJ_HIDDEN_UNTIL_LAUNCH},
      {"BEAM", PRJ_BEAM}, {"AIR_AT_AIR", PRJ_AIR_AT_AIR}, {"AIR_AT_GROUND", PRJ_AIR_AT_GROUND},
      {"GROUND_AT_AIR", PRJ_GROUND_AT_AIR}, {"GROUND_AT_GROUND", PRJ_GROUND_AT_GROUND}, {"ARMOUR", PRJ_ARMOUR},
      {"PIERCE", PRJ_PIERCE}, {"BILLBOARD", PRJ_BILLBOARD}, {"ARC", PRJ_ARC}, {"UPWARD", PRJ_UPWARD},
      {"BOUNCE", PRJ_LOBBED}, {"LOBBED", PRJ_LOBBED}, {"SMOKE_AT_REST", PRJ_SMOKE_AT_REST},
      {"INTERCEPTOR", PRJ_INTERCEPTOR}, {"PARTICLE_LINE", PRJ_PARTICLE_LINE}, {"NO_KILL", PRJ_NO_KILL},
      {"SLOWS", PRJ_SLOWS}, {"MAKES_DYING", PRJ_MAKES_DYING}, {"PAYS_COST", PRJ_PAYS_COST},
      {"SPEED_DAMAGE", PRJ_SPEED_DAMAGE}, {"DEFLECT_SOUND", PRJ_DEFLECT_SOUND}, {"NEVER_FIRED", PRJ_NEVER_FIRED},
      {"NEVER_DRAWN", PRJ_NEVER_DRAWN}}},
    {"spellFlags",
     {{"RELOCATE", SPL_RELOCATE}, {"INVULNERABLE", SPL_INVULNERABLE}, {"NO_TARGET", SPL_NO_TARGET},
      {"KEEP_NUMBERS", SPL_KEEP_NUMBERS}, {"POINT", SPL_POINT}, {"REVIVE", SPL_REVIVE},
      {"PERMANENT", SPL_PERMANENT}, {"DYING", SPL_DYING}, {"EMIT_BEAM", SPL_EMIT_BEAM}, {"EMIT_BOLT", SPL_EMIT_BOLT},
      {"EMIT_SPOT", SPL_EMIT_SPOT}, {"GLOW", SPL_GLOW}, {"PILLAR", SPL_PILLAR}, {"LIGHTNING", SPL_LIGHTNING},
      {"SLOW", SPL_SLOW}, {"HEAL", SPL_HEAL}, {"CHANNEL", SPL_CHANNEL}}},
};

// The pointer leads into the static table, so it stays valid after the call.
const FlagWord* FindWord(const std::string& word) {
    for (const FlagWord& w : kWords)
        if (strcasecmp(word.c_str(), w.word) == 0) return &w;
    return nullptr;
}

}  // namespace

bool IsFlagWord(const std::string& word) {
    return FindWord(word) != nullptr;
}

bool ParseFlagWord(const std::string& word, const std::string& value, uint32_t* out, std::string* error) {
    const FlagWord* w = FindWord(word);
    *out = 0;
    size_t start = 0;
    // w does not change inside the loop: the test is there for an unknown word, which goes
    // straight to the error at the end.
    while (w) {
        const size_t bar = value.find('|', start);
        // For INSTANT|0x400 the first bar is at 7, so the parts are INSTANT and, from 8 on, 0x400.
        // Parts are not trimmed, and a name with a space beside it finds no match.
        const std::string part = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        int64_t n;
        // The range keeps the cast to 32 bits from losing anything. A part read as a number is not
        // compared with the names.
        bool known = ParseInteger(part, 0, 0xFFFFFFFFll, &n);
        if (known) *out |= static_cast<uint32_t>(n);
        for (const FlagName& f : w->names)
            if (!known && strcasecmp(part.c_str(), f.name) == 0) {
                *out |= f.bit;
                known = true;
            }
        if (!known) {
            *error = "\"" + part + "\" is not a flag of " + w->word;
            return false;
        }
        if (bar == std::string::npos) return true;
        start = bar + 1;
    }
    *error = "\"" + word + "\" is not a flag word";
    return false;
}
