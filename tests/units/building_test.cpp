// The building's start from its type, its slaves, selling it, what it may clone, the resource
// sources in its range, its release in order, and its two records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/batch_map_man.h"
#include "levels/building_ai.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "tests/units/building_world.h"
#include "units/city_man.h"
#include "units/occupancy.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/static_obj.h"
#include "units/weapon.h"
#include "world/emitter.h"
#include "world/terrain.h"

using host::testkit::Harness;
using namespace buildings;

namespace {

// Each test gets its own harness and world, and SetUp stops the test if the world did not come up.
// The test view, the debug switch, the open batch map and the cities are globals outside these two
// members, so TearDown puts them back; a value left set would leak into the next test.
struct Buildings : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    void TearDown() override {
        g_bTestMode = 0;
        g_bShowAIDebug = 0;
        batchMapMan.open = 0;
        cityMan.Release();
    }
    // Goes through the pool manager as the game does and sets the position only afterwards, so
    // what the building does at creation runs before it stands at `at`. A param of 1 stands for a
    // building coming from the level file, whose docks are left empty.
    QBuilding* Make(LONG type, int player = 0, const D3DVECTOR& at = {100, 0, 100}, DWORD param = 0) {
        SpawnInfo s;
        s.defId = static_cast<DWORD>(type);
        s.player = static_cast<BYTE>(player);
        s.param = param;
        QBuilding* b = g_procMan.CreateBuilding(s);
        EXPECT_NE(b, nullptr);
        if (b) b->SetPosition(at, 1);
        return b;
    }
    // A passenger inside the building, carried and invulnerable.
    QUnit* Passenger(QBuilding* b) {
        // Writes the same links by hand that a carried unit has: the owner, the flag and the slot
        // in the passenger list. The slot index is not checked, so the caller has to stay within
        // the list's size.
        QUnit* u = w.Unit(units::kWalker, {b->vPos.x, 0, b->vPos.z}, b->iPlayer);
        u->owner = b;
        u->oFlags |= OF_INVULNERABLE;
        b->pPassengers[b->nPassengers++] = u;
        return u;
    }
    Harness h;
    BuildingWorld w;
};

std::string RawOf(QBuilding* b) {
    return RecordBytes([b](host::FILE* f) { return b->SaveRaw(f); });
}

// Hands on LoadRaw's own answer, 1 for a record read whole and 0 for a refused one, so that tests
// can feed it damaged bytes.
int LoadInto(QBuilding* b, const std::string& bytes) {
    return ReadRecord(bytes, [b](host::FILE* f) { return b->LoadRaw(f); });
}

// Overwrites four bytes in place, so the record keeps its length and the later offsets still hold.
void PutU32At(std::string& b, size_t at, DWORD v) {
    b.replace(at, 4, U32Bytes(v));
}

constexpr size_t kPart = 448;  // the owned object's record before the building's part

}  // namespace

TEST_F(Buildings, InitTakesTheTypesTemplatesClearsTheRestAndArmsTheDocks) {
    // Set on the type before the building is made, because the flags are taken over at creation;
    // the check below looks for this very value on the instance.
    BuildingWorld::Type(kMine)->bFlags = 0x800060;
    // The same seed is set again further down to repeat the draws. That only works while creating
    // and placing the building draws nothing ahead of the controller's timers.
    host::srand(13);
    QBuilding* b = Make(kMine);
    EXPECT_EQ(b->bFlags, 0x800060u);
    EXPECT_EQ(b->maxProdTime, 3.0f);
    EXPECT_EQ(b->BuildingType(), BuildingWorld::Type(kMine));
    EXPECT_EQ(b->IsCurrentAction(BUILDING_ACTION_STAND), 1);
    for (auto [value, name] : {std::pair{b->nSlaves, "nSlaves"}, {b->nSlavesWorking, "nSlavesWorking"},
                               {b->nPassengers, "nPassengers"}, {b->nWorkUnits, "nWorkUnits"},
                               {b->bBlinkOn, "bBlinkOn"}, {b->iMinedRes, "iMinedRes"}})
        EXPECT_EQ(value, 0) << name;
    for (float value : {b->cloneTime, b->maxCloneTime, b->blinkTime, b->prodTime, b->workTime, b->hpAcc, b->armAcc,
                        b->repairTime, b->smokeTime, b->autoTargetTime})
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    EXPECT_EQ(b->pConstructor, nullptr);
    EXPECT_EQ(b->pLink, nullptr);
    EXPECT_TRUE(std::all_of(b->pResSource, b->pResSource + 5, [](QStatic* s) { return !s; }));
    // The controller is attached, each timer a share of its period (four draws).
    ASSERT_NE(b->pAI, nullptr);
    EXPECT_EQ(b->pAI->Building(), b);
    // Replays the draws in timer order. A draw of 0 gives 0 and one of 32767 gives the whole
    // period, so both ends of the range are possible and the bounds below are inclusive.
    host::srand(13);
    for (int i = 0; i < kBuildingAITimers; ++i) {
        const float expected = static_cast<float>(host::rand()) / 32767.0f * kBuildingAIPeriods[i];
        EXPECT_EQ(b->pAI->timers[i], expected) << i;
        EXPECT_GE(b->pAI->timers[i], 0.0f);
        EXPECT_LE(b->pAI->timers[i], kBuildingAIPeriods[i]);
    }
    // A tower gets its dock's first weapon, unless the level file fills its docks.
    QBuilding* tower = Make(kTower, 0, {150, 0, 100});
    ASSERT_GT(tower->nDocks, 0);
    ASSERT_NE(tower->docks[0].object, nullptr);
    EXPECT_EQ(tower->docks[0].object->def->id, owned::kGunA);
    QBuilding* loaded = Make(kTower, 0, {200, 0, 100}, 1);
    EXPECT_EQ(loaded->docks[0].object, nullptr);
}

TEST_F(Buildings, SlavesArePlacedAssignedAndGivenBack) {
    QBuilding* b = Make(kMine);
    QPlayer& p = g_players[0];
    const DWORD bolt = static_cast<DWORD>(kBolt), dud = static_cast<DWORD>(kDud);
    // Taking needs that many free slaves of the owner.
    p.nSlavesWorking = 97;
    // With 97 already at work, fewer than four slaves are free. The request is refused whole:
    // neither the building's nor the player's count moves, rather than the free ones being handed
    // over.
    EXPECT_EQ(b->TakeSlaves(4), 0);
    EXPECT_EQ(b->nSlaves, 0);
    EXPECT_EQ(p.nSlavesWorking, 97);
    p.nSlavesWorking = 0;
    ASSERT_EQ(b->TakeSlaves(4), 1);
    EXPECT_EQ(b->nSlaves, 4);
    EXPECT_EQ(p.nSlavesWorking, 4);
    // Giving back needs that many idle ones.
    b->nSlavesWorking = 3;
    // Four held less three working leaves one idle, so two cannot be given. With none working all
    // four are idle, and giving two lowers both the building's and the player's count to 2.
    EXPECT_EQ(b->GiveBackSlaves(2), 0);
    EXPECT_EQ(b->nSlaves, 4);
    b->nSlavesWorking = 0;
    EXPECT_EQ(b->GiveBackSlaves(2), 1);
    EXPECT_EQ(b->nSlaves, 2);
    EXPECT_EQ(p.nSlavesWorking, 2);
    // An assignment needs one idle slave and adds all it is given, up to 255 on its counter.
    b->nSlaves = 1;
    // One held and none working is one idle slave, which is enough to let all three in. Working
    // then stands at 3 against 1 held, so idle is below zero and the next assignment is refused.
    EXPECT_EQ(b->AddProdProjSlaves(bolt, 3), 1);
    EXPECT_EQ(b->nProdProjSlaves[0], 3);
    EXPECT_EQ(b->nSlavesWorking, 3);
    EXPECT_EQ(b->AddProdProjSlaves(dud, 1), 0);  // no idle slave left
    b->nSlaves = 300;
    b->nProdProjSlaves[1] = 250;
    b->nSlavesWorking = 253;
    // 300 held less 253 working leaves 47 idle, so the call is accepted. The counter has room for
    // 5 of the 10, going from 250 to 255, and only those 5 count as working: 253 + 5 = 258. Both
    // sums have to move by the same amount, or clearing would not end at 0.
    EXPECT_EQ(b->AddProdProjSlaves(dud, 10), 1);
    EXPECT_EQ(b->nProdProjSlaves[1], 255);
    EXPECT_EQ(b->nSlavesWorking, 258);
    EXPECT_EQ(b->AddProdProjSlaves(static_cast<DWORD>(owned::kShell), 1), 0);  // not in the list
    EXPECT_EQ(b->AddResProjSlaves(bolt, 1), 0);                                 // an empty list
    // Removing stops at 0; an empty counter and a foreign id answer 0.
    EXPECT_EQ(b->RemoveProdProjSlaves(bolt, 5), 1);
    EXPECT_EQ(b->nProdProjSlaves[0], 0);
    EXPECT_EQ(b->nSlavesWorking, 255);
    EXPECT_EQ(b->RemoveProdProjSlaves(bolt, 1), 0);
    EXPECT_EQ(b->RemoveProdProjSlaves(static_cast<DWORD>(owned::kShell), 1), 0);
    // Clearing takes each counter off the working slaves.
    b->ClearProdProjSlaves();
    // The Dud counter held 255 and the Bolt counter 0, exactly the 255 still working, so the sum
    // ends at 0.
    EXPECT_EQ(b->nProdProjSlaves[1], 0);
    EXPECT_EQ(b->nSlavesWorking, 0);
    // Releasing clears the tables and gives every slave back.
    p.nSlavesWorking = 10;
    b->nSlaves = 6;
    b->nProdProjSlaves[0] = 2;
    b->nSlavesWorking = 2;
    // The player's 10 include the 6 held here, so 4 remain for other buildings. What is taken off
    // is the slaves held, not the 2 assigned.
    b->ReleaseSlaves();
    EXPECT_EQ(b->nProdProjSlaves[0], 0);
    EXPECT_EQ(b->nSlavesWorking, 0);
    EXPECT_EQ(b->nSlaves, 0);
    EXPECT_EQ(p.nSlavesWorking, 4);
}

TEST_F(Buildings, TheSlaveTablesCoverTheFirstSixteenEntriesOfALongerList) {
    QBuildingType* t = BuildingWorld::Type(kMine);
    // Twenty production entries: sixteen Duds, then four Bolts beyond the tables.
    auto** list = new QProjectileType*[20];
    // The tables have sixteen slots and Bolt appears only at 16 to 19. A search that ran the
    // length of the list would find it and write behind the table.
    for (int k = 0; k < 20; ++k) list[k] = BuildingWorld::Def<QProjectileType>(k < 16 ? kDud : kBolt);
    // The type is shared by its buildings, so its own list and count are kept here and put back at
    // the end, before the long list is deleted.
    QProjectileType** kept = t->prodList;
    const LONG keptCount = t->nProdList;
    t->prodList = list;
    t->nProdList = 20;
    QBuilding* b = Make(kMine);
    // Ten idle slaves rule out a shortage, so the two refusals below can only come from Bolt lying
    // beyond the tables.
    b->nSlaves = 10;
    EXPECT_EQ(b->AddProdProjSlaves(static_cast<DWORD>(kBolt), 2), 0);
    EXPECT_EQ(b->RemoveProdProjSlaves(static_cast<DWORD>(kBolt), 2), 0);
    ASSERT_EQ(b->AddProdProjSlaves(static_cast<DWORD>(kDud), 2), 1);
    // The production ticks pass over the entries beyond the tables: the research counters behind
    // them make no Bolts.
    std::fill(b->nResProjSlaves, b->nResProjSlaves + kSlaveTable, 9);
    // One second a tick gives whole numbers: two slaves over three ticks make the 6 work units
    // checked below. A loop running past slot 15 would read the nines as slaves working on Bolt.
    g_frameTime = 1.0f;
    for (int tick = 0; tick < 3; ++tick) b->Update();
    EXPECT_EQ(b->nWorkUnits, 6);
    EXPECT_EQ(BuildingWorld::Def<QProjectileType>(kBolt)->CountOwned(0), 0);
    // The frame time is a global, so the short step is put back before anything else runs.
    g_frameTime = 0.1f;
    b->ClearProdProjSlaves();
    EXPECT_EQ(b->nSlavesWorking, 0);
    t->prodList = kept;
    t->nProdList = keptCount;
    delete[] list;
}

TEST_F(Buildings, SellingGivesBackTheSlavesSetsThePassengersDownAndPaysHalfTheCosts) {
    QBuilding* b = Make(kMine);
    QPlayer& p = g_players[0];
    ASSERT_EQ(b->TakeSlaves(5), 1);
    QUnit* u = Passenger(b);
    b->Sell();
    EXPECT_EQ(b->inUse, 0u);
    // Compares all five stocks, so a payment into a wrong resource shows up as well as a wrong
    // amount.
    EXPECT_TRUE(std::equal(p.resAmount, p.resAmount + 5, std::vector<LONG>{12, 0, 3, 0, 0}.begin()));
    EXPECT_EQ(p.nSlavesWorking, 0);
    // A sale returns the five slaves alive: working falls back to 0 while the total keeps its
    // starting value. Release, in contrast, takes them off the total too.
    EXPECT_EQ(p.nSlavesTotal, kPlayerStartSlaves);
    EXPECT_EQ(u->inUse, 1u);
    EXPECT_EQ(u->owner, nullptr);
    EXPECT_EQ(u->oFlags & OF_INVULNERABLE, 0u);
}

TEST_F(Buildings, OnlyAUnitTypeOfTheOwnersSideCanBeCloned) {
    QUnitType* walker = UnitWorld::Type(units::kWalker);
    // Murrox, the second entry, carries neither side bit.
    struct Row {
        int player;
        DWORD walkerFlags;
        int expect;
    };
    // Player 0 goes by the human bit and the other players, here 1 and 4, by the computer bit. The
    // last row leaves the walker with neither, so nothing in the clone list fits.
    const Row rows[] = {{0, OBJ_HUMAN_ALLOWED, 1}, {0, OBJ_COMPUTER_ALLOWED, 0}, {1, OBJ_COMPUTER_ALLOWED, 1},
                        {1, OBJ_HUMAN_ALLOWED, 0}, {4, OBJ_COMPUTER_ALLOWED, 1}, {0, 0, 0}};
    const DWORD walkerKept = walker->objFlags;
    for (const Row& r : rows) {
        // Both side bits are cleared before the row's own is set, so the walker carries just that
        // one while its other flags stay as they were.
        walker->objFlags = (walkerKept & ~(OBJ_HUMAN_ALLOWED | OBJ_COMPUTER_ALLOWED)) | r.walkerFlags;
        QBuilding* b = Make(kHatchery, r.player);
        EXPECT_EQ(b->CanCloneAny(), r.expect) << r.player << " " << std::hex << r.walkerFlags;
        b->Release(0);
    }
    walker->objFlags = walkerKept;
    EXPECT_EQ(Make(kMine)->CanCloneAny(), 0);  // no clone list
}

TEST_F(Buildings, TheSourcesInRangeAreCountedInXAndZOnly) {
    QBuilding* b = Make(kMine);
    // The range is taken per axis and not as a circle: this source is about 42.4 away in the plane
    // and still counts, since neither axis exceeds 30, while the next one is out with 30.5 in z
    // alone.
    QStatic* inside = w.Ore({130, 40, 70});    // 30 off in x and z, high above
    QStatic* outside = w.Ore({100, 0, 130.5f});
    QStatic* inactive = w.Ore({110, 0, 110});
    SpawnInfo rockSpawn;
    rockSpawn.defId = static_cast<DWORD>(owned::kRock);  // not a resource source
    QStatic* rock = g_procMan.CreateStatic(rockSpawn);
    ASSERT_NE(rock, nullptr);
    rock->SetPosition({90, 0, 90}, 1);
    rock->amounts[2] = 40;
    inactive->oFlags |= OF_INACTIVE;
    inside->amounts[4] = 3;
    // Filled with nines to show that the call overwrites the array and does not add to what the
    // caller left in it.
    LONG sum[5] = {9, 9, 9, 9, 9};
    b->SumResourcesInRange(sum);
    // The 500 comes from the one ore in range. The inactive ore and the rock's 40 would show in
    // the same slot if either were counted.
    EXPECT_TRUE(std::equal(sum, sum + 5, std::vector<LONG>{0, 0, 500, 0, 3}.begin()));
    EXPECT_EQ(outside->amounts[2], 500);
}

TEST_F(Buildings, TheNearestLiveSourceIsTakenAndKeptWhileItHoldsSome) {
    QBuilding* b = Make(kMine);
    // With no source on the map the answer is 0, which is also how the search ends below once the
    // last one is gone.
    EXPECT_EQ(b->FindResourceSources(), 0);
    QStatic* far = w.Ore({120, 0, 100});
    QStatic* tie = w.Ore({100, 0, 120});  // as near: the first found is kept
    ASSERT_EQ(b->FindResourceSources(), 1);
    EXPECT_EQ(b->pResSource[2], far);
    // The travel time follows the distance at 5 to the unit: 20 away gives 4.0, and the source 5
    // away gives 1.0 further down.
    EXPECT_EQ(b->resTravelTime[2], 4.0f);
    EXPECT_EQ(b->pResSource[0], nullptr);  // food is not mined
    // A nearer source does not replace a kept one.
    QStatic* near = w.Ore({105, 0, 100});
    ASSERT_EQ(b->FindResourceSources(), 1);
    EXPECT_EQ(b->pResSource[2], far);
    // An empty source is dropped for the nearest live one; so is one that is gone.
    far->amounts[2] = 0;
    ASSERT_EQ(b->FindResourceSources(), 1);
    EXPECT_EQ(b->pResSource[2], near);
    EXPECT_EQ(b->resTravelTime[2], 1.0f);
    near->hitpoints = 0;  // below 1: no longer a live source, but still kept while active
    // Losing its hitpoints bars a source from being newly chosen, but one already held is judged
    // by its being active and its remaining amount, so the building stays with it.
    ASSERT_EQ(b->FindResourceSources(), 1);
    EXPECT_EQ(b->pResSource[2], near);
    near->Release(0);
    ASSERT_EQ(b->FindResourceSources(), 1);
    // The far source is still on the map, just as near and found earlier, but it is empty; the
    // search therefore falls to the tie.
    EXPECT_EQ(b->pResSource[2], tie);
    tie->Release(0);
    // Only the emptied source is left, so the search fails, and it clears the old pointer and
    // travel time instead of leaving them on a released object.
    EXPECT_EQ(b->FindResourceSources(), 0);
    EXPECT_EQ(b->pResSource[2], nullptr);
    EXPECT_EQ(b->resTravelTime[2], 0.0f);
}

TEST_F(Buildings, ReleaseEndsEverythingTheBuildingHolds) {
    ForceFieldDevices devices;
    QBuilding* b = Make(kMine);
    QBuilding* far = Make(kMine, 0, {130, 0, 100});
    QPlayer& p = g_players[0];
    ASSERT_EQ(b->TakeSlaves(6), 1);
    b->LinkForceField(far);
    ASSERT_NE(b->pLink, nullptr);
    // The index is copied because Release clears pLink, and the emitter's slot has to be looked up
    // afterwards.
    const WORD link = b->pLink->poolIndex;
    QUnit* builder = w.Unit(units::kWalker, {90, 0, 90}, 0);
    b->pConstructor = builder;
    builder->pSite = b;
    builder->owner = b;
    QUnit* rider = Passenger(b);
    QUnit* clone = w.Unit(units::kWalker, {100, 0, 100}, 0);
    b->BeginClone(clone, 2.0f, nullptr);
    QCity* city = cityMan.NewCity();
    city->AddMember(far);
    city->AddMember(b);
    // The cells are marked by hand and the flag is set along with them. The flag tells the release
    // that there are marks to take off, so the two have to be set together.
    MarkOccupancy(b->vPos.x, b->vPos.y, b->vPos.z, b->def->occupancyRadius);
    b->instFlags |= OBJ_OCCUPANCY_MARKED;
    const WORD cell = w.ground.Cell(100, 100);
    // Makes sure the cell really was occupied, as the check after the release would otherwise pass
    // without anything having been cleared.
    ASSERT_NE(cell & CELL_OCCUPIED, 0);
    b->Release(1);
    // Reading the building after its release works because objects live in pool slots: the slot is
    // marked free while the memory stays.
    EXPECT_EQ(b->inUse, 0u);
    EXPECT_FALSE(g_procMan.emitters.objects[link].inUse);
    EXPECT_EQ(b->pLink, nullptr);
    EXPECT_EQ(p.nSlavesTotal, kPlayerStartSlaves - 6);  // they die with it
    EXPECT_EQ(p.nSlavesWorking, 0);
    EXPECT_EQ(builder->inUse, 0u);
    EXPECT_EQ(builder->pSite, nullptr);
    EXPECT_EQ(b->pConstructor, nullptr);
    EXPECT_EQ(rider->inUse, 0u);
    EXPECT_EQ(b->nPassengers, 0);
    EXPECT_EQ(clone->inUse, 0u);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    ASSERT_EQ(cityMan.Count(), 1);
    // The city outlives this member because the far building still belongs to it; only the
    // released one is taken out.
    EXPECT_EQ(city->CountMembers(), 1);
    EXPECT_EQ(w.ground.Cell(100, 100) & CELL_OCCUPIED, 0);
    // The slave counts never fall below 0.
    QBuilding* c = Make(kMine);
    // Far more than the player has left, set directly on the building, so subtracting without a
    // floor would drive both counts negative.
    c->nSlaves = 500;
    c->Release(0);
    EXPECT_EQ(p.nSlavesTotal, 0);
    EXPECT_EQ(p.nSlavesWorking, 0);
}

TEST_F(Buildings, ALocalCommandCentreEndsTheRevealAndClosesItsScreenFirstOfAll) {
    BuildingWorld::Type(kMine)->bFlags = BF_COMMAND_CENTRE;
    struct Row {
        int player;
        DWORD testView;
        DWORD revealAfter;
        DWORD openAfter;
    };
    // A local centre ends the reveal unless the debug view is on, as in the second row, yet closes
    // the screen in both cases. A centre of player 1 leaves both alone.
    const Row rows[] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 1}};
    for (const Row& r : rows) {
        QBuilding* other = Make(kMine, 0, {150, 0, 150});  // another local centre changes nothing
        QBuilding* b = Make(kMine, r.player);
        g_bTestMode = 1;
        g_bShowAIDebug = r.testView;
        batchMapMan.open = 1;
        b->Release(1);
        EXPECT_EQ(g_bTestMode, r.revealAfter) << r.player;
        EXPECT_EQ(batchMapMan.open, r.openAfter) << r.player;
        // Both switches are cleared before the second centre goes, since its release takes the
        // same path.
        g_bShowAIDebug = 0;
        g_bTestMode = 0;
        other->Release(0);
    }
    BuildingWorld::Type(kMine)->bFlags = 0;
}

TEST_F(Buildings, TheRawRecordHoldsTheBuildingPartAtItsOffsetsAndTheControllersRecord) {
    QBuilding* b = Make(kMine);
    QUnit* clone = w.Unit(units::kWalker, {90, 0, 90}, 0);
    QUnit* builder = w.Unit(units::kWalker, {95, 0, 90}, 0);
    QStatic* ore = w.Ore({110, 0, 100});
    QUnit* riders[2] = {w.Unit(units::kWalker, {80, 0, 80}, 0), w.Unit(units::kWalker, {82, 0, 80}, 0)};
    b->bFlags = 0x11223344;
    b->nSlaves = 7;
    b->nProdProjSlaves[0] = 9;
    b->nSlavesWorking = 9;
    b->armAcc = 1.5f;
    b->hpAcc = 2.5f;
    b->resTravelTime[0] = 3.5f;
    b->pUnitToClone = clone;
    b->pConstructor = builder;
    b->pResSource[2] = ore;
    b->nPassengers = 2;
    b->pPassengers[0] = riders[0];
    b->pPassengers[1] = riders[1];
    b->pAI->elapsed = 6.25f;
    const std::string raw = RawOf(b);
    // 908 bytes without passengers, and 8 more for each one: 924 here. The passengers lie in the
    // middle, so what follows them shifts with their number.
    ASSERT_EQ(raw.size(), 908u + 8u * 2u);
    EXPECT_EQ(U32At(raw, kPart), 0x11223344u);
    EXPECT_EQ(U32At(raw, 468), 7u);
    EXPECT_EQ(static_cast<BYTE>(raw[500]), 9);
    EXPECT_EQ(U32At(raw, 740), 9u);
    EXPECT_EQ(F32At(raw, 752), 1.5f);
    EXPECT_EQ(F32At(raw, 756), 2.5f);
    EXPECT_EQ(F32At(raw, 760), 3.5f);
    // A link takes 8 bytes: the pool index in the low 16 bits of the first four, the object's kind
    // in the next four. An index of 0xFFFF stands for no object.
    EXPECT_EQ(U32At(raw, 792) & 0xFFFF, clone->poolIndex);
    EXPECT_EQ(U32At(raw, 796), static_cast<DWORD>(KIND_UNIT));
    EXPECT_EQ(U32At(raw, 800) & 0xFFFF, builder->poolIndex);
    EXPECT_EQ(U32At(raw, 808) & 0xFFFF, 0xFFFFu);  // no food source
    // The five sources start at 808 with 8 bytes each, so the third is at 824 and the passenger
    // count follows at 848.
    EXPECT_EQ(U32At(raw, 808 + 16) & 0xFFFF, ore->poolIndex);
    EXPECT_EQ(U32At(raw, 808 + 20), static_cast<DWORD>(KIND_STATIC));
    EXPECT_EQ(U32At(raw, 848), 2u);
    EXPECT_EQ(U32At(raw, 852) & 0xFFFF, riders[0]->poolIndex);
    EXPECT_EQ(U32At(raw, 860) & 0xFFFF, riders[1]->poolIndex);
    // Two passengers from 852 on end at 868, where the force field link begins.
    EXPECT_EQ(U32At(raw, 868) & 0xFFFF, 0xFFFFu);  // no link
    EXPECT_EQ(U32At(raw, 876) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(F32At(raw, 884), 6.25f);  // the controller's elapsed, then its period and 32 bytes
    EXPECT_EQ(raw.size() - 884, 40u);
}

TEST_F(Buildings, TheRawRecordReadsBackWithItsLinksAndStandsOnTheCellGrid) {
    QBuilding* b = Make(kMine);
    QUnit* clone = w.Unit(units::kWalker, {90, 0, 90}, 0);
    QStatic* ore = w.Ore({110, 0, 100});
    QUnit* rider = w.Unit(units::kWalker, {80, 0, 80}, 0);
    b->nSlaves = 3;
    b->prodTime = 1.25f;
    b->iMinedRes = 0;
    b->pUnitToClone = clone;
    b->pResSource[2] = ore;
    b->nPassengers = 1;
    b->pPassengers[0] = rider;
    // The last of the sixteen slots with a negative value: a table read too short, or read as
    // unsigned bytes, would not give it back.
    b->nResSpellSlavesAcc[15] = -4;
    ForceFieldDevices devices;
    b->LinkForceField(Make(kMine, 0, {140, 0, 100}));
    ASSERT_NE(b->pLink, nullptr);
    // The height of 6 is well off the ground, so the lower height after loading shows that the
    // load sets the building down.
    b->SetPosition({120, 6, 160}, 1);
    const std::string raw = RawOf(b);
    QBuilding* copy = Make(kMine, 0, {300, 0, 300}, 1);
    ASSERT_EQ(copy->instFlags & OBJ_OCCUPANCY_MARKED, 0u);
    ASSERT_EQ(LoadInto(copy, raw), 1);
    EXPECT_EQ(copy->nSlaves, 3);
    EXPECT_EQ(copy->prodTime, 1.25f);
    // The record holds pool indices, not addresses. The clone still sits in its slot, so the
    // lookup gives the same pointer.
    EXPECT_EQ(copy->pUnitToClone, clone);
    EXPECT_EQ(copy->pResSource[2], ore);
    EXPECT_EQ(copy->nPassengers, 1);
    EXPECT_EQ(copy->pPassengers[0], rider);
    EXPECT_EQ(copy->nResSpellSlavesAcc[15], -4);
    EXPECT_EQ(copy->pLink, nullptr);  // emitters are not in the level file
    EXPECT_EQ(copy->vPos.x, 120.0f);
    EXPECT_EQ(copy->vPos.y, 0.25f);  // dropped onto the ground
    EXPECT_EQ(copy->instFlags & OBJ_OCCUPANCY_MARKED, OBJ_OCCUPANCY_MARKED);
    EXPECT_NE(w.ground.Cell(120, 160) & CELL_OCCUPIED, 0);
    // A local command centre reveals the map once read.
    copy->Release(0);
    BuildingWorld::Type(kMine)->bFlags = BF_COMMAND_CENTRE;
    QBuilding* centre = Make(kMine, 0, {300, 0, 300}, 1);
    // Cleared first, so the reveal seen afterwards can only come from the load.
    g_bTestMode = 0;
    ASSERT_EQ(LoadInto(centre, raw), 1);
    EXPECT_EQ(g_bTestMode, 1u);
    BuildingWorld::Type(kMine)->bFlags = 0;
}

TEST_F(Buildings, ABadRecordFailsItsLoadAndHandlesOfAnotherKindNameNothing) {
    QBuilding* b = Make(kMine);
    QStatic* ore = w.Ore({110, 0, 100});
    QUnit* rider = w.Unit(units::kWalker, {80, 0, 80}, 0);
    b->nPassengers = 1;
    b->pPassengers[0] = rider;
    const std::string raw = RawOf(b);
    QBuilding* copy = Make(kMine, 0, {300, 0, 300}, 1);
    // Six passengers, or a mined resource beyond the five, fail with a log line.
    for (auto [at, value] : {std::pair<size_t, DWORD>{848, 6}, {848, 0xFFFFFFFF}, {780, 5}, {780, 0x80000000}}) {
        // Starts from the good record each time, so just one field is wrong. Read as signed
        // numbers, 0xFFFFFFFF is -1 and 0x80000000 the lowest value, so the checks have to hold
        // below zero as well as above the limit.
        std::string bad = raw;
        PutU32At(bad, at, value);
        EXPECT_EQ(LoadInto(copy, bad), 0) << at << " " << value;
    }
    // A clone, constructor or passenger of another pool, and a source of another, name nothing.
    std::string other = raw;
    // The clone, constructor and source get an index that is in use in the other pool, so a load
    // that ignored the kind would find an object of the wrong type there.
    PutU32At(other, 796, KIND_STATIC);
    PutU32At(other, 792, ore->poolIndex);
    PutU32At(other, 804, KIND_BUILDING);
    PutU32At(other, 800, b->poolIndex);
    PutU32At(other, 808 + 20, KIND_UNIT);
    PutU32At(other, 808 + 16, rider->poolIndex);
    PutU32At(other, 856, KIND_STATIC);
    ASSERT_EQ(LoadInto(copy, other), 1);
    EXPECT_EQ(copy->pUnitToClone, nullptr);
    EXPECT_EQ(copy->pConstructor, nullptr);
    EXPECT_EQ(copy->pResSource[2], nullptr);
    // The count stays at 1 although the entry is null, so code walking the passengers of a loaded
    // building has to expect empty entries.
    EXPECT_EQ(copy->nPassengers, 1);
    EXPECT_EQ(copy->pPassengers[0], nullptr);
    // Cut at the end of any field of the building's part or within: 0.
    for (size_t cut = kPart; cut < raw.size(); cut += 4) EXPECT_EQ(LoadInto(copy, raw.substr(0, cut)), 0) << cut;
    // The refused loads before this leave the building usable: the whole record still loads into
    // the same one.
    EXPECT_EQ(LoadInto(copy, raw), 1);
}

TEST_F(Buildings, TheNamedFieldsAreOneSectionReadBackWhole) {
    QBuilding* b = Make(kMine);
    QUnit* clone = w.Unit(units::kWalker, {90, 0, 90}, 0);
    b->bFlags = 0x20;
    b->cloneTime = 0.5f;
    b->nSlaves = 4;
    b->res[3] = 8;
    b->nResProjSlaves[2] = 5;
    b->nProdProjSlavesAcc[1] = 11;
    b->hpAcc = 3.0f;
    b->armAcc = 4.5f;
    b->pUnitToClone = clone;
    // Save files are opened under this path, so it points to the harness's own folder; writing a
    // file into qsv makes sure that the subfolder exists.
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    QSaveFile save;
    ASSERT_EQ(save.Open("fields", 1), kSaveOk);
    ASSERT_EQ(b->SaveFields(&save), kSaveOk);
    ASSERT_EQ(save.Close(), kSaveOk);
    // The building's section after the owned object's, its keys in their order.
    std::string file = h.ReadFile("qsv/fields.QSV");
    // Keys are searched with their closing zero, as nProdProjSlaves would otherwise also match the
    // start of nProdProjSlavesAcc. Each search starts from the key found before, which proves the
    // order.
    size_t at = file.find(std::string("aiTime") + '\0');
    for (const char* key : {"bFlags", "cloneTime", "maxCloneTime", "blinkTime", "bBlinkOn", "nSlaves", "prodTime",
                            "maxProdTime", "res", "nProdProjSlaves", "nResProjSlaves", "nResSpellSlaves",
                            "nProdProjSlavesAcc", "nResProjSlavesAcc", "nResSpellSlavesAcc", "nSlavesWorking", "workTime",
                            "nWorkUnits", "hpAcc", "armAcc", "pidUTC", "pidConstructor"}) {
        const size_t next = file.find(std::string(key) + '\0', at);
        ASSERT_NE(next, std::string::npos) << key;
        EXPECT_GT(next, at) << key;
        at = next;
    }
    // The value follows its key directly: six letters and the zero make 7, and the index is stored
    // low byte first. For pidConstructor it is fourteen and one, hence 15.
    const size_t utc = file.find(std::string("pidUTC") + '\0') + 7;
    EXPECT_EQ(static_cast<BYTE>(file[utc]) | static_cast<BYTE>(file[utc + 1]) << 8, clone->poolIndex);
    const size_t constructor = file.find(std::string("pidConstructor") + '\0') + 15;
    EXPECT_EQ(file.substr(constructor, 2), "\xFF\xFF");
    QBuilding* copy = Make(kMine, 0, {300, 0, 300}, 1);
    QSaveFile read;
    ASSERT_EQ(read.Open("fields", 0), kSaveOk);
    ASSERT_EQ(copy->LoadFields(&read), kSaveOk);
    read.Close();
    EXPECT_EQ(copy->bFlags, 0x20u);
    EXPECT_EQ(copy->cloneTime, 0.5f);
    EXPECT_EQ(copy->nSlaves, 4);
    EXPECT_EQ(copy->res[3], 8);
    EXPECT_EQ(copy->nResProjSlaves[2], 5);
    EXPECT_EQ(copy->nProdProjSlavesAcc[1], 11);
    EXPECT_EQ(copy->hpAcc, 3.0f);
    EXPECT_EQ(copy->armAcc, 4.5f);
    EXPECT_EQ(copy->pUnitToClone, clone);
    EXPECT_EQ(copy->pConstructor, nullptr);
    // A pool index beyond the unit pool names no unit.
    file[utc] = static_cast<char>(600 & 0xFF);
    // 600 is 0x0258, stored as 0x58 and then 0x02. The bytes are replaced in place, so the file's
    // length and its other keys stay as they were.
    file[utc + 1] = static_cast<char>(600 >> 8);
    h.WriteFile("qsv/fields.QSV", file);
    ASSERT_EQ(read.Open("fields", 0), kSaveOk);
    ASSERT_EQ(copy->LoadFields(&read), kSaveOk);
    read.Close();
    // The copy still held the clone from the load before, so the null shows that an invalid index
    // clears the link instead of leaving the old one.
    EXPECT_EQ(copy->pUnitToClone, nullptr);
}
