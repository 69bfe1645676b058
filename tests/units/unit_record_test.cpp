// A unit's records in the level file: the raw record of 1008 bytes with its links and its
// controller's, refused path counts and handles of the wrong kind, cut records, and the named
// fields.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "levels/unit_ai.h"
#include "objects/le_fields.h"
#include "tests/units/unit_world.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace owned;
using namespace units;

namespace {

// A walker linked to two buildings, with its fields set to mostly different numbers so that a
// swapped or shifted field shows up in the bytes. The helpers turn a unit into a raw record and
// back, and let a test patch the bytes in between.
struct UnitRecords : ::testing::Test {
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // three pointers without checking them.
        ASSERT_TRUE(w.ok);
        u = w.Unit(kWalker, {10, 0, 10}, 1);
        site = w.Building(kHall, {30, 0, 30}, 1);
        portal = w.Building(kHall, {40, 0, 40}, 1);
        ASSERT_TRUE(u && site && portal);
        u->uFlags = 0x11223344;
        u->u2Flags = 0x55667788;
        // The count and index must form a path that LoadRaw accepts, as FSTR_PATH is set below:
        // index 2 is within 3 points.
        u->nPathPoints = 3;
        u->iPathPoint = 2;
        u->distTraveled = 1.5f;
        u->distToTravel = 2.5f;
        u->vPrevPos = {1, 2, 3};
        u->vPrevDelta = {4, 5, 6};
        // Fills every slot, though only three are in use, because the record carries the whole
        // array.
        for (int i = 0; i < kMaxPathPoints; ++i)
            u->vPathPoints[i] = {static_cast<float>(i), 0.5f, static_cast<float>(-i)};
        u->nMoveTries = 7;
        u->vMoveDest = {8, 9, 10};
        u->moveWaitTime = 0.25f;
        u->nMoveRecalcs = 11;
        u->bMoveRight = 12;
        u->arrivalRadius = 1.1f;
        u->vBuild = {13, 14, 15};
        u->buildTime = 16;
        u->maxBuildTime = 17;
        u->reserved1 = 18;
        u->groupID = 19;
        u->reserved2 = 20;
        u->reserved3 = 21;
        u->fstr = FSTR_WALK | FSTR_PATH;
        u->steerLimit = 0.75f;
        u->vStartPos = {22, 23, 24};
        u->pSite = site;
        u->pEnterBuilding = portal;
        u->pPortal = portal;
        // Set to a value the record must not carry; the read-back test checks that a loaded unit
        // keeps its own.
        u->siteCheckTime = 3.5f;
        u->pAI->elapsed = 0.125f;
        u->pAI->period = 0.5f;
    }
    static std::string Raw(QUnit* o) {
        return RecordBytes([&](host::FILE* f) { return o->SaveRaw(f); });
    }
    // Passes on LoadRaw's result: 1 when the record was taken, 0 when it was refused or cut short.
    static int Load(QUnit* o, const std::string& b) {
        return ReadRecord(b, [&](host::FILE* f) { return o->LoadRaw(f); });
    }
    static ObjHandle HandleAt(const std::string& b, size_t at) {
        return GetObjHandle(reinterpret_cast<const BYTE*>(b.data() + at));
    }
    // Replaces four bytes with four, so the later offsets stay valid.
    static void PutAt(std::string* b, size_t at, DWORD v) { b->replace(at, 4, U32Bytes(v)); }
    Harness h;
    UnitWorld w;
    QUnit* u = nullptr;
    QBuilding* site = nullptr;
    QBuilding* portal = nullptr;
};

}  // namespace

// The unit's part starts at 448 and the controller's at 448 + 552 = 1000. A field added, resized
// or moved breaks these offsets, and with them the records already written.
TEST_F(UnitRecords, TheRawRecordIs1008BytesWithTheUnitsFieldsAtTheirPlaces) {
    const std::string b = Raw(u);
    ASSERT_EQ(b.size(), 1008u);  // the owned object's 448, the unit's 552, the controller's 8
    EXPECT_EQ(U32At(b, 448), 0x11223344u);
    EXPECT_EQ(U32At(b, 452), 0x55667788u);
    EXPECT_EQ(U32At(b, 456), 3u);
    EXPECT_EQ(U32At(b, 460), 2u);
    EXPECT_EQ(F32At(b, 464), 1.5f);
    EXPECT_EQ(F32At(b, 472), 1.0f);  // vPrevPos
    // Points start at 496 and take 12 bytes each, so point 5 has its x at 556 and its z at 564.
    // The 32 points end at 496 + 384 = 880, where nMoveTries follows.
    EXPECT_EQ(F32At(b, 496 + 12 * 5), 5.0f);
    EXPECT_EQ(F32At(b, 496 + 12 * 5 + 8), -5.0f);
    EXPECT_EQ(U32At(b, 880), 7u);
    EXPECT_EQ(F32At(b, 884), 8.0f);  // vMoveDest
    EXPECT_EQ(F32At(b, 896), 0.25f);
    EXPECT_EQ(F32At(b, 912), 13.0f);  // vBuild
    EXPECT_EQ(U32At(b, 936), 19u);    // groupID
    EXPECT_EQ(U32At(b, 948), FSTR_WALK | FSTR_PATH);
    EXPECT_EQ(F32At(b, 952), 0.75f);  // steerLimit
    EXPECT_EQ(F32At(b, 956), 22.0f);  // vStartPos
    EXPECT_EQ(HandleAt(b, 968).index, site->poolIndex);
    EXPECT_EQ(HandleAt(b, 968).kind, KIND_BUILDING);
    EXPECT_EQ(HandleAt(b, 976).index, portal->poolIndex);
    // A null link is written as a handle with the reserved index, so it still takes its eight
    // bytes.
    EXPECT_EQ(HandleAt(b, 984).index, kNoPoolIndex);  // pReserved: none
    EXPECT_EQ(HandleAt(b, 992).index, portal->poolIndex);
    EXPECT_EQ(F32At(b, 1000), 0.125f);
    EXPECT_EQ(F32At(b, 1004), 0.5f);
}

TEST_F(UnitRecords, ARecordReadBackRestoresTheFieldsAndTheLinks) {
    const std::string b = Raw(u);
    QUnit* fresh = w.Unit(kWalker, {50, 0, 50}, 2, 1);
    fresh->siteCheckTime = 9;
    const DWORD mask = fresh->moveMask;
    // Kept to show that loading fills the controller the unit already has instead of replacing it.
    QUnitAI* ai = fresh->pAI;
    // Cleared first, so that finding the mark set afterwards proves the load put it there.
    fresh->instFlags &= ~OBJ_OCCUPANCY_MARKED;
    ASSERT_EQ(Load(fresh, b), 1);
    EXPECT_EQ(fresh->uFlags, 0x11223344u);
    EXPECT_EQ(fresh->iPathPoint, 2);
    // The last slot, far past the three points in use, is restored too.
    EXPECT_EQ(fresh->vPathPoints[31].z, -31.0f);
    EXPECT_EQ(fresh->bMoveRight, 12);
    EXPECT_EQ(fresh->vStartPos.z, 24.0f);
    EXPECT_EQ(fresh->pSite, site);
    EXPECT_EQ(fresh->pEnterBuilding, portal);
    EXPECT_EQ(fresh->pPortal, portal);
    EXPECT_EQ(fresh->pReserved, nullptr);
    EXPECT_EQ(fresh->pAI, ai);
    EXPECT_EQ(ai->elapsed, 0.125f);
    EXPECT_EQ(ai->period, 0.5f);
    // Not in the record.
    EXPECT_EQ(fresh->siteCheckTime, 9.0f);
    EXPECT_EQ(fresh->moveMask, mask);
    // It stands on the cell grid again, unless it is carried.
    EXPECT_EQ(fresh->instFlags & OBJ_OCCUPANCY_MARKED, OBJ_OCCUPANCY_MARKED);
    // Saving again must give the same bytes from the unit's part onward, which also covers fields
    // with no check of their own, such as the three reserved numbers.
    EXPECT_EQ(Raw(fresh).substr(kMenuObjRawSize + kGameObjRawSize), b.substr(kMenuObjRawSize + kGameObjRawSize));
    // An owner makes the unit a carried one. It is set only while the record is taken, then
    // removed again.
    u->owner = portal;
    const std::string carried = Raw(u);
    u->owner = nullptr;
    fresh->instFlags &= ~OBJ_OCCUPANCY_MARKED;
    ASSERT_EQ(Load(fresh, carried), 1);
    EXPECT_EQ(fresh->owner, portal);
    EXPECT_EQ(fresh->instFlags & OBJ_OCCUPANCY_MARKED, 0u);
    // A cut at any field fails.
    for (size_t cut = 448; cut < b.size(); ++cut)
        ASSERT_EQ(Load(fresh, b.substr(0, cut)), 0) << cut;
}

TEST_F(UnitRecords, PathCountsTheMovementCannotWalkAndHandlesOfOtherKindsAreRefused) {
    const std::string b = Raw(u);
    QUnit* fresh = w.Unit(kWalker, {50, 0, 50}, 2, 1);
    // The numbers are unsigned so that 0xFFFFFFFF can stand for the bytes of -1. An index equal to
    // the count means the path is finished, which is accepted only while no drive that walks the
    // path is set.
    struct Case {
        const char* what;
        DWORD n, i, fstr;
        int result;
    } cases[] = {
        {"32 points, at the last", 32, 31, FSTR_PATH, 1},
        {"every point passed, no drive", 32, 32, FSTR_WALK, 1},
        {"33 points", 33, 0, 0, 0},
        {"a negative count", 0xFFFFFFFF, 0, 0, 0},
        {"the index past the count", 2, 3, 0, 0},
        {"a negative index", 2, 0xFFFFFFFF, 0, 0},
        {"at 32 while following a path", 32, 32, FSTR_PATH, 0},
        {"at 32 while escaping", 32, 32, FSTR_ESCAPE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a new copy of the good record, while the same unit receives them all
        // in turn.
        std::string r = b;
        PutAt(&r, 456, c.n);
        PutAt(&r, 460, c.i);
        PutAt(&r, 948, c.fstr);
        EXPECT_EQ(Load(fresh, r), c.result);
        // Holds after refused records as well: a failed load must not leave a count or index that
        // would reach outside the point array.
        EXPECT_LE(fresh->nPathPoints, kMaxPathPoints);
        EXPECT_GE(fresh->iPathPoint, 0);
        EXPECT_LE(fresh->iPathPoint, fresh->nPathPoints);
    }
    const std::string log = h.ReadFile("MRXLOG.TXT");
    EXPECT_NE(log.find("QUnit::LoadRaw: bad path (33 points, at 0)"), std::string::npos);
    // The site, the building to enter and the teleporter come only from the building pool.
    std::string r = b;
    for (size_t at : {968u, 976u, 992u}) {
        ObjHandle h2;
        h2.index = u->poolIndex;
        h2.kind = KIND_UNIT;
        PutObjHandle(reinterpret_cast<BYTE*>(&r[at]), h2);
    }
    // A handle of the wrong kind does not fail the record; the link just becomes null. The index
    // used is a real unit's, so the kind has to be checked and not only the range.
    ASSERT_EQ(Load(fresh, r), 1);
    EXPECT_EQ(fresh->pSite, nullptr);
    EXPECT_EQ(fresh->pEnterBuilding, nullptr);
    EXPECT_EQ(fresh->pPortal, nullptr);
}

TEST_F(UnitRecords, TheNamedFieldsFollowTheOwnedObjectsInTheirOrder) {
    // Points the save code at the test's own directory; writing a file under qsv makes that folder
    // exist before the save is opened.
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    QUnit* fresh = w.Unit(kWalker, {50, 0, 50}, 2, 1);
    {
        QSaveFile s;
        ASSERT_EQ(s.Open("units", 1), 0);
        ASSERT_EQ(u->SaveFields(&s), 0);
        // The second record differs in having no site and no portal, so reading both in turn shows
        // a link being cleared as well as set.
        u->pSite = u->pPortal = nullptr;
        ASSERT_EQ(u->SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    const std::string file = h.ReadFile("qsv/units.QSV");
    // The search starts after a key of the controller's. The terminator is part of the search
    // text, so a key cannot match as the start of a longer one.
    size_t at = file.find(std::string("aiTime") + '\0');
    ASSERT_NE(at, std::string::npos);
    for (const char* key : {"uFlags", "nPathPoints", "iPathPoint", "distTraveled", "distToTravel", "vPrevPos",
                            "vPrevDelta", "vPathPoints", "nMoveTries", "vMoveDest", "nMoveRecalcs", "bMoveRight",
                            "moveWaitTime", "pidUBI", "pidBTB", "vBuild", "buildTime", "maxBuildTime", "u2Flags",
                            "pidPortal", "groupID"}) {
        const size_t found = file.find(std::string(key) + '\0', at);
        ASSERT_NE(found, std::string::npos) << key;
        // Moving past each match makes the next search start later, so the loop checks the order
        // and not just the presence.
        at = found + 1;
    }
    const size_t ubi = file.find(std::string("pidUBI") + '\0');
    // Six letters and the terminator put the value at +7. A missing link is two bytes of 0xFF.
    EXPECT_EQ(file.substr(ubi + 7, 2), "\xFF\xFF");
    const size_t btb = file.find(std::string("pidBTB") + '\0');
    // Compares the low byte of the index only; the cast avoids a negative value where char is
    // signed.
    EXPECT_EQ(static_cast<BYTE>(file[btb + 7]), site->poolIndex);
    QSaveFile s;
    ASSERT_EQ(s.Open("units", 0), 0);
    ASSERT_EQ(fresh->LoadFields(&s), 0);
    EXPECT_EQ(fresh->uFlags, 0x11223344u);
    EXPECT_EQ(fresh->u2Flags, 0x55667788u);
    EXPECT_EQ(fresh->iPathPoint, 2);
    EXPECT_EQ(fresh->vPathPoints[7].x, 7.0f);
    EXPECT_EQ(fresh->moveWaitTime, 0.25f);
    EXPECT_EQ(fresh->maxBuildTime, 17.0f);
    EXPECT_EQ(fresh->groupID, 19u);
    EXPECT_EQ(fresh->pSite, site);
    EXPECT_EQ(fresh->pPortal, portal);
    ASSERT_EQ(fresh->LoadFields(&s), 0);  // the second record: none for both
    EXPECT_EQ(fresh->pSite, nullptr);
    EXPECT_EQ(fresh->pPortal, nullptr);
    s.Close();
    // An index beyond the building pool names none; a path count beyond 32 is a read error.
    std::string patched = file;
    // The bytes are little-endian, giving index 0x8000. The explicit length is needed because the
    // first byte is zero and would end the string.
    patched.replace(btb + 7, 2, std::string("\x00\x80", 2));
    const size_t count = patched.find(std::string("nPathPoints") + '\0');
    h.WriteFile("qsv/units.QSV", patched);
    {
        QSaveFile again;
        ASSERT_EQ(again.Open("units", 0), 0);
        // Set beforehand, so the null seen after the load must come from the load itself.
        fresh->pSite = site;
        ASSERT_EQ(fresh->LoadFields(&again), 0);
        EXPECT_EQ(fresh->pSite, nullptr);
    }
    // Eleven letters and the terminator put the count at +12. The earlier patch kept the file's
    // length, so the position found before still holds.
    patched.replace(count + 12, 4, U32Bytes(40));
    h.WriteFile("qsv/units.QSV", patched);
    QSaveFile bad;
    ASSERT_EQ(bad.Open("units", 0), 0);
    EXPECT_EQ(fresh->LoadFields(&bad), kSaveCannotRead);
    EXPECT_LE(fresh->nPathPoints, kMaxPathPoints);
}
