// What the side rules give players: projectiles added or bought at random with the side's
// production points, the sample game's fixed allowances, and the texts of the result codes.
#include <algorithm>
#include <cstdint>

#include "shell/log.h"
#include "units/projectile.h"
#include "units/side_rules.h"

namespace {

// Hands projectiles to players and sets up the fixed allowances of both sides. A purchase takes
// the points from the side's record into a local budget, finds the cheapest price on offer, then
// draws random entries until the budget or the number of tries runs out. Each pick goes both into
// the player's bought list and into the type's stock for that player. The allowances go through
// the operations that take a type by name, and the flag bits are set once the lists are filled.
constexpr LONG kCheapestStart = 50000;
// Bounds the loop where points alone would not end it: a list with nothing to buy spends no
// points, and neither do types priced 0.
constexpr int kBuyTries = 20000;

bool IsUnlimited(const Q3DObject* def) {
    return (def->flags & MENU_UNLIMITED) != 0;
}

// The projectile type of a list entry that can be bought, or null (an unlimited type, or a type
// of another kind, is never bought).
QProjectileType* Buyable(Q3DObject* def) {
    auto* p = dynamic_cast<QProjectileType*>(def);
    return p && !IsUnlimited(p) ? p : nullptr;
}

}  // namespace

void AddPlayerProj(int player, QProjectileType* def, LONG count) {
    if (player < 0 || player >= kPlayerCount || !def) return;
    const int side = g_players[player].type;
    AllowProj(def->name, side);
    // Flagging follows the allowing because it covers only types already in the allowed lists.
    FlagAllAllowed(side);
    g_players[player].AddBoughtProjectile(def);
    def->AddOwned(player, count);
}

int BuyRandomProjs(Q3DObject* const* list, LONG count, int player) {
    if (player < 0 || player >= kPlayerCount) return 1;
    QPlayer& p = g_players[player];
    // Emptied before the remaining checks, so a player whose side has no points ends with no
    // bought projectiles instead of the old ones.
    p.nBProjectiles = 0;
    const QSideRules* rules = GetSideRules(p.type);
    if (count < 1 || !list || !rules || rules->projProd < 1) return 1;
    LONG points = rules->projProd;
    // Stays at this start value when no type can be bought or all of them cost more.
    LONG cheapest = kCheapestStart;
    for (LONG i = 0; i < count; ++i)
        if (QProjectileType* def = Buyable(list[i])) {
            def->SetOwnedCount(player, 0);
            cheapest = std::min(cheapest, def->price);
        }
    for (int tries = 0; tries < kBuyTries && points > 0; ++tries) {
        // The mask keeps the number between 0 and 65535, so the remainder is a valid index: 9029
        // with 10 entries picks entry 9.
        QProjectileType* def = Buyable(list[static_cast<LONG>(host::rand() & 0xFFFF) % count]);
        if (!def) continue;
        // Prices come from the archive: the difference is kept within the 32 bits.
        points = static_cast<LONG>(std::clamp<int64_t>(int64_t{points} - def->price, INT32_MIN, INT32_MAX));
        // The price is already taken off, so a pick that would leave less than the cheapest price
        // is not granted. With 1000 points and prices 300 and 400, a first pick of 400 leaves 600
        // and is granted; a second 400 would leave 200 and ends the purchase.
        if (points < cheapest) break;
        p.AddBoughtProjectile(def);
        def->AddOwned(player, def->PackQuantity());
        // Exactly the cheapest price left also ends it, after the pick is granted: from 600 points
        // a pick of 300 is the last.
        if (points <= cheapest) break;
    }
    return 1;
}

int BuyPlayerProjs(int player) {
    if (player < 0 || player >= kPlayerCount) return 1;
    const QSideRules* rules = GetSideRules(g_players[player].type);
    if (!rules) return 1;
    return BuyRandomProjs(rules->giveProjs.defs, rules->giveProjs.count, player);
}

namespace {

constexpr const char* kAllowedUnits[] = {
    "Murrox", "Mutant",        "Drakkan Bat", "War Hawg",       "Constructor",    "Wizard",
    "Sorcerer", "Griborg SX-5", "Horned Lizard", "Blood Sloth", "Drakkan Lizard", "Demon Dog"};
constexpr const char* kAllowedBuildings[] = {"Mill",   "Cloning Plant", "Weapons Factory", "Packing Plant",
                                             "Satcom", "Mine",          "Laser Factory"};
constexpr const char* kAllowedProjs[] = {"Red Fireball", "Electricity", "Firebeast Fire", "Ether Gun",
                                         "Cobra",        "Stinger",     "Flamer",         "10KWSLB",
                                         "500KWSLB",     "50mm Bullet"};
constexpr const char* kAllowedSpells[] = {
    "Berserk",    "Brimstone", "Death Claw", "Freeze",    "Invincibility", "Invisibility",       "Protection",
    "Keldo",      "Tornado",   "Transmute",  "Life Drain", "Shadow",       "Tornado",            "Keldo",
    "Brimstone",  "Death Storm", "Demon Dog", "Illusions Of Death", "Revelation", "Teleport"};

// Taking the array by reference lets the compiler supply its length, so a name can be added to a
// table without changing a count.
template <size_t N>
void AllowEach(int (*allow)(const char*, int), const char* const (&names)[N], int side) {
    for (const char* name : names)
        allow(name, side);  // a name the archive lacks changes nothing
}

}  // namespace

void AllowAll() {
    for (int side : {1, 2}) {
        AllowEach(AllowUnit, kAllowedUnits, side);
        AllowEach(AllowBuilding, kAllowedBuildings, side);
        AllowEach(AllowProj, kAllowedProjs, side);
        AllowEach(AllowSpell, kAllowedSpells, side);
        // Runs after all four tables because units and buildings join their lists without bits;
        // one pass then flags everything the side allows.
        FlagAllAllowed(side);
    }
}

void AI_ShowError(int code) {
    // Indexed by result code, so the order must match the SIDE_ constants: code 3,
    // SIDE_UNITS_FULL, shows the unit text. Slot 0 is SIDE_OK and has no text.
    static constexpr const char* kTexts[] = {nullptr,
                                             "AI: Out of Memory",
                                             "AI: Init Error",
                                             "AI: Max Unit Types Reached",
                                             "AI: Max Building Types Reached",
                                             "AI: Max Projectile Types Reached",
                                             "AI: Max Spell Types Reached",
                                             "AI: Max TI Types Reached",
                                             "AI: Object Not Found In KDF"};
    // Success and codes outside the table show nothing.
    if (code >= 1 && code <= SIDE_NOT_FOUND) ErrorBox(kTexts[code]);
}
