// QSideRules: what one side of a level may use and is given. Side 1 is the human side (every
// player of type 1), side 2 the computer side; the level holds one record for each. A record
// lists the unit, building, projectile, spell and TI types the side may use, the projectiles,
// spells and TIs it is given, the projectiles and spells it may research, and its start values.
// The permission itself is also written into each listed type as flag bits, which the rest of
// the game tests: the side bit in the type's object flags (0x40000000 side 1, 0x80000000 any
// other side) and bit 24 + p of its menu flags for every player p of the side.
//
// Record in the level file (little-endian): the allowed buildings, projectiles, spells, units and
// TIs, each a u32 count and per entry the type's id, object flags and menu flags (u32 each); the
// give projectiles, spells and TIs and the researchable projectiles and spells, each a u32 count
// and the ids; u32 projectile production points; 5 x i32 start resources; i32 slaves; i32
// research money. A record with every list empty is 72 bytes.
#pragma once

#include "host/api.h"
#include "units/player.h"

class Q3DObject;
class QProjectileType;

// The result codes of the operations; AI_ShowError names them.
constexpr int SIDE_OK = 0;
constexpr int SIDE_OUT_OF_MEMORY = 1;
constexpr int SIDE_INIT_ERROR = 2;  // no level holds the side's record
constexpr int SIDE_UNITS_FULL = 3;
constexpr int SIDE_BUILDINGS_FULL = 4;
constexpr int SIDE_PROJECTILES_FULL = 5;
constexpr int SIDE_SPELLS_FULL = 6;
constexpr int SIDE_TIS_FULL = 7;
constexpr int SIDE_NOT_FOUND = 8;

constexpr int kSideRulesEmptySize = 72;

// A list of types: the array is allocated at its capacity by QSideRules::Init. A list without an
// array has room for nothing.
struct QDefList {
    Q3DObject** defs = nullptr;
    LONG count = 0;
    LONG capacity = 0;

    bool Full() const { return count >= capacity; }
    bool Holds(const Q3DObject* def) const;
    // Appends the type unless the list is full; false when it is.
    bool Append(Q3DObject* def);
    // Allocates the array (count 0); false when that fails.
    bool Allocate(LONG n);
    void Free();
};

class QSideRules {
public:
    QSideRules() = default;
    ~QSideRules();
    QSideRules(const QSideRules&) = delete;
    QSideRules& operator=(const QSideRules&) = delete;

    // Allocates the ten lists at their capacities (count 0) and clears the research money; 1, or
    // 0 when an allocation fails.
    int Init();
    // Clears the release player's bit (g_rulesReleasePlayer) and one side bit (0x40000000 when
    // that player is the local one, else 0x80000000) on every type of the five allowed lists,
    // then frees the ten lists.
    void Release();
    // The record of the level file; 1, or 0 at the first failed write or read. Load releases and
    // initialises the record first, then fails at a count above its list's capacity or an id
    // that does not load as a type of the list's kind (what was read stays); the allowed lists'
    // types take the stored flag words whole.
    int Save(host::FILE* f);
    int Load(host::FILE* f);

    // The list of allowed (or given) types of a kind (7, 9, 10, 12, 13), or null for another.
    QDefList* AllowedList(DWORD kind);
    QDefList* GivenList(DWORD kind);

    QDefList giveProjs;
    QDefList giveSpells;
    QDefList giveTIs;
    QDefList allowedProjs;
    QDefList allowedSpells;
    QDefList allowedUnits;
    QDefList allowedBuildings;
    QDefList allowedTIs;
    QDefList researchProjs;
    QDefList researchSpells;
    LONG projProd = 0;  // the points that the random purchase of given projectiles spends
    LONG startRes[kResourceCount] = {};
    LONG slaves = 0;
    LONG researchMoney = 0;
};

// The capacities of the lists.
constexpr LONG kSideProjectiles = 512;
constexpr LONG kSideSpells = 128;
constexpr LONG kSideTIs = 32;
constexpr LONG kSideUnits = 64;
constexpr LONG kSideBuildings = 128;

// The current level's record of the side: the human record for side 1, the computer record for
// any other value; null before a level is current.
QSideRules* GetSideRules(int side);
// The side bit of a side's types, and the menu-flag bits of the players whose type is the side.
DWORD SideBit(int side);
DWORD SidePlayerBits(int side);

// The operations on a side's record. Each answers a result code (SIDE_OK, a list's full code,
// SIDE_NOT_FOUND, or SIDE_INIT_ERROR without a current level).
// Clears the side bit and the side's player bits of every allowed type of the kind, then empties
// the list; SIDE_NOT_FOUND for a kind without such a list.
int ClearAllowed(DWORD kind, int side);
// Clears the side's player bits of every given type of the kind (7, 9 or 10) and empties the list.
int ClearGiven(DWORD kind, int side);
// The type of the id into the allowed list of its kind, with the side bit and the player bits.
int AllowById(DWORD id, int side);
// A projectile, spell or TI type of the id into the give list of its kind, with the player bits.
int GiveById(DWORD id, int side);
// Every given type gets the side bit and the player bits and joins its allowed list.
int AllowGiven(int side);
// The type of that name into its allowed list: units, buildings and TIs without bits, projectiles
// and spells with the side bit.
int AllowUnit(const char* name, int side);
int AllowBuilding(const char* name, int side);
int AllowProj(const char* name, int side);
int AllowSpell(const char* name, int side);
int AllowTI(const char* name, int side);
// The type of that name into the give list (0 doing nothing when that list is full or holds it
// already); then every given type of the kind gets both bits and joins its allowed list.
int GiveProj(const char* name, int side);
int GiveSpell(const char* name, int side);
int GiveTI(const char* name, int side);
// The side's values; negative amounts become 0 where said.
int SetProjProd(LONG amount, int side);       // negative becomes 0
int SetResearchMoney(LONG amount, int side);  // negative becomes 0
int SetSideRes(const LONG amounts[kResourceCount], int side);
int AddSideRes(const LONG amounts[kResourceCount], int side);
int SetSideSlaves(LONG count, int side);  // negative becomes 0
// Empties both researchable lists (no bits change).
int ClearResearchable(int side);
// The type of that name into the researchable list unless it is there.
int AddResearchableProj(const char* name, int side);
int AddResearchableSpell(const char* name, int side);
// The side bit and the side's player bits on every type of an allowed list, or of all five (in
// the order units, buildings, spells, projectiles, TIs).
int FlagAllowedUnits(int side);
int FlagAllowedBuildings(int side);
int FlagAllowedSpells(int side);
int FlagAllowedProjs(int side);
int FlagAllowedTIs(int side);
int FlagAllAllowed(int side);

// The player's side allows the projectile (by its name) and flags its allowed types; the player
// has bought it and holds `count` more of it. Nothing for a number that names no player.
void AddPlayerProj(int player, QProjectileType* def, LONG count);
// The random purchase of projectiles for the player from the list with the production points of
// its side (the record keeps its points): the bought list is emptied, the limited types' stocks
// are zeroed, then random picks buy packs while the points last. 1.
int BuyRandomProjs(Q3DObject* const* list, LONG count, int player);
// The random purchase over the give-projectile list of the player's side.
int BuyPlayerProjs(int player);
// Both sides allow the sample game's fixed names and flag what they allow; missing names change
// nothing.
void AllowAll();
// Shows the text of a non-zero result code in the error box.
void AI_ShowError(int code);
