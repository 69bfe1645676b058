/*
 * Keeps a doubly linked list of cities, each owning a chain of nodes that point at buildings it
 * does not own, so freeing a city leaves its buildings alone. The manager's calls walk the cities
 * and hand the work to the city concerned, and taking out the last member deletes the city itself.
 * Saving and loading run the same way, the manager's count first and then each city's record.
 * Loading turns stored handles back into buildings, so those must be in use before it runs.
 */
#include "units/city_man.h"

#include <cmath>
#include <new>

#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "units/building.h"
#include "world/terrain_view.h"

QCityMan cityMan;

namespace {

constexpr float kNoCityDistance = 10000.0f;
constexpr float kCircleStep = 36.0f;

// One template serves writer and reader, so the field order of saving and loading cannot drift
// apart. A failed read leaves the city partly filled.
template <typename IO>
bool CityFields(IO& io, QCity& c) {
    if (!io.U32(c.cFlags) || !io.Vec(c.vCenter) || !io.F32(c.radius)) return false;
    for (QCityPlan& p : c.planned)
        if (!io.U32(p.typeId) || !io.U32(p.builder)) return false;
    return true;
}

// Deletes every node of a list by its link to the next, and empties the list.
template <typename T, typename Next>
void DeleteChain(T*& head, Next T::*next) {
    for (T* n = head; n;) {
        // The link is read before the delete, as the node's memory is gone afterwards.
        T* after = n->*next;
        delete n;
        n = after;
    }
    head = nullptr;
}

// The building of a stored handle, when it is one in use.
QBuilding* MemberOf(const ObjHandle& h) {
    if (h.kind != KIND_BUILDING) return nullptr;
    auto* b = dynamic_cast<QBuilding*>(g_procMan.HandleToObject(h));
    return b && b->inUse ? b : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// A city

QCity::~QCity() {
    FreeMembers();
}

void QCity::FreeMembers() {
    DeleteChain(pMembers, &QCityMember::next);
}

int QCity::CountMembers() const {
    int n = 0;
    for (const QCityMember* m = pMembers; m; m = m->next) ++n;
    return n;
}

// Does not look for the building first: adding it twice makes two nodes, and RemoveMember takes
// out one of them per call.
int QCity::AddMember(QBuilding* building) {
    auto* m = new (std::nothrow) QCityMember{building, pMembers, nullptr};
    if (!m) return 0;
    if (pMembers) pMembers->prev = m;
    pMembers = m;
    return 1;
}

int QCity::RemoveMember(QBuilding* building) {
    for (QCityMember* m = pMembers; m; m = m->next) {
        if (m->building != building) continue;
        if (m->prev)
            m->prev->next = m->next;
        else
            pMembers = m->next;
        if (m->next) m->next->prev = m->prev;
        delete m;
        // Losing a building reopens the city, so FindNearest offers it again without
        // includeComplete.
        cFlags &= ~CITY_COMPLETE;
        return 1;
    }
    return 0;
}

int QCity::CountType(LONG typeId) const {
    int n = 0;
    for (const QCityMember* m = pMembers; m; m = m->next)
        if (m->building && m->building->def && m->building->def->id == typeId) ++n;
    return n;
}

QBuilding* QCity::FindMemberOfType(LONG typeId) const {
    for (const QCityMember* m = pMembers; m; m = m->next)
        if (m->building && m->building->def && m->building->def->id == typeId) return m->building;
    return nullptr;
}

void QCity::SetPlace(const D3DVECTOR& centre, float r) {
    vCenter = centre;
    radius = r;
}

int QCity::HasPlanned(DWORD typeId) const {
    for (const QCityPlan& p : planned)
        if (p.typeId == typeId) return 1;
    return 0;
}

// A type id of 0 marks a free slot, so typeId must not be 0: the call would return 1 and the slot
// would still count as free.
int QCity::AddPlanned(DWORD typeId, DWORD builder) {
    for (QCityPlan& p : planned)
        if (p.typeId == 0) {
            p = {typeId, builder};
            return 1;
        }
    return 0;
}

int QCity::RemovePlanned(DWORD typeId, DWORD builder) {
    // Free slots hold {0, 65535}; without this test that pair would match one and be reported as a
    // removed plan.
    if (builder == kNoBuilder) return 0;
    for (QCityPlan& p : planned)
        if (p.typeId == typeId && p.builder == builder) {
            p = QCityPlan{};
            return 1;
        }
    return 0;
}

int QCity::Save(host::FILE* f) {
    RawWriter w(f);
    DWORD n = static_cast<DWORD>(CountMembers());
    // The count goes ahead of the shared fields: 4 + 4 + 12 + 4 + 16 * 8 = 152 bytes before the
    // handles.
    if (!w.U32(n) || !CityFields(w, *this)) return 0;
    for (const QCityMember* m = pMembers; m; m = m->next) {
        ObjHandle h = QProcMan::ObjectToHandle(m->building);
        if (!w.Handle(h)) return 0;
    }
    return 1;
}

int QCity::Load(host::FILE* f) {
    RawReader r(f);
    DWORD n;
    if (!r.U32(n) || !CityFields(r, *this)) return 0;
    // Reads all n handles even when some name no usable building, so the file stands at the next
    // city's record afterwards. Members are added to those already there, which is why the manager
    // loads into a new city.
    for (DWORD i = 0; i < n; ++i) {
        ObjHandle h;
        if (!r.Handle(h)) return 0;
        if (QBuilding* b = MemberOf(h))
            if (!AddMember(b)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The manager

QCityMan::~QCityMan() {
    FreeCities();
}

void QCityMan::FreeCities() {
    DeleteChain(pCities, &QCity::pNext);
}

// Drops the list without freeing it, so Release must come first when cities exist, as in Load.
int QCityMan::Init() {
    Trace("QCityMan::Init()");
    pCities = nullptr;
    return 1;
}

void QCityMan::Release() {
    Trace("QCityMan::Release()");
    FreeCities();
}

int QCityMan::Count() const {
    int n = 0;
    for (const QCity* c = pCities; c; c = c->pNext) ++n;
    return n;
}

QCity* QCityMan::NewCity() {
    auto* c = new (std::nothrow) QCity;
    if (!c) return nullptr;
    c->pNext = pCities;
    if (pCities) pCities->pPrev = c;
    pCities = c;
    return c;
}

int QCityMan::DeleteCity(QCity* city) {
    // Searches by address alone, so a pointer that is not in the list is never followed.
    QCity* c = pCities;
    while (c && c != city) c = c->pNext;
    if (!c) return 0;
    if (c->pPrev) c->pPrev->pNext = c->pNext;
    if (c->pNext) c->pNext->pPrev = c->pPrev;
    if (pCities == c) pCities = c->pNext;
    delete c;
    return 1;
}

QCity* QCityMan::RemoveMember(QBuilding* building) {
    for (QCity* c = pCities; c; c = c->pNext) {
        if (!c->RemoveMember(building)) continue;
        if (c->pMembers) return c;
        DeleteCity(c);
        // Returns at once because c is freed and its pNext can no longer be read.
        return nullptr;
    }
    return nullptr;
}

int QCityMan::AddMember(QCity* city, QBuilding* building) {
    return city ? city->AddMember(building) : 0;
}

QCity* QCityMan::FindNearest(const D3DVECTOR& point, float* distance, int includeComplete) {
    QCity* best = nullptr;
    // Starting at the limit means a city 10000 or more away is never chosen, just as if there were
    // none.
    float bestDistance = kNoCityDistance;
    for (QCity* c = pCities; c; c = c->pNext) {
        // An emptied city can take buildings again, so it is reopened before the test below could
        // skip it.
        if (!c->pMembers) c->cFlags &= ~CITY_COMPLETE;
        if ((c->cFlags & CITY_COMPLETE) && !includeComplete) continue;
        const float dx = c->vCenter.x - point.x, dz = c->vCenter.z - point.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    if (distance) *distance = bestDistance;
    return best;
}

int QCityMan::IsNearAny(const D3DVECTOR& point, float margin) const {
    for (const QCity* c = pCities; c; c = c->pNext) {
        // Height counts here, unlike in FindNearest. With radius 75 and margin 10, a centre 84
        // away is near and one exactly 85 away is not.
        const float dx = c->vCenter.x - point.x, dy = c->vCenter.y - point.y, dz = c->vCenter.z - point.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < c->radius + margin) return 1;
    }
    return 0;
}

QCity* QCityMan::ReleasePlanned(DWORD typeId, DWORD builder) {
    for (QCity* c = pCities; c; c = c->pNext)
        if (c->RemovePlanned(typeId, builder)) return c;
    return nullptr;
}

int QCityMan::Save(host::FILE* f) {
    RawWriter w(f);
    DWORD n = static_cast<DWORD>(Count());
    if (!w.U32(n)) return 0;
    for (QCity* c = pCities; c; c = c->pNext)
        if (!c->Save(f)) return 0;
    return 1;
}

int QCityMan::Load(host::FILE* f) {
    Release();
    Init();
    RawReader r(f);
    DWORD n;
    if (!r.U32(n)) return 0;
    for (DWORD i = 0; i < n; ++i) {
        QCity* c = NewCity();
        // On failure the cities read so far stay in the list, including the one that failed.
        if (!c || !c->Load(f)) return 0;
    }
    return 1;
}

void QCityMan::DrawDebug() {
    if (!g_bShowAIDebug) return;
    for (const QCity* c = pCities; c; c = c->pNext) {
        const bool complete = (c->cFlags & CITY_COMPLETE) != 0;
        DrawTerrainCircle(complete ? 0 : 255, complete ? 255 : 0, 0, &c->vCenter, c->radius, kCircleStep,
                          &g_identityMatrix);
    }
}
