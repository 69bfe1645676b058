// The steps of the computer players' controllers, one per timer, and what they share: the
// player's units, the idle test, the cell tags and the cells' strength in gridMan.
//
// "The player's units" are the units in use of the controller's player (never the local player)
// with hit points above 0. A unit's cell tag is its groupID: the AI cell + 1, 0 for none; a tag
// above 256 (from a level file) is read as none.
#pragma once

#include "host/api.h"

class QGameObj;
class QPlayerAI;
class QUnit;

// The unit may be given a new garrison or attack task: in use, not carried, not attacking, none
// of the assault, return-to-start, no-attack, walking (unless ignoreWalking) and ignore bits, no
// target, site, building to enter or spell to cast, and not inactive.
bool AI_UnitIdle(const QUnit* unit, bool ignoreWalking);
// The unit's cell tag, 0 when it has none or holds one beyond the 256 cells.
DWORD AI_CellTag(const QUnit* unit);
// A random point in the cell: its corner + (rand()/32767 x 32, y, rand()/32767 x 32), x drawn
// first.
D3DVECTOR AI_RandomPointInCell(DWORD cell, float y);

// The per-player projectile fire rate of a definition (an f32 in its counter record, bytes 32 to
// 51, one per player); 0 for an id outside the table or a player above 4.
float AI_FireRate(DWORD id, DWORD player);

// A group of up to ten units.
struct AIGroupRecord {
    QUnit* units[10] = {};
    LONG count = 0;
};
// The unit of another player (owner below 3) in use, active and targetable whose summed distance
// to the group's units is smallest and below 10000; null for an empty group. Nothing calls it.
QUnit* AI_NearestEnemyToGroup(const AIGroupRecord* group);

// The seven steps (Think's indices 0 to 6).
void AI_DefendStep(QPlayerAI& ai);
void AI_ReleaseStep(QPlayerAI& ai);
void AI_FreeUnitsStep(QPlayerAI& ai);
void AI_AttackStep(QPlayerAI& ai);
void AI_ClearedStep(QPlayerAI& ai);
void AI_SlavesStep(QPlayerAI& ai);
void AI_RepairStep(QPlayerAI& ai);
