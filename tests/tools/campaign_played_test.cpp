// The demo campaign played in one process on the built install tree, as "/SDemo_Campaign" starts
// it: the first level's briefing and requisition, the army boxed and sent across the river toward
// the prisoner, and a quit in the level that ends the campaign as an admitted defeat. The state is
// read where the game hands control back: after its start and after each turn of the game loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "objects/game_obj.h"
#include "objects/menu_def.h"
#include "objects/proc_man.h"
#include "shell/game_loop.h"
#include "shell/selection.h"
#include "tests/fixtures/raster_skip.h"
#include "tests/tools/attract_world.h"
#include "tests/world/screen_point.h"
#include "ui/screens/item_buy.h"
#include "units/player.h"
#include "units/side_rules.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

constexpr unsigned kSeed = 40;

double NowMs() {
    return static_cast<double>(host::clock::FakeNow()) * 1000.0 / host::clock::kFakeFrequency;
}

// A script of the scripts folder with its times counted from now, its pictures written into the
// test pictures' folder, and the lines given after it.
void LoadScript(Harness& h, const std::string& file, const std::string& more = "") {
    std::ifstream in;
    if (!file.empty()) {
        in.open(std::string(MURROX_TOOL_SCRIPTS) + "/" + file);
        ASSERT_TRUE(in) << file;
    }
    const long long start = static_cast<long long>(NowMs());
    std::istringstream extra(more);
    std::string text, line;
    for (std::istream* src : {static_cast<std::istream*>(&in), static_cast<std::istream*>(&extra)})
        while (std::getline(*src, line)) {
            std::istringstream words(line);
            std::string ms, verb, rest;
            if (!(words >> ms) || ms[0] == '#') continue;
            words >> verb;
            std::getline(words, rest);
            if (verb == "shot") rest = " " + std::string(MURROX_TEST_PICTURES) + "/" + rest.substr(1);
            text += std::to_string(start + std::stoll(ms)) + " " + verb + rest + "\n";
        }
    std::string error;
    ASSERT_TRUE(h.Null().LoadScript(text, &error)) << error;
}

Q3DObject* Offered(const QDefList& list, const char* name) {
    for (LONG i = 0; i < list.count; ++i)
        if (list.defs[i] && std::string(list.defs[i]->name) == name) return list.defs[i];
    return nullptr;
}

bool Traced(const std::string& line) {
    const auto& t = host::TraceLines();
    return std::find(t.begin(), t.end(), line) != t.end();
}

// The army's mean place north to south (the river runs between its start and the prisoner).
float ArmyZ() {
    float z = 0;
    int n = 0;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.iPlayer == 0) z += u.vCentre.z, ++n;
    }
    return n ? z / static_cast<float>(n) : 0.0f;
}

// An Escape every 250 ms for 15 s from `fromMs`, as a player leaves a screen after its count-up.
std::string Escapes(int fromMs) {
    std::string out;
    for (int i = 0; i < 60; ++i) out += std::to_string(fromMs + 250 * i) + " key 0x01\n";
    return out;
}

// The drag over the army and the left click on the prisoner, as lines of a script from now.
std::string RescueOrder() {
    BuildViewMatrices();
    float x0 = 640, y0 = 480, x1 = 0, y1 = 0, px = -1, py = -1;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        const scene::ScreenPoint p = scene::Project(u.vCentre);
        if (u.iPlayer == 3) px = p.x, py = p.y;
        if (u.iPlayer != 0) continue;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    EXPECT_GE(px, 0.0f);
    const auto at = [](int ms, const std::string& event) { return std::to_string(ms) + " " + event + "\n"; };
    const auto move = [](float x, float y) {
        return "move " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
    };
    const float bottom = std::min(y1 + 25.0f, 375.0f);
    // The prisoner may stand beyond the screen's top edge: the click then falls on its way there.
    py = std::max(py, 60.0f);
    return at(3000, move(x0 - 25, y0 - 25)) + at(3100, "down L") + at(3200, move((x0 + x1) / 2, (y0 + bottom) / 2)) +
           at(3300, move(x1 + 25, bottom)) + at(3400, "up L") + at(3600, move(px, py)) + at(3700, "down L") +
           at(3800, "up L");
}

}  // namespace

TEST(CampaignPlayed, TheFirstLevelsRequisitionBuysTheFireballTheArmyCrossesAndAQuitIsAnAdmittedDefeat) {
    RasterSkip skip;
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    Harness h;
    host::srand(kSeed);
    LoadScript(h, "campaign_played_start.txt");
    AttractWorld w(h, MURROX_INSTALL_TREE, 640, 480, "DCAMP100");
    ASSERT_TRUE(w.Running());

    // The briefing, its voice and the requisition's music, then the level's own track.
    EXPECT_TRUE(Traced("RunObjectivesScreen()"));
    EXPECT_TRUE(Traced("CD_PlayTrack(6, 0, 0)"));
    EXPECT_TRUE(Traced("DoItemBuy()"));
    EXPECT_TRUE(Traced("CD_PlayTrack(3, 0, 0)"));

    // What the requisition left: the fireball bought, the protection spell still on offer.
    QSideRules* human = GetSideRules(1);
    QSideRules* computer = GetSideRules(2);
    ASSERT_TRUE(human && computer);
    EXPECT_EQ(human->researchMoney, 150);
    Q3DObject* fireball = Offered(human->allowedProjs, "Red Fireball");
    ASSERT_NE(fireball, nullptr);
    ASSERT_EQ(g_humanBought.nProjs, 1u);
    EXPECT_EQ(g_humanBought.projs[0], static_cast<DWORD>(fireball->id));
    EXPECT_EQ(g_humanBought.nSpells, 0u);
    const int local = static_cast<int>(g_pCurPlayer - g_players);
    EXPECT_NE(fireball->flags & (1u << (MENU_PLAYER_SHIFT + local)), 0u);

    // The computer's picks: each of its research types at most once, each now its own and marked
    // as its purchase, their prices taken from a budget of 400.
    LONG spent = 0;
    const auto picked = [&](const DWORD* ids, DWORD n, const QDefList& offer) {
        for (DWORD i = 0; i < n; ++i) {
            const Q3DObject* def = nullptr;
            for (LONG k = 0; k < offer.count; ++k)
                if (offer.defs[k] && static_cast<DWORD>(offer.defs[k]->id) == ids[i]) def = offer.defs[k];
            ASSERT_NE(def, nullptr) << ids[i];
            EXPECT_NE(def->flags & MENU_BOUGHT_BY_COMPUTER, 0u) << def->name;
            EXPECT_TRUE(Offered(computer->allowedProjs, def->name) || Offered(computer->allowedSpells, def->name))
                << def->name;
            spent += def->yield[2];
        }
    };
    picked(g_computerBought.projs, g_computerBought.nProjs, computer->researchProjs);
    picked(g_computerBought.spells, g_computerBought.nSpells, computer->researchSpells);
    EXPECT_LE(g_computerBought.nProjs, 1u);
    EXPECT_LE(g_computerBought.nSpells, 1u);
    EXPECT_EQ(spent + g_computerMoneyLeft, 400);

    // The army boxed and sent toward the prisoner across the river.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(GameLoopTurn());
    const float startZ = ArmyZ();
    LoadScript(h, "", RescueOrder());
    const double levelStart = NowMs();
    while (NowMs() < levelStart + 4000) ASSERT_TRUE(GameLoopTurn());
    EXPECT_EQ(g_nSelected, 7);
    while (NowMs() < levelStart + 60000) ASSERT_TRUE(GameLoopTurn());
    EXPECT_LT(ArmyZ(), startZ - 15.0f);

    // The quit in the level shows the admitted defeat, and an Escape after its count-up ends the
    // game loop.
    LoadScript(h, "campaign_played_quit.txt", Escapes(6000));
    host::ClearTrace();
    while (GameLoopTurn()) ASSERT_LT(NowMs(), levelStart + 120000);
    EXPECT_TRUE(Traced("RunStatsScreen(1, Admitted Defeat)"));
    EXPECT_TRUE(Traced("CD_PlayTrack(9, 0, 0)"));
    w.Ended();
}
