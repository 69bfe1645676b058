// The players: their start values, payments, bought projectiles and their records in the level
// file.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "shell/edit_place.h"
#include "tests/units/owned_world.h"
#include "units/player.h"
#include "units/projectile.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// Compares with exact float equality, so it fits values that are assigned or stored and read back.
// A computed vector would need a tolerance.
bool SameVec(const D3DVECTOR& a, const D3DVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Gives back only the bytes written; what QPlayer::SaveRaw returns goes to RecordBytes. A test of
// a failing write therefore has to call the member itself.
std::string SaveRaw(QPlayer& p) {
    return RecordBytes([&](host::FILE* f) { return p.SaveRaw(f); });
}

// Takes plain bytes, so a test can alter a saved record before loading it. The result is 1 for a
// record that loaded and 0 for one that was refused.
int LoadRaw(QPlayer& p, const std::string& bytes) {
    return ReadRecord(bytes, [&](host::FILE* f) { return p.LoadRaw(f); });
}

struct Players : ::testing::Test {
    // A fatal failure in SetUp makes gtest skip the test body, so the bodies can use the
    // definitions without checking for them again.
    void SetUp() override { ASSERT_TRUE(w.ok); }
    // The tests compare the returned pointers for identity, so a loaded list passes only if its
    // ids were resolved to these same definitions.
    QProjectileType* Proj(LONG id) { return OwnedWorld::Def<QProjectileType>(id); }
    Harness h;
    OwnedWorld w;
};

}  // namespace

// Fields are made dirty before Init, so that a zero afterwards shows that Init wrote it. The index
// is the exception: it must come through both Init and Release unchanged.
TEST_F(Players, InitSetsTheStartValuesAndReleaseOnlySomeOfThem) {
    QPlayer p;
    p.index = 3;
    p.spendRate[2] = 1.5f;
    p.nSlavesIdle = 7;
    p.AddBoughtProjectile(Proj(kShell));
    ASSERT_EQ(p.Init(), 1);
    for (int i = 0; i < kResourceCount; ++i) {
        EXPECT_EQ(p.resAmount[i], 0);
        EXPECT_EQ(p.resSpent[i], 0);
        EXPECT_EQ(p.spendRate[i], 0.0f);
        EXPECT_EQ(p.resGained[i], 0);
        EXPECT_EQ(p.gainRate[i], 0.0f);
    }
    // The total starts at 100 while working and idle are both 0, so idle can't be taken as the
    // total minus the working ones.
    EXPECT_EQ(p.nSlavesTotal, 100);
    EXPECT_EQ(p.nSlavesWorking, 0);
    EXPECT_EQ(p.nSlavesIdle, 0);
    EXPECT_EQ(p.type, 1);
    EXPECT_TRUE(SameVec(p.vBasePos, {0, 0, 0}));
    // The three axes are unit vectors at right angles to each other, while camT starts at (1, 1,
    // 1) and not at the origin as vBasePos does.
    EXPECT_TRUE(SameVec(p.camF, {1, 0, 0}));
    EXPECT_TRUE(SameVec(p.camU, {0, 1, 0}));
    EXPECT_TRUE(SameVec(p.camR, {0, 0, 1}));
    EXPECT_TRUE(SameVec(p.camT, {1, 1, 1}));
    EXPECT_EQ(p.seat, 0);
    EXPECT_EQ(p.nBProjectiles, 0);
    EXPECT_EQ(p.godFavLevel, 0);
    EXPECT_EQ(p.projProd, 0);
    EXPECT_EQ(p.index, 3);  // game start sets it

    // Release: the amounts, type, slaves, seat and bought list; the rest stays.
    p.resAmount[1] = 9;
    p.type = 2;
    p.nSlavesTotal = 40;
    p.nSlavesWorking = 5;
    p.seat = 6;
    p.AddBoughtProjectile(Proj(kShell));
    // The next four values lie outside what Release resets and differ from the start values. A
    // Release that merely called Init would fail on them.
    p.resSpent[0] = 11;
    p.nSlavesIdle = 3;
    p.camT = {5, 6, 7};
    p.godFavLevel = 2;
    p.Release();
    EXPECT_EQ(p.resAmount[1], 0);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.nSlavesTotal, 100);
    EXPECT_EQ(p.nSlavesWorking, 0);
    EXPECT_EQ(p.seat, 0);
    EXPECT_EQ(p.nBProjectiles, 0);
    EXPECT_EQ(p.resSpent[0], 11);
    EXPECT_EQ(p.nSlavesIdle, 3);
    EXPECT_TRUE(SameVec(p.camT, {5, 6, 7}));
    EXPECT_EQ(p.godFavLevel, 2);
    EXPECT_EQ(p.index, 3);
}

TEST_F(Players, SpendResourcesPaysAllOrNothing) {
    struct Case {
        const char* what;
        // The amounts are loaded into player 1. In a row that pays, after is amount minus cost for
        // each resource, as in 5 - 1 = 4, 7 - 2 = 5 and 9 - 3 = 6.
        LONG amount[kResourceCount];
        LONG cost[kResourceCount];
        // With the mode on, the call answers 1 even with nothing in stock, and neither the amounts
        // nor the spent totals move.
        DWORD editPlace;
        int player;
        int paid;
        LONG after[kResourceCount];
        LONG spent[kResourceCount];
    } cases[] = {
        {"a cost equal to the amounts", {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9}, 0, 1, 1, {0, 0, 0, 0, 0}, {5, 6, 7, 8, 9}},
        {"a part of the amounts", {5, 6, 7, 8, 9}, {1, 0, 2, 0, 3}, 0, 1, 1, {4, 6, 5, 8, 6}, {1, 0, 2, 0, 3}},
        {"one resource short", {5, 6, 7, 8, 9}, {5, 6, 8, 8, 9}, 0, 1, 0, {5, 6, 7, 8, 9}, {0, 0, 0, 0, 0}},
        {"in editor placement mode", {0, 0, 0, 0, 0}, {5, 6, 7, 8, 9}, 1, 1, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"a player number beyond the five", {5, 6, 7, 8, 9}, {1, 1, 1, 1, 1}, 0, 5, 0, {5, 6, 7, 8, 9}, {0, 0, 0, 0, 0}},
        {"a negative player number", {5, 6, 7, 8, 9}, {1, 1, 1, 1, 1}, 0, -1, 0, {5, 6, 7, 8, 9}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Player 1 is examined even in the rows that name player 5 or -1, which shows that a
        // refused number isn't redirected to a real player.
        QPlayer& p = g_players[1];
        // The players are global, so each row has to write both arrays again or it would start
        // from the result of the row before.
        std::copy(c.amount, c.amount + kResourceCount, p.resAmount);
        std::fill(p.resSpent, p.resSpent + kResourceCount, 0);
        g_bEditPlace = c.editPlace;
        // In the short row only the third resource is lacking, 7 against 8. The first two could be
        // paid, so their unchanged amounts show that all are checked before one is taken.
        EXPECT_EQ(SpendResources(c.cost, 1, c.player), c.paid);
        for (int i = 0; i < kResourceCount; ++i) {
            EXPECT_EQ(p.resAmount[i], c.after[i]) << i;
            EXPECT_EQ(p.resSpent[i], c.spent[i]) << i;
        }
    }
    // The flag is global, and left on it would make payments free for tests that run later in the
    // same process.
    g_bEditPlace = 0;
}

TEST_F(Players, TheBoughtListHoldsEachTypeOnceAndAtMost128) {
    QPlayer& p = g_players[0];
    QProjectileType* shell = Proj(kShell);
    EXPECT_EQ(p.AddBoughtProjectile(shell), 1);
    // The result 1 means that the type is in the list, not that it was added just now; the count
    // tells the two apart.
    EXPECT_EQ(p.AddBoughtProjectile(shell), 1);
    EXPECT_EQ(p.nBProjectiles, 1);
    // 128 types fill it; the 129th is refused (the entries stand for distinct types).
    std::vector<QProjectileType> others(kMaxBoughtProjectiles);
    // The shell holds the first place, so 127 more fill the list. Starting at 1 leaves others[0]
    // as the type that no longer fits.
    for (int i = 1; i < kMaxBoughtProjectiles; ++i)
        EXPECT_EQ(p.AddBoughtProjectile(&others[static_cast<size_t>(i)]), 1);
    EXPECT_EQ(p.nBProjectiles, 128);
    EXPECT_EQ(p.AddBoughtProjectile(&others[0]), 0);
    EXPECT_EQ(p.nBProjectiles, 128);
    // The search for a duplicate has to come before the check for room, or a full list would
    // refuse a type it already holds.
    EXPECT_EQ(p.AddBoughtProjectile(shell), 1);  // already listed
    // The global player's list still points into the local vector, which dies with this test. A
    // count of zero drops those pointers from use.
    p.nBProjectiles = 0;
}

TEST_F(Players, TheRawRecordIsItsFieldsThenTheBoughtIds) {
    QPlayer& p = g_players[2];
    p.type = 2;
    // Different values, 10 to 14, make a swapped or shifted resource visible.
    for (int i = 0; i < kResourceCount; ++i)
        p.resAmount[i] = 10 + i;
    p.nSlavesTotal = 77;
    p.spendRate[0] = 0.5f;
    p.camT = {100, 20, 300};
    p.seat = 9;
    p.index = 2;
    p.AddBoughtProjectile(Proj(kSlug));
    p.AddBoughtProjectile(Proj(kShell));
    const std::string b = SaveRaw(p);
    // The ids start at byte 196, right after the count at 192, and take 4 bytes each: 196 + 2 x 4
    // = 204.
    ASSERT_EQ(b.size(), 204u);
    EXPECT_EQ(U32At(b, 0), 2u);
    for (int i = 0; i < kResourceCount; ++i)
        EXPECT_EQ(U32At(b, 4 + 4 * static_cast<size_t>(i)), static_cast<DWORD>(10 + i));
    EXPECT_EQ(U32At(b, 24), 77u);
    EXPECT_EQ(F32At(b, 52), 0.5f);
    EXPECT_EQ(F32At(b, 164), 100.0f);
    EXPECT_EQ(F32At(b, 168), 20.0f);
    EXPECT_EQ(F32At(b, 172), 300.0f);
    EXPECT_EQ(U32At(b, 176), 9u);
    EXPECT_EQ(U32At(b, 188), 2u);
    EXPECT_EQ(U32At(b, 192), 2u);
    EXPECT_EQ(U32At(b, 196), static_cast<DWORD>(kSlug));
    EXPECT_EQ(U32At(b, 200), static_cast<DWORD>(kShell));

    QPlayer fresh;
    fresh.Init();
    ASSERT_EQ(LoadRaw(fresh, b), 1);
    // Comparing the whole record also covers the fields that have no offset check above.
    EXPECT_EQ(SaveRaw(fresh), b);
    EXPECT_EQ(fresh.bProjectiles[0], Proj(kSlug));

    QPlayer none;
    none.Init();
    // The count belongs to the fixed part, so a player with an empty list still writes it.
    EXPECT_EQ(SaveRaw(none).size(), static_cast<size_t>(kPlayerRawSize));
}

TEST_F(Players, LoadRawKeepsTheProjectilesThatLoadAndRefusesBadRecords) {
    QPlayer p;
    p.Init();
    p.AddBoughtProjectile(Proj(kShell));
    std::string b = SaveRaw(p);
    // Four ids: a projectile, a missing id, a unit type, another projectile.
    b.replace(192, 4, U32Bytes(4));
    // Cuts the record right after its count, which removes the one saved id and makes room for
    // four new ones.
    b.resize(196);
    for (DWORD id : {static_cast<DWORD>(kSlug), 999u, static_cast<DWORD>(kMurrox), static_cast<DWORD>(kShell)})
        b += U32Bytes(id);
    QPlayer fresh;
    fresh.Init();
    // An id that can't be used is skipped and the load still succeeds, unlike LoadFields, which
    // reports an error for it.
    ASSERT_EQ(LoadRaw(fresh, b), 1);
    // The survivors close up: the first and fourth ids land in places 0 and 1.
    ASSERT_EQ(fresh.nBProjectiles, 2);
    EXPECT_EQ(fresh.bProjectiles[0], Proj(kSlug));
    EXPECT_EQ(fresh.bProjectiles[1], Proj(kShell));
    // A count of 129 is refused; so is a record cut at any byte.
    std::string tooMany = SaveRaw(p);
    tooMany.replace(192, 4, U32Bytes(129));
    EXPECT_EQ(LoadRaw(fresh, tooMany), 0);
    // Cuts within the ids count too, so an id that is missing from the record fails the load
    // although an unknown one doesn't.
    for (size_t cut = 0; cut < b.size(); ++cut)
        EXPECT_EQ(LoadRaw(fresh, b.substr(0, cut)), 0) << cut;
    // A failing write.
    host::FILE* ro = host::fopen("record.raw", "rb");
    EXPECT_EQ(p.SaveRaw(ro), 0);
    host::fclose(ro);
}

TEST_F(Players, TheNamedFieldsAreOneSectionReadBackWhole) {
    // Has to come before Open, as the save file is expected below the harness's own directory.
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    QPlayer& p = g_players[1];
    p.vBasePos = {1, 2, 3};
    p.type = 2;
    p.resAmount[4] = 44;
    p.nSlavesTotal = 55;
    p.nSlavesWorking = 5;
    p.camT = {4, 5, 6};
    p.camF = {0, 0, 1};
    p.camR = {1, 0, 0};
    p.camU = {0, 1, 0};
    p.godFavLevel = 3;
    p.projProd = 12;
    p.AddBoughtProjectile(Proj(kShell));
    p.AddBoughtProjectile(Proj(kRedFireball));
    {
        QSaveFile s;
        // QSaveFile answers 0 for success, the reverse of the raw record's 1. The second argument
        // is 1 to write and 0 to read.
        ASSERT_EQ(s.Open("player", 1), 0);
        ASSERT_EQ(p.SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    // The keys in their order.
    const std::string file = h.ReadFile("qsv/player.QSV");
    size_t at = 0;
    for (const char* key : {"vBasePos", "type", "resAmount", "nSlavesTotal", "nSlavesWorking", "camT", "camF",
                            "camR", "camU", "godFavLevel", "projProd", "nBProjectiles", "PKDFID0", "PKDFID1"}) {
        // The terminating zero is part of the search, so a key can't match the beginning of a
        // longer one. Searching on from the last hit proves the order.
        const size_t found = file.find(std::string(key) + '\0', at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    QPlayer fresh;
    fresh.Init();
    {
        QSaveFile s;
        ASSERT_EQ(s.Open("player", 0), 0);
        ASSERT_EQ(fresh.LoadFields(&s), 0);
    }
    EXPECT_TRUE(SameVec(fresh.vBasePos, p.vBasePos));
    EXPECT_EQ(fresh.type, 2);
    EXPECT_EQ(fresh.resAmount[4], 44);
    EXPECT_EQ(fresh.nSlavesTotal, 55);
    EXPECT_EQ(fresh.nSlavesWorking, 5);
    EXPECT_TRUE(SameVec(fresh.camT, p.camT));
    EXPECT_TRUE(SameVec(fresh.camF, p.camF));
    EXPECT_TRUE(SameVec(fresh.camR, p.camR));
    EXPECT_TRUE(SameVec(fresh.camU, p.camU));
    EXPECT_EQ(fresh.godFavLevel, 3);
    EXPECT_EQ(fresh.projProd, 12);
    ASSERT_EQ(fresh.nBProjectiles, 2);
    EXPECT_EQ(fresh.bProjectiles[1], Proj(kRedFireball));
}

TEST_F(Players, NamedFieldsWithABadProjectileGiveEleven) {
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    struct Case {
        const char* what;
        DWORD count;
        DWORD id;
    } cases[] = {
        {"an id of no record", 1, 999},
        {"a unit type's id", 1, static_cast<DWORD>(kMurrox)},
        {"a count beyond the list", 129, static_cast<DWORD>(kShell)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QSaveFile s;
            ASSERT_EQ(s.Open("bad", 1), 0);
            // The section is written by hand to get contents that a player's own list would not
            // produce. It holds just two keys, so the absence of the others must not be what
            // LoadFields reports.
            ASSERT_EQ(s.BeginSection(0), 0);
            BYTE count[4], id[4];
            PutU32(count, c.count);
            PutU32(id, c.id);
            ASSERT_EQ(s.WriteField("nBProjectiles", count, 4), 0);
            ASSERT_EQ(s.WriteField("PKDFID0", id, 4), 0);
            ASSERT_EQ(s.Close(), 0);
        }
        QPlayer p;
        p.Init();
        QSaveFile s;
        ASSERT_EQ(s.Open("bad", 0), 0);
        EXPECT_EQ(p.LoadFields(&s), kPlayerBadProjectile);
        // A refused list leaves the player with no projectiles, not with a count that has no
        // entries behind it.
        EXPECT_EQ(p.nBProjectiles, 0);
    }
}
