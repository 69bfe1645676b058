/*
 * Pins the exact bytes that the writers produce and how a file on disk is replaced. ByteWriter
 * lays fields end to end, WriteMenuPart appends a fixed group of them, and KdfWriter takes a
 * filled ByteWriter as the tail of a record while it builds the index beside the data. The
 * expected bytes are spelled out here and not read back through a reader, so a mistake shared by
 * writer and reader would still show. Literals with zeros inside carry an explicit length, since
 * they would otherwise end at the first zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/testkit/testkit.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"

using host::testkit::Harness;

TEST(Writers, FieldsAreLittleEndian) {
    ByteWriter w;
    // Str adds a terminator and Raw adds nothing, so the total is 1+2+4+4+4+3+2 = 20 bytes.
    w.U8(0xAB).U16(0x1234).U32(0x01020304).I32(-2).F32(1.5f).Str("hi").Raw(std::string("\0z", 2));
    EXPECT_EQ(w.Bytes(), std::string("\xAB\x34\x12\x04\x03\x02\x01\xFE\xFF\xFF\xFF\x00\x00\xC0\x3F"
                                     "hi\0\0z",
                                     20));
    w.PatchU32(1, 0xAABBCCDD);
    EXPECT_EQ(w.Bytes().substr(1, 4), "\xDD\xCC\xBB\xAA");
    // A patch needs four bytes that are already written: 18+4 passes the 20 there are.
    EXPECT_THROW(w.PatchU32(18, 0), std::out_of_range);
}

TEST(Writers, AnArchiveIsItsIndexAndItsRecords) {
    KdfWriter w("IX", "DT");
    ByteWriter fields;
    fields.U32(7);
    // Add returns the record's offset in the data. The first follows the three bytes of "DT" and
    // its terminator; it takes 4+5+1+4 = 14 bytes, so the next starts at 17, the 0x11 in the
    // index.
    EXPECT_EQ(w.Add(12, 5, "Bolt", "", fields, 3), 3u);
    EXPECT_EQ(w.Add(4, 18, "B", "s"), 3u + 4 + 5 + 1 + 4);
    // Adds an index entry without a record, its id text kept as given, spaces and sign included.
    // The last argument is stored before the offset.
    w.AddEntry("  +9", 99, 1);
    EXPECT_EQ(w.EntryCount(), 3u);
    EXPECT_EQ(w.IndexBytes(), std::string("IX\0"
                                          "\x03\0\0\0"
                                          "12\0"
                                          "\x03\0\0\0"
                                          "\x03\0\0\0"
                                          "4\0"
                                          "\0\0\0\0"
                                          "\x11\0\0\0"
                                          "  +9\0"
                                          "\x01\0\0\0"
                                          "\x63\0\0\0",
                                          3 + 4 + 11 + 10 + 13));
    EXPECT_EQ(w.DataBytes(), std::string("DT\0"
                                         "\x05\0\0\0"
                                         "Bolt\0"
                                         "\0"
                                         "\x07\0\0\0"
                                         "\x12\0\0\0"
                                         "B\0"
                                         "s\0",
                                         3 + 14 + 8));
}

TEST(Writers, FilesAreReplacedWholeOrNotAtAll) {
    Harness h;
    h.WriteFile("keep.bin", "old");
    std::string error;
    EXPECT_TRUE(WriteFileReplacing(h.Path("keep.bin"), "new", &error));
    EXPECT_EQ(h.ReadFile("keep.bin"), "new");
    EXPECT_FALSE(WriteFileReplacing(h.Path("no/such/folder/x.bin"), "x", &error));
    EXPECT_NE(error.find("no/such/folder/x.bin"), std::string::npos);
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(h.Path("keep.bin"), &bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(ReadWholeFile(h.Path("missing"), &bytes));

    // A check of the temporary file that refuses it keeps the old file, and no temporary file
    // stays behind; one that accepts it sees the new bytes.
    auto refuse = [](const std::string&, std::string* why) {
        *why = "not like that";
        return false;
    };
    // The check runs before the old file is touched, and its own message reaches the caller.
    EXPECT_FALSE(WriteFileReplacing(h.Path("keep.bin"), "newer", &error, refuse));
    EXPECT_EQ(error, "not like that");
    EXPECT_EQ(h.ReadFile("keep.bin"), "new");
    std::string seen;
    auto accept = [&seen](const std::string& temp, std::string*) { return ReadWholeFile(temp, &seen); };
    EXPECT_TRUE(WriteFileReplacing(h.Path("keep.bin"), "newest", &error, accept));
    EXPECT_EQ(seen, "newest");
    EXPECT_EQ(h.ReadFile("keep.bin"), "newest");
    size_t files = 0;
    // The log is left out of the count, so a total of 1 means that no temporary file is left in
    // the folder.
    for (const auto& e : std::filesystem::directory_iterator(h.Dir()))
        files += e.path().filename() != "MRXLOG.TXT";
    EXPECT_EQ(files, 1u);
}

TEST(Writers, TheMenuPartIsSixtyEightBytesAndItsTwoTexts) {
    MenuFields m;
    m.flags = 1;
    m.buttonId = 2;
    m.buildTime = 1.0f;
    m.caption = "C";
    m.cost[0] = -1;
    m.yield[4] = 3;
    m.value5 = 9;
    ByteWriter w;
    WriteMenuPart(w, m);
    ASSERT_EQ(w.Size(), 68u + 2 + 1);
    // The 20 bytes end with the first byte of cost[0], which starts unaligned at 19, after 16
    // bytes of numbers and the texts "C" and "".
    EXPECT_EQ(w.Bytes().substr(0, 20), std::string("\x01\0\0\0\x02\0\0\0\0\0\x80\x3F\0\0\0\0C\0\0\xFF", 20));
    EXPECT_EQ(w.Bytes().substr(19, 4), "\xFF\xFF\xFF\xFF");
    // Cost fills 19 to 38 and yield starts at 39, so yield[4] is at 39+16 = 55.
    EXPECT_EQ(w.Bytes().substr(55, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(w.Bytes().substr(67, 4), std::string("\x09\0\0\0", 4));
}
