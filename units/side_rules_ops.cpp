// The operations on a side's rules: allowing, giving, clearing and flagging types, and the
// side's values. The console, the level presets, the item-buy screen and the level loader call
// them.
#include <algorithm>

#include "objects/archive.h"
#include "objects/model_type.h"
#include "units/side_rules.h"

namespace {

// The full code of each kind's lists.
int FullCode(DWORD kind) {
    switch (kind) {
        case KIND_UNIT: return SIDE_UNITS_FULL;
        case KIND_BUILDING: return SIDE_BUILDINGS_FULL;
        case KIND_PROJECTILE: return SIDE_PROJECTILES_FULL;
        case KIND_SPELL: return SIDE_SPELLS_FULL;
        default: return SIDE_TIS_FULL;
    }
}

// The type of that name and kind in the game archive, loaded; null when there is none.
Q3DObject* NamedType(const char* name, DWORD kind) {
    const LONG id = name ? g_kdf.FindId(name, kind) : 0;
    if (!id) return nullptr;
    const KdfRecord r = g_kdf.LoadRecord(id, 1, static_cast<LONG>(kind));
    return r.ok == 1 ? dynamic_cast<Q3DObject*>(r.object) : nullptr;
}

// The type of an id, of whatever kind its record has.
Q3DObject* TypeOfId(DWORD id) {
    return dynamic_cast<Q3DObject*>(g_kdf.LoadObject(static_cast<LONG>(id), 1));
}

void SetBits(Q3DObject* def, DWORD sideBit, DWORD playerBits) {
    def->objFlags |= sideBit;
    def->flags |= playerBits;
}

void FlagList(const QDefList& l, int side) {
    const DWORD sideBit = SideBit(side), playerBits = SidePlayerBits(side);
    for (LONG i = 0; i < l.count; ++i)
        SetBits(l.defs[i], sideBit, playerBits);
}

void AppendUnlessHeld(QDefList& l, Q3DObject* def) {
    if (!l.Holds(def)) l.Append(def);
}

// The type of that name into the list (allowed or researchable) unless it is there: the full
// code before any look-up; the side bit when asked.
int AddNamed(QDefList QSideRules::*list, DWORD kind, const char* name, int side, bool sideBit) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    QDefList& l = r->*list;
    if (l.Full()) return FullCode(kind);
    Q3DObject* def = NamedType(name, kind);
    if (!def) return SIDE_NOT_FOUND;
    AppendUnlessHeld(l, def);
    if (sideBit) def->objFlags |= SideBit(side);
    return SIDE_OK;
}

// Giving by name: nothing when the give list is full or holds the type; then every given type
// of the kind is flagged and allowed.
int GiveNamed(QDefList QSideRules::*given, QDefList QSideRules::*allowed, DWORD kind, const char* name,
              int side) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    QDefList& g = r->*given;
    if (g.Full()) return SIDE_OK;
    Q3DObject* def = NamedType(name, kind);
    if (!def) return SIDE_NOT_FOUND;
    if (g.Holds(def)) return SIDE_OK;
    g.Append(def);
    FlagList(g, side);
    for (LONG i = 0; i < g.count; ++i)
        AppendUnlessHeld(r->*allowed, g.defs[i]);
    return SIDE_OK;
}

int FlagAllowed(QDefList QSideRules::*list, int side) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    FlagList(r->*list, side);
    return SIDE_OK;
}

// The allowed or given list of a kind, chosen by the record's function.
using ListOfKind = QDefList* (QSideRules::*)(DWORD);

// Clears the side bit (when given) and the side's player bits of every type of the kind's list,
// then empties it.
int ClearList(ListOfKind listOf, DWORD kind, int side, DWORD sideBit) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    QDefList* l = (r->*listOf)(kind);
    if (!l) return SIDE_NOT_FOUND;
    const DWORD playerBits = SidePlayerBits(side);
    for (LONG i = 0; i < l->count; ++i) {
        l->defs[i]->objFlags &= ~sideBit;
        l->defs[i]->flags &= ~playerBits;
    }
    l->count = 0;
    return SIDE_OK;
}

// The type of an id (of whatever kind its record has) into the list of its kind, with the side
// bit (when given) and the side's player bits; nothing on a full list.
int AddById(ListOfKind listOf, DWORD id, int side, DWORD sideBit) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    Q3DObject* def = TypeOfId(id);
    QDefList* l = def ? (r->*listOf)(def->kind) : nullptr;
    if (!l) return SIDE_NOT_FOUND;
    if (l->Full()) return FullCode(def->kind);
    SetBits(def, sideBit, SidePlayerBits(side));
    l->Append(def);
    return SIDE_OK;
}

// A value of the side's record, set by the function.
template <typename F>
int WithRules(int side, F f) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    f(*r);
    return SIDE_OK;
}

}  // namespace

int ClearAllowed(DWORD kind, int side) {
    return ClearList(&QSideRules::AllowedList, kind, side, SideBit(side));
}

int ClearGiven(DWORD kind, int side) {
    return ClearList(&QSideRules::GivenList, kind, side, 0);
}

int AllowById(DWORD id, int side) {
    return AddById(&QSideRules::AllowedList, id, side, SideBit(side));
}

int GiveById(DWORD id, int side) {
    return AddById(&QSideRules::GivenList, id, side, 0);
}

int AllowGiven(int side) {
    QSideRules* r = GetSideRules(side);
    if (!r) return SIDE_INIT_ERROR;
    for (DWORD kind : {KIND_PROJECTILE, KIND_SPELL, KIND_TI}) {
        const QDefList& g = *r->GivenList(kind);
        FlagList(g, side);
        for (LONG i = 0; i < g.count; ++i)
            AppendUnlessHeld(*r->AllowedList(kind), g.defs[i]);
    }
    return SIDE_OK;
}

int AllowUnit(const char* name, int side) {
    return AddNamed(&QSideRules::allowedUnits, KIND_UNIT, name, side, false);
}

int AllowBuilding(const char* name, int side) {
    return AddNamed(&QSideRules::allowedBuildings, KIND_BUILDING, name, side, false);
}

int AllowProj(const char* name, int side) {
    return AddNamed(&QSideRules::allowedProjs, KIND_PROJECTILE, name, side, true);
}

int AllowSpell(const char* name, int side) {
    return AddNamed(&QSideRules::allowedSpells, KIND_SPELL, name, side, true);
}

int AllowTI(const char* name, int side) {
    return AddNamed(&QSideRules::allowedTIs, KIND_TI, name, side, false);
}

int GiveProj(const char* name, int side) {
    return GiveNamed(&QSideRules::giveProjs, &QSideRules::allowedProjs, KIND_PROJECTILE, name, side);
}

int GiveSpell(const char* name, int side) {
    return GiveNamed(&QSideRules::giveSpells, &QSideRules::allowedSpells, KIND_SPELL, name, side);
}

int GiveTI(const char* name, int side) {
    return GiveNamed(&QSideRules::giveTIs, &QSideRules::allowedTIs, KIND_TI, name, side);
}

int SetProjProd(LONG amount, int side) {
    return WithRules(side, [&](QSideRules& r) { r.projProd = std::max(amount, 0); });
}

int SetResearchMoney(LONG amount, int side) {
    return WithRules(side, [&](QSideRules& r) { r.researchMoney = std::max(amount, 0); });
}

int SetSideRes(const LONG amounts[kResourceCount], int side) {
    return WithRules(side, [&](QSideRules& r) { std::copy(amounts, amounts + kResourceCount, r.startRes); });
}

int AddSideRes(const LONG amounts[kResourceCount], int side) {
    return WithRules(side, [&](QSideRules& r) {
        // Wrapping round rather than overflowing: the amounts come from typed commands.
        for (int i = 0; i < kResourceCount; ++i)
            r.startRes[i] = static_cast<LONG>(static_cast<DWORD>(r.startRes[i]) + static_cast<DWORD>(amounts[i]));
    });
}

int SetSideSlaves(LONG count, int side) {
    return WithRules(side, [&](QSideRules& r) { r.slaves = std::max(count, 0); });
}

int ClearResearchable(int side) {
    return WithRules(side, [](QSideRules& r) { r.researchProjs.count = r.researchSpells.count = 0; });
}

int AddResearchableProj(const char* name, int side) {
    return AddNamed(&QSideRules::researchProjs, KIND_PROJECTILE, name, side, false);
}

int AddResearchableSpell(const char* name, int side) {
    return AddNamed(&QSideRules::researchSpells, KIND_SPELL, name, side, false);
}

int FlagAllowedUnits(int side) {
    return FlagAllowed(&QSideRules::allowedUnits, side);
}

int FlagAllowedBuildings(int side) {
    return FlagAllowed(&QSideRules::allowedBuildings, side);
}

int FlagAllowedSpells(int side) {
    return FlagAllowed(&QSideRules::allowedSpells, side);
}

int FlagAllowedProjs(int side) {
    return FlagAllowed(&QSideRules::allowedProjs, side);
}

int FlagAllowedTIs(int side) {
    return FlagAllowed(&QSideRules::allowedTIs, side);
}

int FlagAllAllowed(int side) {
    for (int (*flag)(int) : {FlagAllowedUnits, FlagAllowedBuildings, FlagAllowedSpells, FlagAllowedProjs,
                             FlagAllowedTIs})
        if (int rc = flag(side); rc != SIDE_OK) return rc;
    return SIDE_OK;
}
