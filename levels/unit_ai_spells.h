// The computer casters' spells: three tables of spell ids, the tests that decide whether a spell
// of a table fits a target or a group, and the summary of the objects around a caster.
//
// A spell is castable on a target when the caster may cast it under the side rules (the side
// allows it and a spell dock lists it), the target does not hold a spell of that definition
// already and is not yet marked as a spell target (OF_SPELL_TARGET).
#pragma once

#include "host/api.h"

class QGameObj;
class QPlayerGameObj;
class QSideRules;

constexpr int kAIFriendlyCount = 9;
constexpr int kAIHostileCount = 5;
constexpr int kAIAreaCount = 5;
inline constexpr DWORD kAIFriendlySpells[kAIFriendlyCount] = {691, 1233, 1235, 617, 687, 1182, 1231, 1181, 1290};
inline constexpr DWORD kAIHostileSpells[kAIHostileCount] = {1093, 1232, 1184, 1357, 1646};
inline constexpr DWORD kAIAreaSpells[kAIAreaCount] = {1160, 707, 1237, 1234, 717};
// The friendly spell whose point is the landing point at the local player's buildings.
constexpr DWORD kAITeleportSpell = 1290;
// The objects a caster looks at in its square.
constexpr LONG kAICastObjects = 20;

// The groups of an area summary.
enum AIAreaGroupIndex {
    AREA_COMPUTER_BUILDINGS = 0,
    AREA_COMPUTER_UNITS = 1,
    AREA_HUMAN_BUILDINGS = 2,
    AREA_HUMAN_UNITS = 3,
};

struct AIAreaGroup {
    LONG count = 0;
    D3DVECTOR centroid = {};        // the mean position
    D3DVECTOR representative = {};  // the position of the object nearest the centroid in x and z
};

// The summary of a list of objects by side (the owner's player type: 2 computer, 1 human; the
// others are left out) and kind.
struct AIAreaSummary {
    QGameObj** objects = nullptr;
    LONG nObjects = 0;
    AIAreaGroup groups[4];
};

// The landing point that the teleport spell's test fills and its cast reads.
extern D3DVECTOR g_aiTeleportPoint;

// Whether the table's entry fits the target (a friendly spell on the caster's own player's
// object, a hostile one on a human player's living unit): 1 with the spell id and the target.
int AI_FriendlySpellFits(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                         QGameObj** outTarget, int index);
int AI_HostileSpellFits(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                        QGameObj** outTarget, int index);
// The first entry that fits from a random start (rand() % n), wrapping round; the target must be
// a unit or a building.
int AI_ChooseFriendlySpell(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                           QGameObj** outTarget);
int AI_ChooseHostileSpell(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                          QGameObj** outTarget);
// Fills the four groups from the summary's objects.
void AI_AnalyseArea(AIAreaSummary* summary);
// Whether the area table's entry fits the summary: 1 with the spell id and the point (a group's
// representative).
int AI_AreaSpellFits(QPlayerGameObj* caster, const AIAreaSummary* summary, const QSideRules* rules, DWORD* spell,
                     D3DVECTOR* point, int index);
int AI_ChooseAreaSpell(QPlayerGameObj* caster, const AIAreaSummary* summary, const QSideRules* rules, DWORD* spell,
                       D3DVECTOR* point);
