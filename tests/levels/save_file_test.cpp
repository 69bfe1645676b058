/*
 * Checks the save file by writing sections of named fields, reading them back and comparing the
 * bytes on disk. A writer opens the file, begins a section before its first field and closes,
 * which leaves the index behind the fields. A reader loads that index on opening, then steps
 * through the sections or looks fields up by section and name. Each test works in a folder of its
 * own, which must be registered as "appPath" and hold a "qsv" folder before a file can be opened.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "tools/writers/byte_writer.h"

using host::testkit::Harness;

namespace {

// An install folder with its "qsv" folder.
void SetUpInstall(const Harness& h) {
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    // Writing a file into "qsv" is what brings the folder into being. Without it, creating a save
    // fails.
    h.WriteFile("qsv/.keep", "");
}

// One section with the fields "a" (4 bytes) and "b" (8 bytes).
void WriteTwoFields(const char* name) {
    QSaveFile s;
    ASSERT_EQ(s.Open(name, 1), 0);
    ASSERT_EQ(s.BeginSection(0), 0);
    ASSERT_EQ(s.WriteField("a", "AAAA", 4), 0);
    ASSERT_EQ(s.WriteField("b", "BBBBBBBB", 8), 0);
    ASSERT_EQ(s.Close(), 0);
}

}  // namespace

TEST(SaveFile, WritesHeaderFieldsAndIndexByteForByte) {
    Harness h;
    SetUpInstall(h);
    WriteTwoFields("two");
    ByteWriter expect;
    // The header is 40 bytes: 11 of text, 21 zeros, the index's offset and the section count. The
    // offset is 40 + 22 + 26 = 88, just past the two fields.
    expect.Raw(std::string("QSV.001.010", 11)).Raw(std::string(21, '\0')).U32(88).U32(1);
    // A field starts with its full length: four 32-bit words, the name with its terminator and the
    // data. For "a" that is 16 + 2 + 4 = 22, and for "b" 16 + 2 + 8 = 26.
    expect.U32(22).U32(4).U32(0).U32(2).Str("a").Raw("AAAA");
    expect.U32(26).U32(8).U32(0).U32(2).Str("b").Raw("BBBBBBBB");
    // An index entry takes 20 bytes. This one points at offset 40, where the first field begins,
    // and counts 2 fields.
    expect.U32(0).U32(40).U32(0).U32(0).U16(2).U16(0);
    EXPECT_EQ(h.ReadFile("qsv/two.QSV"), expect.Bytes());
    // The literal start, so that writer and reader cannot share a mistake.
    EXPECT_EQ(h.ReadFile("qsv/two.QSV").substr(32, 12), std::string("\x58\0\0\0\x01\0\0\0\x16\0\0\0", 12));
}

TEST(SaveFile, FieldsAreFoundInOrderOrByAWalkOverTheirSection) {
    Harness h;
    SetUpInstall(h);
    WriteTwoFields("two");
    QSaveFile s;
    ASSERT_EQ(s.Open("TWO", 0), 0);
    EXPECT_EQ(s.count, 1u);
    // The start value 99 is no section of this file, so the 0 below must have been written by the
    // call.
    DWORD section = 99;
    ASSERT_EQ(s.NextSection(&section), 0);
    EXPECT_EQ(section, 0u);
    char b[8] = {}, a[4] = {};
    EXPECT_EQ(s.ReadField(0, "B", b, sizeof b), 0);  // out of order, any case
    EXPECT_EQ(std::string(b, 8), "BBBBBBBB");
    // "a" lies before the place where reading "b" ended, so it is found only by going back to the
    // start of the section.
    EXPECT_EQ(s.ReadField(0, "a", a, sizeof a), 0);
    EXPECT_EQ(std::string(a, 4), "AAAA");

    // A missing field is no error and changes nothing.
    long before = host::ftell(s.file);
    char keep[8] = {'k', 'k', 'k', 'k', 'k', 'k', 'k', 'k'};
    EXPECT_EQ(s.ReadField(0, "c", keep, sizeof keep), 0);
    EXPECT_EQ(s.ReadField(5, "a", keep, sizeof keep), 0);
    EXPECT_EQ(std::string(keep, 8), "kkkkkkkk");
    EXPECT_EQ(host::ftell(s.file), before);
    // A field of more data than the buffer holds is not read.
    EXPECT_EQ(s.ReadField(0, "b", keep, 4), kSaveCannotRead);
    EXPECT_EQ(std::string(keep, 8), "kkkkkkkk");
    // The file has one section, so a second step fails. The end of the sections has no code of its
    // own.
    EXPECT_EQ(s.NextSection(&section), kSaveCannotSeek);
    std::string file = h.ReadFile("qsv/two.QSV");
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(h.ReadFile("qsv/two.QSV"), file);  // closing a reader writes nothing
}

TEST(SaveFile, SectionsRecordTheirParentsAndFieldsTheirSection) {
    Harness h;
    SetUpInstall(h);
    QSaveFile w;
    ASSERT_EQ(w.Open("nest", 1), 0);
    EXPECT_EQ(w.WriteField("orphan", "x", 1), kSaveCannotWrite);  // no section yet
    ASSERT_EQ(w.BeginSection(0), 0);
    // A field may have no data at all. It is still stored and counted, as the section's field
    // count of 1 shows.
    ASSERT_EQ(w.WriteField("flag", nullptr, 0), 0);
    // The argument is the parent's number, while the section's own number follows from the order:
    // this is section 1 under 0, and the next is section 2 under 1.
    ASSERT_EQ(w.BeginSection(0), 0);
    ASSERT_EQ(w.BeginSection(1), 0);
    ASSERT_EQ(w.WriteField("v", "\x05\0\0\0", 4), 0);
    // The writer takes a name of 64 letters without complaint; the limit of 63 shows only on
    // reading.
    ASSERT_EQ(w.WriteField(std::string(64, 'n').c_str(), "L", 1), 0);
    ASSERT_EQ(w.WriteField("after", "Z", 1), 0);
    ASSERT_EQ(w.Close(), 0);

    QSaveFile r;
    ASSERT_EQ(r.Open("nest", 0), 0);
    ASSERT_EQ(r.count, 3u);
    EXPECT_EQ(r.index[0].parent, 0u);
    EXPECT_EQ(r.index[1].parent, 0u);
    EXPECT_EQ(r.index[2].parent, 1u);
    EXPECT_EQ(r.index[0].fields, 1);
    EXPECT_EQ(r.index[1].fields, 0);
    EXPECT_EQ(r.index[2].fields, 3);
    EXPECT_EQ(r.index[2].offset, r.index[1].offset);  // an empty section begins where the next does
    DWORD n;
    ASSERT_EQ(r.NextSection(&n), 0);
    EXPECT_EQ(r.ReadField(0, "FLAG", nullptr, 0), 0);
    ASSERT_EQ(r.NextSection(&n), 0);
    ASSERT_EQ(r.NextSection(&n), 0);
    EXPECT_EQ(n, 2u);
    DWORD v = 0;
    EXPECT_EQ(r.ReadField(2, "v", &v, sizeof v), 0);
    EXPECT_EQ(v, 5u);
    // A stored name of more than 63 characters ends the walk over its section.
    char z = 0;
    EXPECT_EQ(r.NextSection(&n), kSaveCannotSeek);
    // Moving back to the first section takes the reader out of section 2, so "after" must be
    // sought by a walk from that section's start. The walk stops at the long name, and the field
    // counts as missing: the result is 0 and the buffer is untouched.
    ASSERT_EQ(host::fseek(r.file, static_cast<long>(r.index[0].offset), SEEK_SET), 0);
    EXPECT_EQ(r.ReadField(2, "after", &z, 1), 0);
    EXPECT_EQ(z, 0);
}

TEST(SaveFile, FailuresGiveTheirCodes) {
    Harness h;
    QSaveFile s;
    // A fresh harness has no "appPath" yet, so this must come before the path is set below.
    EXPECT_EQ(s.Open("x", 1), kSaveNoAppPath);
    EXPECT_STREQ(QSaveFile::ErrorText(kSaveNoAppPath), "Unable to find REG_KEY (appPath).");
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    EXPECT_EQ(s.Open("x", 1), kSaveCannotCreate);  // no qsv folder
    SetUpInstall(h);
    EXPECT_EQ(s.Open("x", 0), kSaveCannotOpen);

    struct Bad {
        std::string bytes;
        int code;
    };
    // Each bad file breaks one rule. The first is 39 bytes, one short of a header; the next claims
    // 32001 sections, one over the limit; the third puts its index at 5000 in a file of 40 bytes;
    // the last needs 2 x 20 = 40 bytes of index and has 30.
    ByteWriter tooMany, farIndex, shortIndex;
    tooMany.Raw(std::string(32, '\0')).U32(40).U32(32001);
    farIndex.Raw(std::string(32, '\0')).U32(5000).U32(1);
    shortIndex.Raw(std::string(32, '\0')).U32(40).U32(2).Raw(std::string(30, '\0'));
    for (const Bad& b : {Bad{std::string(39, '\0'), kSaveCannotRead}, Bad{tooMany.Bytes(), kSaveCannotRead},
                         Bad{farIndex.Bytes(), kSaveCannotRead}, Bad{shortIndex.Bytes(), kSaveCannotRead}}) {
        h.WriteFile("qsv/bad.QSV", b.bytes);
        EXPECT_EQ(s.Open("bad", 0), b.code) << b.bytes.size();
        // A failed open must leave neither a file nor an index behind, as the same object is
        // opened again in the next round.
        EXPECT_EQ(s.file, nullptr);
        EXPECT_EQ(s.index, nullptr);
    }
    EXPECT_STREQ(QSaveFile::ErrorText(8), "Out of memory.");
    EXPECT_STREQ(QSaveFile::ErrorText(0), "OK.");
}

TEST(SaveFile, TheIndexHoldsThirtyTwoThousandSections) {
    Harness h;
    SetUpInstall(h);
    QSaveFile w;
    ASSERT_EQ(w.Open("full", 1), 0);
    for (DWORD i = 0; i < kSaveMaxSections; ++i)
        ASSERT_EQ(w.BeginSection(0), 0);
    // One section beyond the limit is refused, but the file stays usable: it closes normally and
    // reads back with all 32000, numbered 0 to 31999.
    EXPECT_EQ(w.BeginSection(0), kSaveOutOfMemory);
    ASSERT_EQ(w.Close(), 0);
    QSaveFile r;
    ASSERT_EQ(r.Open("full", 0), 0);
    EXPECT_EQ(r.count, kSaveMaxSections);
    EXPECT_EQ(r.index[kSaveMaxSections - 1].number, kSaveMaxSections - 1);
}
