// The world of the tests of the screens around a campaign level: the screens' world over the
// fixture archive with the campaign screens' pictures, the level's side rules, player 0 the local
// human and players 1 to 3 computers, and the campaign's carried state cleared before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "levels/level.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "objects/model_type.h"
#include "tests/ui/screen_world.h"
#include "ui/screens/item_buy.h"
#include "units/player.h"
#include "units/side_rules.h"

namespace campaign_world {

using screen_fixture::WithCampaignScreens;

inline constexpr LONG kProjs[3] = {fixture::kProjectileLight, 240, 241};  // "ProjectileLight", "PRJStraight", "PRJShort"
inline constexpr LONG kSpell = 285;                                       // "SpellSpark"

// The lines traced, one text.
inline std::string TraceText() {
    std::string text;
    for (const std::string& l : host::TraceLines())
        text += l + "\n";
    return text;
}

struct CampaignScreens : ::testing::Test, ScreenWorld {
    explicit CampaignScreens(const FixtureOptions& o = WithCampaignScreens(), const DisplayOptions& d = {})
        : ScreenWorld(o, d) {}
    void SetUp() override {
        ASSERT_TRUE(ok);
        h.Null().SetFrameBudget(4000);  // a guard: a screen that never leaves ends on the quit
        g_pLevel = &g_level;
        ASSERT_EQ(g_level.humanRules.Init(), 1);
        ASSERT_EQ(g_level.computerRules.Init(), 1);
        savedPlayer = g_pCurPlayer;
        g_pCurPlayer = &g_players[0];
        for (int p = 0; p < kPlayerCount; ++p)
            g_players[p].type = p == 0 ? 1 : p < 4 ? 2 : 3;
        ClearCampaign();
    }
    void TearDown() override {
        g_level.humanRules.Release();
        g_level.computerRules.Release();
        g_pLevel = nullptr;
        g_pCurPlayer = savedPlayer;
        ClearCampaign();
        partTitle[0] = levelTitle[0] = story[0] = voiceFile[0] = '\0';
        g_primObjectives[0] = g_secObjectives[0] = '\0';
        g_nObjectives = 0;
    }
    static void ClearCampaign() {
        std::memset(&g_humanBought, 0, sizeof g_humanBought);
        std::memset(&g_computerBought, 0, sizeof g_computerBought);
        g_computerMoneyLeft = 0;
        g_score = 0;
    }
    static Q3DObject* Type(LONG id) { return dynamic_cast<Q3DObject*>(g_kdf.LoadObject(id, 1)); }
    // The type on the side's research offer at that price.
    static Q3DObject* Offer(QDefList& list, LONG id, LONG price) {
        Q3DObject* t = Type(id);
        EXPECT_NE(t, nullptr) << id;
        if (!t) return nullptr;
        t->yield[2] = price;
        t->flags &= ~0x1F000000u;
        EXPECT_TRUE(list.Append(t));
        return t;
    }
    // The point inside the n-th item's check box of the projectile list.
    static std::string ProjItem(int n) { return "move 50 " + std::to_string(150 + 26 * n + 8); }
    QPlayer* savedPlayer = nullptr;
};

// Times after the fade that opens every screen.
inline constexpr int kT = 3000;

}  // namespace campaign_world
