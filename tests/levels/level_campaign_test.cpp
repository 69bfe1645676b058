// What the loader does around a campaign's levels: the bought items carried over, the purchases
// and cleared counters of a level start, the briefing screens and the music; and the hardware
// reset that saves the running game and brings it back.
#include "tests/levels/level_world.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "levels/level.h"
#include "levels/level_save.h"
#include "objects/archive.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "tests/fixtures/fixture_arms.h"
#include "tests/fixtures/level_types.h"
#include "tests/fixtures/order_types.h"
#include "tests/fixtures/screen_input.h"
#include "tests/levels/save_scene.h"
#include "ui/screens/item_buy.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/side_rules.h"

using V = traced::Lines;

namespace {

// A side record whose only entries are researchable projectiles and spells, and given ones.
std::string SideLists(const std::vector<uint32_t>& give, const std::vector<uint32_t>& researchProjs,
                      const std::vector<uint32_t>& researchSpells) {
    ByteWriter w;
    for (int i = 0; i < 5; ++i)
        w.U32(0);  // the allowed lists
    w.U32(static_cast<uint32_t>(give.size()));
    for (uint32_t id : give)
        w.U32(id);
    w.U32(0).U32(0);  // given spells and TIs
    for (const auto* list : {&researchProjs, &researchSpells}) {
        w.U32(static_cast<uint32_t>(list->size()));
        for (uint32_t id : *list)
            w.U32(id);
    }
    return w.Bytes();
}

void Bought(LevelBoughtList& list, std::initializer_list<LONG> ids) {
    list.count = static_cast<uint32_t>(ids.size());
    size_t i = 0;
    for (LONG id : ids)
        list.ids[i++] = static_cast<uint32_t>(id);
}

// A campaign level in progress whose lists name two projectiles and a spell of the human side and
// a projectile of the computer side, each also researchable there.
LevelSource CampaignInProgress() {
    LevelSource l = FixtureLevel();
    l.flags1 = 0;
    l.flags2 = 0;
    l.cdTrack = 2;
    Bought(l.humanProjs, {fixture::kProjectileLight, fixture::kSmallRound});
    Bought(l.humanSpells, {fixture::kSpellSpark});
    Bought(l.computerProjs, {fixture::kRoundStraight});
    l.humanSide.lists = SideLists({}, {fixture::kProjectileLight, fixture::kRoundShort, fixture::kProjectileLight,
                                       fixture::kSmallRound},
                                  {fixture::kSpellSpark});
    l.computerSide.lists = SideLists({}, {fixture::kRoundStraight, fixture::kRoundShort}, {});
    return l;
}

Q3DObject* Type(LONG id) {
    return dynamic_cast<Q3DObject*>(g_kdf.Slot(id).object);
}

struct CampaignTest : LevelWorld {
    // Each briefing and shop that a level start shows is left at once.
    std::unique_ptr<ScreenInput> input;
    void SetUp() override {
        LevelWorld::SetUp();
        g_bTitleMode = 0;
        input = std::make_unique<ScreenInput>(h);
    }
    void TearDown() override {
        input.reset();
        std::memset(&g_humanBought, 0, sizeof g_humanBought);
        std::memset(&g_computerBought, 0, sizeof g_computerBought);
        g_bLoadForEdit = 0;
        g_bEditPlace = 0;
        g_bResetHardware = 0;
        host::DisarmFaults();
        LevelWorld::TearDown();
    }
    // The screen's lists set to a mark that a carry-over would replace.
    static void MarkBought() {
        g_humanBought.nProjs = 9;
        g_computerBought.nSpells = 9;
    }
};

}  // namespace

TEST_F(CampaignTest, ACampaignLevelCarriesTheBoughtItemsOverToBothSides) {
    MarkBought();
    ASSERT_EQ(Load(CampaignInProgress()), 0);
    const DWORD localBit = 1u << (24 + g_sysInfo.localPlayer);
    for (LONG id : {fixture::kProjectileLight, fixture::kSmallRound, fixture::kSpellSpark}) {
        Q3DObject* t = Type(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_TRUE(g_level.humanRules.allowedProjs.Holds(t) || g_level.humanRules.allowedSpells.Holds(t)) << id;
        EXPECT_TRUE(t->flags & localBit) << id;
    }
    Q3DObject* computer = Type(fixture::kRoundStraight);
    ASSERT_NE(computer, nullptr);
    EXPECT_TRUE(g_level.computerRules.allowedProjs.Holds(computer));
    EXPECT_EQ(computer->flags & 0x6000000u, 0x6000000u);
    // Every entry of the ids is gone from the researchable lists; the others stay in order.
    const QDefList& research = g_level.humanRules.researchProjs;
    ASSERT_EQ(research.count, 1);
    EXPECT_EQ(research.defs[0]->id, fixture::kRoundShort);
    EXPECT_EQ(g_level.humanRules.researchSpells.count, 0);
    ASSERT_EQ(g_level.computerRules.researchProjs.count, 1);
    EXPECT_EQ(g_level.computerRules.researchProjs.defs[0]->id, fixture::kRoundShort);
    EXPECT_EQ(std::memcmp(&g_humanBought, &g_loadedHumanItems, sizeof g_humanBought), 0);
    EXPECT_EQ(std::memcmp(&g_computerBought, &g_loadedComputerItems, sizeof g_computerBought), 0);
    EXPECT_EQ(g_humanBought.nProjs, 2u);
    EXPECT_EQ(g_computerBought.projs[0], static_cast<DWORD>(fixture::kRoundStraight));
}

TEST_F(CampaignTest, ALevelStartKeepsTheScreensListsAndEditingOrAScenarioCarriesNothing) {
    struct Case {
        const char* what;
        DWORD flags1, flags2, edit;
        bool carried, listsKept;
    };
    const Case cases[] = {{"a level start", 0, 1, 0, true, true},
                          {"the edit load", 0, 0, 1, false, true},
                          {"a scenario", 1, 0, 0, false, true}};
    for (const Case& c : cases) {
        LevelSource l = CampaignInProgress();
        l.flags1 = c.flags1;
        l.flags2 = c.flags2;
        MarkBought();
        g_bLoadForEdit = c.edit;
        ASSERT_EQ(Load(l), 0) << c.what;
        g_bLoadForEdit = 0;
        EXPECT_EQ(g_humanBought.nProjs, 9u) << c.what;
        EXPECT_EQ(g_computerBought.nSpells, 9u) << c.what;
        EXPECT_EQ(g_level.humanRules.researchProjs.count, c.carried ? 1 : 4) << c.what;
        EXPECT_EQ(g_level.computerRules.researchProjs.count, c.carried ? 1 : 2) << c.what;
    }
}

TEST_F(CampaignTest, ALevelStartBuysEachPlayersProjectilesAndClearsTheKillCounters) {
    LevelSource l = FixtureLevel();  // a level start of a scenario
    l.clock = 7.0f;
    l.counters = std::string(kObjInfoRecords * kObjInfoCounters * 2, '\xAB');
    for (LevelSideRecord* side : {&l.humanSide, &l.computerSide}) {
        side->lists = SideLists({static_cast<uint32_t>(fixture::kProjectileBolt)}, {}, {});
        side->projProd = 1000;
    }
    ASSERT_EQ(Load(l), 0);
    Q3DObject* bolt = Type(fixture::kProjectileBolt);
    ASSERT_NE(bolt, nullptr);
    for (int p = 0; p < kPlayerCount; ++p) {
        ASSERT_GT(g_players[p].nBProjectiles, 0) << p;
        EXPECT_EQ(g_players[p].bProjectiles[0], bolt) << p;
        EXPECT_GT(bolt->CountOwned(p), 0) << p;
    }
    for (int rec = 0; rec < kObjInfoRecords; ++rec)
        for (int byte = 0; byte < kObjInfoCounters * 2; ++byte) {
            const BYTE b = reinterpret_cast<const BYTE*>(pObjInfo + rec * kObjInfoCounters)[byte];
            const bool cleared = (byte >= 10 && byte < 30) || (byte >= 32 && byte < 52) || (byte >= 64 && byte < 84);
            // The bought type's stock counters hold what was bought.
            if (rec == fixture::kProjectileBolt && byte < 10) continue;
            ASSERT_EQ(b, cleared ? 0 : 0xAB) << rec << " " << byte;
        }
    EXPECT_EQ(g_gameClock, 0.0f);
}

TEST_F(CampaignTest, TheBriefingAndTheShopRunAtACampaignLevelsStartBeforeTheMusic) {
    LevelSource l = CampaignInProgress();
    l.flags2 = 1;
    const auto screens = [] { return traced::Calls({"RunObjectivesScreen", "DoItemBuy", "CD_"}); };
    host::ClearTrace();
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(screens(), (V{"RunObjectivesScreen()", "CD_Stop()", "CD_PlayTrack(6, 0, 0)", "DoItemBuy()", "CD_Stop()",
                            "CD_PlayTrack(2, 0, 0)"}));
    // A failing screen ends the load with its own line first.
    for (const auto& [fault, line, code] : {std::tuple{"RunObjectivesScreen", "Error in objective screen.", 5000},
                                            std::tuple{"DoItemBuy", "Error in DoItemBuy()", 5001}}) {
        host::ClearTrace();
        host::ArmFault(fault);
        EXPECT_EQ(Load(l), code);
        const V log = traced::LogLines();
        const auto at = std::find(log.begin(), log.end(), line);
        ASSERT_NE(at, log.end()) << line;
        ASSERT_NE(at + 1, log.end());
        EXPECT_EQ(*(at + 1), "load level...FAILED(" + std::to_string(code) + ")");
        EXPECT_EQ(BoxTexts().back(), "load level...FAILED(" + std::to_string(code) + ")");
        host::DisarmFaults();
    }
    // The reset, edit placement and the edit load: neither screens nor music; title mode: music.
    for (DWORD* flag : {&g_bResetHardware, &g_bEditPlace, &g_bLoadForEdit, &g_bTitleMode}) {
        *flag = 1;
        host::ClearTrace();
        ASSERT_EQ(Load(l), 0);
        *flag = 0;
        EXPECT_EQ(screens(), flag == &g_bTitleMode ? (V{"CD_Stop()", "CD_PlayTrack(2, 0, 0)"}) : V{});
    }
}

// The reset in a running game with objects: the game saves itself as "!RESET!" and the next game
// initialisation brings it back.
TEST(ResetSave, TheResetSavesTheRunningGameAndTheNextInitialisationLoadsIt) {
    SaveWorld w;
    ASSERT_TRUE(w.loaded);
    w.OneOfEach();
    const std::array<LONG, 9> counts = SaveWorld::Counts();
    ASSERT_EQ(SaveLevel("SCENE", 1, 0), 0);
    GameQuit();
    // The saved game is the intro of the next run, which the reset interrupts.
    std::strcpy(w.display.Level().file, "SCENE");
    g_bTitleMode = 0;
    w.h.Null().SetFrameBudget(1);
    host::PostMessageA(nullptr, host::RegisterWindowMessageA("QM_RESETHARDWARE"), 0, 0);
    GameRun();
    ASSERT_EQ(g_bResetHardware, 1u);
    EXPECT_TRUE(w.Exists("!RESET!"));
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(SaveWorld::Counts(), counts);
    const auto log = host::testkit::SplitLines(w.h.ReadFile("MRXLOG.TXT"));
    std::vector<std::string> texts;
    for (const std::string& line : log)
        texts.push_back(line.size() > 21 ? line.substr(20, line.size() - 21) : line);
    const auto saved = std::find(texts.begin(), texts.end(), "save level...OK");
    ASSERT_NE(saved, texts.end());
    const auto loaded = std::find(saved, texts.end(), "load level...OK");
    EXPECT_NE(loaded, texts.end());
    EXPECT_EQ(std::find(saved, texts.end(), "load level...FAILED(2)"), texts.end());
}
