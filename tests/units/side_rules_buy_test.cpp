// What the side rules give players: projectiles added to a player, the random purchase with the
// side's production points, the fixed allowances of both sides and the texts of the codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/level.h"
#include "tests/units/owned_world.h"
#include "units/projectile.h"
#include "units/side_rules.h"

using host::testkit::Harness;
using namespace owned;

namespace {

struct Buying : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    static QProjectileType* Proj(LONG id) { return OwnedWorld::Def<QProjectileType>(id); }
    static Q3DObject* Def(LONG id) { return OwnedWorld::Def<Q3DObject>(id); }
    static int Stock(LONG id, int player) { return Def(id)->CountOwned(player); }
    // Price and pack of a limited projectile type.
    static QProjectileType* Priced(LONG id, LONG price, DWORD pack) {
        QProjectileType* p = Proj(id);
        p->price = price;
        p->value2 = pack;
        return p;
    }
    Harness h;
    OwnedWorld w;
};

}  // namespace

TEST_F(Buying, AddPlayerProjAllowsFlagsBuysAndStocks) {
    ASSERT_EQ(AllowUnit("Murrox", 2), SIDE_OK);
    PlayerSetup::Counter(kShell, 1) = 5;
    AddPlayerProj(1, Proj(kShell), 7);
    const QSideRules& computer = g_level.computerRules;
    EXPECT_TRUE(computer.allowedProjs.Holds(Def(kShell)));
    for (LONG id : {kShell, kMurrox}) {
        EXPECT_NE(Def(id)->objFlags & OBJ_COMPUTER_ALLOWED, 0u) << id;
        EXPECT_EQ(Def(id)->flags & 0x1F000000, 0x0E000000u) << id;
    }
    EXPECT_EQ(g_players[1].nBProjectiles, 1);
    EXPECT_EQ(g_players[1].bProjectiles[0], Proj(kShell));
    EXPECT_EQ(Stock(kShell, 1), 12);
    // Player 4 (type 3) works on the second record as side 3: its own bit, the computer side's.
    AddPlayerProj(4, Proj(kSlug), 1);
    EXPECT_NE(Def(kSlug)->objFlags & OBJ_COMPUTER_ALLOWED, 0u);
    for (LONG id : {kShell, kSlug, kMurrox})
        EXPECT_NE(Def(id)->flags & 0x10000000, 0u) << id;
    EXPECT_EQ(Stock(kSlug, 4), 1);
    // A stock stays within its 16 bits; a number that names no player does nothing.
    AddPlayerProj(1, Proj(kShell), 70000);
    EXPECT_EQ(Stock(kShell, 1), 65535);
    AddPlayerProj(1, Proj(kShell), -100000);
    EXPECT_EQ(Stock(kShell, 1), 0);
    AddPlayerProj(5, Proj(kRedFireball), 3);
    EXPECT_FALSE(computer.allowedProjs.Holds(Def(kRedFireball)));
    EXPECT_EQ(PlayerSetup::Counter(kRedFireball, 5), 0);
}

TEST_F(Buying, TheRandomPurchaseBuysPacksWhileThePointsLast) {
    QProjectileType* a = Priced(kShell, 30, 5);
    QProjectileType* b = Priced(kSlug, 50, 10);
    QProjectileType* c = Proj(kRedFireball);
    c->flags |= MENU_UNLIMITED;
    Q3DObject* list[] = {a, b, c};
    g_level.computerRules.projProd = 200;
    PlayerSetup::Counter(kShell, 1) = 9;
    PlayerSetup::Counter(kRedFireball, 1) = 4;
    g_players[1].AddBoughtProjectile(c);
    host::srand(1);
    EXPECT_EQ(BuyRandomProjs(list, 3, 1), 1);
    // Seven draws: C, C, B, B, C, B, then A would leave 20, below the cheapest 30.
    EXPECT_EQ(host::rand(), 29358);
    ASSERT_EQ(g_players[1].nBProjectiles, 1);
    EXPECT_EQ(g_players[1].bProjectiles[0], b);
    EXPECT_EQ(Stock(kSlug, 1), 30);
    EXPECT_EQ(Stock(kShell, 1), 0);
    EXPECT_EQ(Stock(kRedFireball, 1), 4);
    EXPECT_EQ(g_level.computerRules.projProd, 200);

    // Unlimited types only: nothing is bought and their stocks stay.
    Q3DObject* unlimited[] = {c};
    EXPECT_EQ(BuyRandomProjs(unlimited, 1, 1), 1);
    EXPECT_EQ(g_players[1].nBProjectiles, 0);
    EXPECT_EQ(Stock(kRedFireball, 1), 4);
    // Without points the bought list is emptied and nothing else changes.
    g_players[1].AddBoughtProjectile(b);
    g_level.computerRules.projProd = 0;
    host::srand(1);
    EXPECT_EQ(BuyRandomProjs(list, 3, 1), 1);
    EXPECT_EQ(g_players[1].nBProjectiles, 0);
    EXPECT_EQ(Stock(kSlug, 1), 30);
    EXPECT_EQ(host::rand(), 41);  // no draw was made
}

TEST_F(Buying, APlayerBuysFromTheGiveListOfItsSideAndAFreeTypeEndsNoPurchaseEarly) {
    Priced(kShell, 0, 5);  // free: the purchase runs its 20000 tries
    ASSERT_EQ(GiveProj("Shell", 1), SIDE_OK);
    g_level.humanRules.projProd = 10;
    EXPECT_EQ(BuyPlayerProjs(0), 1);
    EXPECT_EQ(g_players[0].nBProjectiles, 1);
    EXPECT_EQ(Stock(kShell, 0), 65535);  // kept within the counter instead of wrapping round
    EXPECT_EQ(BuyPlayerProjs(7), 1);
}

TEST_F(Buying, AllowAllAllowsTheFixedNamesThatTheArchiveHolds) {
    AllowAll();
    for (QSideRules* r : {&g_level.humanRules, &g_level.computerRules}) {
        ASSERT_EQ(r->allowedUnits.count, 2);
        EXPECT_EQ(r->allowedUnits.defs[0], Def(kMurrox));
        EXPECT_EQ(r->allowedUnits.defs[1], Def(kDemonDog));
        ASSERT_EQ(r->allowedBuildings.count, 1);
        EXPECT_EQ(r->allowedBuildings.defs[0], Def(kMill));
        ASSERT_EQ(r->allowedProjs.count, 1);
        EXPECT_EQ(r->allowedProjs.defs[0], Def(kRedFireball));
        ASSERT_EQ(r->allowedSpells.count, 1);  // "Demon Dog" names no spell
        EXPECT_EQ(r->allowedSpells.defs[0], Def(kBerserk));
        EXPECT_EQ(r->allowedTIs.count, 0);
    }
    for (LONG id : {kMurrox, kDemonDog, kMill, kRedFireball, kBerserk}) {
        EXPECT_EQ(Def(id)->objFlags & 0xC0000000, 0xC0000000u) << id;
        EXPECT_EQ(Def(id)->flags & 0x1F000000, 0x0F000000u) << id;
    }
    for (LONG id : {kShell, kSlug, kGlow, kGadget})
        EXPECT_EQ(Def(id)->objFlags | Def(id)->flags, 0u) << id;
}

TEST_F(Buying, EachCodeShowsItsTextAndZeroNothing) {
    for (int code = 0; code <= 9; ++code)
        AI_ShowError(code);
    std::vector<std::string> texts;
    for (const auto& box : h.Null().Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"AI: Out of Memory", "AI: Init Error", "AI: Max Unit Types Reached",
                                               "AI: Max Building Types Reached", "AI: Max Projectile Types Reached",
                                               "AI: Max Spell Types Reached", "AI: Max TI Types Reached",
                                               "AI: Object Not Found In KDF"}));
}
