// QPlayerGameObj: the owned and armed game object, base of units and buildings.
//
// This form holds what the game object reads and calls: the owned-object flags, the attack
// values, the spell point, and the orders Attack and Stop. The target search, weapons and line
// of sight join it later in this file.
#pragma once

#include "objects/game_obj.h"

class QPlayerObj;

// poFlags bits used by the game object.
constexpr DWORD PO_ATTACKING = 0x400000;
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

class QPlayerGameObj : public QGameObj {
public:
    // Takes the target; forced 1 when the player ordered it, fromAI 1 from the computer side.
    virtual void Attack(QGameObj* target, int forced, int fromAI);
    // Gives up every order.
    virtual void Stop();

    // 1 when the object can attack at all; this form looks only at its two attack damages (one
    // above 0).
    int HasWeapons() const;

    // Line of sight from this object's centre to the other's over the height cache; with
    // checkVision the other must also lie within the object's vision. 1 visible, 0 not.
    int CanSee(QGameObj* other, int checkVision);

    // The poFlags and the attack values of the type's templates.
    void CopyTemplates(const QPlayerObj* type);

    DWORD poFlags = 0;
    LONG attackDamage[2] = {};  // index 0 is the melee value
    LONG attackRange[2] = {};
    LONG attackVar[2] = {};
    D3DVECTOR vSpell = {};  // the point the current spell aims at
};

// The line of sight between two points over the height cache: 0 when `from` lies outside the
// map or the ground rises above the line, else 1.
int LineOfSight(const D3DVECTOR& from, const D3DVECTOR& to);
