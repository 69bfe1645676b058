// The side-rules record: its lists, its release and its record in the level file.
#include "units/side_rules.h"

#include <algorithm>
#include <new>

#include "levels/level.h"
#include "objects/archive.h"
#include "objects/model_type.h"
#include "objects/raw_stream.h"
#include "platform/sysinfo.h"

bool QDefList::Holds(const Q3DObject* def) const {
    return std::find(defs, defs + count, def) != defs + count;
}

bool QDefList::Append(Q3DObject* def) {
    if (Full()) return false;
    defs[count++] = def;
    return true;
}

bool QDefList::Allocate(LONG n) {
    Free();
    defs = new (std::nothrow) Q3DObject*[n]();
    if (!defs) return false;
    capacity = n;
    return true;
}

void QDefList::Free() {
    delete[] defs;
    defs = nullptr;
    count = capacity = 0;
}

QSideRules* GetSideRules(int side) {
    if (!g_pLevel) return nullptr;
    return side == 1 ? &g_pLevel->humanRules : &g_pLevel->computerRules;
}

DWORD SideBit(int side) {
    return side == 1 ? OBJ_HUMAN_ALLOWED : OBJ_COMPUTER_ALLOWED;
}

DWORD SidePlayerBits(int side) {
    DWORD bits = 0;
    for (int p = 0; p < kPlayerCount; ++p)
        if (g_players[p].type == side) bits |= 1u << (MENU_PLAYER_SHIFT + p);
    return bits;
}

QSideRules::~QSideRules() {
    for (QDefList* l : {&giveProjs, &giveSpells, &giveTIs, &allowedProjs, &allowedSpells, &allowedUnits,
                        &allowedBuildings, &allowedTIs, &researchProjs, &researchSpells})
        l->Free();
}

namespace {

struct ListSpec {
    QDefList QSideRules::*list;
    LONG capacity;
    DWORD kind;
};

// Every list with its capacity and kind, in the record's order of fields.
constexpr ListSpec kLists[] = {
    {&QSideRules::giveProjs, kSideProjectiles, KIND_PROJECTILE},
    {&QSideRules::giveSpells, kSideSpells, KIND_SPELL},
    {&QSideRules::giveTIs, kSideTIs, KIND_TI},
    {&QSideRules::allowedProjs, kSideProjectiles, KIND_PROJECTILE},
    {&QSideRules::allowedSpells, kSideSpells, KIND_SPELL},
    {&QSideRules::allowedUnits, kSideUnits, KIND_UNIT},
    {&QSideRules::allowedBuildings, kSideBuildings, KIND_BUILDING},
    {&QSideRules::allowedTIs, kSideTIs, KIND_TI},
    {&QSideRules::researchProjs, kSideProjectiles, KIND_PROJECTILE},
    {&QSideRules::researchSpells, kSideSpells, KIND_SPELL},
};
// The level file's order: the allowed lists with their flag words, then the id lists.
constexpr ListSpec kFlaggedLists[] = {
    {&QSideRules::allowedBuildings, kSideBuildings, KIND_BUILDING},
    {&QSideRules::allowedProjs, kSideProjectiles, KIND_PROJECTILE},
    {&QSideRules::allowedSpells, kSideSpells, KIND_SPELL},
    {&QSideRules::allowedUnits, kSideUnits, KIND_UNIT},
    {&QSideRules::allowedTIs, kSideTIs, KIND_TI},
};
constexpr ListSpec kIdLists[] = {
    {&QSideRules::giveProjs, kSideProjectiles, KIND_PROJECTILE},
    {&QSideRules::giveSpells, kSideSpells, KIND_SPELL},
    {&QSideRules::giveTIs, kSideTIs, KIND_TI},
    {&QSideRules::researchProjs, kSideProjectiles, KIND_PROJECTILE},
    {&QSideRules::researchSpells, kSideSpells, KIND_SPELL},
};

// The type of a stored id, loaded with the kind its list holds; null for anything else.
Q3DObject* StoredType(DWORD id, DWORD kind) {
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, static_cast<LONG>(kind));
    return r.ok == 1 ? dynamic_cast<Q3DObject*>(r.object) : nullptr;
}

}  // namespace

int QSideRules::Init() {
    for (const ListSpec& s : kLists)
        if (!(this->*s.list).Allocate(s.capacity)) return 0;
    researchMoney = 0;
    return 1;
}

void QSideRules::Release() {
    const DWORD p = g_rulesReleasePlayer;
    DWORD clear = p == static_cast<DWORD>(g_sysInfo.localPlayer) ? OBJ_HUMAN_ALLOWED : OBJ_COMPUTER_ALLOWED;
    const DWORD playerBit = p < static_cast<DWORD>(kPlayerCount) ? 1u << (MENU_PLAYER_SHIFT + p) : 0;
    for (const ListSpec& s : kFlaggedLists) {
        const QDefList& l = this->*s.list;
        for (LONG i = 0; i < l.count; ++i) {
            l.defs[i]->flags &= ~playerBit;
            l.defs[i]->objFlags &= ~clear;
        }
    }
    for (const ListSpec& s : kLists)
        (this->*s.list).Free();
}

QDefList* QSideRules::AllowedList(DWORD kind) {
    for (const ListSpec& s : kFlaggedLists)
        if (s.kind == kind) return &(this->*s.list);
    return nullptr;
}

QDefList* QSideRules::GivenList(DWORD kind) {
    for (int i = 0; i < 3; ++i)
        if (kIdLists[i].kind == kind) return &(this->*kIdLists[i].list);
    return nullptr;
}

namespace {

template <typename IO>
bool ValuesIO(QSideRules& r, IO& io) {
    DWORD points = static_cast<DWORD>(r.projProd);
    bool ok = io.U32(points);
    r.projProd = static_cast<LONG>(points);
    for (LONG& x : r.startRes)
        ok = ok && io.I32(x);
    return ok && io.I32(r.slaves) && io.I32(r.researchMoney);
}

}  // namespace

int QSideRules::Save(host::FILE* f) {
    RawWriter w(f);
    for (const ListSpec& s : kFlaggedLists) {
        QDefList& l = this->*s.list;
        DWORD n = static_cast<DWORD>(l.count);
        if (!w.U32(n)) return 0;
        for (LONG i = 0; i < l.count; ++i) {
            DWORD id = static_cast<DWORD>(l.defs[i]->id);
            if (!w.U32(id) || !w.U32(l.defs[i]->objFlags) || !w.U32(l.defs[i]->flags)) return 0;
        }
    }
    for (const ListSpec& s : kIdLists) {
        QDefList& l = this->*s.list;
        DWORD n = static_cast<DWORD>(l.count);
        if (!w.U32(n)) return 0;
        for (LONG i = 0; i < l.count; ++i) {
            DWORD id = static_cast<DWORD>(l.defs[i]->id);
            if (!w.U32(id)) return 0;
        }
    }
    return ValuesIO(*this, w) ? 1 : 0;
}

int QSideRules::Load(host::FILE* f) {
    Release();
    if (Init() != 1) return 0;
    RawReader r(f);
    for (const ListSpec& s : kFlaggedLists) {
        QDefList& l = this->*s.list;
        DWORD n;
        if (!r.U32(n) || n > static_cast<DWORD>(l.capacity)) return 0;
        for (DWORD i = 0; i < n; ++i) {
            DWORD id, objFlags, menuFlags;
            if (!r.U32(id) || !r.U32(objFlags) || !r.U32(menuFlags)) return 0;
            Q3DObject* def = StoredType(id, s.kind);
            if (!def) return 0;
            def->objFlags = objFlags;
            def->flags = menuFlags;
            l.Append(def);
        }
    }
    for (const ListSpec& s : kIdLists) {
        QDefList& l = this->*s.list;
        DWORD n;
        if (!r.U32(n) || n > static_cast<DWORD>(l.capacity)) return 0;
        for (DWORD i = 0; i < n; ++i) {
            DWORD id;
            if (!r.U32(id)) return 0;
            Q3DObject* def = StoredType(id, s.kind);
            if (!def) return 0;
            l.Append(def);
        }
    }
    return ValuesIO(*this, r) ? 1 : 0;
}
