// QPlayerGameObj: the owned and armed game object, base of units and buildings. It adds to the
// game object its type as a player-object type, the owned-object flags, two attack value triples,
// the spell it is casting, and the spell cooldown; it finds its own targets, decides whether it
// can hit a target at all, fires its docked weapons, reports its ranges and tests line of sight
// over the terrain's heights.
//
// Raw record in the level file, after the game object's (388 bytes), 60 bytes: u32 poFlags; i32
// attackDamage[2], attackRange[2], attackVar[2]; vSpell (3 x f32); f32 toNextCastTime,
// toNextCastTimeMax, aiTime; the linked spell's ObjHandle.
#pragma once

#include "objects/game_obj.h"

class QButtonDef;
class QPlayerObj;
class QSideRules;
class QSpell;
class QWeapon;

// poFlags bits.
constexpr DWORD PO_ATTACK_AIRBORNE = 0x8;  // may attack while flying, and attack flyers from the air
constexpr DWORD PO_ATTACK_IN_LIQUID = 0x20;
constexpr DWORD PO_FIRE_DIRECT = 0x400;   // fires from the update when a weapon is ready
constexpr DWORD PO_STAND_WAITING = 0x8000;  // stands while it waits for a weapon
constexpr DWORD PO_ATTACKING = 0x400000;
constexpr DWORD PO_OUT_OF_SIGHT = 0x8000000;  // the target is not in line of sight
constexpr DWORD PO_IN_SIGHT = 0x20000000;     // the target is in line of sight and may be fired at
constexpr DWORD PO_CASTING = 0x800000;
constexpr DWORD PO_UNDER_ATTACK = 0x2000000;
constexpr DWORD PO_SHADED = 0x4000000;  // tinted with its shade (the building placement ghost)
constexpr DWORD PO_SEEN_LOCAL = 0x10000;  // seen by the local player
constexpr DWORD PO_SEEN_OTHER = 0x20000;  // seen by another player
// The bits that spells switch on and off.
constexpr DWORD PO_SPELL_40 = 0x40;
constexpr DWORD PO_SPELL_80 = 0x80;
constexpr DWORD PO_SPELL_100 = 0x100;
constexpr DWORD PO_SPELL_200 = 0x200;

// The bits of FindTarget's kinds.
constexpr int FIND_BUILDINGS = 0x1;
constexpr int FIND_UNITS = 0x2;

constexpr int kPlayerGameObjRawSize = 60;  // after the game object's

class QPlayerGameObj : public QGameObj {
public:
    using QGameObj::Init;

    // Releases the linked spell, then the game object's release.
    void Release(int killed) override;
    // The spell cooldown (its end refreshes the command panel), an attacker that is gone or now
    // on this side forgotten, then the game object's update.
    void Update() override;
    // The glow of a glowing object (the pulse advances), then the game object's drawing.
    void Render() override;
    // The game object's spell, then its attack values added (only when the spell took a slot).
    int ApplySpell(QSpell* spell) override;
    // The game object's removal, then the attack values taken back (only when it was held).
    int RemoveSpell(QSpell* spell) override;
    // The game object's Init, then the type's templates; no spell, no cooldown. 1, or 0 when the
    // base fails.
    virtual int InitFromType(QPlayerObj* def);
    // Takes the target (forced 1 when the player ordered it, fromAI 1 from the computer side): the
    // attacking flag, the target and its distance; 1.
    virtual int Attack(QGameObj* target, int forced, int fromAI);
    // Starts casting the spell at the target (or none) and the point: 1.
    virtual int CastSpell(QSpell* spell, QGameObj* target, const D3DVECTOR& point);
    // 1; nothing is done.
    virtual int AttackGround(const D3DVECTOR& point);
    // Gives up the target, the attacker and the cast (the linked spell is released).
    virtual void Stop();

    int SaveRaw(host::FILE* f) override;
    // Reads the record after the game object's; the linked spell comes back from its handle (a
    // slot of the spell pool, in use or not). 1, or 0 at the first short read.
    int LoadRaw(host::FILE* f) override;
    // A nested section after the game object's: "poFlags", "attackDamage", "attackRange",
    // "attackVar", "pidSTC" (the linked spell's pool index, 65535 none), "vSpell",
    // "toNextCastTime", "toNextCastTimeMax", "aiTime". The container's first error code.
    int SaveFields(QSaveFile* save) override;
    int LoadFields(QSaveFile* save) override;

    // The automatic target search over the kinds (FIND_BUILDINGS, FIND_UNITS); the target found
    // is attacked. The target, or null.
    QGameObj* FindTarget(int kinds);
    // 1 when this object can hit the target at all.
    int CanAttack(QGameObj* target);
    // 1 when it can attack now: it has a target and neither stands in liquid without poFlags 0x20
    // nor flies without 0x8.
    int CanAttackNow(QGameObj* target);
    int HasWeapons() const;
    int HasSpells() const;
    // 1 when the rules allow the spell for the owner's side and a spell dock lists it.
    int CanCast(DWORD spellId, const QSideRules* rules) const;
    // The largest maximum range of the docked weapons when above 0, else -1.0.
    float MaxRange() const;
    // The smallest minimum range of the docked weapons that have one, else -1.0.
    float MinRange() const;
    // Fires every docked weapon that has a range at the target (each reads this object's dtt).
    void FireWeapons(QGameObj* target, float distance);

    // Line of sight from this object's centre to the other's over the height cache; with
    // checkVision the other must also lie within the object's vision. 1 visible, 0 not.
    int CanSee(QGameObj* other, int checkVision);
    // Line of sight from the point to this object's centre raised by its radius, over the
    // terrain's surfaces. 1 visible, 0 not.
    int CanSeePoint(const D3DVECTOR& point);

    QPlayerObj* type = nullptr;
    QButtonDef* picture = nullptr;  // the type's panel button
    QSpell* pSpellToCast = nullptr;
    DWORD poFlags = 0;
    LONG attackDamage[2] = {};  // index 0 is the melee value
    LONG attackRange[2] = {};
    LONG attackVar[2] = {};
    D3DVECTOR vSpell = {};  // the point the current spell aims at
    float toNextCastTime = 0;     // seconds since the last cast while the cooldown runs
    float toNextCastTimeMax = 0;  // the cooldown; 0 when none runs
    float aiTime = 0;

private:
    // Takes the linked spell out of this object and releases it.
    void ReleaseLinkedSpell();
    // Adds the spell type's attack values once per sign (+1 or -1).
    void AddSpellPairs(const QSpell* spell, LONG sign);
    // The weapon in dock i, or null.
    QWeapon* WeaponIn(LONG i) const;
};

// The object at the pool index of the unit (kind 12), building (13) or static (14) pool, in use
// or not; null for another kind or an index beyond the pool.
QGameObj* PoolObjectByIndex(int kind, int index);
// The line of sight between two points over the height cache: 0 when `from` lies outside the
// map or the ground rises above the line, else 1.
int LineOfSight(const D3DVECTOR& from, const D3DVECTOR& to);
// The height cache's ground under (x, z), or false without the cache or for a point outside its
// 512 x 512 cells (which the walks count as clear).
bool CachedHeight(float x, float z, float* height);
