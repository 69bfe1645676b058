// Cities: the groups of buildings around a centre with which the computer players plan where
// they build. Each city lists its member buildings and up to 16 planned buildings (a building
// type that a named builder unit is on its way to put up); QCityMan (the global cityMan) keeps
// every city of the running level in one list. New members and new cities go to the head of
// their lists, so each save and load reverses both.
//
// City record of the level file (little-endian, 152 + 8 n bytes): u32 member count n; u32
// cFlags; vCenter (3 x f32); f32 radius; 16 planned slots {u32 building type id, u32 builder unit
// pool index}; the n members as ObjHandles. The manager's record: u32 city count, then the cities
// in list order.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QBuilding;

constexpr DWORD CITY_COMPLETE = 0x1;
constexpr int kCityPlanned = 16;
constexpr DWORD kNoBuilder = 65535;
constexpr float kCityRadius = 75.0f;
constexpr int kCityRecordSize = 152;  // without the members

// One member of a city.
struct QCityMember {
    QBuilding* building;
    QCityMember* next;
    QCityMember* prev;
};

// A planned building: the type a builder is on its way to put up; {0, 65535} is a free slot.
struct QCityPlan {
    DWORD typeId = 0;
    DWORD builder = kNoBuilder;
};

class QCity {
public:
    QCity() = default;
    // Frees the member nodes (not the buildings).
    ~QCity();
    QCity(const QCity&) = delete;
    QCity& operator=(const QCity&) = delete;

    int CountMembers() const;
    // A node for the building at the head of the members: 1, or 0 when it cannot be allocated.
    int AddMember(QBuilding* building);
    // Takes the building's node out and clears the complete bit: 1 when it was a member.
    int RemoveMember(QBuilding* building);
    // The members of that building type id.
    int CountType(LONG typeId) const;
    // The first member of that type, or null.
    QBuilding* FindMemberOfType(LONG typeId) const;
    void SetPlace(const D3DVECTOR& centre, float r);
    // 1 when a planned slot holds the type.
    int HasPlanned(DWORD typeId) const;
    // Fills the first slot whose type is 0: 1, or 0 when all 16 are used.
    int AddPlanned(DWORD typeId, DWORD builder);
    // Frees the slot that holds exactly that pair: 1 when found; 0 at once for builder 65535.
    int RemovePlanned(DWORD typeId, DWORD builder);
    // The record above: 1, or 0 at the first failed write (or read, or allocation). Load adds
    // the members at the head, one per handle that names a building in use; others are passed over.
    int Save(host::FILE* f);
    int Load(host::FILE* f);
    // Frees every member node.
    void FreeMembers();

    DWORD cFlags = 0;
    D3DVECTOR vCenter = {0, 0, 0};
    float radius = kCityRadius;
    QCityMember* pMembers = nullptr;
    QCity* pNext = nullptr;
    QCity* pPrev = nullptr;
    QCityPlan planned[kCityPlanned];
};

class QCityMan : public QResource {
public:
    ~QCityMan() override;

    // Empties the list; 1.
    int Init() override;
    // Frees every city with its member nodes; the list is empty.
    void Release() override;

    int Count() const;
    // A city at the head of the list: no flags, centre (0, 0, 0), radius 75.0, no members, every
    // planned slot free; null when it cannot be allocated.
    QCity* NewCity();
    // Unlinks and frees a city of the list (its member nodes, not the buildings): 1, or 0 when
    // the city is not in the list.
    int DeleteCity(QCity* city);
    // Takes the building out of the first city that holds it; a city left without members is
    // deleted. The city, or null when deleted or when no city held the building.
    QCity* RemoveMember(QBuilding* building);
    int AddMember(QCity* city, QBuilding* building);
    // The city whose centre lies nearest in x and z (a strictly nearer one replaces the best),
    // complete ones only when asked; a city without members loses its complete bit on the way.
    // With none, the distance is 10000.0 and the result null.
    QCity* FindNearest(const D3DVECTOR& point, float* distance, int includeComplete);
    // 1 when some city's centre lies nearer than its radius plus the margin (in 3D).
    int IsNearAny(const D3DVECTOR& point, float margin) const;
    // Frees the planned pair in the first city that holds it: that city, or null.
    QCity* ReleasePlanned(DWORD typeId, DWORD builder);
    // The manager's record: 1, or 0 at the first failed write, read or allocation. Load empties
    // the list first and creates each city at the head.
    int Save(host::FILE* f);
    int Load(host::FILE* f);
    // While the test view is on: each city as a circle on the ground at its centre with its
    // radius, green when complete and red otherwise.
    void DrawDebug();

    QCity* pCities = nullptr;

private:
    void FreeCities();
};

extern QCityMan cityMan;
