// The camera path of title mode: its playback at the recording's half-second spacing, and a
// recording made with the console's "REC", stored every half second and read back by game
// initialisation.
#include "tests/shell/camera_world.h"
#include "tests/shell/camera_record.h"

#include <array>
#include <cstdio>

#include "editor/console.h"

namespace {

using Record = CamRecord;

// Each row is position, forward, up and right, in the order Set unpacks them. The right axis is up
// x forward: in the second row (0, 1, 0) x (0.6, 0, 0.8) gives (0.8, 0, -0.6).
const Record kRecords[3] = {{10, 10, 10, 0, 0, 1, 0, 1, 0, 1, 0, 0},
                            {20, 12, 14, 0.6f, 0, 0.8f, 0, 1, 0, 0.8f, 0, -0.6f},
                            {26, 20, 30, 1, 0, 0, 0, 1, 0, 0, 0, -1}};

struct CameraPath : CameraWorld {
    void SetUp() override {
        CameraWorld::SetUp();
        g_pTerrain = nullptr;
        g_bTitleMode = 1;
    }
    // The path as game initialisation leaves it: the camera at record 0, moving toward record 1.
    static void Load(int n) {
        // A count of 0 copies nothing, and a count below 2 leaves every rate at zero, since there
        // is no second record to move toward.
        g_nCamPath = n;
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < kCamPathValues; ++i) g_camPath[k][i] = kRecords[k][i];
        g_camPathPos = 0;
        g_camPathTimer = 0;
        // The factor 2 turns the difference of two records half a second apart into a rate per
        // second. For x that is 2 * (20 - 10) = 20, so a frame of 1/64 s moves 0.3125 and 32
        // frames move the full 10.
        for (int i = 0; i < kCamPathValues; ++i)
            g_camPathRate[i] = n >= 2 ? 2.0f * (kRecords[1][i] - kRecords[0][i]) : 0.0f;
        Set(kRecords[0]);
    }
    static void Set(const Record& r) {
        g_cam.vPosition = {r[0], r[1], r[2]};
        g_cam.vDir = {r[3], r[4], r[5]};
        g_cam.vUp = {r[6], r[7], r[8]};
        g_cam.vRight = {r[9], r[10], r[11]};
    }
    // One title-mode frame of the mouse section, 1/64 s.
    static void Step() {
        g_bMouseLook = 1;
        // 1/64 is exact in binary, so 32 of these frames add up to exactly 0.5 s with no rounding
        // in the timer.
        g_frameTime = 1.0f / 64;
        UpdateCameraView();
    }
    static void ExpectAt(const Record& want, float eps) {
        const Record got = CameraValues();
        for (int i = 0; i < kCamPathValues; ++i) EXPECT_NEAR(got[i], want[i], eps) << "value " << i;
    }
};

}  // namespace

TEST_F(CameraPath, ThePlaybackReachesEachRecordAfter32FramesAndStepsOntoItAtThe33rd) {
    Load(3);
    // The targets are records 1, 2 and then 0 (3 % 3), so the third round also covers the wrap
    // from the last record to the first.
    for (int k = 1; k <= 3; ++k) {
        const Record& next = kRecords[k % 3];
        SCOPED_TRACE(k);
        for (int f = 0; f < 32; ++f) Step();
        ExpectAt(next, 1e-4f);
        Step();
        EXPECT_EQ(g_camPathPos, k % 3);
        // Zero tolerance: the 33rd frame puts the record's own values in the camera, dropping the
        // rounding gathered over 32 small steps, so errors don't build up from lap to lap.
        ExpectAt(next, 0);
        EXPECT_EQ(g_camPathTimer, 0.0f);
        EXPECT_EQ(g_bViewChanged, 1u);
    }
}

TEST_F(CameraPath, APathOfOneRecordKeepsTheCameraThere) {
    Load(1);
    // 100 frames are more than three spans of 33, so the single record is stepped onto again
    // several times without a drift.
    for (int f = 0; f < 100; ++f) {
        Step();
        ExpectAt(kRecords[0], 0);
    }
}

TEST_F(CameraPath, WithoutAPathTheCameraStaysWhereItIs) {
    Load(0);
    g_cam.vPosition = {10, 10, 10};
    for (int f = 0; f < 40; ++f) Step();
    ExpectNear(g_cam.vPosition, {10, 10, 10}, 0);
}

TEST_F(CameraPath, ARecordingStoresARecordEvery33FramesAndRecReadsBackWithTheSixDecimals) {
    g_bTitleMode = 0;
    GameWorld::PlaceCamera({10, 10, 10}, {0, 0, 1});
    ASSERT_EQ(g_console.Execute("REC PATH.TXT"), 1);
    ASSERT_NE(g_camRecFile, nullptr);
    EXPECT_EQ(g_nCamPath, 0);
    std::vector<Record> recorded;
    for (int f = 1; f <= 100; ++f) {
        // The camera moves every frame by amounts that six decimals can't hold exactly, so each
        // record is distinct and the file's rounding shows on reading back.
        g_cam.vPosition = {10.0f + f * 0.1234567f, 10.0f + f / 3.0f, 10};
        const int before = g_nCamPath;
        GameWorld::Frame(1.0 / 64);
        // The count grows at frames 33, 66 and 99. The camera is read right after such a frame,
        // before the loop moves it again, so recorded[k] matches record k.
        if (g_nCamPath != before) {
            EXPECT_EQ(f % 33, 0) << f;
            recorded.push_back(CameraValues());
        }
    }
    ASSERT_EQ(g_nCamPath, 3);
    ASSERT_EQ(g_console.Execute("REC ANYTHING"), 1);
    EXPECT_EQ(g_camRecFile, nullptr);
    // One line of twelve numbers a record, ending in CR LF.
    const std::string text = w.h.ReadFile("PATH.TXT");
    const std::vector<std::string> lines = host::testkit::SplitLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (int k = 0; k < 3; ++k) {
        const Record& r = recorded[k];
        char want[512];
        // The expected line ends in CR alone, because the split takes away only the LF.
        std::snprintf(want, sizeof want, "%f %f %f %f %f %f %f %f %f %f %f %f\r", r[0], r[1], r[2], r[3], r[4], r[5],
                      r[6], r[7], r[8], r[9], r[10], r[11]);
        EXPECT_EQ(lines[k], want);
    }
    // Game initialisation reads it back in title mode.
    const std::string install = w.display.Install().substr(w.h.Dir().size() + 1);
    w.h.WriteFile(install + "/wav/CAM.TXT", text);
    GameQuit();
    // Title mode must be on before GameInit, which is what reads the path file here.
    g_bTitleMode = 1;
    ASSERT_EQ(GameInit(), 1);
    ASSERT_EQ(g_nCamPath, 3);
    // The tolerance is half a unit of the sixth decimal, 5e-7, widened 64 times to 3.2e-5 to leave
    // room for float rounding at coordinates of a few tens.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < kCamPathValues; ++i) EXPECT_NEAR(g_camPath[k][i], recorded[k][i], 5e-7f * 64) << k << " " << i;
}

TEST_F(CameraPath, AFullTableEndsTheRecordingWithEveryRecordWritten) {
    g_bTitleMode = 0;
    ASSERT_EQ(g_console.Execute("REC FULL.TXT"), 1);
    // The step is called directly, so each call stores a record without waiting for the half
    // second. One call short of the table's size the file is still open; the next one fills the
    // table and closes it.
    for (int k = 0; k < kCamPathRecords - 1; ++k) RecordCameraStep();
    EXPECT_NE(g_camRecFile, nullptr);
    RecordCameraStep();
    EXPECT_EQ(g_camRecFile, nullptr);
    EXPECT_EQ(g_nCamPath, kCamPathRecords);
    EXPECT_EQ(host::testkit::SplitLines(w.h.ReadFile("FULL.TXT")).size(), static_cast<size_t>(kCamPathRecords));
    // Twice within half a second: an empty file.
    ASSERT_EQ(g_console.Execute("REC EMPTY.TXT"), 1);
    // A quarter of a second is too short for a first record, so the second REC closes a file with
    // nothing in it.
    GameWorld::Frame(0.25);
    ASSERT_EQ(g_console.Execute("REC EMPTY.TXT"), 1);
    EXPECT_EQ(w.h.ReadFile("EMPTY.TXT"), "");
}
