/*
 * Exercises the shared archive g_kdf, which pairs an index file with a data file and turns records
 * into shared objects by id. The tests write records with KdfWriter, open them, then check slots,
 * use counts, the call trace and where the data file stands. The archive, the kind table and the
 * TestDef counters are global, so a Harness and a TestKinds are set up before the archive is
 * opened. Read order matters throughout, because lookups, loads and nested loads all move the same
 * data file.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/objects/test_kind.h"

using host::testkit::Harness;

namespace {

// The cast is unchecked, so the id has to name a record whose class is TestDef. Mode 1 also counts
// a use, so asking again for a loaded object raises its count.
TestDef* LoadTest(LONG id) {
    return static_cast<TestDef*>(g_kdf.LoadObject(id, 1));
}

// The data file's position just behind a record's kind code and name.
DWORD BehindName(DWORD offset, const std::string& name) {
    // The kind code takes 4 bytes and the name ends in a zero byte: a record at offset 10 named
    // Beta gives 10 + 4 + 4 + 1 = 19.
    return offset + 4 + static_cast<DWORD>(name.size()) + 1;
}

}  // namespace

TEST(Archive, FindsByKindAndNameAndSharesTheLoadedObject) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    w.Add(1, KIND_DA, "DASysLBolt", "bolt", TestFields(11));
    w.Add(2, KIND_SOUND, "DASysLBolt", "");
    w.Add(7, KIND_DA, "Other", "", TestFields(77));
    ASSERT_TRUE(OpenArchive(w));

    // Names match without regard to case, but the kind has to match too, so two records may share
    // a name. 0 means not found.
    EXPECT_EQ(g_kdf.FindId("dasyslbolt", KIND_DA), 1);
    EXPECT_EQ(g_kdf.FindId("DASYSLBOLT", KIND_SOUND), 2);
    EXPECT_EQ(g_kdf.FindId("dasyslbolt", KIND_BITMAP), 0);
    EXPECT_EQ(g_kdf.FindId("Nothing", KIND_DA), 0);

    TestDef* a = LoadTest(1);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "DASysLBolt");
    EXPECT_STREQ(a->name2, "bolt");
    EXPECT_EQ(a->value, 11u);
    EXPECT_EQ(a->kind, KIND_DA);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(a->archive, &g_kdf);
    EXPECT_EQ(a->useCount, 1u);
    // This request is answered from the slot: the use count rises to 2 while the trace still shows
    // a single load.
    KdfRecord again = g_kdf.LoadRecord(1, 1);
    EXPECT_EQ(again.object, a);
    EXPECT_EQ(again.ok, 1);
    EXPECT_EQ(again.id, 1);
    EXPECT_EQ(again.archive, &g_kdf);
    EXPECT_EQ(again.file, &g_kdf.DataFile());
    EXPECT_EQ(a->useCount, 2u);
    EXPECT_EQ(host::TraceLines(), (std::vector<std::string>{"TestDef::Load(1)"}));

    // Release ignores the use count.
    g_kdf.Release(1);
    EXPECT_EQ(TestDef::released, 1);
    EXPECT_EQ(TestDef::destroyed, 1);
    EXPECT_EQ(g_kdf.Slot(1).object, nullptr);
    TestDef* b = LoadTest(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->useCount, 1u);
    // Ids -1 and 2048 release nothing. The 3 destroyed objects counted at the end are the first
    // load of 1, its reload and 7.
    g_kdf.Release(-1);
    g_kdf.Release(2048);
    LoadTest(7);
    g_kdf.Reset();
    EXPECT_EQ(TestDef::destroyed, 3);
}

TEST(Archive, ALaterDuplicateIdTakesTheSlotWhileLookupsWalkTheIndexInFileOrder) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    w.Add(5, KIND_DA, "First", "", TestFields(1));
    w.Add(5, KIND_DA, "Second", "", TestFields(2));
    ASSERT_TRUE(OpenArchive(w));
    // Both names lead to id 5 because the search reads the index entries, not the slots.
    EXPECT_EQ(g_kdf.FindId("second", KIND_DA), 5);
    EXPECT_EQ(g_kdf.FindId("first", KIND_DA), 5);
    char name[32];
    EXPECT_EQ(g_kdf.NameOfId(5, name, sizeof name), 1);
    EXPECT_STREQ(name, "First");
    // The slot keeps the entry read last, so the load gives Second although NameOfId stops at
    // First.
    TestDef* d = LoadTest(5);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "Second");
}

TEST(Archive, QueriesMoveTheDataFileAndRequestsPutItBack) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    DWORD first = w.Add(3, KIND_DA, "Alpha", "", TestFields(1));
    DWORD second = w.Add(4, KIND_DA, "Beta", "", TestFields(2));
    DWORD sound = w.Add(6, KIND_SOUND, "Gamma", "");
    ASSERT_TRUE(OpenArchive(w));
    QFile& data = g_kdf.DataFile();

    EXPECT_EQ(g_kdf.FindId("alpha", KIND_DA), 3);
    EXPECT_EQ(data.position, BehindName(first, "Alpha"));
    char name[32];
    g_kdf.NameOfId(4, name, sizeof name);
    EXPECT_EQ(data.position, BehindName(second, "Beta"));
    char* names[4];
    LONG ids[4], count = -1;
    ASSERT_EQ(g_kdf.ListOfType(KIND_DA, names, ids, &count), 1);
    EXPECT_EQ(data.position, sound + 4);  // the last entry's kind was read and did not match
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "Alpha");
    EXPECT_STREQ(names[1], "Beta");
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 4);
    // The caller owns the names that ListOfType hands out and has to free them with delete[].
    delete[] names[0];
    delete[] names[1];
    // Finding nothing still counts as success here: the call returns 1 and the count tells the
    // rest.
    EXPECT_EQ(g_kdf.ListOfType(KIND_BITMAP, names, ids, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(g_kdf.CountOfType(KIND_DA), 2);
    LONG id = 0;
    EXPECT_EQ(g_kdf.FirstOfType(KIND_SOUND, name, sizeof name, &id), 1);
    EXPECT_STREQ(name, "Gamma");
    EXPECT_EQ(id, 6);
    // An unknown id returns 0 and empties the buffer, so Gamma from the call before does not
    // linger.
    EXPECT_EQ(g_kdf.NameOfId(99, name, sizeof name), 0);
    EXPECT_STREQ(name, "");

    // A request in load mode restores the position, whatever it finds.
    for (LONG req : {3, 3, 6, 99, 2048, -1}) {
        // The repeated 3 covers a first load as well as an object already in its slot.
        ASSERT_EQ(data.Seek(5, 0), 0);
        g_kdf.LoadRecord(req, 1);
        EXPECT_EQ(data.position, 5u) << req;
    }
    // Id 0 reads nothing at all.
    host::ClearTrace();
    EXPECT_EQ(g_kdf.LoadObject(0, 1), nullptr);
    EXPECT_EQ(data.position, 5u);
    EXPECT_TRUE(host::TraceLines().empty());

    // Another mode creates the object without loading it and stays behind the kind code.
    KdfRecord r = g_kdf.LoadRecord(4, 0);
    EXPECT_EQ(r.ok, 1);
    ASSERT_NE(r.object, nullptr);
    // Mode 0 neither reads the fields nor counts a use, so the caller gets a bare object.
    EXPECT_EQ(r.object->name, nullptr);
    EXPECT_EQ(r.object->useCount, 0u);
    EXPECT_EQ(data.position, second + 4);
}

TEST(Archive, RecordsOfKindsWithoutAClassGiveNoObject) {
    Harness h;
    const TestKinds kinds;
    RegisterKdfKind(KIND_BITMAP, nullptr);  // a kind whose class is taken away again
    KdfWriter w;
    // Element 0 stays unused so that a record's id can index its offset directly.
    DWORD offsets[7];
    offsets[1] = w.Add(1, 11, "Eleven", "");
    offsets[2] = w.Add(2, 3, "Three", "");
    offsets[3] = w.Add(3, 19, "Nineteen", "");
    offsets[4] = w.Add(4, 0, "Zero", "");
    offsets[5] = w.Add(5, KIND_BITMAP, "NoClass", "");
    offsets[6] = w.Add(6, 0xFFFFFFFF, "Negative", "");
    ASSERT_TRUE(OpenArchive(w));
    for (LONG id = 1; id <= 6; ++id) {
        ASSERT_EQ(g_kdf.DataFile().Seek(2, 0), 0);
        KdfRecord r = g_kdf.LoadRecord(id, 1);
        EXPECT_EQ(r.object, nullptr) << id;
        EXPECT_EQ(r.ok, 0) << id;
        EXPECT_EQ(g_kdf.DataFile().position, 2u) << id;
        // Another mode leaves the data file behind the kind code, as for a record it creates.
        r = g_kdf.LoadRecord(id, 0);
        EXPECT_EQ(r.object, nullptr) << id;
        EXPECT_EQ(r.ok, 0) << id;
        EXPECT_EQ(g_kdf.DataFile().position, offsets[id] + 4) << id;
    }
    // A kind without a class is written to the log and raises no message box.
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("KDF: id 1: kind 11 makes no object"), std::string::npos);
    EXPECT_TRUE(h.Null().Boxes().empty());
}

TEST(Archive, ANestedRequestLetsTheOuterLoadReadOnFromWhereItStood) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    // The tail is stored behind the reference. If loading record 2 left the data file moved, the
    // outer record would read its tail from the wrong place instead of getting 0xABCD.
    w.Add(1, KIND_DA, "Outer", "", TestFields(10, 2, {}, 0xABCD));
    w.Add(2, KIND_DA, "Inner", "", TestFields(20, 0, {}, 0x2222));
    ASSERT_TRUE(OpenArchive(w));
    TestDef* outer = LoadTest(1);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->ref, nullptr);
    EXPECT_EQ(static_cast<TestDef*>(outer->ref)->value, 20u);
    EXPECT_EQ(outer->tail, 0xABCDu);
    EXPECT_EQ(host::TraceLines(), (std::vector<std::string>{"TestDef::Load(1)", "TestDef::Load(2)"}));
    EXPECT_EQ(LoadTest(2), outer->ref);
    EXPECT_EQ(outer->ref->useCount, 2u);
}

TEST(Archive, AReferenceBackToTheRecordGetsTheObjectBeingLoaded) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    // Record 3 refers to itself twice and record 4 refers back to 3. This ends because the object
    // is already in its slot while its fields are read; otherwise each reference back would start
    // another load.
    w.Add(3, KIND_DA, "Loop", "", TestFields(30, 3, {3, 4}, 9));
    w.Add(4, KIND_DA, "Back", "", TestFields(40, 3, {}, 0));
    ASSERT_TRUE(OpenArchive(w));
    TestDef* d = LoadTest(3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ref, d);
    ASSERT_EQ(d->listCount, 2u);
    EXPECT_EQ(d->list[0], d);
    EXPECT_EQ(d->list[1]->ref, d);
    EXPECT_EQ(d->tail, 9u);
    // Its own success and the three references that reached it while it loaded.
    EXPECT_EQ(d->useCount, 4u);
}

TEST(Archive, AFullIndexOpensAndOneEntryMoreIsRefused) {
    Harness h;
    const TestKinds kinds;
    KdfWriter full;
    DWORD offset = full.Add(1, KIND_DA, "Any", "", TestFields(1));
    // The 2046 added entries share one data record, which fills the index to 2047 without writing
    // as many records.
    for (int id = 2; id <= 2047; ++id)
        full.AddEntry(std::to_string(id), offset);
    ASSERT_TRUE(OpenArchive(full));
    EXPECT_EQ(g_kdf.EntryCount(), 2047);
    EXPECT_NE(LoadTest(2047), nullptr);

    // This is entry 2048, one more than the index takes, so Open fails as a whole.
    full.AddEntry("0", offset);
    ASSERT_TRUE(full.Write("over"));
    EXPECT_EQ(g_kdf.Open("over"), 0);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "Too many KDF indexes.");
    EXPECT_STREQ(g_kdf.LastError(), "Too many KDF indexes.");
}

TEST(Archive, ResetClosesEverythingAndTheArchiveOpensAgain) {
    Harness h;
    const TestKinds kinds;
    KdfWriter w;
    w.Add(1, KIND_DA, "One", "", TestFields(1));
    ASSERT_TRUE(OpenArchive(w));
    ASSERT_NE(LoadTest(1), nullptr);
    g_kdf.Reset();
    EXPECT_EQ(TestDef::destroyed, 1);
    EXPECT_FALSE(g_kdf.IndexFile().IsOpen());
    EXPECT_FALSE(g_kdf.DataFile().IsOpen());
    EXPECT_EQ(g_kdf.EntryCount(), 0);
    // With the entries gone, lookups and loads find nothing rather than reading from closed files.
    EXPECT_EQ(g_kdf.FindId("one", KIND_DA), 0);
    EXPECT_EQ(LoadTest(1), nullptr);

    ASSERT_EQ(g_kdf.Open("test"), 1);
    TestDef* d = LoadTest(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->useCount, 1u);
    // Opening an archive that is still open starts it afresh.
    ASSERT_EQ(g_kdf.Open("test"), 1);
    // The second destroyed object is d, so that pointer is dead once the archive is reopened.
    EXPECT_EQ(TestDef::destroyed, 2);
}

TEST(Archive, ReadsTheBytesOfAnArchiveWrittenByHand) {
    Harness h;
    const TestKinds kinds;
    // The zero-ended header, a 4-byte entry count of 1, the id as text, the spare value 5 and the
    // data offset 2, low byte first. Offset 2 is just behind the data file's own header. The
    // explicit length 16 is needed because the string would otherwise end at its first zero.
    const std::string index("H\0\x01\0\0\0"
                            "9\0"
                            "\x05\0\0\0"
                            "\x02\0\0\0",
                            16);
    // Header, kind 5, name, empty second name, then the fields: value 0x2A = 42, no reference, an
    // empty list and the tail 7. That is 2 + 4 + 4 + 1 + 4 x 4 = 27 bytes.
    const std::string data("K\0"
                           "\x05\0\0\0"
                           "Lit\0"
                           "\0"
                           "\x2A\0\0\0"
                           "\0\0\0\0"
                           "\0\0\0\0"
                           "\x07\0\0\0",
                           27);
    h.WriteFile("hand.DIX", index);
    h.WriteFile("hand.KDF", data);
    ASSERT_EQ(g_kdf.Open("hand"), 1);
    EXPECT_EQ(g_kdf.Slot(9).spare, 5u);
    TestDef* d = LoadTest(9);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "Lit");
    EXPECT_EQ(d->value, 42u);
    EXPECT_EQ(d->tail, 7u);

    // The writer makes the same bytes.
    KdfWriter w("H", "K");
    w.Add(9, KIND_DA, "Lit", "", TestFields(42, 0, {}, 7), 5);
    // Both sides are held against bytes typed by hand, so a mistake shared by writer and reader
    // would still show.
    EXPECT_EQ(w.IndexBytes(), index);
    EXPECT_EQ(w.DataBytes(), data);
}
