// The demo campaign played in one process on the built install tree, as "/SDemo_Campaign" starts
// it, by one input script: the first level's briefing and requisition, the army boxed and sent
// across the river, the prisoner rescued, the victory's statistics, the second level's briefing
// and requisition, and a quit there that ends the campaign as an admitted defeat; twice, to show
// that one seed plays it the same way. The state is
// read where the game hands control back: after its start and after each turn of the game loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "levels/objectives.h"
#include "objects/game_obj.h"
#include "objects/menu_def.h"
#include "objects/proc_man.h"
#include "shell/game_loop.h"
#include "shell/selection.h"
#include "tests/fixtures/raster_skip.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/campaign_pictures.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/skirmish_dump.h"
#include "ui/screens/item_buy.h"
#include "ui/screens/stats_counted.h"
#include "units/player.h"
#include "units/side_rules.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

constexpr unsigned kSeed = 40;

double NowMs() {
    return static_cast<double>(host::clock::FakeNow()) * 1000.0 / host::clock::kFakeFrequency;
}

// A script of the scripts folder with its times counted from now and its pictures written into
// the test pictures' folder.
void LoadScript(Harness& h, const std::string& file) {
    std::ifstream in(std::string(MURROX_TOOL_SCRIPTS) + "/" + file);
    ASSERT_TRUE(in) << file;
    const long long start = static_cast<long long>(NowMs());
    std::string text, line;
    while (std::getline(in, line)) {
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

size_t LogCount(const std::string& log, const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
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

// The kills the statistics screen counts: the local player's and those of players 0 to 2 of the
// computer's type, over its unit and building types.
struct KillSums {
    int humanUnits = 0, humanBuildings = 0, computerUnits = 0, computerBuildings = 0;
};
int Killed(DWORD def, int player) {
    return pObjInfo[def * kObjInfoCounters + kCounterKilled + player];
}
void AddKills(const DWORD* defs, int n, int* human, int* computer) {
    const int local = static_cast<int>(g_pCurPlayer - g_players);
    for (int i = 0; i < n; ++i) {
        *human += Killed(defs[i], local);
        for (int q = 0; q < 3; ++q)
            if (g_players[q].type == 2) *computer += Killed(defs[i], q);
    }
}
KillSums ReadKills() {
    KillSums k;
    AddKills(kCountedUnits, std::size(kCountedUnits), &k.humanUnits, &k.computerUnits);
    AddKills(kCountedBuildings, std::size(kCountedBuildings), &k.humanBuildings, &k.computerBuildings);
    return k;
}

// Whether the briefing's voice file of the sound folder was started.
bool Spoken(const std::string& file) {
    for (const std::string& line : host::TraceLines())
        if (line.rfind("PlaySound(", 0) == 0 && line.find("\\wav\\" + file + ", ") != std::string::npos) return true;
    return false;
}

const QObjective* Objective(DWORD kind, const char* name) {
    for (DWORD i = 0; i < g_nObjectives; ++i)
        if (g_objectives[i].kind == kind && std::string(g_objectives[i].name) == name) return &g_objectives[i];
    return nullptr;
}

// Pixels of a bar's brush (GDI 0x00BBGGRR) in the rows of its rectangle's lower half.
long BarPixels(const colours::Image& img, int barY, int x0, int x1, uint32_t gdi) {
    const Rgb c = colours::Stored(
        {static_cast<uint8_t>(gdi), static_cast<uint8_t>(gdi >> 8), static_cast<uint8_t>(gdi >> 16)});
    return colours::Count(img, x0, barY + 28, x1, barY + 34, [c](Rgb p) { return colours::Near(p, c, 8); });
}

// Each bar's rectangle ends at 10 + its count.
void ExpectBars(const colours::Image& img, const KillSums& k) {
    const struct {
        int y, count;
        uint32_t brush;
    } bars[4] = {{40, k.humanUnits, 0x40FFFF}, {80, k.humanBuildings, 0x40FFFF},
                 {120, k.computerUnits, 0x4040FF}, {160, k.computerBuildings, 0x4040FF}};
    for (const auto& b : bars) {
        if (b.count > 0) {
            EXPECT_GT(BarPixels(img, b.y, 10, 10 + b.count, b.brush), 0) << b.y;
        }
        EXPECT_EQ(BarPixels(img, b.y, 12 + b.count, 540, b.brush), 0) << b.y;
    }
}


// What one run leaves to compare with another: the world's state after the start and after each
// turn (the skirmish dump's text, hashed), the number of turns, and the pictures' bytes.
struct Played {
    std::vector<size_t> states;
    std::map<std::string, std::string> pictures;
};

void Record(Played* run) {
    run->states.push_back(std::hash<std::string>{}(skirmish::DumpText(static_cast<long>(run->states.size()), {})));
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PlayCampaign(Played* run) {
    RasterSkip skip;
    // What the campaign carries from level to level starts as a fresh program has it.
    g_humanBought = {};
    g_computerBought = {};
    g_computerMoneyLeft = 0;
    g_score = 0;
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    Harness h;
    host::srand(kSeed);
    LoadScript(h, "campaign_played.txt");
    AttractWorld w(h, MURROX_INSTALL_TREE, 640, 480, "DCAMP100");
    ASSERT_TRUE(w.Running());
    Record(run);

    // The briefing, its voice and the requisition's music, then the level's own track.
    EXPECT_TRUE(Traced("RunObjectivesScreen()"));
    EXPECT_TRUE(Spoken("OBJ1.WAV"));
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
    std::vector<std::string> computerPicks;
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
            computerPicks.push_back(def->name);
        }
    };
    picked(g_computerBought.projs, g_computerBought.nProjs, computer->researchProjs);
    picked(g_computerBought.spells, g_computerBought.nSpells, computer->researchSpells);
    EXPECT_LE(g_computerBought.nProjs, 1u);
    EXPECT_LE(g_computerBought.nSpells, 1u);
    EXPECT_EQ(spent + g_computerMoneyLeft, 400);

    // The level: the army boxed, the camera moved over the river, the army sent across, the
    // prisoner clicked once in sight. The kills and objectives are read after each turn; the turn
    // that takes the victory shows the statistics, then runs the next level's screens.
    const double levelStart = NowMs();
    const QObjective* rescue = Objective(OBJ_RESCUE, "Prisoner");
    ASSERT_NE(rescue, nullptr);
    double metAt = -1, victoryAt = -1;  // when the rescue was seen met; the last turn's start
    KillSums kills;
    QObjective objectives[kMaxObjectives];
    DWORD nObjectives = 0;
    bool selected = false;
    while (!Traced("RunStatsScreen(0, Level Complete)")) {
        ASSERT_LT(NowMs(), levelStart + 240000);
        kills = ReadKills();
        std::copy(g_objectives, g_objectives + kMaxObjectives, objectives);
        nObjectives = g_nObjectives;
        if (metAt < 0 && rescue->met) metAt = NowMs();
        victoryAt = NowMs();
        selected = selected || g_nSelected == 7;
        ASSERT_TRUE(GameLoopTurn());
        Record(run);
    }
    // The statistics of a win open only on the victory's message, taken at the start of that turn.
    EXPECT_TRUE(selected);
    EXPECT_GE(metAt, 0.0);
    EXPECT_GE(victoryAt, metAt);
    EXPECT_LT(victoryAt, levelStart + 240000);
    EXPECT_TRUE(Traced("CD_PlayTrack(7, 0, 0)"));

    // The victory's statistics: the bars at their sums, the bonuses of the met objectives and of
    // the computer's losses, the score with the money kept.
    float primary = 0, secondary = 0;
    for (DWORD i = 0; i < nObjectives; ++i)
        if (objectives[i].met) (objectives[i].primary ? primary : secondary) += static_cast<float>(objectives[i].bonus);
    EXPECT_EQ(primary, 300.0f);
    bool mutants = false;
    for (DWORD i = 0; i < nObjectives; ++i)
        if (objectives[i].kind == OBJ_HUCOUNT && std::string(objectives[i].name) == "Mutant") mutants = objectives[i].met;
    EXPECT_EQ(secondary, mutants ? 100.0f : 0.0f);
    const float killBonus = 7.0f * static_cast<float>(kills.computerUnits) + 12.0f * static_cast<float>(kills.computerBuildings);
    EXPECT_EQ(g_score, static_cast<LONG>(killBonus + primary + secondary) + 150);
    ExpectBars(colours::FromPng(std::string(MURROX_TEST_PICTURES) + "/campaign_stats_won.png"), kills);

    // The next level: loaded and saved as the replay, its briefing and requisition passed. The
    // fireball bought before is the player's for good and no longer on offer; the computer's
    // earlier picks are its own and gone from its offer; the money is the level's 200 and the score.
    EXPECT_TRUE(Traced("LoadLevel(DCAMP200)"));
    EXPECT_TRUE(Traced("SaveLevel(!REPLAY, 0, 0)"));
    EXPECT_EQ(LogCount(h.ReadFile("MRXLOG.TXT"), "load level...OK"), 2u);
    EXPECT_EQ(std::count(host::TraceLines().begin(), host::TraceLines().end(), "RunObjectivesScreen()"), 2);
    EXPECT_TRUE(Spoken("OBJ2.WAV"));
    EXPECT_EQ(std::count(host::TraceLines().begin(), host::TraceLines().end(), "DoItemBuy()"), 2);
    human = GetSideRules(1);
    computer = GetSideRules(2);
    ASSERT_TRUE(human && computer);
    EXPECT_NE(Offered(human->researchProjs, "Cobra"), nullptr);
    EXPECT_NE(Offered(human->researchSpells, "Protection"), nullptr);
    EXPECT_NE(Offered(human->researchSpells, "Freeze"), nullptr);
    EXPECT_EQ(Offered(human->researchProjs, "Red Fireball"), nullptr);
    EXPECT_NE(Offered(human->allowedProjs, "Red Fireball"), nullptr);
    EXPECT_EQ(human->researchMoney, 200 + g_score);
    for (const std::string& name : computerPicks) {
        EXPECT_TRUE(Offered(computer->allowedProjs, name.c_str()) || Offered(computer->allowedSpells, name.c_str()))
            << name;
        EXPECT_FALSE(Offered(computer->researchProjs, name.c_str()) || Offered(computer->researchSpells, name.c_str()))
            << name;
    }

    // The quit in the level shows the admitted defeat, and an Escape after its count-up ends the
    // game loop.
    host::ClearTrace();
    while (GameLoopTurn()) {
        Record(run);
        ASSERT_LT(NowMs(), levelStart + 240000);
    }
    EXPECT_TRUE(Traced("RunStatsScreen(1, Admitted Defeat)"));
    EXPECT_TRUE(Traced("CD_PlayTrack(9, 0, 0)"));
    w.Ended();

    // Each screen shot: the shipped art at the screen's size, its texts at their places.
    std::map<std::string, colours::Image> shots;
    for (const std::string& name : campaign_pictures::kDemoCampaignShots) {
        const std::string path = std::string(MURROX_TEST_PICTURES) + "/" + name + ".png";
        shots[name] = colours::FromPng(path);
        campaign_pictures::ExpectArt(shots[name], name);
        run->pictures[name] = FileBytes(path);
    }
    campaign_pictures::ExpectDemoCampaignShots(shots);
}

}  // namespace

// Played twice with the same seed: the same world after every turn, as many turns, and the same
// pictures.
TEST(CampaignPlayed, TheDemoCampaignIsPlayedFromItsFirstBriefingToAQuitInItsSecondLevel) {
    Played first, second;
    PlayCampaign(&first);
    if (HasFatalFailure()) return;
    PlayCampaign(&second);
    if (HasFatalFailure()) return;
    ASSERT_EQ(first.states.size(), second.states.size());
    const auto differs = std::mismatch(first.states.begin(), first.states.end(), second.states.begin());
    EXPECT_TRUE(differs.first == first.states.end()) << "the runs part after turn " << (differs.first - first.states.begin());
    for (const auto& [name, bytes] : first.pictures) {
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, second.pictures[name]) << name;
    }
}
