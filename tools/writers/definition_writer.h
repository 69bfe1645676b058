// The parts of definition records that many kinds share, written in the order their readers
// take them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"

// The part of every buildable, buyable or placeable definition that follows the name and the
// second string.
struct MenuFields {
    uint32_t flags = 0;
    uint32_t buttonId = 0;
    float buildTime = 0;
    uint32_t value2 = 0;  // a projectile type's pack quantity in its low 16 bits
    std::string caption;
    std::string text2;
    int32_t cost[5] = {};  // FOOD, BIO, METAL, MAJIK, LUMBER
    int32_t yield[5] = {};
    uint32_t value3 = 0;
    uint32_t value4 = 0;
    uint32_t value5 = 0;
};

void WriteMenuPart(ByteWriter& out, const MenuFields& m);

// One animation event: the number of the key that carries it, its code and parameter.
struct ModelEvent {
    float time = 0;
    uint32_t code = 0;
    uint32_t param = 0;
};

// The part of every model type (explosions, projectiles, weapons, spells, TIs, units, buildings,
// statics) that follows the QMenu part, in record order.
struct ModelTypeFields {
    uint32_t flags = 0;
    int32_t armour = 0;
    uint32_t valueB = 0;
    int32_t hitPoints = 0;
    float lifetime = 0;
    float sinkTime = 0;
    float radius = 0;
    float centreHeight = 0;
    float airSpeed = 0;
    float landSpeed = 0;
    float liquidSpeed = 0;
    uint32_t valueC = 0;
    int32_t vision = 0;
    uint32_t valueA = 0;
    float light[3] = {0, 0, 0};
    float flyHeight = 0;
    float halfExtents[3] = {0, 0, 0};
    int32_t airAttack = 0;
    int32_t airDefend = 0;
    int32_t grndAttack = 0;
    int32_t importance = 0;
    uint32_t fireKinds[3] = {0, 0, 0};
    float fireIntervals[3] = {0, 0, 0};
    std::vector<std::vector<ModelEvent>> events;  // the event arrays of animation sets 0, 1, ...
};

// The numbers, the event arrays and the model: the object file's bytes, or "NULLOX" and a zero
// byte when there is none.
void WriteModelTypePart(ByteWriter& out, const ModelTypeFields& t, const std::string& objectFile);

// One dock of an owned object's type: its kind (1 weapon, 2 spell, 3 TI) and the ids of the
// types it may hold.
struct PlayerObjDock {
    uint8_t kind = 0;
    std::vector<uint32_t> ids;
};

// The part of unit and building types that follows the model part: the templates of the owned
// object's flags and attack values, four docks and four id lists (A, build, clone, D). An empty
// part is 64 bytes.
struct PlayerObjFields {
    uint32_t poFlags = 0;
    int32_t attackDamage[2] = {0, 0};
    int32_t attackRange[2] = {0, 0};
    int32_t attackVar[2] = {0, 0};
    PlayerObjDock docks[4];
    std::vector<uint32_t> listA;
    std::vector<uint32_t> buildIds;
    std::vector<uint32_t> cloneIds;
    std::vector<uint32_t> listD;
};

void WritePlayerObjPart(ByteWriter& out, const PlayerObjFields& p);

// The part of unit types that follows the player-object part: the templates of the unit's two
// flag words and the names of the animation sets of its nine actions (0 stand, 1 die, 2 expire,
// 3 close combat, 4 fire, 5 walk, 6 fly, 7 swim, 8 cast), each with its terminator. An empty
// part is 17 bytes.
struct UnitTypeFields {
    uint32_t uFlagsTemplate = 0;
    uint32_t u2FlagsTemplate = 0;
    std::string actionNames[9];
};

void WriteUnitTypePart(ByteWriter& out, const UnitTypeFields& u);

// The part of building types that follows the player-object part: the template of the
// building's flags, the mining range and cycle, five resource values, the amount one slave mines
// of each resource in a cycle, three id lists {u32 count, ids} (the projectiles it produces, the
// projectiles and the spells its slaves research) and the names of the animation sets of its
// actions 0 to 3 (stand, die, attack, a fourth), each with its terminator. An empty part is 68
// bytes.
struct BuildingTypeFields {
    uint32_t bFlags = 0;
    int32_t gatherRange = 0;
    float mineTime = 0;
    int32_t resValues[5] = {};
    int32_t mineAmount[5] = {};  // FOOD, BIO, METAL, MAJIK, LUMBER
    std::vector<uint32_t> prodIds;
    std::vector<uint32_t> resProjIds;
    std::vector<uint32_t> resSpellIds;
    std::string actionNames[4];
};

void WriteBuildingTypePart(ByteWriter& out, const BuildingTypeFields& b);

// The projectile type's own part, after the model type's: 33 little-endian words in record order
// (132 bytes): u32 ids and flags, i32 numbers, f32 times and angles.
struct ProjectileTypeFields {
    uint32_t flags = 0;
    uint32_t attachedDAId = 0;
    uint32_t hitExplosionId = 0;
    uint32_t groundExplosionId = 0;
    uint32_t secondSoundId = 0;
    uint32_t launchSoundId = 0;
    int32_t damage = 0;
    int32_t damageRadius = 0;
    int32_t damageSpread = 0;
    int32_t maxRange = 0;
    int32_t minRange = 0;
    float rechargeTime = 0;
    float acceleration = 0;
    float reloadTime = 0;
    float flightTime = 0;
    uint32_t smokeDAId = 0;
    float smokePeriod = 0;
    float smokeOffset = 0;
    int32_t boltCount = 0;
    float boltJitter = 0;
    float pitchAngle = 0;
    float icbmTime = 0;
    uint32_t reserved88 = 0;
    uint32_t particleKindA = 0;
    uint32_t particleKindB = 0;
    int32_t price = 0;
    uint32_t clusterId = 0;
    int32_t clusterCount = 0;
    float clusterDistance = 0;
    float clusterAngle = 0;
    uint32_t reserved120 = 0;
    uint32_t reserved124 = 0;
    float homingDelay = 0;
};

constexpr size_t kProjectilePartSize = 132;

void WriteProjectilePart(ByteWriter& out, const ProjectileTypeFields& p);

// The weapon type's own part, after the model type's: u32 wFlags, the u32 count and the
// projectile ids, u32 idDefaultProj. An empty part is 12 bytes.
struct WeaponTypeFields {
    uint32_t wFlags = 0;
    std::vector<uint32_t> projIds;
    uint32_t idDefaultProj = 0;
};

void WriteWeaponPart(ByteWriter& out, const WeaponTypeFields& w);

// The spell type's own part, after the model type's, in record order: speeds as air, ground,
// water; the attack pairs as range, damage, variance; the summon count with its ids. An empty
// part is 144 bytes (and 4 more for each summon id).
struct SpellTypeFields {
    uint32_t flags = 0;
    uint32_t carrierId = 0;
    float aimHeight = 0;
    float speedAir = 0;
    float speedGround = 0;
    float speedWater = 0;
    int32_t armour = 0;
    int32_t attackRange[2] = {0, 0};
    int32_t attackDamage[2] = {0, 0};
    int32_t attackVar[2] = {0, 0};
    int32_t endurance = 0;
    int32_t hitPoints = 0;
    float lifetime = 0;
    int32_t strength = 0;
    int32_t vision = 0;
    int32_t weight = 0;
    float range = 0;
    float castingTime = 0;
    float cooldown = 0;
    std::vector<uint32_t> summonIds;
    int32_t summonsPerId = 0;
    uint32_t spareId = 0;
    uint32_t castEffectId = 0;
    uint32_t castSoundId = 0;
    uint32_t explosionId = 0;
    uint32_t applyEffectId = 0;
    uint32_t applySoundId = 0;
    uint32_t transformUnit = 0;
    uint32_t secondProjectileId = 0;
    float spreadX = 0;
    uint32_t reserved = 0;
    float spreadZ = 0;
    float period = 0;
};

constexpr size_t kSpellPartSize = 144;

void WriteSpellTypePart(ByteWriter& out, const SpellTypeFields& s);

// The static type's own part, after the model type's: u32 flags, then the names of the
// animation sets bound to actions 0, 1 and 2, each with its terminator. An empty part is 7
// bytes.
struct StaticTypeFields {
    uint32_t flags = 0;
    std::string actionNames[3];
};

void WriteStaticTypePart(ByteWriter& out, const StaticTypeFields& s);

// The TI type's own part, after the model type's, in record order: u32 flags; f32 air, ground and
// water speed; i32 armour; the attack range, damage and variance pairs; i32 endurance, hit
// points; f32 lifetime; i32 strength, vision, weight; u32 reserved; f32 period (76 bytes).
struct TITypeFields {
    uint32_t flags = 0;
    float speedAir = 0;
    float speedLand = 0;
    float speedLiquid = 0;
    int32_t armour = 0;
    int32_t attackRange[2] = {0, 0};
    int32_t attackDamage[2] = {0, 0};
    int32_t attackVar[2] = {0, 0};
    int32_t endurance = 0;
    int32_t hitPoints = 0;
    float lifetime = 0;
    int32_t strength = 0;
    int32_t vision = 0;
    int32_t weight = 0;
    uint32_t reserved = 0;
    float period = 0;
};

constexpr size_t kTITypePartSize = 76;

void WriteTITypePart(ByteWriter& out, const TITypeFields& t);

// What a record of the kind carries after its model part when a test or a fixture gives the
// kind nothing of its own: building types an empty player-object part and an empty building
// part, unit types an empty player-object part and an empty unit part, static types their flags
// and three empty action names, explosion, projectile and TI types their fields all 0, weapon
// types an empty part; other kinds nothing.
void WriteDefaultKindPart(ByteWriter& out, uint32_t kind);

// The explosion type's own part, after the model type's (an explosion type's record is the QMenu
// part, the model type's part, then this): u32 xFlags, daId, soundId; damage, damage radius and
// spread as 8 bytes each (the value, then a 0 word); u32 kindA, kindB, waves.
struct ExplosionFields {
    uint32_t xFlags = 0;
    uint32_t daId = 0;
    uint32_t soundId = 0;
    int32_t damage = 0;
    int32_t damageRadius = 0;
    int32_t damageSpread = 0;
    uint32_t kindA = 0;
    uint32_t kindB = 0;
    uint32_t waves = 0;
};

void WriteExplosionPart(ByteWriter& out, const ExplosionFields& x);
