// The texts of the statistics and win screens read from the pictures they show: each picture's
// pixels of a text colour are compared with the same lines drawn, as the screens draw texts, on a
// picture of the screen's background alone. So the count-up of the bonuses, the failed
// objectives' lines and the win screen's closing lines are read frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/campaign_world.h"
#include "ui/screens/end_screens.h"
#include "ui/screens/modal_screen.h"

namespace {

using namespace campaign_world;

struct Line {
    int x, y;
    std::string text;
};

// Which pixels of the rectangle hold the colour, row by row.
using Mask = std::vector<bool>;

Mask MaskOf(const host::PixelView& v, const RECT& r, WORD colour) {
    Mask m;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            m.push_back(static_cast<WORD>(host::ReadPixel(v, static_cast<int>(x), static_cast<int>(y))) == colour);
    return m;
}

// The lines drawn over a 640 x 480 picture of the background colour with the font, as the
// screens draw their texts (a black shadow one pixel right and down, then the colour).
Mask Drawn(Rgb background, const std::vector<Line>& lines, int tenths, const char* face, COLORREF colour,
           const RECT& r) {
    std::vector<WORD> pixels(640 * 480, ScreenWorld::Stored(background));
    const host::PixelView view{pixels.data(), 640 * 2, 640, 480, host::kFormat565};
    HDC dc = host::CreateViewDC(view);
    EXPECT_NE(dc, nullptr);
    CFont font;
    EXPECT_TRUE(font.CreatePointFont(tenths, face));
    for (const Line& l : lines)
        DrawScreenText(dc, &font, l.x, l.y, l.text.c_str(), colour);
    host::DeleteViewDC(dc);
    return MaskOf(view, r, ScreenWorld::StoredRef(colour));
}

size_t Count(const Mask& m) {
    size_t n = 0;
    for (bool b : m) n += b;
    return n;
}

struct EndScreenTexts : CampaignScreens {
    // For each picture shown, the index of the first mask it matches in the rectangle, else -1.
    void Match(const std::vector<Mask>* masks, const RECT& r, WORD colour, std::vector<int>* seen) {
        h.Null().SetPresentHook([=](const host::FrameView& f) {
            const Mask m = MaskOf(f.pixels, r, colour);
            int index = -1;
            for (size_t i = 0; i < masks->size() && index < 0; ++i)
                if ((*masks)[i] == m) index = static_cast<int>(i);
            seen->push_back(index);
        });
    }
    // The first position of the run of indices in the sequence, else -1.
    static int Find(const std::vector<int>& seen, const std::vector<int>& run) {
        for (size_t i = 0; i + run.size() <= seen.size(); ++i)
            if (std::equal(run.begin(), run.end(), seen.begin() + static_cast<long>(i))) return static_cast<int>(i);
        return -1;
    }
    static QObjective Objective(DWORD kind, bool primary, bool met, LONG bonus, const char* name = "") {
        QObjective o{};
        o.kind = kind;
        o.primary = primary;
        o.win = 1;
        o.met = met;
        o.bonus = bonus;
        std::snprintf(o.name, sizeof o.name, "%s", name);
        return o;
    }
};

constexpr COLORREF kBonusColour = 0xC8FFFF;
constexpr RECT kBonusLines = {0, 236, 400, 290};

// The three bonus lines of a win with no kills, as the count-up shows them.
std::vector<Line> Bonuses(int primary, int secondary) {
    return {{10, 240, "Kill: 0"},
            {10, 254, "Primary Objectives: " + std::to_string(primary)},
            {10, 268, "Secondary Objectives: " + std::to_string(secondary)}};
}

TEST_F(EndScreenTexts, TheBonusesCountUpBy131AFrameToTheSumsOfTheObjectivesMet) {
    g_objectives[0] = Objective(OBJ_RESCUE, true, true, 300);
    g_objectives[1] = Objective(OBJ_HUCOUNT, false, true, 200);
    g_objectives[2] = Objective(OBJ_RESCUE, true, false, 50);  // not met: not counted
    g_nObjectives = 3;
    const Rgb back = fixture::kScreenMarkers[2];
    const std::vector<Mask> masks = {
        Drawn(back, Bonuses(0, 0), 100, "Times New Roman", kBonusColour, kBonusLines),
        Drawn(back, Bonuses(131, 0), 100, "Times New Roman", kBonusColour, kBonusLines),
        Drawn(back, Bonuses(262, 0), 100, "Times New Roman", kBonusColour, kBonusLines),
        Drawn(back, Bonuses(300, 0), 100, "Times New Roman", kBonusColour, kBonusLines),
        Drawn(back, Bonuses(300, 131), 100, "Times New Roman", kBonusColour, kBonusLines),
        Drawn(back, Bonuses(300, 200), 100, "Times New Roman", kBonusColour, kBonusLines)};
    for (size_t i = 1; i < masks.size(); ++i)
        ASSERT_NE(masks[i], masks[i - 1]) << "the values must show in the pixels";
    std::vector<int> seen;
    Match(&masks, kBonusLines, StoredRef(kBonusColour), &seen);
    Script({{0, "move 600 460"}, {kT + 4000, "key 0x01"}});
    ASSERT_EQ(RunStatsScreen(0, "Level Complete"), 1);
    // One step a frame: 0, then 131, 262 and 300 in three frames, then the secondary the same way.
    const int at = Find(seen, {0, 1, 2, 3});
    ASSERT_GE(at, 0);
    EXPECT_EQ(Find(seen, {3, 4, 5}), at + 3);
    EXPECT_EQ(seen.back(), 5);
    // After the fade that opens the screen no picture shows other bonus lines.
    for (size_t i = static_cast<size_t>(at); i < seen.size(); ++i)
        EXPECT_GE(seen[i], 0) << "picture " << i;
    EXPECT_EQ(g_score, 500);
}

TEST_F(EndScreenTexts, ADefeatShowsYouHaveFailedAndEachFailedPrimaryObjectiveOnALineOfItsOwn) {
    g_objectives[0] = Objective(OBJ_RESCUE, true, false, 300, "Prisoner");
    g_objectives[1] = Objective(OBJ_HUCOUNT, false, false, 100);  // a secondary one has no text
    g_objectives[2] = Objective(OBJ_CALLUNITS, true, false, 0);
    g_objectives[3] = Objective(OBJ_RESCUE, true, true, 0, "Scout");  // met
    g_nObjectives = 4;
    const Rgb back = fixture::kScreenMarkers[4];
    const RECT heading = {0, 216, 400, 238}, lines = {0, 238, 400, 300};
    const std::vector<Mask> masks = {
        Drawn(back, {{10, 220, "You Have Failed!"}}, 140, "Times New Roman Bold", 0xB4C8C8, heading),
        Drawn(back, {{10, 240, "Failed To Rescue Prisoner"}, {10, 254, "Failed To Kill All Enemy Units"}}, 100,
              "Times New Roman", kBonusColour, lines)};
    ASSERT_GT(Count(masks[0]), 50u);
    ASSERT_GT(Count(masks[1]), 100u);
    Script({{0, "move 600 460"}, {kT + 3000, "key 0x01"}});
    ASSERT_EQ(RunStatsScreen(1, "Defeated!"), 1);
    const host::PixelView* last = host::null::Current()->LastFrame();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(MaskOf(*last, heading, StoredRef(0xB4C8C8)), masks[0]);
    EXPECT_EQ(MaskOf(*last, lines, StoredRef(kBonusColour)), masks[1]);
    EXPECT_EQ(CountShown({0, 216, 640, 300}, StoredRef(0xB4FFB4)), 0) << "no bonuses after a defeat";
}

TEST_F(EndScreenTexts, TheWinScreenDrawsItsFiveClosingLines) {
    const RECT box = {0, 0, 400, 80};
    const std::vector<Line> closing = {{4, 4, "The valley is yours, Commander."},
                                       {4, 18, "The keep has fallen and the river runs free."},
                                       {4, 32, "Your campaign is complete."},
                                       {4, 46, " "},
                                       {4, 60, "--Thanks!"}};
    const std::vector<Mask> masks = {Drawn(fixture::kScreenMarkers[5], closing, 100, "Times New Roman", 0xF0FFFF, box)};
    // "--Thanks!" stands on the fifth line, below the blank fourth.
    const Mask thanks = Drawn(fixture::kScreenMarkers[5], {closing[4]}, 100, "Times New Roman", 0xF0FFFF, box);
    ASSERT_GT(Count(thanks), 20u);
    std::vector<int> seen;
    Match(&masks, box, StoredRef(0xF0FFFF), &seen);
    Script({{0, "move 600 460"}, {kT, "key 0x39"}});
    ASSERT_EQ(RunWinScreen(), 1);
    // From the screen's first frame to the fade after Space every picture shows the five lines.
    const auto first = std::find(seen.begin(), seen.end(), 0);
    ASSERT_NE(first, seen.end());
    const auto fade = std::find(first, seen.end(), -1);
    EXPECT_GT(fade - first, kT / 16);
    EXPECT_EQ(std::count(fade, seen.end(), 0), 0);
}

}  // namespace
