// The frame, under the fake clock, in an initialised game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "levels/atmosphere.h"
#include "levels/batch_map_man.h"
#include "levels/objectives.h"
#include "levels/unit_ai.h"
#include "objects/frame.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup_sound.h"
#include "tests/shell/game_world.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/screens/splash.h"
#include "ui/vision_map.h"
#include "units/player.h"
#include "world/emitter.h"

using V = std::vector<std::string>;

namespace {

// The trace is a list of whole lines, and a line counts only if it equals the text in full,
// arguments and closing bracket included. The trace runs on across frames, so a test that wants
// the count of certain frames calls host::ClearTrace() before them.
int Count(const std::string& line) {
    const auto& t = host::TraceLines();
    return static_cast<int>(std::count(t.begin(), t.end(), line));
}

// Matches the start of a line only, since rfind from position 0 cannot find the text further
// along. It suits calls whose traced arguments a test does not care about.
bool Traced(const std::string& prefix) {
    for (const std::string& t : host::TraceLines())
        if (t.rfind(prefix, 0) == 0) return true;
    return false;
}

// GoogleTest builds a new fixture, and with it a new GameWorld, for each test. The globals that a
// test changes outlive the fixture, which is why the tests put most of them back by hand.
struct GameFrameTest : ::testing::Test {
    GameWorld w;
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        // Some tests below end with title mode still on, so it is switched off here for each of
        // them. In title mode the objectives, the losing check and the low-resource notices do not
        // run.
        g_bTitleMode = 0;
    }
};

}  // namespace

// The step is the elapsed time multiplied by g_timeScale: 0.25 s at 0.5 gives 0.125. The second
// frame adds its full 10 s, so the game clock reads 0.125 + 10 = 10.125. The half-second count
// still rises by just one, because a long frame is not split into several ticks.
TEST_F(GameFrameTest, TheFrameTimeIsTheScaledElapsedTimeWithoutAClamp) {
    g_timeScale = 0.5f;
    GameWorld::Frame(0.25);
    EXPECT_EQ(g_frameTime, 0.125f);
    g_timeScale = 1.0f;
    // A ten-second frame advances every clock once by ten seconds.
    GameWorld::Frame(10.0);
    EXPECT_EQ(g_frameTime, 10.0f);
    EXPECT_EQ(g_gameClock, 10.125f);
    EXPECT_EQ(g_halfSecondCount, 1u);
    // The frame count goes into g_fps when a second has gathered.
    EXPECT_EQ(g_fps, 2);
    EXPECT_EQ(g_fpsFrames, 0);
}

// Covers the three answers a voice can give: still playing, stopped, and a status call that fails.
// The last two both empty the slot, so a buffer that cannot be asked does not hold its voice for
// good.
TEST_F(GameFrameTest, StoppedVoicesAreReapedAndPlayingOnesStay) {
    ASSERT_EQ(DirectSoundCreate(nullptr, &g_pDS, nullptr), DS_OK);
    ASSERT_EQ(g_pDS->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 44100;
    // The 44100 bytes are one second of sound: 22050 samples of 2 bytes, one channel. Looping
    // keeps the started buffers playing however long the frame takes.
    DSBUFFERDESC desc{kDsBufferDescSize, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 44100, 0, &f};
    IDirectSoundBuffer *playing = nullptr, *stopped = nullptr, *failing = nullptr;
    ASSERT_EQ(g_pDS->CreateSoundBuffer(&desc, &playing, nullptr), DS_OK);
    ASSERT_EQ(g_pDS->CreateSoundBuffer(&desc, &stopped, nullptr), DS_OK);
    ASSERT_EQ(g_pDS->CreateSoundBuffer(&desc, &failing, nullptr), DS_OK);
    playing->Play(0, 0, DSBPLAY_LOOPING);
    failing->Play(0, 0, DSBPLAY_LOOPING);
    g_voices[0] = {playing, {}, playing};
    g_voices[1] = {stopped, {}, stopped};
    g_voices[2] = {failing, {}, failing};
    // The voices are asked in the order of their slots, one status call each, so letting two calls
    // pass puts the fault on g_voices[2]. That buffer was started like the first one, so only the
    // failed call can explain its removal.
    host::ArmFault("IDirectSoundBuffer::GetStatus", 2);  // the third voice's status fails
    GameWorld::Frame(0.25);
    EXPECT_EQ(g_voices[0].duplicate, playing);
    EXPECT_EQ(g_voices[1].duplicate, nullptr);
    EXPECT_EQ(g_voices[1].source, nullptr);
    EXPECT_EQ(g_voices[2].duplicate, nullptr);
    // Slot 0 still holds its buffer here, so the voices are released before the device that
    // created the buffers.
    SOUND3D_Release();
    SafeRelease(g_pDS);
}

// g_bPaused cuts the whole frame short, unlike g_procMan.SetPaused, which stops the world while
// the frame goes on. The first frame leaves the half-second clock at 0.25; a paused frame that
// went too far would bring it to 0.5, and would also present a picture and update the network.
TEST_F(GameFrameTest, WhilePausedTheFrameEndsAfterTheKeyboard) {
    GameWorld::Frame(0.25);
    const float clock = g_gameClock;
    const int presents = w.h.Null().PresentCount();
    g_bPaused = 1;
    host::ClearTrace();
    GameWorld::Frame(0.25);
    EXPECT_EQ(g_gameClock, clock);
    EXPECT_EQ(g_halfSecondClock, 0.25f);
    EXPECT_EQ(w.h.Null().PresentCount(), presents);
    EXPECT_FALSE(Traced("QNetMan::Update"));
    g_bPaused = 0;
}

// Steps of 0.25 s are exact in binary, so the clocks can be compared for equality. The half-second
// tick needs more than 0.5 s: after two frames the clock stands at exactly 0.5 and nothing
// happens, and the third frame, at 0.75, ticks and starts again from 0. Hence frames 3, 6 and 9.
TEST_F(GameFrameTest, TheClocksTickAtTheirPeriods) {
    std::vector<int> weapon, half, elec;
    std::vector<DWORD> elecFrames;
    DWORD lastElec = g_elecFrame;
    for (int frame = 1; frame <= 24; ++frame) {
        const float weaponBefore = g_weaponTickClock;
        const DWORD halfBefore = g_halfSecondCount;
        GameWorld::Frame(0.25);
        // A fall from 0.25 to 0 within one frame marks the weapon tick. The clock gathers 0.25 in
        // the first frame and is spent in the second, so it ticks in every other frame.
        if (g_weaponTickClock == 0.0f && weaponBefore == 0.25f) weapon.push_back(frame);
        if (g_halfSecondCount != halfBefore) half.push_back(frame);
        if (g_elecFrame != lastElec) {
            elec.push_back(frame);
            elecFrames.push_back(g_elecFrame);
        }
        lastElec = g_elecFrame;
        if (frame == 19) {
            EXPECT_EQ(g_upkeepClock, 4.75f);
        }
        if (frame == 20) {
            EXPECT_EQ(g_upkeepClock, 0.0f);  // 5.0 exactly, spent by the object pass
        }
        // The tick flags hold only inside the frame that raises them. Code that runs between
        // frames sees them as 0, even after a frame that ticked.
        EXPECT_EQ(g_bWeaponTick, 0u);
        EXPECT_EQ(g_bHalfSecondTick, 0u);
    }
    // The comparisons below take the first three entries of each list, and begin() + 3 would run
    // past the end of a shorter one. The assertions stop the test before that can happen.
    ASSERT_GE(weapon.size(), 3u);
    ASSERT_GE(half.size(), 3u);
    ASSERT_GE(elec.size(), 3u);
    EXPECT_EQ(std::vector<int>(weapon.begin(), weapon.begin() + 3), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(std::vector<int>(half.begin(), half.begin() + 3), (std::vector<int>{3, 6, 9}));
    // The electricity DA has two frames: 1, then back to 0.
    EXPECT_EQ(std::vector<int>(elec.begin(), elec.begin() + 3), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(std::vector<DWORD>(elecFrames.begin(), elecFrames.begin() + 3), (std::vector<DWORD>{1, 0, 1}));
    // Unlike the two tick flags, this one is still set when the 24 frames are over.
    EXPECT_EQ(g_bVisionRefresh, 1u);
    // The two-minute tick, the computer workers' new-city clock.
    g_aiNewCityDue = 0;
    GameWorld::Frame(120.0);
    EXPECT_EQ(g_aiNewCityDue, 1u);
}

// With the world paused the frame itself goes on: the half-second clock gathers its 0.25 while the
// game clock and the upkeep clock stay at 0.
TEST_F(GameFrameTest, TheGameClockAndTheUpkeepClockStopWhileTheWorldIsPaused) {
    g_procMan.SetPaused(1);
    GameWorld::Frame(0.25);
    EXPECT_EQ(g_gameClock, 0.0f);
    EXPECT_EQ(g_upkeepClock, 0.0f);
    EXPECT_EQ(g_halfSecondClock, 0.25f);
    g_procMan.SetPaused(0);
}

// Each frame of 0.75 s is long enough for one half-second tick, so three frames stop just short of
// the refresh and the fourth brings it. The refresh moves the marks: the copy receives the 7 and
// the live map is cleared. With the command centre open this happens without drawing the minimap's
// objects.
TEST_F(GameFrameTest, TheFourthHalfSecondTickRefreshesTheMapsAtOnceOnTheCommandCentre) {
    batchMapMan.open = 1;
    g_visionMap[5] = 7;
    host::ClearTrace();
    for (int i = 0; i < 3; ++i)
        GameWorld::Frame(0.75);
    EXPECT_EQ(g_bMiniMapRefresh, 0u);
    EXPECT_EQ(g_visionCopy[5], 0);
    GameWorld::Frame(0.75);
    EXPECT_EQ(g_visionCopy[5], 7);
    EXPECT_EQ(g_visionMap[5], 0);
    EXPECT_EQ(g_bMiniMapRefresh, 0u);
    EXPECT_EQ(Count("QMiniMapMan::DrawObjects()"), 0);
    EXPECT_EQ(Count("QMiniMapMan::ClearVision()"), 1);
    batchMapMan.open = 0;
}

// The unit is created only after the refresh, so the single mark set by hand decides the answer.
// Position 100.5 lies in the marked cell of row and column 100; 300.5 lies in a cell that was
// never marked.
TEST_F(GameFrameTest, TheMiniMapRefreshCopiesTheVisionMapThatTheObjectsRead) {
    g_visionMap[100 * kVisionMapSize + 100] = 1;
    host::ClearTrace();
    for (int i = 0; i < 4; ++i)
        GameWorld::Frame(0.75);
    EXPECT_EQ(Count("QMiniMapMan::DrawObjects()"), 1);
    EXPECT_EQ(g_visionCopy[100 * kVisionMapSize + 100], 1);
    EXPECT_EQ(g_visionMap[100 * kVisionMapSize + 100], 0);
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100.5f, 0, 100.5f});
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->IsInVision(), 1);
    u->SetPosition({300.5f, 0, 300.5f}, 1);
    EXPECT_EQ(u->IsInVision(), 0);
}

// The cases lie on both sides of the limit: 5 against 2 warns, 4 against 2 does not. Losing 3
// against 1 is a worse ratio than 5 against 2 and still stays silent, so the ratio alone does not
// decide. Each frame of 10.5 s reaches the check, which zeroes both counters whether or not it
// warns.
TEST_F(GameFrameTest, TheLosingCheckWarnsWhenTheLocalSideLosesFarMore) {
    QSound warning;
    warning.name = QResource::CopyString("SNDEvGettingAssKicked");
    g_evSounds[EVSND_GETTING_ASS_KICKED] = &warning;
    struct Case {
        LONG own, other;
        bool plays;
    };
    for (Case c : {Case{5, 2, true}, Case{4, 2, false}, Case{3, 1, false}}) {
        g_nOwnUnitDeaths = c.own;
        g_nOtherUnitDeaths = c.other;
        host::ClearTrace();
        GameWorld::Frame(10.5);
        EXPECT_EQ(Count("EVSOUND_Play(SNDEvGettingAssKicked)"), c.plays ? 1 : 0) << c.own << " " << c.other;
        EXPECT_EQ(g_nOwnUnitDeaths, 0);
        EXPECT_EQ(g_nOtherUnitDeaths, 0);
    }
    // Not in title mode.
    g_bTitleMode = 1;
    g_nOwnUnitDeaths = 5;
    g_nOtherUnitDeaths = 2;
    GameWorld::Frame(10.5);
    // The counter keeps its 5, which shows that the check was skipped altogether and not merely
    // kept silent.
    EXPECT_EQ(g_nOwnUnitDeaths, 5);
    g_bTitleMode = 0;
    // The table points at an object on this test's stack, so the slot must be emptied before that
    // object goes away.
    g_evSounds[EVSND_GETTING_ASS_KICKED] = nullptr;
    warning.Release();
}

TEST_F(GameFrameTest, TheHoverFollowsTheHitTestsInTheirOrder) {
    struct Case {
        int ui, proj, mini, expect;
    };
    // Each case drops the foremost hit of the one before, so the next test in line answers: 1 for
    // uiMan, then 2 for projMan, then 4 for the minimap, and 0 when nothing is hit. In the first
    // case all three would hit and the first wins.
    for (Case c : {Case{1, 1, 1, 1}, Case{0, 1, 1, 2}, Case{0, 0, 1, 4}, Case{0, 0, 0, 0}}) {
        uiMan.pressed = c.ui ? &uiMan.buttons[0] : nullptr;  // a held button covers the screen
        projMan.hitResult = c.proj;
        // Over the minimap's square, or far from it.
        if (c.mini)
            SetCursorPos(miniMapMan.left + 10, miniMapMan.top + 10);
        else
            SetCursorPos(10, 10);
        GameWorld::Frame(0.25);
        EXPECT_EQ(g_overPanel, c.expect);
        EXPECT_EQ(g_bInFrame, 0u);
    }
    uiMan.pressed = nullptr;
    projMan.hitResult = 0;
}

// With the command centre open the frame takes another path: the network and the unit list are
// still served and one picture is presented, but no 3D scene is begun. The cursor action is set to
// 3 beforehand so that its reset to 0 can be seen.
TEST_F(GameFrameTest, TheCommandCentreUpdatesTheObjectsAndDrawsNoScene) {
    batchMapMan.open = 1;
    g_cursorAction = 3;
    const int presents = w.h.Null().PresentCount();
    D3DRecorder rec;
    host::ClearTrace();
    GameWorld::Frame(0.25);
    EXPECT_EQ(rec.Count(D3DCall::BeginScene), 0);
    EXPECT_EQ(g_cursorAction, 0);
    EXPECT_EQ(w.h.Null().PresentCount(), presents + 1);
    // This path leaves g_bInFrame set, while the frames of the hover test end with it at 0.
    EXPECT_EQ(g_bInFrame, 1u);
    EXPECT_TRUE(Traced("QNetMan::Update"));
    EXPECT_TRUE(Traced("QBatchMapMan::DrawUnitList"));
    batchMapMan.open = 0;
}

// The list of calls is compared as a whole, so a second clear or a second scene in the frame fails
// the test as surely as a wrong order. The view-changed flag is raised first, to show that the
// frame uses it up.
TEST_F(GameFrameTest, TheSceneClearsColourAndDepthAndSetsItsStates) {
    g_bViewChanged = 1;
    D3DRecorder rec;
    GameWorld::Frame(0.25);
    std::vector<D3DCall> order;
    int clearFlags = -1;
    for (const auto& c : rec.Calls()) {
        if (c.call == D3DCall::Clear && clearFlags < 0) clearFlags = static_cast<int>(c.value);
        if (c.call == D3DCall::Clear || c.call == D3DCall::BeginScene || c.call == D3DCall::EndScene)
            order.push_back(c.call);
    }
    EXPECT_EQ(order, (std::vector<D3DCall>{D3DCall::Clear, D3DCall::BeginScene, D3DCall::EndScene}));
    EXPECT_EQ(clearFlags, static_cast<int>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(rec.Values(D3DCall::SetLightState, D3DLIGHTSTATE_AMBIENT), std::vector<DWORD>{0xFF8C8C8Cu});
    EXPECT_GE(rec.Count(D3DCall::SetTransform, D3DTRANSFORMSTATE_VIEW), 1);
    EXPECT_GE(rec.Count(D3DCall::SetTransform, D3DTRANSFORMSTATE_WORLD), 2);
    EXPECT_EQ(g_bInScene, 0u);
    EXPECT_EQ(g_bViewChanged, 0u);
}

TEST_F(GameFrameTest, TheObjectivesRunOnlyInARunningGameAndTheScreenshotAfterTheFlip) {
    struct Case {
        DWORD editPlace, title, paused;
        bool runs;
    };
    // A block that waits for a minute shows the countdown's runs by its time, the check timer
    // those of the objectives.
    g_nRForce = 1;
    g_rforce[0] = {};
    g_rforce[0].interval = 60.0f;
    // Each of the three conditions is switched on alone, so each is shown to stop both timers by
    // itself. The timers are zeroed before every frame, and one that ran reads exactly 0.25.
    for (Case c : {Case{0, 0, 0, true}, Case{1, 0, 0, false}, Case{0, 1, 0, false}, Case{0, 0, 1, false}}) {
        g_bEditPlace = c.editPlace;
        g_bTitleMode = c.title;
        g_procMan.SetPaused(c.paused);
        g_objectiveTimer = 0.0f;
        g_rforce[0].time = 0.0f;
        GameWorld::Frame(0.25);
        EXPECT_EQ(g_objectiveTimer, c.runs ? 0.25f : 0.0f);
        EXPECT_EQ(g_rforce[0].time, c.runs ? 0.25f : 0.0f);
    }
    g_nRForce = 0;
    g_objectiveTimer = 0.0f;
    g_bEditPlace = g_bTitleMode = 0;
    g_procMan.SetPaused(0);
    g_bScreenShot = 1;
    host::ClearTrace();
    GameWorld::Frame(0.25);
    EXPECT_EQ(g_bScreenShot, 0u);
    const auto& t = host::TraceLines();
    const auto shot = std::find(t.begin(), t.end(), "SaveScreenShot()");
    ASSERT_NE(shot, t.end());
    // The search starts at the screenshot's own line, so it finds only a UI update that comes
    // after it.
    EXPECT_EQ(std::find(shot, t.end(), "QUIMan::Update()") != t.end(), true);
}

// The screenshot taken after the flip holds what the frame flipped to the front, as the null
// host was shown it: each channel of the 5-6-5 picture widened by 255 / its maximum.
TEST_F(GameFrameTest, TheScreenshotHoldsWhatTheFrameFlippedToTheFront) {
    // The picture's file name carries this counter, so it must be 0 for the file to be MRX00.TGA.
    g_screenShotCount = 0;
    g_bScreenShot = 1;
    GameWorld::Frame(0.25);
    ASSERT_TRUE(w.h.FileExists("MRX00.TGA"));
    const std::string file = w.h.ReadFile("MRX00.TGA");
    const host::PixelView* v = w.h.Null().LastFrame();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(file.size(), 18u + 3u * v->width * v->height + 29u);
    // The pixels follow the 18-byte TGA header, bottom row first and three bytes each in the order
    // blue, green, red. Matches are counted and compared once, so a wrong picture gives one
    // failure and not one for each pixel.
    size_t at = 18, same = 0;
    for (int y = v->height - 1; y >= 0; --y)
        for (int x = 0; x < v->width; ++x, at += 3) {
            const DWORD p = host::ReadPixel(*v, x, y);
            // The expected bytes are plain multiples: a full 5-bit channel gives 31 x 8 = 248 and
            // a full green 63 x 4 = 252, so white does not reach 255. The casts to char matter,
            // because the file's bytes are char too and 248 would not equal its negative form
            // where char is signed.
            const auto b = static_cast<char>((p & 31) * 8), g = static_cast<char>(((p >> 5) & 63) * 4),
                       r = static_cast<char>(((p >> 11) & 31) * 8);
            same += file[at] == b && file[at + 1] == g && file[at + 2] == r;
        }
    EXPECT_EQ(same, static_cast<size_t>(v->width) * v->height);
    EXPECT_EQ(g_screenShotCount, 1);
    g_screenShotCount = 0;
}

// The limit lies between 999 and 1000: a resource at 1000 raises no notice. The notices come in
// the order of the resources, but an event's kind is not the resource's index, as resource 0 gives
// kind 6.
TEST_F(GameFrameTest, LowResourcesAreOfferedEveryFrame) {
    for (int i = 0; i < kResourceCount; ++i)
        g_pCurPlayer->resAmount[i] = 1000;
    g_pCurPlayer->resAmount[0] = 999;
    g_pCurPlayer->resAmount[3] = 0;
    GameWorld::Frame(0.25);
    ASSERT_EQ(eventMan.count, 2);
    EXPECT_STREQ(eventMan.events[0].text, "Majik Low");
    EXPECT_EQ(eventMan.events[0].kind, 6u);
    EXPECT_STREQ(eventMan.events[1].text, "Food Low");
    EXPECT_EQ(eventMan.events[1].kind, 3u);
    EXPECT_EQ(eventMan.events[1].pos.x, 0.0f);
    GameWorld::Frame(0.25);
    EXPECT_EQ(eventMan.count, 2);  // one per kind
    // The list is emptied first, so that a count of 0 after the title frame means that nothing was
    // offered.
    eventMan.count = 0;
    g_bTitleMode = 1;
    GameWorld::Frame(0.25);
    EXPECT_EQ(eventMan.count, 0);
}

TEST_F(GameFrameTest, TheWeatherPutsEmittersOnTheGroundNearTheCamera) {
    g_atmosphere[ATMOS_STORM] = 1;
    GameWorld::Frame(0.25);
    EXPECT_EQ(g_procMan.emitters.count, 0);  // no ground without a terrain
    w.FlatGround(3.0f);
    g_cam.vPosition = {256, 20, 256};
    // A fixed seed makes the draws repeatable. The 100 frames make up one second of weather, and
    // the bounds on the count are wide because the emitters come by chance.
    host::srand(1);
    for (int i = 0; i < 100; ++i)
        GameWorld::Frame(0.01);
    // This is a reference, so pool.count follows the later frames, while the count kept before the
    // pause is a copy.
    const auto& pool = g_procMan.emitters;
    ASSERT_GT(pool.count, 5);
    ASSERT_LT(pool.count, 40);
    for (int i = 0; i < pool.count; ++i) {
        const QEmitter& e = pool.objects[pool.active[i]];
        EXPECT_EQ(e.kind, 5u);
        EXPECT_EQ(e.start.y, 3.0f);
        EXPECT_LE(std::abs(e.start.x - 256.0f), g_viewDist);
        EXPECT_LE(std::abs(e.start.z - 256.0f), g_viewDist);
    }
    // Nothing while the world is paused.
    const int before = pool.count;
    g_procMan.SetPaused(1);
    for (int i = 0; i < 50; ++i)
        GameWorld::Frame(0.01);
    EXPECT_EQ(pool.count, before);
    g_procMan.SetPaused(0);
    g_atmosphere[ATMOS_STORM] = 0;
}

TEST_F(GameFrameTest, TheTitleBattleReinforcesTheWeakerSide) {
    g_bTitleMode = 1;
    // No unit: nothing is spawned.
    GameWorld::Frame(2.5);
    EXPECT_EQ(g_procMan.units.count, 0);
    // Without ground the new unit finds no spot and is released again.
    ASSERT_NE(GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100}), nullptr);
    GameWorld::Frame(2.5);
    EXPECT_EQ(g_procMan.units.count, 1);
    // On ground a unit may stand on: side 1 is weaker (b < a) and gets the unit, within the
    // scatter of the point beside the unit and the search's 9.0 around it.
    w.FlatGround(0.0f);
    // Marks cells 70 to 129 in both directions. The asserts below allow the new unit up to 19 from
    // 100, that is 81 to 119, so every spot it may take lies on marked ground.
    for (int z = 70; z < 130; ++z)
        std::fill_n(&g_pTerrain->cellFlags[z * 512 + 70], 60, CELL_CLASS1);
    GameWorld::Frame(2.5);
    ASSERT_EQ(g_procMan.units.count, 2);
    QUnit* added = g_procMan.GetUnit(g_procMan.GetUnitIndex(1));
    EXPECT_EQ(added->iPlayer, 1);
    EXPECT_NE(added->oFlags & OF_IN_VIEW, 0u);
    EXPECT_EQ(added->vStartPos.x, added->vPos.x);
    EXPECT_EQ(added->vStartPos.z, added->vPos.z);
    // The 19 is a scatter of up to 10 plus the 9.0 of the search.
    EXPECT_LE(std::abs(added->vPos.x - 100.0f), 19.0f);
    EXPECT_LE(std::abs(added->vPos.z - 100.0f), 19.0f);
    EXPECT_EQ(added->vPos.y, 0.0f);
    EXPECT_EQ(added->iAction, ACTION_IDLE);
    bool known = false;
    for (LONG id : fixture::kBattleUnits)
        known = known || added->def->id == id;
    EXPECT_TRUE(known);
    // Now a = b: with fewer than 60 the battle goes on.
    GameWorld::Frame(2.5);
    EXPECT_EQ(g_procMan.units.count, 3);
}

// Where the view shows nothing 3D (beyond the ground's edge, past the sky), the last picture in the
// back buffer must not show through: figures redrawn at the top would pile on their old digits.
TEST_F(GameFrameTest, NothingOfTheLastPictureShowsWhereTheSceneDrawsNothing) {
    // The fill goes into the back buffer, which the frame draws over and then flips, so the result
    // is read from the front surface. Every fourth pixel in each direction is enough to find an
    // area left uncovered.
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0xF81F;  // magenta, a colour no frame draws
    ASSERT_EQ(g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    g_bViewChanged = 1;
    GameWorld::Frame(0.25);
    const host::PixelView px = g_pFrontSurf->Pixels();
    int left = 0;
    for (LONG y = 0; y < px.height; y += 4)
        for (LONG x = 0; x < px.width; x += 4)
            left += host::ReadPixel(px, x, y) == 0xF81Fu;
    EXPECT_EQ(left, 0);
}
