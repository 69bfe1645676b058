// What the player hears of the event strip in the running game: each event's own sound once as
// it arrives, told by the fixture tone's pitch in the null host's audio capture, and nothing for
// an event of a kind that is listed already.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "levels/objectives.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "tests/shell/game_world.h"
#include "tests/shell/scripted_run.h"
#include "ui/event_man.h"
#include "ui/vision_map.h"
#include "units/player.h"

namespace {

constexpr double kRate = 22050.0;

// The fixture's event sounds are tones of 400 + 50 x (10 + i) Hz, i their place in the table.
double ToneOf(int sound) {
    return 400.0 + 50.0 * (10 + sound);
}

struct EventSounds : ScriptedRun {
    EventSounds() { sound = true; }

    void SetUp() override {
        g_sysInfo.localPlayer = 0;  // the scene's own side, from game initialisation on
        ScriptedRun::SetUp();
        g_bObjectivesOff = 1;  // a scene without objectives would be decided at once
        for (LONG& amount : g_pCurPlayer->resAmount)
            amount = 5000;
        start = NowMs();
        h.Null().AudioCapture();
        h.Null().ClearAudioCapture();
    }
    void TearDown() override {
        g_bObjectivesOff = 0;
        ScriptedRun::TearDown();
    }

    // The left channel of what was heard since the last call.
    std::vector<double> Heard() {
        const std::vector<uint8_t>& bytes = h.Null().AudioCapture();
        std::vector<double> left;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            left.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        h.Null().ClearAudioCapture();
        return left;
    }
    // The sounds heard, one entry a burst of sound: the table's sound whose tone is strongest.
    std::vector<int> SoundsHeard() {
        const std::vector<double> s = Heard();
        std::vector<int> out;
        size_t i = 0;
        while (i < s.size()) {
            if (std::fabs(s[i]) < 100) {
                ++i;
                continue;
            }
            // A burst lasts until 10 ms of silence.
            size_t end = i, quiet = 0;
            while (end < s.size() && quiet < 220) {
                quiet = std::fabs(s[end]) < 100 ? quiet + 1 : 0;
                ++end;
            }
            int best = -1;
            double bestPower = 0;
            for (int k = 0; k < kEventSoundCount; ++k) {
                double re = 0, im = 0;
                for (size_t n = i; n < end; ++n) {
                    const double a = 2 * M_PI * ToneOf(k) * static_cast<double>(n - i) / kRate;
                    re += s[n] * std::cos(a);
                    im += s[n] * std::sin(a);
                }
                if (re * re + im * im > bestPower) bestPower = re * re + im * im, best = k;
            }
            out.push_back(best);
            i = end;
        }
        return out;
    }
    static int SoundNamed(const char* name) {
        for (int k = 0; k < kEventSoundCount; ++k)
            if (std::strcmp(kEventSoundNames[k], name) == 0) return k;
        return -1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(GameLoopTurn());
    }
    void UntilRefresh() {
        const DWORD from = g_halfSecondCount;
        while (!(g_halfSecondCount != from && g_halfSecondCount % 4 == 0)) ASSERT_TRUE(GameLoopTurn());
    }
};

}  // namespace

TEST_F(EventSounds, ALocalBuildingUnderAttackIsAnnouncedAtTheNextRefreshOnce) {
    ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainLevel), nullptr);
    g_bTestMode = 1;  // the whole map seen
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {100, 0, 200});
    ASSERT_NE(b, nullptr);
    UntilRefresh();
    EXPECT_EQ(SoundsHeard(), std::vector<int>{});
    b->TakeDamage(10, 0, 0, 0, 0, 0);
    UntilRefresh();
    Frames(8);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{SoundNamed("SNDEvBuildingsUnderAttack")});
    ASSERT_EQ(eventMan.count, 1);
    EXPECT_STREQ(eventMan.events[0].text, "Buildings Under Attack");
    EXPECT_EQ(eventMan.events[0].pos.x, 100.0f);
    // Attacked again while it is listed: drawn red again, but heard no more.
    b->TakeDamage(10, 0, 0, 0, 0, 0);
    UntilRefresh();
    Frames(8);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{});
    EXPECT_EQ(eventMan.count, 1);
}

TEST_F(EventSounds, LowMetalSoundsTheTablesSoundAndComesBackOnceItHasAgedOut) {
    Frames(4);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{});
    g_pCurPlayer->resAmount[2] = 999;
    Frames(8);
    ASSERT_EQ(eventMan.count, 1);
    EXPECT_STREQ(eventMan.events[0].text, "Metal Low");
    EXPECT_EQ(eventMan.events[0].kind, 5u);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{SoundNamed("SNDEvLowOnGold")});
    // Listed for 30 s, silent; then gone for a frame and announced again.
    RunUntil(29500);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{});
    EXPECT_EQ(eventMan.count, 1);
    RunUntil(31000);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{SoundNamed("SNDEvLowOnGold")});
    EXPECT_EQ(eventMan.count, 1);
    EXPECT_LT(eventMan.events[0].age, 1.5f);
}

TEST_F(EventSounds, TheAmmunitionNoticesSoundTheirOwnAndAreNotRepeatedWhileListed) {
    QEvent low;
    std::snprintf(low.text, sizeof low.text, "Low On Ammo");
    low.kind = kEventLowOnAmmo;
    eventMan.Add(low);
    Frames(8);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{SoundNamed("SNDEvLowOnAmmo")});
    // At no rounds left the notice adds both; only the new kind is heard.
    QEvent out;
    std::snprintf(out.text, sizeof out.text, "Out of Ammo");
    out.kind = kEventOutOfAmmo;
    eventMan.Add(out);
    eventMan.Add(low);
    Frames(8);
    EXPECT_EQ(SoundsHeard(), std::vector<int>{SoundNamed("SNDEvImOutOfAmmo")});
    EXPECT_EQ(eventMan.count, 2);
}
