// Cursors and image buttons of the archive: their records, the cursor's frames, animation and
// drawing, the buttons' bitmaps, and bad records.
#include <gtest/gtest.h>

#include <string>

#include "shell/frame.h"
#include "tests/ui/interface_world.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"

namespace {

// Colours are written 0xRRGGBB, the form in which Pixel's results are compared; the frames' {255,
// 0, 0} reads back as 0xFF0000.
constexpr DWORD kGrey = 0x808080;
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGreen = 0x00FF00;

// Frames: 10 a red 4 x 4 with its hot spot at (1, 2), 11 a green 2 x 2 with (0, 0); 12 is a
// sound, a reference of the wrong kind.
KdfWriter Frames() {
    KdfWriter w;
    BitmapSource red;
    red.picture = Solid(4, 4, {255, 0, 0});
    red.hotX = 1;
    red.hotY = 2;
    w.Add(10, KIND_BITMAP, "BMPRed", "", BitmapRecord(red));
    BitmapSource green;
    green.picture = Solid(2, 2, {0, 255, 0});
    w.Add(11, KIND_BITMAP, "BMPGreen", "", BitmapRecord(green));
    w.Add(12, KIND_SOUND, "SNDNotABitmap", "", ByteWriter().U32(0));
    return w;
}

CursorSource Cursor(std::vector<uint32_t> frames, float period = 0.1f) {
    CursorSource c;
    // The word is simply a recognisable value that the loading test looks for again.
    c.word = 77;
    c.period = period;
    c.frames = std::move(frames);
    return c;
}

// Open puts the cursor under id 20 beside the frames it refers to. It returns null both when the
// archive does not open and when the cursor does not load, so tests of bad cursors need only this
// one call.
struct Cursors : ::testing::Test, InterfaceWorld {
    QCursor* Open(const CursorSource& c) {
        KdfWriter w = Frames();
        w.Add(20, KIND_CURSOR, "CurTest", "", CursorRecord(c));
        // The base class has to be named, because the Open declared here hides the one that takes
        // a writer.
        return InterfaceWorld::Open(w) ? Load<QCursor>(20) : nullptr;
    }
};

}  // namespace

TEST_F(Cursors, ACursorLoadsItsFieldsAndFramesAndStartsAtTheFirst) {
    QCursor* c = Open(Cursor({10, 11, 10}, 0.25f));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->word, 77u);
    EXPECT_EQ(c->period, 0.25f);
    ASSERT_EQ(c->count, 3);
    EXPECT_EQ(c->frameIds[1], 11u);
    EXPECT_STREQ(c->frames[0]->name, "BMPRed");
    EXPECT_STREQ(c->frames[1]->name, "BMPGreen");
    EXPECT_EQ(c->frames[2], c->frames[0]);  // shared through the archive
    EXPECT_EQ(c->current, c->frames[0]);
    EXPECT_EQ(c->index, 0);
    EXPECT_EQ(c->elapsed, 0.0f);
}

TEST_F(Cursors, ACursorWithoutFramesLoadsAndNeitherAdvancesNorDraws) {
    QCursor* c = Open(Cursor({}));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 0);
    EXPECT_EQ(c->frames, nullptr);
    EXPECT_EQ(c->frameIds, nullptr);
    // One second is far past the period of 0.1, so only the missing frames can keep Advance from
    // stepping. Without that check it would pick a frame from an array that does not exist.
    g_frameTime = 1.0f;
    c->Advance();
    EXPECT_EQ(c->index, 0);
    EXPECT_EQ(c->current, nullptr);
    IDirectDrawSurface4* dest = Surface(4, 4, kGrey);
    c->Draw(0, 0, dest, RECT{0, 0, 4, 4});
    EXPECT_EQ(Pixel(dest, 0, 0), kGrey);
}

TEST_F(Cursors, AdvanceStepsOnlyPastThePeriodAndWrapsAtTheFrameCount) {
    QCursor* c = Open(Cursor({10, 11}, 0.1f));
    ASSERT_NE(c, nullptr);
    g_frameTime = 0.1f;
    // elapsed 0.1 is not past 0.1; 0.2 is: the second frame, then back to the first.
    const LONG expected[] = {0, 1, 1, 0, 0, 1};
    for (LONG want : expected) {
        c->Advance();
        EXPECT_EQ(c->index, want);
        EXPECT_EQ(c->current, c->frames[want]);
    }
    // A step sets the time to zero and does not just subtract the period. Taking 0.1 from 0.2
    // would leave 0.1, and the third call would already step again.
    EXPECT_EQ(c->elapsed, 0.0f);
}

TEST_F(Cursors, DrawBlitsTheCurrentFrameLessItsOwnHotSpotClipped) {
    QCursor* c = Open(Cursor({10, 11}));
    ASSERT_NE(c, nullptr);
    IDirectDrawSurface4* dest = Surface(8, 8, kGrey);
    // The red frame's hot spot (1, 2) lies at (1 + 3, 1 + 4): the picture covers (3..6, 3..6).
    c->Draw(3, 4, dest, RECT{1, 1, 8, 8});
    EXPECT_EQ(Pixel(dest, 3, 3), kRed);
    EXPECT_EQ(Pixel(dest, 6, 6), kRed);
    EXPECT_EQ(Pixel(dest, 2, 3), kGrey);
    EXPECT_EQ(Pixel(dest, 7, 7), kGrey);
    // At the clip's corner only the part inside shows.
    IDirectDrawSurface4* corner = Surface(8, 8, kGrey);
    // The picture's corner falls at (1 + 0 - 1, 1 + 0 - 2) = (0, -1), so it covers x 0 to 3 and y
    // -1 to 2. The clip leaves x 1 to 3 and y 1 to 2: (3, 2) is the last red pixel, and (0, 0)
    // stays grey although the picture covers it.
    c->Draw(0, 0, corner, RECT{1, 1, 8, 8});
    EXPECT_EQ(Pixel(corner, 1, 1), kRed);
    EXPECT_EQ(Pixel(corner, 3, 2), kRed);
    EXPECT_EQ(Pixel(corner, 1, 3), kGrey);
    EXPECT_EQ(Pixel(corner, 4, 1), kGrey);
    EXPECT_EQ(Pixel(corner, 0, 0), kGrey);
}

TEST_F(Cursors, ResetAndSetFrameChooseTheFrameTheArchiveHolds) {
    QCursor* c = Open(Cursor({10, 11}));
    ASSERT_NE(c, nullptr);
    c->SetFrame(1);
    EXPECT_EQ(c->current, c->frames[1]);
    c->SetFrame(2);
    EXPECT_EQ(c->current, nullptr);
    // The cursor's own array may still hold the old pointer to this frame. SetFrame must ask the
    // archive, which no longer has it, and so ends with null and not with a stale bitmap.
    g_kdf.Release(10);
    c->SetFrame(0);
    EXPECT_EQ(c->current, nullptr);
    c->index = 1;
    c->elapsed = 0.5f;
    c->Reset();
    EXPECT_EQ(c->index, 0);
    EXPECT_EQ(c->elapsed, 0.0f);
}

TEST_F(Cursors, ReleaseFreesTheArraysAndLeavesTheFramesWithTheArchive) {
    QCursor* c = Open(Cursor({10, 11}));
    ASSERT_NE(c, nullptr);
    QBitmap* red = c->frames[0];
    c->Release();
    EXPECT_EQ(c->frames, nullptr);
    EXPECT_EQ(c->frameIds, nullptr);
    EXPECT_EQ(c->current, nullptr);
    EXPECT_EQ(c->count, 0);
    // Loading id 10 again gives the very same object, so the cursor's Release left the shared
    // bitmap with its owner.
    EXPECT_EQ(Load<QBitmap>(10), red);
}

TEST_F(Cursors, AFrameThatDoesNotLoadAsABitmapFailsTheCursor) {
    // The bad id comes second, after a good frame, so the cursor has to fail even when part of its
    // frames have loaded. The three ids are a sound, one the archive lacks and zero.
    for (uint32_t id : {12u, 99u, 0u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Open(Cursor({10, id})), nullptr);
        g_kdf.Reset();
    }
}

TEST_F(Cursors, BadCountsFailBeforeAnythingIsAllocated) {
    // A negative count, one larger than the bytes left, and a record cut inside its ids.
    const ByteWriter negative = ByteWriter().U32(0).F32(0.1f).I32(-1);
    // Three ids would need 12 bytes and only 8 follow the count, so comparing the count with the
    // bytes left is enough to refuse the record.
    const ByteWriter tooMany = ByteWriter().U32(0).F32(0.1f).U32(3).U32(10).U32(10);
    const std::string cut = CursorRecord(Cursor({10, 11})).Bytes();
    const ByteWriter records[] = {negative, tooMany, ByteWriter().Raw(cut.substr(0, 10))};
    for (const ByteWriter& r : records) {
        KdfWriter w;
        w.Add(20, KIND_CURSOR, "CurBad", "", r);
        ASSERT_TRUE(InterfaceWorld::Open(w));
        EXPECT_EQ(Load<QCursor>(20), nullptr);
        // Load answers null, yet the archive's slot still holds the failed object. That lets the
        // test look inside it and see that neither array was made.
        const auto* kept = dynamic_cast<const QCursor*>(g_kdf.Slot(20).object);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->frameIds, nullptr);
        EXPECT_EQ(kept->frames, nullptr);
        g_kdf.Reset();
    }
    // One message for each of the three records; resetting the archive between them does not clear
    // the texts.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(3, "KDFLoad FAILED")));
}

namespace {

struct Buttons : ::testing::Test, InterfaceWorld {
    QButtonDef* Open(const ByteWriter& record) {
        KdfWriter w = Frames();
        w.Add(30, KIND_BUTTON, "Issue", "", record);
        return InterfaceWorld::Open(w) ? Load<QButtonDef>(30) : nullptr;
    }
};

}  // namespace

TEST_F(Buttons, AButtonLoadsItsSixWordsInRecordOrder) {
    // The first and last words differ, as do the normal and disabled ids, so fields read in the
    // wrong order would show. Normal and highlighted share id 10 and must end up as the same
    // bitmap.
    ButtonSource b{5, 1041, 10, 11, 10, 6};
    QButtonDef* d = Open(ButtonRecord(b));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->firstWord, 5u);
    EXPECT_EQ(d->command, 1041u);
    ASSERT_NE(d->normal, nullptr);
    EXPECT_STREQ(d->normal->name, "BMPRed");
    ASSERT_NE(d->disabled, nullptr);
    EXPECT_STREQ(d->disabled->name, "BMPGreen");
    EXPECT_EQ(d->highlighted, d->normal);
    EXPECT_EQ(d->lastWord, 6u);
    d->Release();
    EXPECT_EQ(d->normal, nullptr);
    EXPECT_EQ(d->command, 0u);
}

// Buttons are more lenient than cursors here: a bad frame id fails a whole cursor, while a button
// keeps an empty slot and still loads its other words, as the command shows.
TEST_F(Buttons, AMissingOrWrongBitmapLeavesItsSlotEmptyWithoutFailing) {
    // Id 0, a sound and an id the archive does not hold.
    QButtonDef* d = Open(ButtonRecord({0, 2, 0, 12, 99, 0}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->normal, nullptr);
    EXPECT_EQ(d->disabled, nullptr);
    EXPECT_EQ(d->highlighted, nullptr);
    EXPECT_EQ(d->command, 2u);
}

TEST_F(Buttons, ACutShortRecordFails) {
    const std::string whole = ButtonRecord({1, 2, 10, 10, 10, 3}).Bytes();
    // Only the last byte of the last word is missing and the bitmap ids are all good, so the
    // length alone makes the record fail.
    EXPECT_EQ(Open(ByteWriter().Raw(whole.substr(0, whole.size() - 1))), nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"KDFLoad FAILED"}));
}
