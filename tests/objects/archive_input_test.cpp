// The archive against bad files: every fault gives a log line and a failure result.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/objects/test_kind.h"

using host::testkit::Harness;

namespace {

TestDef* LoadTest(LONG id) {
    return static_cast<TestDef*>(g_kdf.LoadObject(id, 1));
}

bool Logged(const Harness& h, const std::string& text) {
    return h.FileExists("MRXLOG.TXT") && h.ReadFile("MRXLOG.TXT").find(text) != std::string::npos;
}

KdfWriter TwoRecords() {
    KdfWriter w;
    w.Add(1, KIND_DA, "One", "", TestFields(1));
    w.Add(2, KIND_DA, "Two", "", TestFields(2));
    return w;
}

}  // namespace

TEST(ArchiveInput, ATruncatedIndexOrDataHeaderFailsTheOpen) {
    Harness h;
    KdfWriter w = TwoRecords();
    const std::string index = w.IndexBytes();
    h.WriteFile("cut.KDF", w.DataBytes());
    for (size_t n = 1; n < index.size(); ++n) {
        h.WriteFile("cut.DIX", index.substr(0, n));
        EXPECT_EQ(g_kdf.Open("cut"), 0) << n;
        EXPECT_NE(std::string(g_kdf.LastError()), "") << n;
    }
    EXPECT_TRUE(Logged(h, "KDF: cut.DIX: the index is truncated in entry 1"));
    EXPECT_TRUE(Logged(h, "KDF: cut.DIX: the index is truncated before its count"));

    // A file of no bytes cannot be mapped, but it is there: it is its header that is missing.
    for (const char* empty : {"cut.DIX", "cut.KDF"}) {
        h.WriteFile("cut.DIX", index);
        h.WriteFile("cut.KDF", w.DataBytes());
        h.WriteFile(empty, "");
        EXPECT_EQ(g_kdf.Open("cut"), 0) << empty;
        EXPECT_EQ(std::string(g_kdf.LastError()), std::string("KDF: ") + empty + ": the header is unreadable");
    }

    h.WriteFile("cut.DIX", index);
    h.WriteFile("cut.KDF", std::string("MURROX", 6));  // no terminator
    EXPECT_EQ(g_kdf.Open("cut"), 0);
    EXPECT_TRUE(Logged(h, "KDF: cut.KDF: the header is unreadable"));
    EXPECT_TRUE(h.Null().Boxes().empty());
}

TEST(ArchiveInput, MissingFilesFailTheOpenAndLeaveNothingOpen) {
    Harness h;
    KdfWriter w = TwoRecords();
    EXPECT_EQ(g_kdf.Open("none"), 0);
    EXPECT_TRUE(Logged(h, "KDF: cannot open none.DIX"));
    h.WriteFile("half.DIX", w.IndexBytes());
    EXPECT_EQ(g_kdf.Open("half"), 0);
    EXPECT_TRUE(Logged(h, "KDF: cannot open half.KDF"));
    EXPECT_FALSE(g_kdf.IndexFile().IsOpen());
}

TEST(ArchiveInput, ABaseNameLongerThanItsFieldIsRefusedNotCut) {
    Harness h;
    // An archive whose base name fills the field: 259 characters in three folders' names.
    const std::string base = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(57, 'c');
    ASSERT_EQ(base.size(), 259u);
    h.WriteFile(base + ".DIX", "");
    ASSERT_TRUE(TwoRecords().Write(base));
    struct Case {
        std::string base;
        int opened;
    };
    const Case cases[] = {
        {base, 1},
        {base + "x", 0},  // cut to its field it would name the archive above
        {base + std::string(400, 'y'), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g_kdf.Open(c.base.c_str()), c.opened) << c.base.size();
        EXPECT_EQ(g_kdf.IndexFile().IsOpen(), c.opened == 1) << c.base.size();
        EXPECT_EQ(g_kdf.DataFile().IsOpen(), c.opened == 1) << c.base.size();
        if (!c.opened) {
            EXPECT_EQ(std::string(g_kdf.LastError()),
                      "KDF: cannot open " + base.substr(0, 64) + "...: a base name has at most 259 characters")
                << c.base.size();
        }
    }
    EXPECT_TRUE(Logged(h, "a base name has at most 259 characters"));
    g_kdf.Reset();
}

TEST(ArchiveInput, EntriesWithIdsTheTableCannotHoldAreSkipped) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    DWORD offset = w.Add(1, KIND_DA, "Kept", "", TestFields(1));
    w.AddEntry("-1", offset);
    w.AddEntry("2048", offset);
    w.AddEntry("99999999999", offset);
    w.AddEntry("00000000000000000002", offset);  // 20 characters: longer than an id can be
    w.AddEntry(std::string(300, '7'), offset);
    w.AddEntry("0000000000000000003", offset);  // 19 characters
    w.AddEntry("  +4", offset);
    w.AddEntry("-0", offset);
    ASSERT_TRUE(OpenArchive(w));
    EXPECT_EQ(g_kdf.EntryCount(), 4);
    EXPECT_EQ(g_kdf.Entry(1).id, 3);
    EXPECT_EQ(g_kdf.Entry(2).id, 4);
    EXPECT_EQ(g_kdf.Entry(3).id, 0);
    EXPECT_NE(LoadTest(3), nullptr);
    EXPECT_NE(LoadTest(4), nullptr);
    EXPECT_EQ(LoadTest(2), nullptr);
    EXPECT_TRUE(Logged(h, "entry 1 skipped, its id \"-1\" lies outside 0..2047"));
    EXPECT_TRUE(Logged(h, "entry 2 skipped, its id \"2048\" lies outside 0..2047"));
    EXPECT_TRUE(Logged(h, "entry 3 skipped, its id \"99999999999\" lies outside 0..2047"));
    EXPECT_TRUE(Logged(h, "entry 4 skipped, its id \"0000000000000000000...\" is too long"));
    EXPECT_TRUE(Logged(h, "entry 5 skipped, its id \"7777777777777777777...\" is too long"));
}

TEST(ArchiveInput, RecordsThatReachPastTheDataFileFailToLoad) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    w.Add(1, KIND_DA, "Good", "", TestFields(1));
    ByteWriter longList;
    longList.U32(KIND_DA).Str("Long").Str("").U32(0).U32(0).U32(3).U32(1);  // three ids, one given
    w.Add(5, KIND_DA, "RefersToTwo", "", TestFields(5, 2, {}, 0x77));
    uint32_t longOffset = w.AddData(longList.Bytes());
    uint32_t end = static_cast<uint32_t>(w.DataBytes().size());
    w.AddEntry("2", end + 10);  // offset outside the file
    w.AddEntry("3", end - 2);   // the kind code runs off the end
    w.AddEntry("4", longOffset);
    ASSERT_TRUE(OpenArchive(w));

    // A kind code that cannot be read puts the data file back where it stood, so that a Load
    // that asked for the record reads on from its own place.
    for (LONG id : {2, 3}) {
        ASSERT_EQ(g_kdf.DataFile().Seek(7, 0), 0);
        KdfRecord r = g_kdf.LoadRecord(id, 1);
        EXPECT_EQ(r.object, nullptr) << id;
        EXPECT_EQ(g_kdf.DataFile().position, 7u) << id;
    }
    TestDef* refers = LoadTest(5);
    ASSERT_NE(refers, nullptr);
    EXPECT_EQ(refers->ref, nullptr);
    EXPECT_EQ(refers->tail, 0x77u);

    EXPECT_EQ(LoadTest(2), nullptr);
    EXPECT_TRUE(Logged(h, "KDF: id 2: no record at offset"));
    EXPECT_EQ(LoadTest(3), nullptr);
    EXPECT_EQ(LoadTest(4), nullptr);
    EXPECT_TRUE(Logged(h, "KDF: id 4: KDFLoad FAILED"));
    // The lookups that walk the index stop at the unreadable record.
    EXPECT_EQ(g_kdf.FindId("Long", KIND_DA), 0);
    EXPECT_EQ(g_kdf.CountOfType(KIND_DA), -1);
    EXPECT_NE(LoadTest(1), nullptr);
}

TEST(ArchiveInput, AListLongerThanItsTableFailsTheLoad) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    w.Add(1, KIND_DA, "Nine", "", TestFields(1, 0, {2, 2, 2, 2, 2, 2, 2, 2, 2}));
    w.Add(2, KIND_DA, "Item", "", TestFields(2));
    ASSERT_TRUE(OpenArchive(w));
    EXPECT_EQ(LoadTest(1), nullptr);
    EXPECT_EQ(g_kdf.Slot(2).object, nullptr);  // nothing of the list was requested
}

TEST(ArchiveInput, ANameWithoutItsTerminatorFailsTheLoad) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    ByteWriter cut;
    cut.U32(KIND_DA).Raw("NoEnd");
    w.AddEntry("1", w.AddData(cut.Bytes()));
    ASSERT_TRUE(OpenArchive(w));
    EXPECT_EQ(LoadTest(1), nullptr);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "KDFLoad FAILED");
    EXPECT_EQ(g_kdf.FindId("NoEnd", KIND_DA), 0);
    char name[16];
    EXPECT_EQ(g_kdf.NameOfId(1, name, sizeof name), 0);
}

TEST(ArchiveInput, AFailedLoadIsNeverHandedOutAndIsDestroyedOnRelease) {
    Harness h;
    const TestKinds kinds;
    TestDef::failInitId = 2;
    KdfWriter w;
    // Record 1 refers to record 3, whose list refers back to 1 before its own load fails.
    w.Add(1, KIND_DA, "Holder", "", TestFields(1, 3));
    w.Add(2, KIND_DA, "InitFails", "", TestFields(2));
    ByteWriter bad;
    bad.U32(KIND_DA).Str("Bad").Str("").U32(3).U32(0).U32(1).U32(1);  // no tail
    w.AddEntry("3", w.AddData(bad.Bytes()));
    ASSERT_TRUE(OpenArchive(w));

    KdfRecord r = g_kdf.LoadRecord(2, 1);
    EXPECT_EQ(r.object, nullptr);
    EXPECT_EQ(r.ok, 0);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "Init FAILED");
    EXPECT_EQ(g_kdf.LoadRecord(2, 1).object, nullptr);
    EXPECT_EQ(h.Null().Boxes().size(), 1u);  // no second attempt, no second box

    TestDef* holder = LoadTest(1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ref, nullptr);
    EXPECT_NE(g_kdf.Slot(3).object, nullptr);  // kept, but failed
    EXPECT_EQ(LoadTest(3), nullptr);
    EXPECT_EQ(TestDef::destroyed, 0);

    g_kdf.Release(3);
    EXPECT_EQ(TestDef::destroyed, 1);
    g_kdf.Reset();
    EXPECT_EQ(TestDef::destroyed, 3);
    EXPECT_EQ(TestDef::released, 3);
}

TEST(ArchiveInput, UnknownKindsAndMissingIdsGiveNoResource) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    w.Add(1, 77, "Strange", "");
    ASSERT_TRUE(OpenArchive(w));
    EXPECT_EQ(g_kdf.LoadObject(1, 1), nullptr);
    EXPECT_TRUE(Logged(h, "KDF: id 1: kind 77 makes no object"));
    // An id that the index does not give reads nothing, not the data file's header.
    ASSERT_EQ(g_kdf.DataFile().Seek(3, 0), 0);
    EXPECT_EQ(g_kdf.LoadObject(100, 1), nullptr);
    EXPECT_EQ(g_kdf.DataFile().position, 3u);
    EXPECT_FALSE(Logged(h, "KDF: id 100"));
}

TEST(ArchiveInput, AReferenceOfTheWrongKindNamesNothing) {
    Harness h;
    const TestKinds kinds;
    RegisterKdfKind(KIND_BITMAP, []() -> QResource* { return new TestDef; });
    KdfWriter w;
    // The plain reference takes any kind; each list entry must be of the list's own kind.
    w.Add(1, KIND_DA, "Owner", "", TestFields(1, 2, {2, 3}, 0x55));
    w.Add(2, KIND_BITMAP, "Picture", "", TestFields(2));
    w.Add(3, KIND_DA, "Item", "", TestFields(3));
    ASSERT_TRUE(OpenArchive(w));
    TestDef* d = LoadTest(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->ref, nullptr);
    EXPECT_EQ(d->ref->kind, KIND_BITMAP);
    EXPECT_EQ(d->list[0], nullptr);
    ASSERT_NE(d->list[1], nullptr);
    EXPECT_EQ(d->list[1]->value, 3u);
    EXPECT_EQ(d->tail, 0x55u);
    EXPECT_EQ(d->ref->useCount, 1u);  // the refused request did not count
    EXPECT_TRUE(Logged(h, "KDF: id 2 is of kind 1 where kind 5 is wanted"));
    EXPECT_FALSE(RegisterKdfKind(11, nullptr));
    EXPECT_FALSE(RegisterKdfKind(19, nullptr));
}

TEST(ArchiveInput, AChainOfReferencesDeeperThanAnyArchiveNeedsIsCut) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    for (LONG id = 1; id <= 300; ++id)
        w.Add(id, KIND_DA, "Link" + std::to_string(id), "", TestFields(id, id < 300 ? id + 1 : 0));
    ASSERT_TRUE(OpenArchive(w));
    TestDef* first = LoadTest(1);
    ASSERT_NE(first, nullptr);
    auto* deep = static_cast<TestDef*>(g_kdf.Slot(256).object);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->ref, nullptr);
    EXPECT_EQ(g_kdf.Slot(257).object, nullptr);
    EXPECT_TRUE(Logged(h, "KDF: id 257: requests nested too deeply"));
    // Asked for on its own, the cut-off record loads.
    EXPECT_NE(LoadTest(257), nullptr);
}
