// Bitmaps of the archive: the record's fields, the surface with its colour key and memory, the
// fast blits whole and clipped, the release, and bad records.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/interface_world.h"
#include "ui/widgets/bitmap.h"

namespace {

// Colours here are 0xRRGGBB, as Pixel returns them, while Solid takes three bytes in the order
// red, green, blue: {0, 0, 255} reads back as kBlue.
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kBlue = 0x0000FF;
constexpr DWORD kGrey = 0x808080;

// A 4 x 3 picture: red, with a black top-left pixel.
Picture RedWithBlackCorner() {
    Picture p = Solid(4, 3, {255, 0, 0});
    // The picture holds three bytes per pixel, so zeroing bytes 0 to 2 blackens the first pixel
    // alone. The count constructor is needed because a literal of zero bytes would be taken as an
    // empty string.
    p.bgr.replace(0, 3, std::string(3, '\0'));
    return p;
}

BitmapSource Source(uint32_t flags, Picture picture, int32_t hotX = 0, int32_t hotY = 0) {
    BitmapSource b;
    b.flags = flags;
    b.hotX = hotX;
    b.hotY = hotY;
    b.picture = std::move(picture);
    return b;
}

struct Bitmaps : ::testing::Test, InterfaceWorld {
    // Builds an archive holding the one record, with id 3, and loads it. The result is null when
    // either the archive does not open or the load fails, so a caller's null check covers both. A
    // test that opens several archives resets g_kdf between them and does not use the old pointer
    // afterwards.
    QBitmap* Open(const BitmapSource& b) {
        KdfWriter w;
        w.Add(3, KIND_BITMAP, "BMPTest", "second", BitmapRecord(b));
        // The base's Open has to be named in full, since the Open declared here hides it.
        return InterfaceWorld::Open(w) ? Load<QBitmap>(3) : nullptr;
    }
};

}  // namespace

TEST_F(Bitmaps, ARecordGivesTheFlagsTheHotSpotTheSizeAndThePicture) {
    BitmapSource b = Source(BMP_COLORKEY, RedWithBlackCorner(), 2, -1);
    b.colorsUsed = 3;  // colour entries between the header and the rows are passed over
    QBitmap* bmp = Open(b);
    ASSERT_NE(bmp, nullptr);
    EXPECT_STREQ(bmp->name, "BMPTest");
    EXPECT_STREQ(bmp->name2, "second");
    EXPECT_EQ(bmp->flags, BMP_COLORKEY);
    EXPECT_EQ(bmp->hotX, 2);
    EXPECT_EQ(bmp->hotY, -1);
    EXPECT_EQ(bmp->width, 4);
    EXPECT_EQ(bmp->height, 3);
    ASSERT_NE(bmp->surface, nullptr);
    EXPECT_EQ(Pixel(bmp->surface, 0, 0), 0u);
    // (3, 2) is the last pixel of a 4 x 3 picture, so a red value there shows that the rows were
    // read to their end.
    EXPECT_EQ(Pixel(bmp->surface, 3, 2), kRed);
}

TEST_F(Bitmaps, AColourKeyedBitmapKeysBlackAndBlitsWithTheSourceKey) {
    QBitmap* bmp = Open(Source(BMP_COLORKEY, RedWithBlackCorner()));
    ASSERT_NE(bmp, nullptr);
    // The key starts at 1 so that the zeros below can only come from GetColorKey; starting from
    // zero, the checks would pass even if nothing had been written.
    DDCOLORKEY key{1, 1};
    ASSERT_EQ(bmp->surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
    EXPECT_EQ(key.dwColorSpaceHighValue, 0u);
    EXPECT_EQ(bmp->BltFlags(0), DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    IDirectDrawSurface4* dest = Surface(8, 8, kGrey);
    // At (1, 1) the 4 x 3 picture covers x 1 to 4 and y 1 to 3. The checks take its keyed corner,
    // the red pixel beside it, its last pixel at (4, 3) and the first grey one past the right
    // edge.
    bmp->BltFast(1, 1, dest, 0);
    EXPECT_EQ(Pixel(dest, 1, 1), kGrey);  // the black corner is keyed out
    EXPECT_EQ(Pixel(dest, 2, 1), kRed);
    EXPECT_EQ(Pixel(dest, 4, 3), kRed);
    EXPECT_EQ(Pixel(dest, 5, 3), kGrey);
}

TEST_F(Bitmaps, APlainBitmapHasNoKeyAndBlitsEveryPixel) {
    QBitmap* bmp = Open(Source(0, RedWithBlackCorner()));
    ASSERT_NE(bmp, nullptr);
    DDCOLORKEY key{};
    EXPECT_EQ(bmp->surface->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
    EXPECT_EQ(bmp->BltFlags(0), DDBLTFAST_WAIT);
    // The caller's flags are kept, and the bitmap's own are added to them.
    EXPECT_EQ(bmp->BltFlags(0x4), 0x4u | DDBLTFAST_WAIT);
    IDirectDrawSurface4* dest = Surface(8, 8, kGrey);
    bmp->BltFast(0, 0, dest, 0);
    // The same black corner that the keyed bitmap leaves out overwrites the grey here.
    EXPECT_EQ(Pixel(dest, 0, 0), 0u);
    EXPECT_EQ(Pixel(dest, 1, 0), kRed);
}

TEST_F(Bitmaps, TheVideoMemoryFlagAsksVideoMemoryAndTheSurfaceOtherwiseLiesInSystemMemory) {
    for (uint32_t flags : {0u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        QBitmap* bmp = Open(Source(flags, Solid(4, 4, {0, 0, 255})));
        ASSERT_NE(bmp, nullptr);
        // The memory is read from the caps of the surface itself, not from the flags stored in the
        // bitmap.
        const bool video = (bmp->surface->Caps() & DDSCAPS_VIDEOMEMORY) != 0;
        EXPECT_EQ(video, (flags & BMP_VIDEOMEMORY) != 0);
        // The archive is dropped before the next round opens another with the same id; bmp must
        // not be used past this point.
        g_kdf.Reset();
    }
}

TEST_F(Bitmaps, NothingIsDrawnWithoutASurface) {
    QBitmap bmp;
    bmp.Init();
    // With a size set, the missing surface is the only reason left for drawing nothing.
    bmp.width = bmp.height = 4;
    IDirectDrawSurface4* dest = Surface(8, 8, kGrey);
    bmp.BltFast(0, 0, dest, 0);
    bmp.BltFastClipped(0, 0, dest, RECT{0, 0, 8, 8}, 0, 0, 0);
    EXPECT_EQ(Pixel(dest, 0, 0), kGrey);
    // Release must also cope with a bitmap that has no surface.
    bmp.Release();
}

TEST_F(Bitmaps, ReleaseLogsTheNameAndClearsTheSurfaceAndHotSpot) {
    QBitmap* bmp = Open(Source(0, Solid(2, 2, {0, 0, 255}), 1, 1));
    ASSERT_NE(bmp, nullptr);
    bmp->Release();
    // The line carries the name, so Release has to log before it clears the name. The object
    // itself can still be read afterwards: Release empties it without deleting it.
    EXPECT_TRUE(Logged("Release BITMAP : BMPTest"));
    EXPECT_EQ(bmp->surface, nullptr);
    EXPECT_EQ(bmp->hotX, 0);
    EXPECT_EQ(bmp->hotY, 0);
    EXPECT_EQ(bmp->name, nullptr);
}

TEST_F(Bitmaps, ReloadReadsABitmapFileAndKeysItAgain) {
    QBitmap* bmp = Open(Source(BMP_COLORKEY, Solid(2, 2, {255, 0, 0})));
    ASSERT_NE(bmp, nullptr);
    h.WriteFile("other.bmp", BitmapFile(Solid(5, 6, {0, 0, 255})));
    ASSERT_EQ(bmp->Reload("other.bmp"), 1);
    EXPECT_EQ(bmp->width, 5);
    // The first picture was 2 x 2 and red, so the new size and the blue last pixel at (4, 5) show
    // that the surface was replaced and not just kept.
    EXPECT_EQ(bmp->height, 6);
    EXPECT_EQ(Pixel(bmp->surface, 4, 5), kBlue);
    // The flags of the record still apply to a picture read from a file, so the new surface gets
    // its key as well.
    EXPECT_TRUE(bmp->surface->HasColorKey());
    EXPECT_EQ(bmp->Reload("missing.bmp"), 0);
    // Two bytes are the signature of a bitmap file with no header behind it. Like the missing
    // file, this gives 0.
    h.WriteFile("short.bmp", "BM");
    EXPECT_EQ(bmp->Reload("short.bmp"), 0);
}

// The clipped blit of a 4 x 4 blue picture onto a grey 8 x 8 surface: where the picture's pixels
// land, or nothing.
struct ClipCase {
    const char* what;
    // The position counts from the clip's top-left corner, not from the surface's.
    LONG x, y;
    RECT clip;
    LONG hotX, hotY;
    RECT drawn;  // the destination pixels that turn blue; empty for none
};

TEST_F(Bitmaps, TheClippedBlitPlacesThePictureLessItsHotSpotAndCutsItToTheClip) {
    // The left edge is clip.left + x - hotX, and the top edge likewise. In the second case that
    // gives x = 2 + 0 - 1 = 1 and y = 2 + 0 - 2 = 0, so the picture spans (1, 0) to (5, 4) and the
    // clip leaves {2, 2, 5, 4}. In the last case the top is 2 - 2 - 3 = -3 and the bottom 1,
    // wholly above the clip.
    const ClipCase cases[] = {
        {"inside", 1, 1, {2, 2, 8, 8}, 0, 0, {3, 3, 7, 7}},
        {"hot spot inside at the corner", 0, 0, {2, 2, 8, 8}, 1, 2, {2, 2, 5, 4}},
        {"right edge equal to the clip's", 2, 0, {2, 2, 8, 8}, 0, 0, {4, 2, 8, 6}},
        {"past the bottom right", 4, 4, {2, 2, 8, 8}, 0, 0, {6, 6, 8, 8}},
        {"entirely left", -6, 0, {2, 2, 8, 8}, 0, 0, {0, 0, 0, 0}},
        {"entirely below", 0, 6, {2, 2, 8, 8}, 0, 0, {0, 0, 0, 0}},
        {"entirely above", 0, -2, {2, 2, 8, 8}, 0, 3, {0, 0, 0, 0}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        QBitmap* bmp = Open(Source(0, Solid(4, 4, {0, 0, 255})));
        ASSERT_NE(bmp, nullptr);
        IDirectDrawSurface4* dest = Surface(8, 8, kGrey);
        bmp->BltFastClipped(c.x, c.y, dest, c.clip, c.hotX, c.hotY, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Right and bottom are exclusive, so the all-zero rectangle matches no pixel and
                // the whole surface has to stay grey.
                const bool in = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
                ASSERT_EQ(Pixel(dest, x, y), in ? kBlue : kGrey) << x << ", " << y;
            }
        g_kdf.Reset();
    }
}

TEST_F(Bitmaps, ACutShortRecordFailsWithTheArchivesBox) {
    const std::string whole = BitmapRecord(Source(0, Solid(2, 2, {0, 0, 255}))).Bytes();
    for (size_t keep : {size_t{0}, size_t{3}, size_t{11}}) {
        SCOPED_TRACE(keep);
        KdfWriter w;
        w.Add(3, KIND_BITMAP, "BMPCut", "", ByteWriter().Raw(whole.substr(0, keep)));
        // The archive itself is well formed and opens; only the record inside it is too short.
        ASSERT_TRUE(InterfaceWorld::Open(w));
        EXPECT_EQ(Load<QBitmap>(3), nullptr);
        g_kdf.Reset();
    }
    // One box for each of the three lengths, and none from the bitmap: a record this short fails
    // before its picture is tried.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(3, "KDFLoad FAILED")));
}

TEST_F(Bitmaps, APictureThatCannotBecomeASurfaceShowsTheBitmapsBox) {
    // Rows that reach past the end of the archive, and a surface the display refuses.
    std::string cut = BitmapRecord(Source(0, Solid(8, 8, {0, 0, 255}))).Bytes();
    // One byte less leaves the fields whole and makes only the last row run past the end.
    cut.resize(cut.size() - 1);
    KdfWriter w;
    w.Add(3, KIND_BITMAP, "BMPRows", "", ByteWriter().Raw(cut));
    ASSERT_TRUE(InterfaceWorld::Open(w));
    EXPECT_EQ(Load<QBitmap>(3), nullptr);
    g_kdf.Reset();
    // A good bitmap between the two failures shows that loading still works after the first, and
    // it adds no box to the list checked at the end.
    QBitmap* ok = Open(Source(0, Solid(2, 2, {0, 0, 255})));
    ASSERT_NE(ok, nullptr);
    g_kdf.Reset();
    ASSERT_TRUE(InterfaceWorld::Open([] {
        KdfWriter k;
        k.Add(3, KIND_BITMAP, "BMPNoSurface", "", BitmapRecord(Source(0, Solid(2, 2, {0, 0, 255}))));
        return k;
    }()));
    // The fault is armed after the archive is open and just before the load, so that it meets the
    // creation of this bitmap's surface.
    host::ArmFault("IDirectDraw4::CreateSurface:Offscreen", 0, 2);
    EXPECT_EQ(Load<QBitmap>(3), nullptr);
    // Each failure shows two boxes, the bitmap's own with the record's name and then the
    // archive's.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to load BMP: BMPRows", "KDFLoad FAILED",
                                                    "Failed to load BMP: BMPNoSurface", "KDFLoad FAILED"}));
}
