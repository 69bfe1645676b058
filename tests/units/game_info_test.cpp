// The game information of the archive: every field of its record, what it loads and with which
// kind, its required resources, the sounds only with sound, and bad records.
#include <gtest/gtest.h>

#include <string>

#include "platform/sound.h"
#include "shell/startup_sound.h"
#include "tools/writers/sound_writer.h"
#include "tests/ui/interface_world.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/game_info.h"

namespace {

// Ids of the archive's records.
constexpr uint32_t kTitle = 10, kRequired = 11, kPanel = 12, kFrame = 13, kCursor = 14;
constexpr uint32_t kBars = 20;    // 20 to 24
constexpr uint32_t kExtra = 25;
constexpr uint32_t kSounds = 30;  // 30 to 33
constexpr uint32_t kButtons = 40; // 40 to 57
// Each group is a base id plus an index, so the ranges must not meet: the 18 buttons end at 57,
// below this base.
constexpr uint32_t kPanelRes = 60;  // 60 to 69
constexpr uint32_t kInfo = 100;

// The tests tell pictures apart by name and id, so a 2 by 2 square of one colour is enough.
BitmapSource Picture1(Rgb c) {
    BitmapSource b;
    b.picture = Solid(2, 2, c);
    return b;
}

// Every resource the record can name.
KdfWriter Resources() {
    KdfWriter w;
    w.Add(kTitle, KIND_BITMAP, "BMPTitle", "", BitmapRecord(Picture1({10, 20, 30})));
    w.Add(kRequired, KIND_BITMAP, "BMPSysLoading", "", BitmapRecord(Picture1({1, 2, 3})));
    w.Add(kPanel, KIND_BITMAP, "BMPPanel", "", BitmapRecord(Picture1({4, 5, 6})));
    w.Add(kFrame, KIND_BITMAP, "BMPArrow", "", BitmapRecord(Picture1({255, 255, 255})));
    // The cursor refers to kFrame for its picture, so that bitmap must be in the archive too.
    CursorSource c;
    c.frames = {kFrame};
    w.Add(kCursor, KIND_CURSOR, "CurSysMenu", "", CursorRecord(c));
    for (uint32_t i = 0; i < 5; ++i)
        w.Add(kBars + i, KIND_BITMAP, "BMPBar" + std::to_string(i), "", BitmapRecord(Picture1({7, 8, 9})));
    w.Add(kExtra, KIND_BITMAP, "BMPExtra", "", BitmapRecord(Picture1({7, 8, 9})));
    for (uint32_t i = 0; i < 4; ++i)
        w.Add(kSounds + i, KIND_SOUND, "SNDInfo" + std::to_string(i), "", SoundRecord(SineWav(1, 22050, 16, 100, 500, 1000), i));
    // All 18 button records have the same content, so any difference between the loaded buttons
    // comes from the load.
    for (uint32_t i = 0; i < 18; ++i)
        w.Add(kButtons + i, KIND_BUTTON, "Button" + std::to_string(i), "", ButtonRecord({0, 999, kFrame, 0, 0, 0}));
    for (uint32_t i = 0; i < 10; ++i)
        w.Add(kPanelRes + i, KIND_BUTTON, "PanelButton" + std::to_string(i), "", ButtonRecord({}));
    return w;
}

// Names a valid resource in every slot. The tests start from this and spoil single fields, so that
// a failure can be traced to the field changed.
GameInfoSource Full() {
    GameInfoSource g;
    g.flags = 0xABC;
    g.ids = {5, 6, 7};
    g.text = "the game";
    g.loadingBmp = kTitle;
    g.requiredRes = kRequired;
    for (uint32_t i = 0; i < 4; ++i)
        g.sounds[i] = kSounds + i;
    g.panelBmp = kPanel;
    for (uint32_t i = 0; i < 5; ++i)
        g.resBarBmp[i] = kBars + i;
    g.extraBmp = kExtra;
    g.cursorRes = kCursor;
    for (uint32_t i = 0; i < 18; ++i)
        g.buttonImages[i] = kButtons + i;
    for (uint32_t i = 0; i < 10; ++i)
        g.panelRes[i] = kPanelRes + i;
    return g;
}

struct GameInfo : ::testing::Test, InterfaceWorld {
    QGameInfo* Open(const GameInfoSource& g) { return Open(GameInfoRecord(g)); }
    // Takes finished bytes, so that a test can pass a record that is cut short or altered. The
    // result is null both when the archive does not open and when the record does not load.
    QGameInfo* Open(const ByteWriter& record) {
        KdfWriter w = Resources();
        w.Add(kInfo, KIND_GAMEINFO, "GAME_INFO", "", record);
        return InterfaceWorld::Open(w) ? Load<QGameInfo>(kInfo) : nullptr;
    }
    void TearDown() override {
        // The archive goes first, because its sounds hold buffers made with the DirectSound object
        // released after it.
        g_kdf.Reset();
        SafeRelease(g_pDS);
    }
};

// DirectSound on the null host, which the sounds load their buffers with.
void StartSound() {
    ASSERT_EQ(DirectSoundCreate(nullptr, &g_pDS, nullptr), DS_OK);
    ASSERT_EQ(g_pDS->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
}

}  // namespace

TEST_F(GameInfo, ARecordLoadsEveryFieldWithTheKindItMustHave) {
    // Must come before Open: sounds are loaded along with the record, and only if DirectSound is
    // already there.
    StartSound();
    QGameInfo* g = Open(Full());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->giFlags, 0xABCu);
    ASSERT_EQ(g->nIdList, 3);
    EXPECT_EQ(g->idList[0], 5u);
    EXPECT_EQ(g->idList[2], 7u);
    EXPECT_STREQ(g->giText, "the game");
    ASSERT_NE(g->loadingBmp, nullptr);
    EXPECT_STREQ(g->loadingBmp->name, "BMPTitle");
    ASSERT_NE(g->requiredRes, nullptr);
    EXPECT_STREQ(g->requiredRes->name, "BMPSysLoading");
    ASSERT_NE(g->panelBmp, nullptr);
    EXPECT_STREQ(g->panelBmp->name, "BMPPanel");
    ASSERT_NE(g->cursorRes, nullptr);
    EXPECT_STREQ(g->cursorRes->name, "CurSysMenu");
    EXPECT_STREQ(g->extraBmp->name, "BMPExtra");
    // Full() sets no names, so these must match what GameInfoSource puts in the record by itself.
    const char* names[5] = {"Food", "Bio", "Metal", "Majik", "Lumber"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(g->resBarBmp[i], nullptr);
        EXPECT_EQ(g->resBarBmp[i]->id, static_cast<LONG>(kBars) + i);
        EXPECT_STREQ(g->resNames[i], names[i]);
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(g->sounds[i], nullptr) << i;
        // Resources() gave sound i the value i, so this shows that each sound reached its own
        // slot.
        EXPECT_EQ(g->sounds[i]->value, static_cast<DWORD>(i));
    }
    for (int i = 0; i < 18; ++i) {
        ASSERT_NE(g->buttonImages[i], nullptr) << i;
        // The records are alike, so the command can only come from the load, which gives each
        // button the number of its slot.
        EXPECT_EQ(g->buttonImages[i]->command, static_cast<DWORD>(i)) << i;
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(g->panelRes[i], nullptr) << i;
        EXPECT_EQ(g->panelRes[i]->id, static_cast<LONG>(kPanelRes) + i);
    }
}

TEST_F(GameInfo, TheSoundsLoadOnlyWithSound) {
    QGameInfo* g = Open(Full());
    ASSERT_NE(g, nullptr);
    // The record still names four sounds. Without DirectSound their slots stay empty, and the load
    // as a whole succeeds.
    for (QSound* s : g->sounds)
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(g_kdf.Slot(kSounds).object, nullptr);  // not even requested
}

TEST_F(GameInfo, EachRequiredResourceThatDoesNotLoadFailsTheLoad) {
    // A missing id, an id of 0 and a reference of the wrong kind, for each of the four.
    uint32_t GameInfoSource::*required[] = {&GameInfoSource::loadingBmp, &GameInfoSource::requiredRes,
                                            &GameInfoSource::panelBmp, &GameInfoSource::cursorRes};
    // Four fields with three bad ids each, less the one pair skipped below, make 11 loads that
    // must fail.
    for (auto field : required)
        for (uint32_t id : {0u, 999u, kSounds}) {
            GameInfoSource g = Full();
            g.*field = id;
            if (field == &GameInfoSource::requiredRes && id == kSounds) continue;  // any kind will do
            SCOPED_TRACE(id);
            EXPECT_EQ(Open(g), nullptr);
            // A failed load can leave its object in the archive's slot, so the archive is emptied
            // before the next case opens it again.
            g_kdf.Reset();
        }
}

TEST_F(GameInfo, MissingOptionalResourcesLeaveTheirSlotsEmpty) {
    StartSound();
    // The fields are spoiled in three ways: an id of 0, an id that is not in the archive, and a
    // resource of the wrong kind. None of them may fail the load.
    GameInfoSource src = Full();
    src.resBarBmp[1] = 999;
    src.resBarBmp[3] = kSounds;  // a sound is no bitmap
    src.extraBmp = 0;
    src.sounds[2] = kTitle;      // a bitmap is no sound
    src.buttonImages[4] = 0;
    src.buttonImages[5] = kTitle;
    src.panelRes[0] = 999;
    src.panelRes[2] = kTitle;  // the panel's resources may be of any kind
    QGameInfo* g = Open(src);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->resBarBmp[1], nullptr);
    EXPECT_EQ(g->resBarBmp[3], nullptr);
    // The slot after a bad one is still filled, so one failure does not end the loop over the
    // bars.
    EXPECT_NE(g->resBarBmp[4], nullptr);
    EXPECT_EQ(g->extraBmp, nullptr);
    EXPECT_EQ(g->sounds[2], nullptr);
    EXPECT_NE(g->sounds[3], nullptr);
    EXPECT_EQ(g->buttonImages[4], nullptr);
    EXPECT_EQ(g->buttonImages[5], nullptr);
    // Slots 4 and 5 are empty, yet this button has command 6: the number follows the slot, not the
    // count of buttons loaded.
    EXPECT_EQ(g->buttonImages[6]->command, 6u);
    EXPECT_EQ(g->panelRes[0], nullptr);
    // The same object, not a second copy: two references to one id share what the archive loaded.
    EXPECT_EQ(g->panelRes[2], g->loadingBmp);
}

TEST_F(GameInfo, ReleaseFreesTheTextsAndTheIdListAndClearsEveryField) {
    QGameInfo* g = Open(Full());
    ASSERT_NE(g, nullptr);
    g->Release();
    EXPECT_EQ(g->giText, nullptr);
    EXPECT_EQ(g->idList, nullptr);
    EXPECT_EQ(g->nIdList, 0);
    EXPECT_EQ(g->giFlags, 0u);
    // The names are texts owned by the record, so their pointers must be null after the release,
    // as giText is.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g->resNames[i], nullptr);
    EXPECT_EQ(g->loadingBmp, nullptr);
    EXPECT_EQ(g->cursorRes, nullptr);
    EXPECT_EQ(g->buttonImages[0], nullptr);
    EXPECT_EQ(g->panelRes[9], nullptr);
    // The resources stay with the archive.
    EXPECT_NE(Load<QBitmap>(kTitle), nullptr);
}

TEST_F(GameInfo, ARecordCutShortAnywhereFailsWithTheArchivesBox) {
    // The last cut takes away a single byte, so even a record that is nearly whole must be
    // refused.
    const std::string whole = GameInfoRecord(Full()).Bytes();
    // Inside the id list, the text, the required ids, the buttons and the last name.
    for (size_t keep : {size_t{6}, size_t{20}, size_t{30}, size_t{100}, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_EQ(Open(ByteWriter().Raw(whole.substr(0, keep))), nullptr);
        g_kdf.Reset();
    }
    // The box texts add up over the loop, since g_kdf.Reset() does not clear them: five cuts give
    // exactly one box each.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(5, "KDFLoad FAILED")));
}

TEST_F(GameInfo, BadIdListCountsFailBeforeAnythingIsAllocated) {
    // As signed 32-bit numbers the first two are negative. The third is positive, but a million
    // ids of 4 bytes need 4,000,000 bytes, far more than the record has.
    for (uint32_t count : {0xFFFFFFFFu, 0x80000000u, 1000000u}) {
        SCOPED_TRACE(count);
        std::string bytes = GameInfoRecord(Full()).Bytes();
        // The count lies four bytes into the record. Only these four bytes change, so nothing else
        // can make the load fail.
        bytes.replace(4, 4, ByteWriter().U32(count).Bytes());
        EXPECT_EQ(Open(ByteWriter().Raw(bytes)), nullptr);
        // The object stays in its slot after the failed load, which lets the test look inside: a
        // null idList shows that the count was refused before a list was made.
        const auto* kept = dynamic_cast<const QGameInfo*>(g_kdf.Slot(kInfo).object);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->idList, nullptr);
        g_kdf.Reset();
    }
}
