/*
 * Drives QFile against small files written through the harness, from opening and seeking to raw
 * reads, typed fields, strings, counts and writing. Calls report 0 for success and -1 for failure,
 * and the tests also check what a failure leaves behind. The state they watch is the position and
 * the cursor, which must keep pointing at the same byte of the view. Each test makes its Harness
 * first, because the files it writes and opens belong to that environment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/testkit/testkit.h"
#include "objects/mapped_file.h"

using host::testkit::Harness;

namespace {

// The explicit length keeps zero bytes inside the data, where a plain C string would end at the
// first.
std::string Bytes(const char* s, size_t n) {
    return std::string(s, n);
}

// Byte i has the value i, so a byte read back tells its own offset. This is unique up to 256
// bytes.
std::string Counting(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(i);
    return s;
}

void ExpectClosed(const QFile& f) {
    EXPECT_EQ(f.file, nullptr);
    EXPECT_EQ(f.mapping, nullptr);
    EXPECT_EQ(f.view, nullptr);
    EXPECT_EQ(f.position, 0u);
}

}  // namespace

TEST(MappedFile, AFileThatCannotBeOpenedOrMappedLeavesNothingOpen) {
    Harness h;
    h.WriteFile("empty.bin", "");  // an empty file cannot be mapped
    h.WriteFile("data.bin", "abc");
    QFile f;
    EXPECT_EQ(f.OpenMapped("missing.bin"), -1);
    ExpectClosed(f);
    EXPECT_EQ(f.OpenMapped("empty.bin"), -1);
    ExpectClosed(f);
    // The three steps of opening fail in turn. The later the failure, the more is already open:
    // when the view fails, both the file and its mapping have to be given back.
    for (const char* point : {"CreateFileA", "CreateFileMappingA", "MapViewOfFile"}) {
        host::ArmFault(point);
        EXPECT_EQ(f.OpenMapped("data.bin"), -1) << point;
        ExpectClosed(f);
        // Disarmed each round, so that one fault acts at a time and the successful open below
        // meets none.
        host::DisarmFaults();
    }
    EXPECT_EQ(f.OpenMapped("DATA.BIN"), 0);  // names resolve without regard to case
    EXPECT_EQ(f.cursor, f.view);
    EXPECT_EQ(f.size, 3u);
    f.Close();
    ExpectClosed(f);
    f.Close();  // closing twice does nothing
}

TEST(MappedFile, SeekMovesPositionAndCursorTogether) {
    Harness h;
    h.WriteFile("data.bin", Counting(200));
    QFile f;
    ASSERT_EQ(f.OpenMapped("data.bin"), 0);
    EXPECT_EQ(f.Seek(10, 0), 0);
    EXPECT_EQ(f.position, 10u);
    EXPECT_EQ(f.cursor, f.view + 10);
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: 10 - 4 = 6
    // here, and 200 - 1 = 199 below.
    EXPECT_EQ(f.Seek(-4, 1), 0);
    EXPECT_EQ(f.position, 6u);
    EXPECT_EQ(f.Seek(-1, 2), 0);
    EXPECT_EQ(f.position, 199u);
    EXPECT_EQ(f.Remaining(), 1u);
    // The end itself is a valid position, with nothing left to read.
    EXPECT_EQ(f.Seek(0, 2), 0);
    EXPECT_EQ(f.Remaining(), 0u);
}

TEST(MappedFile, ASeekOutsideTheFileLeavesItAtItsEndSoTheNextReadFails) {
    Harness h;
    h.WriteFile("data.bin", Counting(16));
    QFile f;
    ASSERT_EQ(f.OpenMapped("data.bin"), 0);
    BYTE b = 0;
    // In a file of 16 bytes these lead to 17, -1, 4 + 20 = 24, 16 + 1 = 17 and 16 - 17 = -1, each
    // outside 0 to 16.
    for (auto [offset, origin] : {std::pair{17, 0}, {-1, 0}, {20, 1}, {1, 2}, {-17, 2}}) {
        // Starting from 4 gives the relative case its base and shows that a failed seek really
        // moves to the end.
        ASSERT_EQ(f.Seek(4, 0), 0);
        EXPECT_EQ(f.Seek(offset, origin), -1) << offset << " from " << origin;
        EXPECT_EQ(f.position, 16u);
        EXPECT_EQ(f.cursor, f.view + 16);
        EXPECT_EQ(f.Read(&b, 1), -1);
    }
}

TEST(MappedFile, ReadsDeliverEveryByteAskedForOrFail) {
    Harness h;
    h.WriteFile("data.bin", Counting(200));
    QFile f;
    ASSERT_EQ(f.OpenMapped("data.bin"), 0);

    BYTE buf[4];
    ASSERT_EQ(f.Seek(100, 0), 0);
    // Peek copies the bytes without moving, so the Read below delivers the same four.
    EXPECT_EQ(f.Peek(buf, 4), 0);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(buf), 4), Counting(104).substr(100));
    EXPECT_EQ(f.position, 100u);
    EXPECT_EQ(f.cursor, f.view + 100);
    EXPECT_EQ(f.Read(buf, 4), 0);
    EXPECT_EQ(f.position, 104u);

    // Two bytes left: both are delivered, the rest of the buffer keeps what it held, and the
    // read fails at the end of the file.
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(f.Seek(198, 0), 0);
    EXPECT_EQ(f.Peek(buf, 4), -1);
    EXPECT_EQ(f.position, 198u);
    EXPECT_EQ(f.Read(buf, 4), -1);
    EXPECT_EQ(buf[0], 198);
    EXPECT_EQ(buf[1], 199);
    EXPECT_EQ(buf[2], 0xEE);
    EXPECT_EQ(f.position, 200u);
    // Asking for nothing succeeds even at the end of the file, as no byte is missing.
    EXPECT_EQ(f.Read(buf, 0), 0);
}

TEST(MappedFile, FieldsAreLittleEndian) {
    Harness h;
    // Four fields of 4, 4, 4 and 2 bytes. The second, 00 00 C0 3F, is 0x3FC00000 or 1.5; the
    // third, FE FF FF FF, is -2.
    h.WriteFile("data.bin", Bytes("\x01\x02\x03\x04\x00\x00\xC0\x3F\xFE\xFF\xFF\xFF\x34\x12", 14));
    QFile f;
    ASSERT_EQ(f.OpenMapped("data.bin"), 0);
    DWORD u;
    float x;
    LONG i;
    WORD w;
    EXPECT_EQ(f.ReadU32(&u), 0);
    EXPECT_EQ(u, 0x04030201u);
    EXPECT_EQ(f.ReadF32(&x), 0);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(f.ReadI32(&i), 0);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f.ReadU16(&w), 0);
    EXPECT_EQ(w, 0x1234);
    // All 14 bytes are used up, so one more field fails.
    EXPECT_EQ(f.ReadU16(&w), -1);
}

TEST(MappedFile, ReadStringStopsAtTheTerminatorAndNeverOverrunsItsBuffer) {
    Harness h;
    struct Case {
        std::string bytes;
        DWORD size;
        // The size counts the terminator. With "ABCD" and size 4, the D is read, making the
        // position 4, but its place in the buffer goes to the terminator.
        int result;
        std::string text;
        DWORD position;
    } cases[] = {
        {Bytes("AB\0CD", 5), 16, 0, "AB", 3},  {Bytes("\0", 1), 1, 0, "", 1},
        {Bytes("ABC\0", 4), 4, 0, "ABC", 4},    // exactly fits
        {Bytes("ABCD\0", 5), 4, -1, "ABC", 4},  // one byte too long: cut, the rest unread
        {Bytes("CD", 2), 16, -1, "CD", 2},      // the file ends before the terminator
    };
    for (const Case& c : cases) {
        h.WriteFile("s.bin", c.bytes);
        QFile f;
        ASSERT_EQ(f.OpenMapped("s.bin"), 0);
        char buf[16];
        // Filled with a non-zero byte, so the text can end only where ReadString wrote a
        // terminator, also in the failing cases.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(f.ReadString(buf, c.size), c.result) << c.bytes;
        EXPECT_EQ(std::string(buf), c.text) << c.bytes;
        EXPECT_EQ(f.position, c.position) << c.bytes;
    }
}

TEST(MappedFile, ReadCountChecksTheTableAndTheBytesLeft) {
    Harness h;
    // Count 3, then twelve bytes of items.
    h.WriteFile("c.bin", Bytes("\x03\0\0\0", 4) + std::string(12, 'i'));
    QFile f;
    ASSERT_EQ(f.OpenMapped("c.bin"), 0);
    DWORD n = 99;
    // Both limits are met exactly: 3 items are the most allowed, and 3 x 4 = 12 bytes are left.
    EXPECT_EQ(f.ReadCount(&n, 4, 3), 0);
    EXPECT_EQ(n, 3u);
    // Refused in turn because 3 items exceed 2, because 3 x 5 = 15 bytes exceed the 12 left, and
    // because 3 x 0x80000000 does not even fit in 32 bits.
    for (auto [itemSize, maxCount] : {std::pair{4u, 2u}, {5u, 10u}, {0x80000000u, 10u}}) {
        ASSERT_EQ(f.Seek(0, 0), 0);
        n = 99;
        EXPECT_EQ(f.ReadCount(&n, itemSize, maxCount), -1) << itemSize << " " << maxCount;
        // A refused count leaves the caller's variable alone.
        EXPECT_EQ(n, 99u);
    }
}

TEST(MappedFile, TheWriteSideWritesWhatTheReadSideReads) {
    Harness h;
    QFile w;
    ASSERT_EQ(w.Create("out.bin"), 0);
    EXPECT_EQ(w.Write("\x07\x00", 2), 0);
    EXPECT_EQ(w.WriteString("name"), 0);
    // Two bytes, four letters and the terminator that WriteString adds.
    EXPECT_EQ(w.position, 7u);
    w.Close();
    EXPECT_EQ(h.ReadFile("out.bin"), Bytes("\x07\0name\0", 7));

    QFile r;
    ASSERT_EQ(r.OpenMapped("out.bin"), 0);
    // The refused write must not move the position: the reads below still begin at byte 0.
    EXPECT_EQ(r.Write("x", 1), -1);  // a mapped file is read-only
    WORD v;
    char s[8];
    EXPECT_EQ(r.ReadU16(&v), 0);
    EXPECT_EQ(r.ReadString(s, sizeof s), 0);
    EXPECT_EQ(std::string(s), "name");
}
