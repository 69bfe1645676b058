// Cities: the list of cities and their members, the planned buildings, the nearest city, the
// records and the debug drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/d3d_recorder.h"
#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "tests/host/d3d_canvas.h"
#include "tests/units/building_world.h"
#include "tests/world/flat_ground.h"
#include "units/city_man.h"
#include "world/terrain.h"

using host::testkit::Harness;
using namespace buildings;

namespace {

// Each test starts the global cityMan empty with Init and ends with Release, so no city reaches
// the next test. The world w supplies the buildings that become members.
struct Cities : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(cityMan.Init(), 1);
    }
    void TearDown() override { cityMan.Release(); }
    QBuilding* Make(const D3DVECTOR& at, LONG type = kMine) { return w.Building(type, at, 1); }
    // Follows pNext from the head, so the vector has the manager's own order, the newest city
    // first. The back links are not looked at here.
    static std::vector<QCity*> List() {
        std::vector<QCity*> out;
        for (QCity* c = cityMan.pCities; c; c = c->pNext) out.push_back(c);
        return out;
    }
    // Gives the members from the head of the city's list, the last one added first.
    static std::vector<QBuilding*> Members(const QCity* c) {
        std::vector<QBuilding*> out;
        for (const QCityMember* m = c->pMembers; m; m = m->next) out.push_back(m->building);
        return out;
    }
    Harness h;
    BuildingWorld w;
};

}  // namespace

TEST_F(Cities, NewCitiesGoToTheHeadAndDeletingOneKeepsTheOthersLinked) {
    QCity* a = cityMan.NewCity();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cFlags, 0u);
    EXPECT_EQ(a->radius, 75.0f);
    EXPECT_EQ(a->vCenter.x, 0.0f);
    // A free slot is type 0 with builder 65535, not all zeros, because 0 is a builder number that
    // a plan may use.
    for (const QCityPlan& p : a->planned) {
        EXPECT_EQ(p.typeId, 0u);
        EXPECT_EQ(p.builder, 65535u);
    }
    QCity* b = cityMan.NewCity();
    QCity* c = cityMan.NewCity();
    EXPECT_EQ(List(), (std::vector<QCity*>{c, b, a}));
    EXPECT_EQ(cityMan.Count(), 3);
    EXPECT_EQ(cityMan.DeleteCity(b), 1);  // not the head
    EXPECT_EQ(List(), (std::vector<QCity*>{c, a}));
    // List() follows only pNext, so the back link needs its own check: with b unlinked, a must
    // point back to c.
    EXPECT_EQ(a->pPrev, c);
    EXPECT_EQ(cityMan.DeleteCity(c), 1);  // the head
    EXPECT_EQ(List(), std::vector<QCity*>{a});
    // This city was never linked by the manager. Deleting it must return 0 and leave the count at
    // 1.
    QCity stray;
    EXPECT_EQ(cityMan.DeleteCity(&stray), 0);
    EXPECT_EQ(cityMan.Count(), 1);
}

TEST_F(Cities, TheLastMemberToLeaveDeletesItsCity) {
    QBuilding* hut = Make({100, 0, 100});
    QBuilding* mill = Make({120, 0, 100});
    QCity* city = cityMan.NewCity();
    ASSERT_EQ(city->AddMember(hut), 1);
    ASSERT_EQ(cityMan.AddMember(city, mill), 1);
    // One building joined through the city and one through the manager. Both ways put the newcomer
    // at the head.
    EXPECT_EQ(Members(city), (std::vector<QBuilding*>{mill, hut}));
    EXPECT_EQ(city->CountType(kMine), 2);
    // Both members are of this type, and the search returns the first in the list, which is the
    // mill.
    EXPECT_EQ(city->FindMemberOfType(kMine), mill);
    EXPECT_EQ(city->FindMemberOfType(kHatchery), nullptr);
    // Set by hand to show that losing a member clears it.
    city->cFlags |= CITY_COMPLETE;
    EXPECT_EQ(cityMan.RemoveMember(mill), city);
    EXPECT_EQ(city->cFlags & CITY_COMPLETE, 0u);
    EXPECT_EQ(city->CountMembers(), 1);
    // A null result has two meanings: no city held the building, or its city was deleted with its
    // last member. Only the count tells them apart, 1 after this call and 0 after the next.
    EXPECT_EQ(cityMan.RemoveMember(mill), nullptr);  // no city holds it
    EXPECT_EQ(cityMan.Count(), 1);
    EXPECT_EQ(cityMan.RemoveMember(hut), nullptr);
    EXPECT_EQ(cityMan.Count(), 0);
}

TEST_F(Cities, PlannedBuildingsFillTheFirstFreeSlotAndLeaveByTheirExactPair) {
    // The city made last is the head, so the one made second is named first, after the order in
    // which the manager searches.
    QCity* second = cityMan.NewCity();
    QCity* first = cityMan.NewCity();
    // Slot i gets type 100 + i and builder i, which fills all 16 slots. One more plan is then
    // refused with 0.
    for (DWORD i = 0; i < 16; ++i) ASSERT_EQ(first->AddPlanned(100 + i, i), 1);
    EXPECT_EQ(first->AddPlanned(200, 1), 0);
    EXPECT_EQ(first->HasPlanned(103), 1);
    EXPECT_EQ(first->RemovePlanned(103, 4), 0);  // not that builder
    EXPECT_EQ(first->RemovePlanned(103, 3), 1);
    EXPECT_EQ(first->HasPlanned(103), 0);
    // Slot 3, just emptied, is the only free one, so the new pair must land there and not at the
    // end.
    EXPECT_EQ(first->AddPlanned(300, 7), 1);
    EXPECT_EQ(first->planned[3].typeId, 300u);
    // Builder 65535 never matches, not even a free slot.
    first->planned[5] = QCityPlan{};
    // The pair asked for is exactly what the free slot holds, so comparing the two values alone
    // would wrongly report a removal.
    EXPECT_EQ(first->RemovePlanned(0, 65535), 0);
    // The manager frees the pair in the first city that holds it, and stops there.
    ASSERT_EQ(second->AddPlanned(300, 7), 1);
    // Both cities now hold the pair. Each call removes one copy, first from the head city and then
    // from the other, and the third call finds none.
    EXPECT_EQ(cityMan.ReleasePlanned(300, 7), first);
    EXPECT_EQ(second->HasPlanned(300), 1);
    EXPECT_EQ(cityMan.ReleasePlanned(300, 7), second);
    EXPECT_EQ(cityMan.ReleasePlanned(300, 7), nullptr);
}

TEST_F(Cities, TheNearestCityIsMeasuredInXAndZAndTheFirstOfEqualOnesStays) {
    float d = 0;
    // The distance is written even when there is no city: it becomes 10000.
    EXPECT_EQ(cityMan.FindNearest({0, 0, 0}, &d, 1), nullptr);
    EXPECT_EQ(d, 10000.0f);
    QCity* far = cityMan.NewCity();
    QCity* tie = cityMan.NewCity();
    QCity* near = cityMan.NewCity();  // the head
    // From (100, 80), far and tie both lie 20 away, on opposite sides in z, and near lies 40 away.
    // The list runs near, tie, far.
    far->SetPlace({100, 0, 100}, 40);
    tie->SetPlace({100, 0, 60}, 40);
    near->SetPlace({140, 500, 80}, 40);  // 40 away in x and z, however high
    near->cFlags |= CITY_COMPLETE;
    // Without a member, near would lose its complete flag during the search and would no longer be
    // skipped.
    near->AddMember(w.Building(kMine, {140, 0, 80}, 1));
    EXPECT_EQ(cityMan.FindNearest({100, 0, 80}, &d, 0), tie);  // the complete one is skipped
    EXPECT_EQ(d, 20.0f);
    // The last argument 1 admits complete cities, but near is still 40 away. Far's equal 20 does
    // not replace tie, which comes earlier in the list.
    EXPECT_EQ(cityMan.FindNearest({100, 0, 80}, &d, 1), tie);  // as near as far: the first kept
    EXPECT_EQ(cityMan.FindNearest({130, 0, 80}, &d, 1), near);
    EXPECT_EQ(d, 10.0f);
    // A complete city without members is complete no more.
    tie->cFlags |= CITY_COMPLETE;
    // The search clears the flag before it decides whether to skip, so tie is still found in this
    // same call.
    EXPECT_EQ(cityMan.FindNearest({100, 0, 80}, &d, 0), tie);
    EXPECT_EQ(tie->cFlags & CITY_COMPLETE, 0u);
}

TEST_F(Cities, NearAnyCityIsMeasuredInThreeDimensionsAgainstTheRadiusAndTheMargin) {
    QCity* c = cityMan.NewCity();
    c->SetPlace({100, 0, 100}, 30);
    struct Row {
        D3DVECTOR point;
        float margin;
        int near;
    };
    // A point is near when its distance is strictly below radius plus margin. With radius 30, 29
    // is near and 30 is not; a margin of 5 admits 34. A margin of -20 leaves 10, and the last
    // point is about 14.1 away.
    const Row rows[] = {
        {{129, 0, 100}, 0, 1}, {{130, 0, 100}, 0, 0}, {{134, 0, 100}, 5, 1},
        {{100, 29, 100}, 0, 1}, {{100, 31, 100}, 0, 0},  // height counts
        {{110, 0, 110}, -20, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(cityMan.IsNearAny(r.point, r.margin), r.near) << r.point.x << " " << r.point.y << " " << r.margin;
}

TEST_F(Cities, ACityRecordIsItsFieldsThenItsMembersAsHandles) {
    QBuilding* hut = Make({100, 0, 100});
    QBuilding* mill = Make({120, 0, 100});
    QCity* c = cityMan.NewCity();
    c->cFlags = 1;
    c->SetPlace({1.5f, 2.5f, 3.5f}, 44);
    c->AddPlanned(7, 8);
    c->AddMember(hut);
    c->AddMember(mill);
    const std::string bytes = RecordBytes([c](host::FILE* f) { return c->Save(f); });
    // The fixed part is 152 bytes: member count, flags, centre and radius take 24, and the 16
    // planned pairs take 128. Each of the two members adds a handle of 8 bytes.
    ASSERT_EQ(bytes.size(), 152u + 16u);
    EXPECT_EQ(U32At(bytes, 0), 2u);
    EXPECT_EQ(U32At(bytes, 4), 1u);
    EXPECT_EQ(F32At(bytes, 8), 1.5f);
    EXPECT_EQ(F32At(bytes, 16), 3.5f);
    EXPECT_EQ(F32At(bytes, 20), 44.0f);
    EXPECT_EQ(U32At(bytes, 24), 7u);
    EXPECT_EQ(U32At(bytes, 28), 8u);
    // The second slot is free and is still written, as type 0 and builder 65535, so the fixed part
    // never changes size.
    EXPECT_EQ(U32At(bytes, 32), 0u);
    EXPECT_EQ(U32At(bytes, 36), 65535u);
    // The low 16 bits of a handle's first word hold the pool index, and its second word holds the
    // kind.
    EXPECT_EQ(U32At(bytes, 152) & 0xFFFF, mill->poolIndex);  // the head first
    EXPECT_EQ(U32At(bytes, 156), static_cast<DWORD>(KIND_BUILDING));
    EXPECT_EQ(U32At(bytes, 160) & 0xFFFF, hut->poolIndex);
    // Cut anywhere: 0.
    QCity back;
    for (size_t cut = 0; cut < bytes.size(); cut += 4)
        EXPECT_EQ(ReadRecord(bytes.substr(0, cut), [&back](host::FILE* f) { return back.Load(f); }), 0) << cut;
}

TEST_F(Cities, AListOfCitiesSavedAndLoadedKeepsEveryCityAndMemberInReversedOrder) {
    std::vector<std::vector<QBuilding*>> members(3);
    for (int i = 0; i < 3; ++i) {
        QCity* c = cityMan.NewCity();
        c->SetPlace({10.0f * i, 0, 0}, 50.0f + i);
        // City i gets i + 1 members, 6 in all, so both the radius and the member count tell the
        // cities apart.
        for (int k = 0; k <= i; ++k) {
            members[static_cast<size_t>(i)].push_back(Make({100.0f + 20 * i, 0, 100.0f + 20 * k}));
            c->AddMember(members[static_cast<size_t>(i)].back());
        }
    }
    const std::vector<QCity*> before = List();
    // Radii and member lists are copied out before loading, because Load replaces the cities that
    // before points to. The buildings stay, so their pointers can still be compared.
    std::vector<float> radii;
    std::vector<std::vector<QBuilding*>> lists;
    for (QCity* c : before) {
        radii.push_back(c->radius);
        lists.push_back(Members(c));
    }
    const std::string bytes = RecordBytes([](host::FILE* f) { return cityMan.Save(f); });
    ASSERT_EQ(bytes.size(), 4u + 3u * 152u + 6u * 8u);
    ASSERT_EQ(ReadRecord(bytes, [](host::FILE* f) { return cityMan.Load(f); }), 1);
    const std::vector<QCity*> after = List();
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Save writes from the head and Load puts each city at the head, which turns the order
        // round: the first city after loading has the radius of the last before, 50. Members turn
        // round the same way.
        EXPECT_EQ(after[i]->radius, radii[2 - i]) << i;
        std::vector<QBuilding*> reversed(lists[2 - i].rbegin(), lists[2 - i].rend());
        EXPECT_EQ(Members(after[i]), reversed) << i;
    }
    // A handle that names no building in use is passed over.
    QBuilding* gone = members[0][0];
    // This is the only member of the first city made. Its handle no longer resolves, so 5 of the 6
    // members return and the load still succeeds.
    gone->Release(0);
    ASSERT_EQ(ReadRecord(bytes, [](host::FILE* f) { return cityMan.Load(f); }), 1);
    int count = 0;
    for (QCity* c : List()) count += c->CountType(kMine);
    EXPECT_EQ(count, 5);
    // A short list fails.
    EXPECT_EQ(ReadRecord(bytes.substr(0, bytes.size() - 3), [](host::FILE* f) { return cityMan.Load(f); }), 0);
}

TEST(CityDrawing, EachCityIsACircleOnTheGroundGreenWhenCompleteWhileTheTestViewIsOn) {
    d3dtest::Device d(8, 8);
    g_pD3DDevice = d.dev;
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    QTerrain t;
    ASSERT_GE(AddFlatSquare(t, 0, 0, 0, 200, 200, 2.0f), 0);
    g_pTerrain = &t;
    ASSERT_EQ(cityMan.Init(), 1);
    QCity* red = cityMan.NewCity();
    red->SetPlace({50, 0, 50}, 20);
    QCity* green = cityMan.NewCity();
    green->SetPlace({100, 0, 100}, 30);
    green->cFlags = CITY_COMPLETE;
    host::D3DRecorder rec;
    cityMan.DrawDebug();
    EXPECT_TRUE(rec.Draws().empty());  // the test view is off
    g_bShowAIDebug = 1;
    cityMan.DrawDebug();
    // Ten lines each (a step of 36 degrees), the head first: from its centre plus its radius in
    // x, one above the ground.
    ASSERT_EQ(rec.Draws().size(), 20u);
    // The green city was made last, so it is drawn first. Its circle starts at x = 100 + 30, and y
    // is the ground's 2 plus 1. The red one starts with draw 10, at x = 50 + 20.
    const D3DLVERTEX first = rec.Draws()[0].Vertex<D3DLVERTEX>(0);
    EXPECT_EQ(first.x, 130.0f);
    EXPECT_EQ(first.z, 100.0f);
    EXPECT_EQ(first.y, 3.0f);
    EXPECT_EQ(first.color, 0xFF00FF00u);
    const D3DLVERTEX second = rec.Draws()[10].Vertex<D3DLVERTEX>(0);
    EXPECT_EQ(second.x, 70.0f);
    EXPECT_EQ(second.color, 0xFFFF0000u);
    // There is no fixture here, so the test itself must reset the globals, before the local
    // terrain and device that they point to are gone.
    g_bShowAIDebug = 0;
    cityMan.Release();
    g_pTerrain = nullptr;
    d.dev->EndScene();
    g_pD3DDevice = nullptr;
}
