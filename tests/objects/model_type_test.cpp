// Model types: the numbers of the record, the model, animation events, dock markers and actions,
// loaded through the archive as static types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/archive.h"
#include "objects/model_type.h"
#include "tests/objects/ox_fixture.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"
#include "units/player.h"
#include "units/static_type.h"

namespace {

// One record as the tests describe it, with defaults that let each test set only the values it is
// about.
struct StaticRecord {
    MenuFields menu;
    ModelTypeFields type;
    std::string model;  // the object file; empty for "NULLOX"
    // Written straight after the model type part, this value works as a marker: a loader that
    // reads one byte too many or too few before it will not find 0x1234 in staticFlags.
    uint32_t flags = 0x1234;
    std::string actions[3] = {"", "", ""};
};

// The reader finds the fields by position alone, so the order here must match the loader's: menu
// part, type part with the model, flags, then the three action names.
ByteWriter Fields(const StaticRecord& r) {
    ByteWriter w;
    WriteMenuPart(w, r.menu);
    WriteModelTypePart(w, r.type, r.model);
    w.U32(r.flags).Str(r.actions[0]).Str(r.actions[1]).Str(r.actions[2]);
    return w;
}

// A top frame with base keys 0 to 5 and the set AS_WALK of two keys, and a child frame.
OxModel EventModel() {
    // Starts from the shared sample and replaces the base keys of the top frame, so that key
    // numbers and indexes agree and an event time names its key directly.
    OxModel m = Sample();
    m.frames[0].baseKeys.clear();
    for (uint32_t k = 0; k <= 5; ++k)
        m.frames[0].baseKeys.push_back(Key(k));
    // Keeping one set leaves the top frame with track 0, the base, and track 1, the walk. An event
    // array for track 2 then has nowhere to attach.
    m.sets.resize(1);
    return m;
}

struct ModelTypes : OxReader {
    // Opens an archive of the records, ids from 1, and loads the first.
    QStaticType* LoadFirst(const std::vector<StaticRecord>& records, const char* name = "Tower") {
        KdfWriter w;
        int32_t id = 1;
        for (const StaticRecord& r : records)
            w.Add(id++, KIND_STATIC, name, "", Fields(r));
        if (!w.Write(h.Path("types"))) return nullptr;
        if (g_kdf.Open(h.Path("types").c_str()) != 1) return nullptr;
        return static_cast<QStaticType*>(g_kdf.LoadObject(1, 1));
    }
    // The archive goes first, so the loaded types are released while the base fixture still
    // stands.
    void TearDown() override {
        g_kdf.Reset();
        OxReader::TearDown();
    }
    // Gives the message boxes in the order they were shown, so comparing the whole list also
    // catches a box too many.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& b : h.Null().Boxes())
            texts.push_back(b.text);
        return texts;
    }
};

// Compares exactly, without tolerance. The expected vectors have whole components, because the
// marker edges run along the axes.
void ExpectVec(const D3DVECTOR& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

}  // namespace

TEST_F(ModelTypes, ARecordWithoutModelEndsRightAfterItsSevenBytesInAnyCase) {
    // The six letters match in any case, and the seventh byte may be anything, here a question
    // mark or the value 1.
    for (const char* marker : {"", "nullox?", "NuLlOx\x01"}) {
        g_kdf.Reset();
        StaticRecord r;
        r.model = marker;
        r.type.flags = 0x4;
        r.type.hitPoints = 250;
        r.type.vision = 30;
        r.type.light[1] = 128;
        r.type.fireKinds[2] = 7;
        r.type.fireIntervals[0] = 0.5f;
        r.menu.cost[4] = 500;
        QStaticType* t = LoadFirst({r});
        ASSERT_NE(t, nullptr) << marker;
        EXPECT_EQ(t->root.TopFrame(), nullptr);
        EXPECT_EQ(t->staticFlags, 0x1234u);  // the record went on right after the marker
        EXPECT_EQ(t->objFlags, 0x4u);
        EXPECT_EQ(t->hitPoints, 250);
        EXPECT_EQ(t->vision, 30);
        EXPECT_EQ(t->vLightColor.y, 128.0f);
        EXPECT_EQ(t->fireKinds[2], 7u);
        EXPECT_EQ(t->fireIntervals[0], 0.5f);
        EXPECT_EQ(t->cost[4], 500);
        // Without a model there are no marker meshes, so every dock must stay cleared.
        for (const DockRecord& d : t->docks)
            ExpectVec(d.vMarkPos, 0, 0, 0);
    }
}

TEST_F(ModelTypes, TheRecordsNumbersComeInTheirOrderAndTheDerivedOnesFollow) {
    struct Case {
        float half[3];
        float largest;
        LONG occupancy;
    };
    // The largest half extent is taken over all three axes, and 0 is replaced by 1. The expected
    // occupancies fit 1.5 times the larger of x and z, cut to a whole number and at least 1: 2
    // gives 3, 6 gives 9, 5 gives 7 from 7.5, and 0.5 gives 1. The height plays no part, as the 5
    // in the first case shows.
    const Case cases[] = {
        {{2, 5, 2}, 5, 3}, {{0, 0, 0}, 1, 1},          {{4, 1, 6}, 6, 9},
        {{5, 5, 2}, 5, 7}, {{0.5f, 0, 0.2f}, 0.5f, 1},
    };
    for (const Case& c : cases) {
        g_kdf.Reset();
        StaticRecord r;
        ModelTypeFields& t = r.type;
        // The values differ from one another, so two fields read in the wrong order show up as a
        // mismatch.
        t.armour = 3;
        t.valueB = 4;
        t.lifetime = 5.5f;
        t.sinkTime = 6.5f;
        t.radius = 2;
        t.centreHeight = 1.5f;
        t.airSpeed = 9;
        t.landSpeed = 10;
        t.liquidSpeed = 11;
        t.valueC = 12;
        t.valueA = 14;
        t.flyHeight = 16;
        t.airAttack = 18;
        t.airDefend = 19;
        t.grndAttack = 20;
        t.importance = 21;
        for (int i = 0; i < 3; ++i)
            t.halfExtents[i] = c.half[i];
        QStaticType* d = LoadFirst({r});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->armour, 3);
        EXPECT_EQ(d->valueB, 4u);
        EXPECT_EQ(d->lifetime, 5.5f);
        EXPECT_EQ(d->sinkTime, 6.5f);
        // The record holds the radius and the type keeps its square, 2 becoming 4.
        EXPECT_EQ(d->radiusSq, 4.0f);
        EXPECT_EQ(d->centreHeight, 1.5f);
        EXPECT_EQ(d->speedAir, 9.0f);
        EXPECT_EQ(d->speedLand, 10.0f);
        EXPECT_EQ(d->speedLiquid, 11.0f);
        EXPECT_EQ(d->valueC, 12u);
        EXPECT_EQ(d->valueA, 14u);
        EXPECT_EQ(d->flyHeight, 16.0f);
        EXPECT_EQ(d->airAttack + d->airDefend + d->grndAttack, 57);
        EXPECT_EQ(d->importance, 21);
        EXPECT_EQ(d->maxHalfExtent, c.largest) << c.half[0] << c.half[1] << c.half[2];
        EXPECT_EQ(d->occupancyRadius, c.occupancy);
    }
}

TEST_F(ModelTypes, EventsAttachToTheKeysOfTheirSetByWholeKeyNumbers) {
    StaticRecord r;
    r.model = WriteOx(EventModel());
    // Each record is a key time, a code and a parameter, and the position of the array selects the
    // track. Times are cut to whole keys: 3.7 joins 3.0 on key 3, and 2.9 falls on key 2. The
    // record with code 0 is passed over, so parameter 33 turns up nowhere.
    r.type.events = {
        {{3.0f, 1, 11}, {3.7f, 2, 22}, {3.0f, 0, 33}, {4.0f, 5, 44}, {2.9f, 1, 55}},
        {},
        {{0.0f, 1, 99}},  // set 2: the top frame has no such track
    };
    // Twelve events on key 0 of the walk track, two more than will attach.
    for (uint32_t i = 0; i < 12; ++i)
        r.type.events[1].push_back({0.0f, 3, i});
    QStaticType* t = LoadFirst({r});
    ASSERT_NE(t, nullptr);
    const QAnimTrack* base = t->root.TopFrame()->Track(0);
    // Six keys were written, 0 to 5, yet the loaded track has seven; the last one carries no
    // events.
    ASSERT_EQ(base->nKeys, 7);
    auto params = [](const QAnimKey& k) {
        std::vector<DWORD> p;
        for (BYTE i = 0; i < k.nEvents; ++i)
            p.push_back(k.pEvents[i].param);
        return p;
    };
    // Events that share a key keep the order of their records.
    EXPECT_EQ(params(base->pKeys[3]), (std::vector<DWORD>{11, 22}));
    EXPECT_EQ(base->pKeys[3].pEvents[1].code, 2u);
    EXPECT_EQ(params(base->pKeys[4]), (std::vector<DWORD>{44}));
    EXPECT_EQ(params(base->pKeys[2]), (std::vector<DWORD>{55}));
    EXPECT_EQ(base->pKeys[0].pEvents, nullptr);
    EXPECT_EQ(base->pKeys[6].nEvents, 0);
    // Only the first ten records of an array attach.
    const QAnimTrack* walk = t->root.TopFrame()->Track(1);
    EXPECT_EQ(params(walk->pKeys[0]), (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The count stays at the 12 records read, although ten attached. It must not be used as the
    // number of events on the keys.
    EXPECT_EQ(t->eventCounts[1], 12u);
    EXPECT_EQ(t->staticFlags, 0x1234u);
}

TEST_F(ModelTypes, MoreThanTenEventArraysKeepTheFirstTenAndTheRecordInStep) {
    StaticRecord r;
    // The parameter is the number of the array, so a kept array can be recognised by its content.
    for (uint32_t i = 0; i < 12; ++i)
        r.type.events.push_back({{1.0f, 1, i}, {2.0f, 1, i}});
    QStaticType* t = LoadFirst({r});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->eventCounts[9], 2u);
    EXPECT_EQ(t->eventArrays[9][1].param, 9u);
    // The two arrays that are not kept must still be read through, or the flags behind them would
    // come out wrong.
    EXPECT_EQ(t->staticFlags, 0x1234u);
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), "Tower: 12 event arrays, only the first 10 kept"), log.end());
}

TEST_F(ModelTypes, DockMarkersComeFromTheCornerBetweenTheTwoShorterEdges) {
    OxModel m = EventModel();
    // The edges measure 2, 1 and the square root of 5, so the two shorter ones meet at the origin.
    // The longer of them gives the direction (0, 0, 1), the shorter the up vector (1, 0, 0), both
    // cut to length 1. Marker names match in either case.
    m.frames[0].meshes.push_back(TriangleMesh("dock1", {0, 0, 0}, {0, 0, 2}, {1, 0, 0}));
    // Two edges of length 1 leave no way to tell direction from up, so this dock is not filled.
    m.frames[0].meshes.push_back(TriangleMesh("dock2", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}));  // two shortest
    // This marker is complete in itself, with edges 1, 3 and 4, but the one in the child frame
    // replaces it. Its corner at 9 would show if the earlier mesh won.
    m.frames[0].meshes.push_back(TriangleMesh("dock4", {9, 9, 9}, {9, 9, 8}, {9, 9, 12}));
    m.frames[1].meshes.push_back(DockMarkerMesh(3, {1, 2, 3}, {0, 2, 0}, {0, 0, -3}));
    m.frames[1].meshes.push_back(TriangleMesh("DOCK4", {5, 0, 0}, {5, 0, 3}, {5, 4, 0}));  // later: wins
    StaticRecord r;
    r.model = WriteOx(m);
    QStaticType* t = LoadFirst({r});
    ASSERT_NE(t, nullptr);
    ExpectVec(t->docks[0].vMarkPos, 0, 0, 0);
    ExpectVec(t->docks[0].vMarkDir, 0, 0, 1);
    ExpectVec(t->docks[0].vMarkUp, 1, 0, 0);
    ExpectVec(t->docks[1].vMarkPos, 0, 0, 0);  // left clear
    ExpectVec(t->docks[1].vMarkDir, 0, 0, 0);
    ExpectVec(t->docks[2].vMarkPos, 1, 2, 3);
    // The vectors given to the marker were 2 and 3 long; direction and up come out as unit
    // vectors.
    ExpectVec(t->docks[2].vMarkDir, 0, 1, 0);
    ExpectVec(t->docks[2].vMarkUp, 0, 0, -1);
    // Edges 3 and 4 meet at (5, 0, 0): the middle edge of length 4 gives dir, the shortest up.
    ExpectVec(t->docks[3].vMarkPos, 5, 0, 0);
    ExpectVec(t->docks[3].vMarkDir, 0, 1, 0);
    ExpectVec(t->docks[3].vMarkUp, 0, 0, 1);
    // The type describes only where the dock is; the node and object fields stay empty after
    // loading.
    EXPECT_EQ(t->docks[0].node, nullptr);
    EXPECT_EQ(t->docks[0].object, nullptr);
}

TEST_F(ModelTypes, ActionsBindToTheTopFramesTracksWithoutRegardToCase) {
    StaticRecord r;
    r.model = WriteOx(Sample());
    r.actions[0] = "as_die";
    r.actions[1] = "AS_NOTHING";
    r.actions[2] = "As_Walk";
    QStaticType* t = LoadFirst({r});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->actionAnims[0], 2);
    // An unknown name gives 0, which is also the number of the base track, so the value alone
    // cannot tell the two apart.
    EXPECT_EQ(t->actionAnims[1], 0);
    EXPECT_EQ(t->actionAnims[2], 1);
    t->BindActionAnim("AS_BASE", 1);
    EXPECT_EQ(t->actionAnims[1], 0);
    t->BindActionAnim("as_die", 10);  // no such action: nothing
}

TEST_F(ModelTypes, FailuresShowTheirTextsAndLeaveNothingOnceReleased) {
    // A wrong magic, a texture that cannot be made, and (last in the data file, as records have
    // no length of their own) a QMenu part cut short.
    KdfWriter w;
    StaticRecord bad;
    // The length 12 takes in the literal's closing zero byte after its 11 characters.
    bad.model = std::string("VOVOVO01.01", 12);
    w.Add(1, KIND_STATIC, "Broken", "", Fields(bad));
    StaticRecord tex;
    tex.model = WriteOx(Sample());
    w.Add(2, KIND_STATIC, "Textured", "", Fields(tex));
    w.Add(3, KIND_STATIC, "Short", "", ByteWriter().U32(0).U32(0));
    ASSERT_TRUE(w.Write(h.Path("bad")));
    ASSERT_EQ(g_kdf.Open(h.Path("bad").c_str()), 1);
    EXPECT_EQ(g_kdf.LoadObject(1, 1), nullptr);
    // The fault is armed just before the second load, so it is the Textured record whose surface
    // creation fails.
    host::ArmFault("IDirectDraw4::CreateSurface", 0, 1);
    EXPECT_EQ(g_kdf.LoadObject(2, 1), nullptr);
    EXPECT_EQ(g_kdf.LoadObject(3, 1), nullptr);
    // Each failed load shows two boxes: first the specific reason, then the archive's general
    // text.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Broken: OX LOAD FAILED (2, 0, 0)", "KDFLoad FAILED",
                                                    "Textured: OX LOAD FAILED (9, 1, 1)", "KDFLoad FAILED",
                                                    "QMenu Load FAILED", "KDFLoad FAILED"}));
    g_kdf.Reset();  // the failed types are released here; the leak check sees the rest
    // The log is read after the reset, because the release line searched for below is written
    // during it.
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), "Release STATIC : Textured"), log.end());
}

TEST_F(ModelTypes, CountOwnedReadsTheDefinitionsCounterOfThePlayer) {
    StaticRecord r;
    // The loaded type has id 1, so its counters begin at 1 x kObjInfoCounters in the table. Row 0
    // is not used here.
    QStaticType* t = LoadFirst({r, r});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CountOwned(2), 0);  // no table yet
    std::vector<WORD> table(kObjInfoRecords * kObjInfoCounters);
    pObjInfo = table.data();
    table[1 * kObjInfoCounters + 2] = 7;
    // Read as a signed 16-bit number this would be -1; the count must come back as 65535.
    table[1 * kObjInfoCounters + 3] = 0xFFFF;
    EXPECT_EQ(t->CountOwned(2), 7);
    EXPECT_EQ(t->CountOwned(3), 0xFFFF);  // zero-extended
    EXPECT_EQ(t->CountOwned(-1), 0);
    // A number beyond the five players reads and writes no other counter of the record.
    table[1 * kObjInfoCounters + 5] = 9;
    EXPECT_EQ(t->CountOwned(5), 0);
    t->SetOwnedCount(5, 1);
    t->AddOwned(41, 1);
    EXPECT_EQ(table[1 * kObjInfoCounters + 5], 9);
    EXPECT_EQ(table[1 * kObjInfoCounters + 41], 0);
    // Setting and adding stay within the counter's 16 bits.
    t->SetOwnedCount(2, 70000);
    // 70000 stops at 65535, where plain 16-bit storage would wrap to 4464. The subtraction below
    // stops at 0 in the same way.
    EXPECT_EQ(t->CountOwned(2), 0xFFFF);
    t->AddOwned(2, -70000);
    EXPECT_EQ(t->CountOwned(2), 0);
    t->AddOwned(2, 12);
    EXPECT_EQ(t->CountOwned(2), 12);
    // The table is a local vector, so the global pointer must be cleared before the vector goes
    // out of scope.
    pObjInfo = nullptr;
}
