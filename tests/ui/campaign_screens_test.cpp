// The screens around a campaign level, driven by input scripts over the null host: the item-buy
// screen's money, purchases and the computer side's picks; the objectives briefing and its split
// texts; the statistics count-up, its bars and the score it leaves; and the win screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "objects/game_obj.h"
#include "tests/ui/campaign_world.h"
#include "tools/writers/wav_writer.h"
#include "ui/screens/end_screens.h"

namespace {

using namespace campaign_world;

TEST_F(CampaignScreens, TickingAnItemSpendsItsPriceAndGreysWhatTheMoneyNoLongerReaches) {
    QSideRules& human = g_level.humanRules;
    human.researchMoney = 100;
    // The price is all the money there is, so the tick alone brings the money to 0.
    Q3DObject* a = Offer(human.researchProjs, kProjs[0], 100);
    Offer(human.researchProjs, kProjs[1], 40);
    Offer(human.researchProjs, kProjs[2], 150);
    // The point is moved first and clicked a little later; Escape then leaves the screen without
    // Buy having been pressed.
    Script({{kT, ProjItem(0)}, {kT + 50, "click L"}, {kT + 400, "key 0x01"}});
    ASSERT_EQ(DoItemBuy(), 1);
    // Escape: the ticked item stays paid for, nothing is allowed and the computer buys nothing.
    EXPECT_EQ(human.researchMoney, 0);
    // Ticking only takes the money. An item becomes allowed through Buy, which this script does
    // not click.
    EXPECT_FALSE(human.allowedProjs.Holds(a));
    EXPECT_EQ(g_humanBought.nProjs, 0u);
    EXPECT_EQ(g_computerBought.nProjs + g_computerBought.nSpells, 0u);
    // Offer cleared bits 24 to 28, and a purchase that was not completed must leave them clear.
    EXPECT_EQ(a->flags & 0x1F000000u, 0u);
}

TEST_F(CampaignScreens, BuyAllowsTheTickedItemsOnceAndTheExitLetsTheComputerBuyBelowItsBudget) {
    QSideRules& human = g_level.humanRules;
    QSideRules& computer = g_level.computerRules;
    human.researchMoney = 300;
    g_score = 20;
    Q3DObject* first = Offer(human.researchProjs, kProjs[0], 150);
    Offer(human.researchProjs, kProjs[1], 120);
    Q3DObject* spell = Offer(human.researchSpells, kSpell, 100);
    computer.researchMoney = 100;
    // The carry-over counts once in the computer's money, 100 + 50 = 150, and twice in its budget,
    // 100 + 2 * 50 = 200. The item at 200 is therefore not below the budget, while the one at 60
    // is.
    g_computerMoneyLeft = 50;
    Q3DObject* dear = Offer(computer.researchProjs, kProjs[2], 200);  // exactly the budget: never bought
    Offer(computer.researchProjs, kProjs[1], 60);
    // The computer picks at random, so a fixed seed makes its choices the same on every run.
    host::srand(7);
    // Buy sits at (365, 430), the exit 64 to its right.
    Script({{kT, ProjItem(0)}, {kT + 50, "click L"}, {kT + 100, "move 390 158"}, {kT + 150, "click L"},
            {kT + 200, "move 370 435"}, {kT + 250, "click L"}, {kT + 300, "click L"},
            {kT + 400, "move 434 435"}, {kT + 450, "click L"}});
    ASSERT_EQ(DoItemBuy(), 1);
    // The score is added to the money when the screen is entered: 300 + 20 = 320, less 150 and
    // 100, leaves 70. The item at 120 was not ticked and costs nothing.
    EXPECT_EQ(human.researchMoney, 300 + 20 - 150 - 100);
    // The script clicks Buy twice, yet each ticked item is recorded once.
    ASSERT_EQ(g_humanBought.nProjs, 1u);
    EXPECT_EQ(g_humanBought.projs[0], static_cast<DWORD>(first->id));
    ASSERT_EQ(g_humanBought.nSpells, 1u);
    EXPECT_EQ(g_humanBought.spells[0], static_cast<DWORD>(spell->id));
    EXPECT_TRUE(human.allowedProjs.Holds(first));
    EXPECT_TRUE(human.allowedSpells.Holds(spell));
    EXPECT_TRUE(first->flags & (1u << 24));  // the local player's bit, from the exit
    // The computer's money has grown by its carry-over once, the budget by it twice.
    EXPECT_EQ(computer.researchMoney, 150);
    LONG spent = 0;
    // The bought lists hold ids, not pointers, so each type is looked up again to check its flags
    // and its price, which Offer put in yield[2].
    for (DWORD i = 0; i < g_computerBought.nProjs; ++i) {
        Q3DObject* t = Type(static_cast<LONG>(g_computerBought.projs[i]));
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t, dear);
        EXPECT_TRUE(t->flags & MENU_BOUGHT_BY_COMPUTER);
        EXPECT_TRUE(computer.allowedProjs.Holds(t));
        spent += t->yield[2];
    }
    EXPECT_EQ(g_computerBought.nProjs, 1u);  // the cheap one, once: its bit stops a second pick
    // With the one item at 60 bought, 200 - 60 = 140 is carried over to the next level.
    EXPECT_EQ(g_computerMoneyLeft, 200 - spent);
    EXPECT_FALSE(dear->flags & MENU_BOUGHT_BY_COMPUTER);
}

// The archive without the campaign screens' pictures.
struct NoScreenPictures : CampaignScreens {
    // Only the splash pictures are in this archive, so each of the four screens fails while it is
    // being built.
    NoScreenPictures() : CampaignScreens(screen_fixture::WithSplash()) {}
};

TEST_F(NoScreenPictures, EarlierPurchasesAreCarriedOverEvenWhenTheScreenCannotBeBuilt) {
    QSideRules& human = g_level.humanRules;
    Q3DObject* bought = Offer(human.researchProjs, kProjs[0], 10);
    Offer(human.researchProjs, kProjs[1], 10);
    Q3DObject* spell = Offer(human.researchSpells, kSpell, 10);
    // The earlier purchases are written by hand as ids, the form in which the campaign carries
    // them from level to level.
    g_humanBought.projs[0] = static_cast<DWORD>(bought->id);
    g_humanBought.nProjs = 1;
    g_humanBought.spells[0] = static_cast<DWORD>(spell->id);
    g_humanBought.nSpells = 1;
    // Counted before the calls, so that equality afterwards shows that no failed screen put a
    // frame on the display.
    const int presents = Presents();
    EXPECT_EQ(DoItemBuy(), 0);
    EXPECT_EQ(Presents(), presents);
    EXPECT_EQ(RunObjectivesScreen(), 0);
    EXPECT_EQ(RunStatsScreen(0, "Level Complete"), 0);
    EXPECT_EQ(RunWinScreen(), 0);
    EXPECT_EQ(Presents(), presents);
    // The purchases are applied before the screen is built, so its failure does not lose them.
    EXPECT_TRUE(human.allowedProjs.Holds(bought));
    EXPECT_TRUE(human.allowedSpells.Holds(spell));
    ASSERT_EQ(human.researchProjs.count, 1);
    // The bought type has left the offer and the remaining one has moved up to the first place.
    EXPECT_EQ(human.researchProjs.defs[0]->id, kProjs[1]);
    EXPECT_EQ(human.researchSpells.count, 0);
}

TEST(SplitTexts, LinesEndAtLineFeedsAndTheWalkStaysInsideTheArray) {
    struct Case {
        std::string text;
        int count;
        std::vector<std::string> lines;
    };
    const std::string feeds(1024, '\n');
    // The count is the number of line feeds, so a text of n + 1 lines gives n. A carriage return
    // ends the line's text, and the character after it is passed over as the line feed: "A\r\nB"
    // gives 1 and the lines A and B. With no line feed, as in "A\rB", the count stays 0 and B is
    // not reached.
    const Case cases[] = {
        {"A\r\nB", 1, {"A", "B"}},
        {"One line", 0, {"One line"}},
        {"A\rB", 0, {"A"}},
        {"Ab\ncd\nef", 2, {"Ab", "d", "f"}},  // LF alone: the next line loses its first character
        {feeds, 1023, {}},
    };
    for (const Case& c : cases) {
        std::snprintf(g_primObjectives, sizeof g_primObjectives, "%s", c.text.c_str());
        // The story is split by the same call, so it gets the same text, cut to leave room for the
        // terminator that the next line writes.
        std::memcpy(story, c.text.data(), std::min(c.text.size(), sizeof story - 1));
        story[std::min(c.text.size(), sizeof story - 1)] = '\0';
        SplitObjectiveText();
        EXPECT_EQ(g_nPrimObjectiveLines, c.count);
        std::vector<std::string> lines;
        ForEachSplitLine(g_splitPrimObjectives, kSplitObjectiveSize, g_nPrimObjectiveLines,
                         [&](const char* l) { lines.push_back(l); });
        // The text of line feeds alone has no list to compare; for it the walk only has to stay
        // within the limit of 512 lines below.
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        EXPECT_LE(lines.size(), 512u);
    }
    // This test has no fixture to clean up after it, so it empties the texts and splits once more,
    // leaving no old lines for later tests.
    story[0] = g_primObjectives[0] = '\0';
    SplitObjectiveText();
}

TEST_F(CampaignScreens, TheBriefingDrawsTheTitlesStoryAndObjectivesAndLeavesOnSpace) {
    std::snprintf(partTitle, sizeof partTitle, "Part One");
    std::snprintf(levelTitle, sizeof levelTitle, "Demo");
    std::snprintf(story, sizeof story, "Line one\r\nLine two\r\nLine three");
    std::snprintf(g_primObjectives, sizeof g_primObjectives, "Free the prisoner");
    Script({{kT, "key 0x39"}});
    ASSERT_EQ(RunObjectivesScreen(), 1);
    // StoredRef takes colours with red in the low byte, unlike Stored, which takes 0xRRGGBB.
    const WORD title = StoredRef(0xC8FFFF), line = StoredRef(0xC8C8C8), heading = StoredRef(0x64C8C8);
    EXPECT_GT(CountShown({20, 20, 200, 44}, title), 20);
    // The three lines of the story stand 12 apart, at 70, 82 and 94. The next would be at 106, and
    // the heading of the objectives follows 18 below that.
    for (int y : {70, 82, 94})
        EXPECT_GT(CountShown({20, y, 200, y + 12}, line), 5) << y;
    EXPECT_GT(CountShown({20, 124, 240, 140}, heading), 10);  // 106 + 18, after the story
    EXPECT_EQ(CountShown({0, 200, 640, 480}, line), 0);
    // Each background picture has its own marker colour at this point, so one pixel tells which
    // picture is shown.
    EXPECT_EQ(Shown(600, 300), Stored(fixture::kScreenMarkers[0]));
}

TEST_F(CampaignScreens, ABriefingWhoseVoiceIsNoPlainNamePlaysNothingAndSaysSo) {
    std::snprintf(voiceFile, sizeof voiceFile, "../MRXLOG.TXT");
    Script({{kT, "key 0x01"}});
    // A voice that is refused does not stop the briefing, which still runs and returns 1.
    ASSERT_EQ(RunObjectivesScreen(), 1);
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("PlayWavFile: not a plain name: ../MRXLOG.TXT"), std::string::npos);
}

TEST_F(CampaignScreens, TheSpokenBriefingPlaysWhileTheBriefingIsShownAndStopsWhenItIsLeft) {
    // Ten seconds of a steady tone: far longer than the briefing is shown.
    h.WriteFile(std::filesystem::relative(display->Install() + "/wav/VOICE.WAV", h.Dir()).string(),
                WriteWav(MakeWav(1, 22050, 16, 220500, [](uint32_t) { return 1000; })));
    // Only the file's name is given; the file was written to the wav folder of the install
    // directory.
    std::snprintf(voiceFile, sizeof voiceFile, "VOICE.WAV");
    Script({{kT, "key 0x01"}});
    ASSERT_EQ(RunObjectivesScreen(), 1);
    ASSERT_TRUE(h.Null().AudioOpen());
    // Taken as soon as the screen returns, before the clock moves on, so it marks the end of the
    // briefing in the captured sound.
    const LONGLONG left = host::clock::FakeNow();
    // Half a second more is captured, 11025 frames at 22050 a second, so that there is a stretch
    // after the briefing to check for silence.
    host::clock::AdvanceSeconds(0.5);
    const std::vector<uint8_t>& audio = h.Null().AudioCapture();
    // Turns a clock count into a frame number: the time since the audio was opened, multiplied by
    // 22050 frames a second.
    const auto frameAt = [&](LONGLONG count) {
        return static_cast<size_t>((count - h.Null().AudioOpenedAt()) * 22050 / host::clock::kFakeFrequency);
    };
    const size_t leftAt = frameAt(left);
    ASSERT_GE(audio.size(), (leftAt + 11025) * 4);  // 16-bit stereo frames
    size_t heard = 0, after = 0;
    // Bytes are counted, four to a frame, and i / 4 gives the frame a byte belongs to. The limit
    // of 4 * 11025 non-zero bytes thus stands for half a second of sound.
    for (size_t i = 0; i < audio.size(); ++i)
        (i / 4 < leftAt ? heard : after) += audio[i] != 0;
    EXPECT_GT(heard, 4u * 11025) << "the voice plays while the briefing is shown";
    EXPECT_EQ(after, 0u) << "and is silent from the briefing's end on";
}

TEST_F(CampaignScreens, ABriefingWithoutAVoicePlaysNothing) {
    bool playing = false;
    // Asked at each presented frame and kept once true, so a voice that played for a moment would
    // be noticed too.
    h.Null().SetPresentHook([&](const host::FrameView&) { playing = playing || host::wav::Playing(); });
    Script({{kT, "key 0x01"}});
    ASSERT_EQ(RunObjectivesScreen(), 1);
    EXPECT_FALSE(playing);
}

TEST_F(CampaignScreens, TheCountUpShowsTheKillsBarByBarAndLeavesTheScore) {
    std::vector<WORD> counters(kObjInfoRecords * kObjInfoCounters, 0);
    WORD* saved = pObjInfo;
    // The counters are replaced by a zeroed table, so only the kills set below count. The old
    // pointer is put back after the screen, because the table ends with the test.
    pObjInfo = counters.data();
    // Each type has a row of kObjInfoCounters values, and the kills of player p lie p places after
    // kCounterKilled in it.
    const auto kills = [&](DWORD def, int p) -> WORD& { return counters[def * kObjInfoCounters + kCounterKilled + p]; };
    kills(463, 0) = 4;  // the local player's units
    kills(667, 0) = 2;  // and a building
    kills(463, 1) = 3;  // computer units: 5
    kills(605, 2) = 2;
    kills(1349, 1) = 2;  // computer buildings: 2
    kills(463, 4) = 50;  // neither the player nor a computer
    g_level.humanRules.researchMoney = 150;
    // An Escape during the count-up is ignored; the one after it ends the screen.
    Script({{kT, "key 0x01"}, {kT + 4000, "key 0x01"}});
    ASSERT_EQ(RunStatsScreen(0, "Level Complete"), 1);
    pObjInfo = saved;
    // Computer units count 7 each and buildings 12, and the money left is added: 35 + 24 + 150 =
    // 209. The human's losses and those of player 4 add nothing.
    EXPECT_EQ(g_score, 5 * 7 + 2 * 12 + 150);
    const WORD yellow = StoredRef(0x40FFFF), red = StoredRef(0x4040FF);
    EXPECT_EQ(Shown(12, 40 + 24), yellow);  // 4 human units: x 10 to 14 within the outline
    // The bar ends at x = 14, so a pixel at 16 must not have its colour.
    EXPECT_NE(Shown(16, 40 + 24), yellow);
    EXPECT_EQ(Shown(12, 120 + 24), red);
    EXPECT_EQ(Shown(12, 120 + 24), red);  // 5 computer units: the outline at 10 and 14
    EXPECT_NE(Shown(16, 120 + 24), red);
    EXPECT_GT(CountShown({10, 240, 200, 282}, StoredRef(0xC8FFFF)), 30);  // the bonus lines
    EXPECT_GT(CountShown({10, 6, 300, 36}, StoredRef(0xB4FFFF)), 30);     // the reason
    EXPECT_EQ(Shown(600, 300), Stored(fixture::kScreenMarkers[2]));
}

TEST_F(CampaignScreens, EachEndOfALevelHasItsBackgroundAndMusic) {
    struct Case {
        int lost;
        const char* reason;
        int marker;
        const char* track;
    };
    // A lost level plays track 9 whatever the reason, but the reason picks the background: a
    // defeat shows marker 4 and giving up shows marker 3.
    const Case cases[] = {{0, "Level Complete", 2, "CD_PlayTrack(7, 0, 0)"},
                          {1, "DEFEATED!", 4, "CD_PlayTrack(9, 0, 0)"},
                          {1, "Admitted Defeat", 3, "CD_PlayTrack(9, 0, 0)"}};
    for (const Case& c : cases) {
        // The trace is emptied for each case, since find returns the first match and would
        // otherwise meet the lines of the case before.
        host::ClearTrace();
        Script({{kT + 3000, "key 0x01"}});
        ASSERT_EQ(RunStatsScreen(c.lost, c.reason), 1) << c.reason;
        EXPECT_EQ(Shown(600, 300), Stored(fixture::kScreenMarkers[c.marker])) << c.reason;
        const std::string trace = TraceText();
        EXPECT_NE(trace.find(c.track), std::string::npos) << c.reason;
        // The old music has to stop before the new track starts. A missing stop fails as well,
        // because npos is larger than any position.
        EXPECT_LT(trace.find("CD_Stop()"), trace.find(c.track)) << c.reason;
    }
}

TEST_F(CampaignScreens, TheWinScreenThanksThePlayerAndFadesOut) {
    Script({{kT, "key 0x39"}});
    ASSERT_EQ(RunWinScreen(), 1);
    const std::string trace = TraceText();
    EXPECT_NE(trace.find("CD_PlayTrack(8, 0, 0)"), std::string::npos);
    EXPECT_GT(trace.find("FadeOutScreen(2000)"), trace.find("CD_PlayTrack(8, 0, 0)"));  // on leaving
}

}  // namespace
