// The side-rules record: its lists, its release and its record in the level file.
#include "units/side_rules.h"

#include <algorithm>
#include <new>

#include "levels/level.h"
#include "objects/archive.h"
#include "objects/model_type.h"
#include "objects/raw_stream.h"
#include "platform/sysinfo.h"

// Keeps the type lists of a side and moves them to and from the level file. One table, kLists,
// gives each list's capacity, kind and place in the file; Init, Release, Save and Load all walk
// it, so they agree on the layout. The lists point to types they do not own, and the permission
// bits live in those types, so Release has to clear the bits while the lists still exist. Load
// starts with Release and Init, then replaces the flag words of each allowed type it reads.
bool QDefList::Holds(const Q3DObject* def) const {
    return ListHolds<const Q3DObject*>(defs, count, def) == 1;
}

bool QDefList::Append(Q3DObject* def) {
    if (Full()) return false;
    defs[count++] = def;
    return true;
}

// Frees any earlier array first, so it can be called again. The capacity is set only on success;
// after a failure it is 0 and the list counts as full.
bool QDefList::Allocate(LONG n) {
    Free();
    defs = new (std::nothrow) Q3DObject*[n]();
    if (!defs) return false;
    capacity = n;
    return true;
}

// Deletes the array but not the types in it. The reset makes a second call harmless.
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

// With players 0 and 1 on the side the result is 0x03000000, bits 24 and 25.
DWORD SidePlayerBits(int side) {
    DWORD bits = 0;
    for (int p = 0; p < kPlayerCount; ++p)
        if (g_players[p].type == side) bits |= 1u << (MENU_PLAYER_SHIFT + p);
    return bits;
}

namespace {

struct ListSpec {
    QDefList QSideRules::*list;
    LONG capacity;
    DWORD kind;
    bool allowed;  // an allowed list: its entries carry their flag words in the level file
};

// The ten lists in the level file's order: the allowed lists, then the give and the
// researchable lists.
constexpr ListSpec kLists[] = {
    {&QSideRules::allowedBuildings, kSideBuildings, KIND_BUILDING, true},
    {&QSideRules::allowedProjs, kSideProjectiles, KIND_PROJECTILE, true},
    {&QSideRules::allowedSpells, kSideSpells, KIND_SPELL, true},
    {&QSideRules::allowedUnits, kSideUnits, KIND_UNIT, true},
    {&QSideRules::allowedTIs, kSideTIs, KIND_TI, true},
    {&QSideRules::giveProjs, kSideProjectiles, KIND_PROJECTILE, false},
    {&QSideRules::giveSpells, kSideSpells, KIND_SPELL, false},
    {&QSideRules::giveTIs, kSideTIs, KIND_TI, false},
    {&QSideRules::researchProjs, kSideProjectiles, KIND_PROJECTILE, false},
    {&QSideRules::researchSpells, kSideSpells, KIND_SPELL, false},
};
// An index into kLists that also serves as the number of allowed lists before it; it must follow
// any change to the table's order.
constexpr int kGiveLists = 5;  // the first of the three give lists

// The type of a stored id, loaded with the kind its list holds; null for anything else.
Q3DObject* StoredType(DWORD id, DWORD kind) {
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, static_cast<LONG>(kind));
    return r.ok == 1 ? dynamic_cast<Q3DObject*>(r.object) : nullptr;
}

// The list of the kind among specs [first, first + n), or null.
QDefList* ListOf(QSideRules& r, DWORD kind, int first, int n) {
    // The range matters because a kind can occur in several groups: KIND_PROJECTILE stands at
    // indexes 1, 5 and 8. AllowedList searches 0 to 4 and GivenList 5 to 7.
    for (int i = first; i < first + n; ++i)
        if (kLists[i].kind == kind) return &(r.*kLists[i].list);
    return nullptr;
}

template <typename IO>
bool ValuesIO(QSideRules& r, IO& io) {
    // The copy lets a signed member pass through the unsigned call; when writing, the assignment
    // back changes nothing.
    DWORD points = static_cast<DWORD>(r.projProd);
    bool ok = io.U32(points);
    r.projProd = static_cast<LONG>(points);
    for (LONG& x : r.startRes)
        ok = ok && io.I32(x);
    return ok && io.I32(r.slaves) && io.I32(r.researchMoney);
}

}  // namespace

// Frees the arrays only; unlike Release it leaves the types' flag bits as they are.
QSideRules::~QSideRules() {
    for (const ListSpec& s : kLists)
        (this->*s.list).Free();
}

int QSideRules::Init() {
    for (const ListSpec& s : kLists)
        if (!(this->*s.list).Allocate(s.capacity)) return 0;
    researchMoney = 0;
    return 1;
}

// The caller must set g_rulesReleasePlayer first, since it decides which bits are cleared.
void QSideRules::Release() {
    const DWORD p = g_rulesReleasePlayer;
    const DWORD clear = p == static_cast<DWORD>(g_sysInfo.localPlayer) ? OBJ_HUMAN_ALLOWED : OBJ_COMPUTER_ALLOWED;
    // A number outside the players, including a negative one turned unsigned, gives 0, so no menu
    // flag is cleared and no shift goes out of range.
    const DWORD playerBit = p < static_cast<DWORD>(kPlayerCount) ? 1u << (MENU_PLAYER_SHIFT + p) : 0;
    for (const ListSpec& s : kLists) {
        QDefList& l = this->*s.list;
        for (LONG i = 0; s.allowed && i < l.count; ++i) {
            l.defs[i]->flags &= ~playerBit;
            l.defs[i]->objFlags &= ~clear;
        }
        l.Free();
    }
}

QDefList* QSideRules::AllowedList(DWORD kind) {
    return ListOf(*this, kind, 0, kGiveLists);
}

QDefList* QSideRules::GivenList(DWORD kind) {
    return ListOf(*this, kind, kGiveLists, 3);
}

int QSideRules::Save(host::FILE* f) {
    RawWriter w(f);
    for (const ListSpec& s : kLists) {
        QDefList& l = this->*s.list;
        DWORD n = static_cast<DWORD>(l.count);
        if (!w.U32(n)) return 0;
        for (LONG i = 0; i < l.count; ++i) {
            DWORD id = static_cast<DWORD>(l.defs[i]->id);
            if (!w.U32(id)) return 0;
            if (s.allowed && (!w.U32(l.defs[i]->objFlags) || !w.U32(l.defs[i]->flags))) return 0;
        }
    }
    // An empty record is ten counts, 40 bytes, and these eight values, 32 bytes: 72 in all.
    return ValuesIO(*this, w) ? 1 : 0;
}

int QSideRules::Load(host::FILE* f) {
    Release();
    if (Init() != 1) return 0;
    RawReader r(f);
    for (const ListSpec& s : kLists) {
        QDefList& l = this->*s.list;
        DWORD n;
        // Checking the count first means Append below cannot find the list full: 64 units pass, 65
        // are refused before any entry is read.
        if (!r.U32(n) || n > static_cast<DWORD>(l.capacity)) return 0;
        for (DWORD i = 0; i < n; ++i) {
            DWORD id, objFlags = 0, menuFlags = 0;
            if (!r.U32(id) || (s.allowed && (!r.U32(objFlags) || !r.U32(menuFlags)))) return 0;
            Q3DObject* def = StoredType(id, s.kind);
            if (!def) return 0;
            if (s.allowed) {
                def->objFlags = objFlags;
                def->flags = menuFlags;
            }
            l.Append(def);
        }
    }
    return ValuesIO(*this, r) ? 1 : 0;
}
