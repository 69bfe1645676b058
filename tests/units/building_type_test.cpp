// The building type: its part after the player-object part read back, its lists resolved, the
// mined resources, the actions bound to the model's sets, the smoke points drawn from the seeded
// generator, its start and release, and its broken records.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/mesh.h"
#include "tests/fixtures/fixture_arms.h"
#include "tests/fixtures/unit_actions.h"
#include "tests/units/owned_world.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/spell.h"

using host::testkit::Harness;
using namespace owned;

namespace {

constexpr LONG kType = 1;

// A model of one frame "Body" holding the meshes, with the fixture's action sets.
std::string BodyWith(std::vector<OxMesh> meshes) {
    OxModel m = fixture::OneFrameModel(std::move(meshes));
    fixture::AddActionSets(m);
    return WriteOx(m);
}

OxMesh Translucent(OxMesh m) {
    m.alpha = 0.5f;
    return m;
}

// An archive of the owned world's types with one building type of that record.
KdfWriter ArchiveWith(const ByteWriter& record) {
    KdfWriter a = OwnedWorld::Archive();
    a.Add(kType, KIND_BUILDING, "Depot", "", record);
    return a;
}

ByteWriter Record(const BuildingTypeFields& b, const std::string& model = "", const PlayerObjFields& p = {}) {
    return BuildingRecord(UnitNumbers(), model, p, b);
}

bool SameVector(const D3DVECTOR& a, const D3DVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

TEST(BuildingTypes, ThePartIsReadFieldByFieldWithItsListsResolvedAndItsActionsBound) {
    Harness h;
    BuildingTypeFields b;
    b.bFlags = 0x800170;
    b.gatherRange = 20;
    b.mineTime = 2.5f;
    for (int r = 0; r < 5; ++r)
        b.resValues[r] = 10 * (r + 1);
    b.mineAmount[2] = 4;
    b.mineAmount[4] = 1;
    b.prodIds = {static_cast<uint32_t>(kShell), static_cast<uint32_t>(kSlug)};
    b.resProjIds = {static_cast<uint32_t>(kRedFireball)};
    b.resSpellIds = {static_cast<uint32_t>(kBerserk), static_cast<uint32_t>(kGlow)};
    b.actionNames[0] = "Stand1";
    b.actionNames[1] = "Die";
    b.actionNames[2] = "Fire";
    b.actionNames[3] = "";
    PlayerObjFields p;
    p.cloneIds = {static_cast<uint32_t>(kMurrox)};
    OwnedWorld w(ArchiveWith(Record(b, BodyWith({BoxMesh("HULL", {2, 2, 2})}), p)));
    ASSERT_TRUE(w.ok);
    const auto* t = OwnedWorld::Def<QBuildingType>(kType);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bFlags, 0x800170u);
    EXPECT_EQ(t->gatherRange, 20);
    EXPECT_EQ(t->mineTime, 2.5f);
    EXPECT_TRUE(std::equal(t->resValues, t->resValues + 5, std::vector<LONG>{10, 20, 30, 40, 50}.begin()));
    EXPECT_TRUE(std::equal(t->mineAmount, t->mineAmount + 5, std::vector<LONG>{0, 0, 4, 0, 1}.begin()));
    ASSERT_EQ(t->nProdIds, 2);
    EXPECT_EQ(t->prodIds[1], static_cast<DWORD>(kSlug));
    ASSERT_EQ(t->nProdList, 2);
    EXPECT_EQ(t->prodList[0], OwnedWorld::Def<QProjectileType>(kShell));
    EXPECT_EQ(t->prodList[1], OwnedWorld::Def<QProjectileType>(kSlug));
    ASSERT_EQ(t->nResProjList, 1);
    EXPECT_EQ(t->resProjList[0], OwnedWorld::Def<QProjectileType>(kRedFireball));
    ASSERT_EQ(t->nResSpellList, 2);
    EXPECT_EQ(t->resSpellList[1], OwnedWorld::Def<QSpellType>(kGlow));
    EXPECT_EQ(t->nCloneList, 1);  // the player-object part before it
    // Actions 0 to 2 on the sets of those names (the model's own set comes first); action 3 is
    // named "" and keeps set 0.
    EXPECT_EQ(t->actionAnims[0], 1);
    EXPECT_EQ(t->actionAnims[1], 2);
    EXPECT_EQ(t->actionAnims[2], 5);
    EXPECT_EQ(t->actionAnims[3], 0);
}

TEST(BuildingTypes, TheMinedResourcesAreThoseWithAPositiveAmountInResourceOrder) {
    struct Row {
        std::vector<int32_t> amounts;
        std::vector<LONG> mined;
    };
    const Row rows[] = {
        {{0, 0, 4, 0, 1}, {2, 4}},
        {{0, 0, 0, 0, 0}, {}},
        {{-3, 1, 0, 0, 0}, {1}},  // a negative amount mines nothing
        {{1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}},
    };
    for (const Row& r : rows) {
        Harness h;
        BuildingTypeFields b;
        std::copy(r.amounts.begin(), r.amounts.end(), b.mineAmount);
        OwnedWorld w(ArchiveWith(Record(b)));
        const auto* t = OwnedWorld::Def<QBuildingType>(kType);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::vector<LONG>(t->minedRes, t->minedRes + t->nMinedRes), r.mined);
    }
}

TEST(BuildingTypes, AListWithAnIdThatDoesNotLoadAsItsKindStaysEmptyAndTheTypeLoads) {
    Harness h;
    BuildingTypeFields b;
    b.prodIds = {static_cast<uint32_t>(kShell), 999};                    // no record has 999
    b.resProjIds = {static_cast<uint32_t>(kBerserk)};                    // a spell type
    b.resSpellIds = {static_cast<uint32_t>(kGlow), static_cast<uint32_t>(kMurrox)};  // a unit type
    b.actionNames[0] = "NoSuchSet";
    OwnedWorld w(ArchiveWith(Record(b, BodyWith({BoxMesh("HULL", {2, 2, 2})}))));
    const auto* t = OwnedWorld::Def<QBuildingType>(kType);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nProdIds, 2);
    EXPECT_EQ(t->nProdList, 0);
    EXPECT_EQ(t->nResProjIds, 1);
    EXPECT_EQ(t->nResProjList, 0);
    EXPECT_EQ(t->nResSpellList, 0);
    EXPECT_EQ(t->actionAnims[0], 0);  // a set the model lacks leaves the action as it was
}

TEST(BuildingTypes, SmokePointsAreVertexPointsOfTheMeshesThatMaySmokeDrawnMeshThenPoint) {
    Harness h;
    // The box and the wing may smoke; the translucent glass (0x40) and the antenna (0x40000)
    // may not, nor the mesh without points.
    OxMesh empty;
    empty.name = "EMPTY";
    const std::string model = BodyWith({BoxMesh("HULL", {2, 2, 2}), Translucent(BoxMesh("GLASS", {1, 1, 1}, {0, 3, 0})),
                                        BoxMesh("ANT", {0.2f, 4, 0.2f}, {0, 4, 0}), empty,
                                        BoxMesh("WING", {4, 0.2f, 1}, {0, 1, 0})});
    OwnedWorld w(ArchiveWith(Record({}, model)));
    ASSERT_TRUE(w.ok);
    host::srand(21);
    const auto* t = OwnedWorld::Def<QBuildingType>(kType);
    ASSERT_NE(t, nullptr);
    const int after = host::rand();
    std::vector<const QMesh*> eligible;
    for (const QMesh* m = t->root.TopFrame()->pMeshes; m; m = m->pNext)
        if (m->name && (std::string(m->name) == "HULL" || std::string(m->name) == "WING")) eligible.push_back(m);
    ASSERT_EQ(eligible.size(), 2u);
    host::srand(21);
    for (int i = 0; i < kSmokePoints; ++i) {
        const QMesh* m = eligible[static_cast<size_t>(host::rand() % 2)];
        const D3DVECTOR expected = m->pVerts[static_cast<DWORD>(host::rand()) % m->nVerts];
        EXPECT_TRUE(SameVector(t->smokePoints[i], expected)) << i;
    }
    EXPECT_EQ(host::rand(), after);  // 64 draws, no more
}

TEST(BuildingTypes, AModelWithoutAMeshThatMaySmokeKeepsThePointsAtTheOriginAndDrawsNothing) {
    OxMesh empty;
    empty.name = "EMPTY";
    const std::string models[] = {"", BodyWith({Translucent(BoxMesh("GLASS", {1, 1, 1})), BoxMesh("ANT", {1, 4, 1})}),
                                  BodyWith({empty})};
    for (const std::string& model : models) {
        Harness h;
        OwnedWorld w(ArchiveWith(Record({}, model)));
        host::srand(5);
        const int first = host::rand();
        host::srand(5);
        const auto* t = OwnedWorld::Def<QBuildingType>(kType);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(host::rand(), first);
        for (const D3DVECTOR& p : t->smokePoints) EXPECT_TRUE(SameVector(p, {0, 0, 0}));
    }
}

TEST(BuildingTypes, InitClearsTheTypeAndEveryLoadedTypeIsReleasedWithItsLine) {
    Harness h;
    QBuildingType t;
    t.bFlags = 9;
    t.prodIds = new DWORD[2]{1, 2};
    t.nProdIds = 2;
    t.prodList = new QProjectileType*[1]();
    t.nProdList = 1;
    ASSERT_EQ(t.Init(), 1);
    EXPECT_EQ(t.bFlags, 0u);
    EXPECT_EQ(t.prodIds, nullptr);
    EXPECT_EQ(t.nProdIds, 0);
    EXPECT_EQ(t.prodList, nullptr);
    EXPECT_EQ(t.nProdList, 0);
    t.name = QResource::CopyString("Hut");
    t.resSpellIds = new DWORD[1]{3};
    t.nResSpellIds = 1;
    t.Release();
    EXPECT_EQ(t.resSpellIds, nullptr);
    KdfWriter a;
    a.Add(1, KIND_BUILDING, "Depot", "", Record({}));
    a.Add(2, KIND_BUILDING, "Forge", "", Record({}));
    a.Add(3, KIND_BUILDING, "Unloaded", "", Record({}));
    ASSERT_TRUE(a.Write(h.Path("types")));
    ASSERT_EQ(g_kdf.Open(h.Path("types").c_str()), 1);
    ASSERT_NE(g_kdf.LoadObject(1, 1), nullptr);
    ASSERT_NE(g_kdf.LoadObject(2, 1), nullptr);
    g_kdf.Reset();
    const std::vector<std::string> log = LogTexts(h);
    for (const char* name : {"Hut", "Depot", "Forge"})
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("Release BUILDING : ") + name), 1) << name;
    EXPECT_EQ(std::count(log.begin(), log.end(), "Release BUILDING : Unloaded"), 0);
}

TEST(BuildingTypes, AFailingPlayerObjectPartAndEveryCutOfTheBuildingPartFailTheLoad) {
    Harness h;
    KdfWriter a;
    // A player-object part whose dock count reaches beyond the file: the building type's box.
    ByteWriter bad;
    WriteMenuPart(bad, MenuFields());
    WriteModelTypePart(bad, UnitNumbers(), "");
    bad.U32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).U8(1).U32(0x10000000).U32(5);
    a.Add(1, KIND_BUILDING, "Short", "", bad);
    BuildingTypeFields b;
    b.prodIds = {static_cast<uint32_t>(kShell)};
    b.resSpellIds = {static_cast<uint32_t>(kGlow)};
    b.actionNames[0] = "Stand";
    b.actionNames[2] = "Fire";
    b.actionNames[3] = std::string(255, 'x');  // the longest name that fits
    a.Add(2, KIND_BUILDING, "Whole", "", Record(b));
    b.actionNames[3] = std::string(256, 'x');
    a.Add(3, KIND_BUILDING, "TooLong", "", Record(b));
    ASSERT_TRUE(a.Write(h.Path("types")));
    ASSERT_EQ(g_kdf.Open(h.Path("types").c_str()), 1);
    EXPECT_EQ(g_kdf.LoadObject(1, 1), nullptr);
    const std::vector<std::string> boxes = BoxTexts(h);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "QPlayerObj Load FAILED"), boxes.end());
    EXPECT_NE(g_kdf.LoadObject(2, 1), nullptr);
    EXPECT_EQ(g_kdf.LoadObject(3, 1), nullptr);
    g_kdf.Reset();
    // "Whole" cut at every byte of its building part (52 bytes of numbers, the three lists with
    // their two ids, "Stand", "", "Fire" and the long name, each with its terminator): no cut
    // loads, and none shows the player-object part's box.
    b.actionNames[3] = std::string(255, 'x');
    KdfWriter one;
    one.Add(2, KIND_BUILDING, "Whole", "", Record(b));
    const std::string data = one.DataBytes();
    const size_t partAt = data.size() - (52 + 12 + 8 + 6 + 1 + 5 + 256);
    for (size_t cut = partAt; cut < data.size(); ++cut) {
        h.WriteFile("cut.DIX", one.IndexBytes());
        h.WriteFile("cut.KDF", data.substr(0, cut));
        ASSERT_EQ(g_kdf.Open(h.Path("cut").c_str()), 1);
        const size_t before = h.Null().Boxes().size();
        EXPECT_EQ(g_kdf.LoadObject(2, 1), nullptr) << cut;
        for (size_t i = before; i < h.Null().Boxes().size(); ++i)
            EXPECT_NE(h.Null().Boxes()[i].text, "QPlayerObj Load FAILED") << cut;
        g_kdf.Reset();
    }
    h.WriteFile("cut.KDF", data);
    ASSERT_EQ(g_kdf.Open(h.Path("cut").c_str()), 1);
    EXPECT_NE(g_kdf.LoadObject(2, 1), nullptr);
    g_kdf.Reset();
}
