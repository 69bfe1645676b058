// The statistics screen at the end of a level: the kills of both sides counted up bar by bar,
// then the bonuses of a win or the failed objectives of a defeat; it leaves the score that the
// next item-buy screen adds to the player's money.
#include <cstdio>
#include <cstring>

#include "levels/objectives.h"
#include "objects/game_obj.h"
#include "ui/screens/end_screens.h"
#include "ui/screens/item_buy.h"
#include "ui/screens/modal_screen.h"
#include "ui/screens/stats_counted.h"
#include "ui/screens/splash.h"
#include "units/player.h"
#include "units/side_rules.h"

namespace {

constexpr int kUnitCount = sizeof kCountedUnits / sizeof kCountedUnits[0];
constexpr int kBuildingCount = sizeof kCountedBuildings / sizeof kCountedBuildings[0];
static_assert(kUnitCount == 28 && kBuildingCount == 43);

constexpr float kUnitBonus = 7.0f;
constexpr float kBuildingBonus = 12.0f;
constexpr int kBonusStep = 131;
constexpr int kDonePhase = 7;
constexpr int kReasonSize = 128;

// The fonts and the brushes of the statistics pens (see CreateFontsAndPens).
constexpr ScreenFont kStatsFonts[3] = {{160, "Times New Roman Bold"}, {140, "Times New Roman Bold"}, {100, "Times New Roman"}};
constexpr int kComputerBrush = 1;  // 0x4040FF
constexpr int kHumanBrush = 3;     // 0x40FFFF

// The kills of the type for the player.
int Kills(DWORD def, int player) {
    if (!pObjInfo || def >= static_cast<DWORD>(kObjInfoRecords)) return 0;
    return pObjInfo[def * kObjInfoCounters + kCounterKilled + player];
}
int LocalPlayer() {
    return g_pCurPlayer ? static_cast<int>(g_pCurPlayer - g_players) : 0;
}
// The kills of the type summed over the computer players: players 0 to 2 of the computer's type.
int ComputerKills(DWORD def) {
    int n = 0;
    for (int q = 0; q < 3; ++q)
        if (g_players[q].type == 2) n += Kills(def, q);
    return n;
}

ScreenDesc StatsDesc(bool lost, bool defeated) {
    ScreenDesc d;
    d.exitMessage = "STATS_EXIT";
    d.background = !lost ? "BMPSysStatsBack" : defeated ? "BMPDefeatBack" : "BMPSysLoseBack";
    d.cdTrack = lost ? 9 : 7;
    d.fixedFonts = kStatsFonts;
    d.statisticsPens = true;
    d.exitKeys = {27, 32};
    d.addExitButton = false;  // only once the count-up is done
    return d;
}

class StatsScreen : public ModalScreen {
public:
    StatsScreen(bool lost, const char* reason)
        : ModalScreen(StatsDesc(lost, host::stricmp(reason, "Defeated!") == 0)),
          lost_(lost),
          defeated_(host::stricmp(reason, "Defeated!") == 0) {
        std::snprintf(reason_, sizeof reason_, "%s", reason);
    }

    // What the count-up showed: the score it leaves, with the money the player kept.
    LONG Score() const {
        const QSideRules* human = GetSideRules(1);
        const float sum = static_cast<float>(shownSecondary_ + shownPrimary_) + killBonus_;
        return static_cast<LONG>(sum) + (human ? human->researchMoney : 0);
    }

protected:
    int BuildOwn() override {
        for (DWORD i = 0; i < g_nObjectives && i < static_cast<DWORD>(kMaxObjectives); ++i) {
            const QObjective& o = g_objectives[i];
            if (!o.met) continue;
            (o.primary ? primarySum_ : secondarySum_) += o.bonus;
        }
        lastMs_ = timeGetTime();
        return 1;
    }
    bool Loop(int* quitCode) override {
        FadeOutScreen(2000);
        return ModalScreen::Loop(quitCode);
    }
    bool MayLeave() override { return phase_ == kDonePhase; }
    void BeforeFrame() override {
        const DWORD now = timeGetTime();
        if (now == lastMs_) return;
        lastMs_ = now;
        CountStep();
    }
    void DrawOwnText(HDC dc) override {
        static const char* const kLabels[4] = {"Human Units Killed", "Human Buildings Destroyed",
                                               "Computer Units Killed", "Computer Buildings Destroyed"};
        const int shown[4] = {humanUnits_, humanBuildings_, computerUnits_, computerBuildings_};
        for (int i = 0; i < 4; ++i)
            DrawStatBar(dc, brushes[i < 2 ? kHumanBrush : kComputerBrush], pen, fonts[2], static_cast<int>(W), 10,
                        40 + 40 * i, kLabels[i], shown[i], shown[i]);
        if (!lost_) DrawBonuses(dc);
        if (lost_ && defeated_) DrawFailures(dc);
        DrawShadowText(dc, fonts[0], 10, 6, reason_, 0xB4FFFF);
    }

private:
    void DrawBonuses(HDC dc) {
        DrawShadowText(dc, fonts[1], 10, 220, "Bonuses", 0xB4FFB4);
        char text[64];
        std::snprintf(text, sizeof text, "Kill: %d", static_cast<int>(killBonus_));
        DrawShadowText(dc, fonts[2], 10, 240, text, 0xC8FFFF);
        std::snprintf(text, sizeof text, "Primary Objectives: %d", shownPrimary_);
        DrawShadowText(dc, fonts[2], 10, 254, text, 0xC8FFFF);
        std::snprintf(text, sizeof text, "Secondary Objectives: %d", shownSecondary_);
        DrawShadowText(dc, fonts[2], 10, 268, text, 0xC8FFFF);
    }
    void DrawFailures(HDC dc) {
        DrawShadowText(dc, fonts[1], 10, 220, "You Have Failed!", 0xB4C8C8);
        int y = 240;
        for (DWORD i = 0; i < g_nObjectives && i < static_cast<DWORD>(kMaxObjectives); ++i) {
            char text[256];
            if (OBJECTIVES_FailText(&g_objectives[i], text, sizeof text) != 1 || !text[0]) continue;
            DrawShadowText(dc, fonts[2], 10, y, text, 0xC8FFFF);
            y += 14;
        }
    }

    // One step of the count-up; a phase over a list counts each type's kills one by one.
    void CountStep() {
        switch (phase_) {
            case 0:
                StartList(1, Kills(kCountedUnits[0], LocalPlayer()));
                break;
            case 1:
                if (CountOne(&humanUnits_, kUnitCount, [](int i) { return Kills(kCountedUnits[i], LocalPlayer()); }))
                    StartList(2, Kills(kCountedBuildings[0], LocalPlayer()));
                break;
            case 2:
                if (CountOne(&humanBuildings_, kBuildingCount,
                             [](int i) { return Kills(kCountedBuildings[i], LocalPlayer()); }))
                    StartList(3, ComputerKills(kCountedUnits[0]));
                break;
            case 3:
                if (CountOne(&computerUnits_, kUnitCount, [](int i) { return ComputerKills(kCountedUnits[i]); },
                             kUnitBonus))
                    StartList(4, ComputerKills(kCountedBuildings[0]));
                break;
            case 4:
                if (CountOne(&computerBuildings_, kBuildingCount,
                             [](int i) { return ComputerKills(kCountedBuildings[i]); }, kBuildingBonus))
                    StartList(5, primarySum_);
                break;
            case 5:
                if (CountBonus(&shownPrimary_)) StartList(6, secondarySum_);
                break;
            case 6:
                if (CountBonus(&shownSecondary_)) {
                    phase_ = kDonePhase;
                    root.AddChild(&exitButton);
                }
                break;
            default:
                break;
        }
    }
    void StartList(int phase, int target) {
        phase_ = phase;
        index_ = 0;
        step_ = 0;
        target_ = target;
    }
    // One kill more while the current type has any left, else the next type; true after the
    // list's last.
    template <typename F>
    bool CountOne(int* shown, int listSize, F kills, float bonus = 0.0f) {
        step_ += 1;
        if (step_ <= target_) {
            *shown += 1;
            killBonus_ += bonus;
            return false;
        }
        if (++index_ >= listSize) return true;
        step_ = 0;
        target_ = kills(index_);
        return false;
    }
    // The bonus shown grows by 131 a step; true once it has reached its sum.
    bool CountBonus(int* shown) {
        step_ += kBonusStep;
        *shown = step_;
        if (step_ <= target_) return false;
        *shown = target_;
        return true;
    }

    const bool lost_;
    const bool defeated_;
    char reason_[kReasonSize] = {};
    int phase_ = 0;
    int index_ = 0;
    int step_ = 0;
    int target_ = 0;
    int humanUnits_ = 0, humanBuildings_ = 0, computerUnits_ = 0, computerBuildings_ = 0;
    float killBonus_ = 0.0f;
    int primarySum_ = 0, secondarySum_ = 0;
    int shownPrimary_ = 0, shownSecondary_ = 0;
    DWORD lastMs_ = 0;
};

}  // namespace

int RunStatsScreen(int lost, const char* reason) {
    Trace("RunStatsScreen(%d, %s)", lost, reason);
    StatsScreen screen(lost != 0, reason ? reason : "");
    if (screen.Run() != 1) return 0;
    g_score = screen.Score();
    return 1;
}
